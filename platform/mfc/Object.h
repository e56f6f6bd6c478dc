// The class library's object root and run-time classes: a class knows its
// name, its base class and, when it can be made by class, how to make one.
// Windows, views, documents and threads are made from their run-time class
// by the frame, the document template and the thread starter.
#pragma once

#include "platform/win32/Types.h"

class CObject;

struct CRuntimeClass {
    const char* m_lpszClassName;
    int m_nObjectSize;
    CObject* (*m_pfnCreateObject)();
    const CRuntimeClass* m_pBaseClass;

    // A new object of the class (owned by the caller), or nullptr for a class
    // that cannot be made by class.
    CObject* CreateObject() const;
    BOOL IsDerivedFrom(const CRuntimeClass* base) const;
    // Classes declared made-by-class register their name when the program
    // starts; nullptr for an unknown name.
    static const CRuntimeClass* FromName(const char* className);
    // Tests: FromName(className) gives cls (a stand-in of another name)
    // until the override is lifted with cls nullptr.
    static void OverrideForTesting(const char* className, const CRuntimeClass* cls);
};

// Adds a class to the name table (the made-by-class declarations do it).
struct CRuntimeClassRegistrar {
    explicit CRuntimeClassRegistrar(const CRuntimeClass* cls);
};

class CObject {
  public:
    static const CRuntimeClass classCObject;
    virtual const CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject() = default;
    BOOL IsKindOf(const CRuntimeClass* cls) const;

  protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

#define RUNTIME_CLASS(cls) (&cls::class##cls)

#define DECLARE_DYNAMIC(cls)               \
  public:                                  \
    static const CRuntimeClass class##cls; \
    const CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(cls) \
    DECLARE_DYNAMIC(cls)       \
    static CObject* CreateObject();

#define IMPLEMENT_DYNAMIC(cls, base)                                                         \
    const CRuntimeClass cls::class##cls = {#cls, sizeof(cls), nullptr, RUNTIME_CLASS(base)}; \
    const CRuntimeClass* cls::GetRuntimeClass() const {                                      \
        return RUNTIME_CLASS(cls);                                                           \
    }

#define IMPLEMENT_DYNCREATE(cls, base)                                            \
    CObject* cls::CreateObject() {                                                \
        return new cls;                                                           \
    }                                                                             \
    const CRuntimeClass cls::class##cls = {#cls, sizeof(cls), &cls::CreateObject, \
                                           RUNTIME_CLASS(base)};                  \
    static const CRuntimeClassRegistrar _registrar_##cls(RUNTIME_CLASS(cls));     \
    const CRuntimeClass* cls::GetRuntimeClass() const {                           \
        return RUNTIME_CLASS(cls);                                                \
    }

// The object as the class asked for when it is one, else nullptr.
#define DYNAMIC_DOWNCAST(cls, obj) \
    (((obj) && (obj)->IsKindOf(RUNTIME_CLASS(cls))) ? static_cast<cls*>(obj) : nullptr)
