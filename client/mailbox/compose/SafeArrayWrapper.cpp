/*
 * Creates, fills and releases a single SAFEARRAY; PutElement needs a successful Create first, and
 * the pointer is cleared once the array is destroyed, so a repeated Destroy does nothing.
 */
#include "client/mailbox/compose/SafeArrayWrapper.h"

CSafeArrayWrapper::~CSafeArrayWrapper() {
    Destroy();
}

bool CSafeArrayWrapper::Create(VARTYPE vt, LONG lowerBound, ULONG count) {
    Destroy();
    m_array = SafeArrayCreateVector(vt, lowerBound, count);
    return m_array != nullptr;
}

bool CSafeArrayWrapper::PutElement(LONG index, const void* element) {
    return m_array && SUCCEEDED(SafeArrayPutElement(m_array, &index, element));
}

void CSafeArrayWrapper::Destroy() {
    if (m_array && SUCCEEDED(SafeArrayDestroy(m_array)))
        m_array = nullptr;
}
