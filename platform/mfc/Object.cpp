/*
 * Gives objects run-time type information through class records linked to their base records.
 * Registrars add records to one table shared by the process, and FromName searches it by name, so
 * that CreateObject can then build an instance. A mutex guards each access to the table.
 */
#include "platform/mfc/Object.h"

#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

struct ClassTable {
    std::mutex mutex;
    std::vector<const CRuntimeClass*> classes;
    std::vector<std::pair<std::string, const CRuntimeClass*>> overrides;
};

ClassTable& table() {
    // Made on first use and never deleted, so it works from static constructors in any order and
    // during exit.
    static ClassTable* t = new ClassTable;
    return *t;
}

}  // namespace

const CRuntimeClass CObject::classCObject = {"CObject", sizeof(CObject), nullptr, nullptr};

const CRuntimeClass* CObject::GetRuntimeClass() const {
    return &classCObject;
}

BOOL CObject::IsKindOf(const CRuntimeClass* cls) const {
    return GetRuntimeClass()->IsDerivedFrom(cls);
}

CObject* CRuntimeClass::CreateObject() const {
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
    // Compares record addresses, not names, and counts a class as derived from itself.
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
        if (c == base)
            return TRUE;
    return FALSE;
}

const CRuntimeClass* CRuntimeClass::FromName(const char* className) {
    if (!className)
        return nullptr;
    ClassTable& t = table();
    std::lock_guard<std::mutex> g(t.mutex);
    // Overrides are searched first, so they hide a registered class of the same name.
    for (const auto& [name, cls] : t.overrides)
        if (name == className)
            return cls;
    for (const CRuntimeClass* c : t.classes)
        if (std::strcmp(c->m_lpszClassName, className) == 0)
            return c;
    return nullptr;
}

void CRuntimeClass::OverrideForTesting(const char* className, const CRuntimeClass* cls) {
    ClassTable& t = table();
    std::lock_guard<std::mutex> g(t.mutex);
    // Dropping the old override first keeps one per name; a null cls therefore just removes it.
    std::erase_if(t.overrides, [&](const auto& o) { return o.first == className; });
    if (cls)
        t.overrides.emplace_back(className, cls);
}

CRuntimeClassRegistrar::CRuntimeClassRegistrar(const CRuntimeClass* cls) {
    ClassTable& t = table();
    std::lock_guard<std::mutex> g(t.mutex);
    t.classes.push_back(cls);
}
