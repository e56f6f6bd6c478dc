// DIB sections: pixels read and written in place, and the formats refused.
#include <gtest/gtest.h>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiColour.h"
#include "platform/win32/LastError.h"

namespace {

// A negative height asks for rows stored from the top down.
BITMAPINFO sectionInfo(int width, int height, WORD bits) {
    BITMAPINFO bmi{};
    bmi.bmiHeader = BITMAPINFOHEADER{40, width, height, 1, bits, BI_RGB, 0, 0, 0, 0, 0};
    return bmi;
}

TEST(DibSection, DrawingShowsInItsWordsAndItsWordsInTheDrawing) {
    HDC dc = CreateCompatibleDC(nullptr);
    const BITMAPINFO bmi = sectionInfo(5, -3, 32);
    void* bits = nullptr;
    HBITMAP bm = CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bm, nullptr);
    ASSERT_NE(bits, nullptr);
    auto* words = static_cast<uint32_t*>(bits);
    EXPECT_EQ(words[0] & 0xFFFFFF, 0u);  // starts black
    HGDIOBJ old = SelectObject(dc, bm);
    HBRUSH brush = CreateSolidBrush(RGB(0x12, 0x34, 0x56));
    // Covers columns 1 and 2 of row 1 alone, which are words 5 + 1 and 5 + 2.
    const RECT r{1, 1, 3, 2};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    // GDI may batch drawing calls, so they are flushed before the memory is read directly. The
    // masks below drop the top byte, which holds no colour.
    ASSERT_TRUE(GdiFlush());
    // Rows from the top, five words each; blue in the low byte.
    EXPECT_EQ(words[5 + 1] & 0xFFFFFF, 0x123456u);
    EXPECT_EQ(words[5 + 2] & 0xFFFFFF, 0x123456u);
    EXPECT_EQ(words[5 + 3] & 0xFFFFFF, 0u);
    EXPECT_EQ(words[1] & 0xFFFFFF, 0u);
    // The other direction: word 2 * 5 + 4 = 14 is column 4 of row 2, the last pixel, and GetPixel
    // must see the write.
    words[2 * 5 + 4] = 0x00ABCDEF;
    EXPECT_EQ(GetPixel(dc, 4, 2), RGB(0xAB, 0xCD, 0xEF));
    BITMAP info{};
    ASSERT_EQ(GetObjectA(bm, sizeof info, &info), int(sizeof info));
    EXPECT_EQ(info.bmBits, bits);
    // Five pixels of four bytes each make 20, already a multiple of four, so no padding is added.
    EXPECT_EQ(info.bmWidthBytes, 20);
    EXPECT_EQ(info.bmBitsPixel, 32);
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
}

TEST(DibSection, RefusesWhatItsPixelsCannotHold) {
    HDC dc = CreateCompatibleDC(nullptr);
    struct Case {
        BITMAPINFO bmi;
        UINT usage;
        HANDLE section;
        DWORD offset;
    };
    // Only its address matters: it serves as a section handle that is not null and as a starting
    // value for the bits pointer.
    int mapping = 0;
    const Case cases[] = {
        {sectionInfo(4, 4, 32), DIB_RGB_COLORS, nullptr, 0},     // bottom-up
        {sectionInfo(4, -4, 24), DIB_RGB_COLORS, nullptr, 0},    // 24 bits
        {sectionInfo(4, -4, 8), DIB_RGB_COLORS, nullptr, 0},     // a colour table
        {sectionInfo(0, -4, 32), DIB_RGB_COLORS, nullptr, 0},    // no width
        {sectionInfo(4, -4, 32), DIB_PAL_COLORS, nullptr, 0},    // palette indexes
        {sectionInfo(4, -4, 32), DIB_RGB_COLORS, &mapping, 0},   // a file mapping
        {sectionInfo(4, -4, 32), DIB_RGB_COLORS, nullptr, 64}};  // an offset into it
    for (const Case& c : cases) {
        // Starting from a pointer that is not null proves that the failing call clears it; the
        // zeroed last error likewise proves that the call sets the code.
        void* bits = &mapping;
        SetLastError(0);
        EXPECT_EQ(CreateDIBSection(dc, &c.bmi, c.usage, &bits, c.section, c.offset), nullptr);
        EXPECT_EQ(bits, nullptr);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    }
    const BITMAPINFO ok = sectionInfo(4, -4, 32);
    // The description is valid here, but without a place to return the pixel pointer the call
    // still fails.
    EXPECT_EQ(CreateDIBSection(dc, &ok, DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr);
    DeleteDC(dc);
}

}  // namespace
