/*
 * Implements the VARIANT and SAFEARRAY calls over ordinary C++ objects, with arrays created by new
 * and released through SafeArrayDestroy.
 */
#include "platform/script/Variant.h"

void VariantInit(VARIANT* value) {
    if (value)
        *value = VARIANT{};
}

HRESULT VariantClear(VARIANT* value) {
    if (value)
        *value = VARIANT{};
    return S_OK;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG count) {
    if (vt != VT_VARIANT)
        return nullptr;
    auto* array = new SAFEARRAY;
    array->vt = vt;
    array->lowerBound = lowerBound;
    array->elements.resize(count);
    return array;
}

HRESULT SafeArrayPutElement(SAFEARRAY* array, const LONG* index, const void* element) {
    if (!array || !index || !element)
        return E_INVALIDARG;
    // Widened before subtracting so that distant bounds do not wrap. With lowerBound 1 and three
    // elements, index 3 reaches slot 2 and index 4 is refused.
    const long long at = static_cast<long long>(*index) - array->lowerBound;
    if (at < 0 || at >= static_cast<long long>(array->elements.size()))
        return DISP_E_BADINDEX;
    array->elements[static_cast<size_t>(at)] = *static_cast<const VARIANT*>(element);
    return S_OK;
}

HRESULT SafeArrayDestroy(SAFEARRAY* array) {
    delete array;
    return S_OK;
}
