// The automation values a script is called with and answers in: a VARIANT
// holding nothing, an integer or a GBK text, and a one-dimensional array of
// VARIANTs. Each value owns its text; the array owns copies of what is put
// into it. Any thread, one value at a time.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/Types.h"

using VARTYPE = unsigned short;
using HRESULT = LONG;

#define S_OK ((HRESULT)0)
#define E_INVALIDARG ((HRESULT)0x80070057L)
#define DISP_E_BADINDEX ((HRESULT)0x8002000BL)
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)

#define VT_EMPTY 0
#define VT_I4 3
#define VT_BSTR 8
#define VT_VARIANT 12

struct VARIANT {
    VARTYPE vt = VT_EMPTY;
    LONG lVal = 0;        // VT_I4
    std::string bstrVal;  // VT_BSTR, GBK
};

struct SAFEARRAY {
    VARTYPE vt = VT_VARIANT;
    LONG lowerBound = 0;
    std::vector<VARIANT> elements;
};

void VariantInit(VARIANT* value);
// Empties the value; S_OK.
HRESULT VariantClear(VARIANT* value);

// A vector of count empty elements from index lowerBound; nullptr for an
// element type other than VT_VARIANT (the only kind the scripts take).
SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG count);
// Stores a copy of *element (a VARIANT) at index; E_INVALIDARG for a null
// array or element, DISP_E_BADINDEX for an index outside the array.
HRESULT SafeArrayPutElement(SAFEARRAY* array, const LONG* index, const void* element);
// S_OK, also for a null array.
HRESULT SafeArrayDestroy(SAFEARRAY* array);
