// Characters a face lacks are drawn from the Chinese face, as the platform's
// font linking draws them: Chinese text in "Arial" measures and looks as in
// "宋体", and Latin text keeps its own face.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/platform/gdi/TestCanvas.h"

namespace {

HFONT font(const char* face) {
    LOGFONTA lf{};
    lf.lfHeight = -16;
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}

// The black pixels of the text drawn at the origin.
std::vector<bool> inked(const char* face, const char* text) {
    testgdi::Canvas c(120, 30);
    HFONT f = font(face);
    HGDIOBJ old = SelectObject(c.dc, f);
    SetBkMode(c.dc, TRANSPARENT);
    TextOutA(c.dc, 0, 0, text, static_cast<int>(std::strlen(text)));
    std::vector<bool> ink;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 120; ++x) ink.push_back(c.at(x, y) != RGB(255, 255, 255));
    SelectObject(c.dc, old);
    DeleteObject(f);
    return ink;
}

SIZE extent(const char* face, const char* text) {
    testgdi::Canvas c(10, 10);
    HFONT f = font(face);
    HGDIOBJ old = SelectObject(c.dc, f);
    SIZE s{};
    GetTextExtentPoint32A(c.dc, text, static_cast<int>(std::strlen(text)), &s);
    SelectObject(c.dc, old);
    DeleteObject(f);
    return s;
}

TEST(FontFallbackTest, ChineseInALatinFaceComesFromTheChineseFace) {
    EXPECT_EQ(extent("Arial", "状态").cx, extent("宋体", "状态").cx);
    EXPECT_EQ(inked("Arial", "状态"), inked("宋体", "状态"));
}

TEST(FontFallbackTest, LatinTextKeepsItsOwnFace) {
    EXPECT_NE(inked("Arial", "State"), inked("宋体", "State"));
    const SIZE mixed = extent("Arial", "IP:状态");
    EXPECT_EQ(mixed.cx, extent("Arial", "IP:").cx + extent("宋体", "状态").cx);
}

}  // namespace
