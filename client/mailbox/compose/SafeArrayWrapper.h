// Owns one argument array for a script call; destroying the wrapper
// destroys the array.
#pragma once

#include "platform/script/Variant.h"

class CSafeArrayWrapper {
  public:
    CSafeArrayWrapper() = default;
    ~CSafeArrayWrapper();
    CSafeArrayWrapper(const CSafeArrayWrapper&) = delete;
    CSafeArrayWrapper& operator=(const CSafeArrayWrapper&) = delete;

    // A vector of count elements from lowerBound, replacing any array held.
    bool Create(VARTYPE vt, LONG lowerBound, ULONG count);
    // The array keeps its own copy of the element; false without an array.
    bool PutElement(LONG index, const void* element);
    // Still owned by the wrapper.
    SAFEARRAY* GetArray() const { return m_array; }
    void Destroy();

  private:
    SAFEARRAY* m_array = nullptr;
};
