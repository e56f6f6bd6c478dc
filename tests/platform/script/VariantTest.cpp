/*
 * Checks that a one-dimensional VARIANT array honours its lower bound, keeps its own copies and
 * reports misuse by return code.
 */
#include <gtest/gtest.h>

#include "platform/script/Variant.h"

TEST(VariantTest, VectorHoldsCopiesWithinItsBounds) {
    EXPECT_EQ(SafeArrayCreateVector(VT_BSTR, 0, 1), nullptr);
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 1, 2);
    ASSERT_NE(array, nullptr);
    VARIANT value;
    value.vt = VT_BSTR;
    value.bstrVal = "文件";
    // Lower bound 1 and 2 elements allow indexes 1 and 2, so 0 and 3 lie just outside.
    for (LONG index : {0, 3})
        EXPECT_EQ(SafeArrayPutElement(array, &index, &value), DISP_E_BADINDEX);
    const LONG two = 2;
    EXPECT_EQ(SafeArrayPutElement(array, &two, &value), S_OK);
    EXPECT_EQ(SafeArrayPutElement(nullptr, &two, &value), E_INVALIDARG);
    // Clearing the source first shows that the array kept a copy; index 2 landed in elements[1].
    VariantClear(&value);
    EXPECT_EQ(value.vt, VT_EMPTY);
    EXPECT_EQ(array->elements[0].vt, VT_EMPTY);
    EXPECT_EQ(array->elements[1].bstrVal, "文件");
    EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}
