/*
 * Builds small BMP and ICO files byte by byte, loads them from a temporary folder with LoadImageA
 * or hands them straight to the decoders, and checks sizes, pixels and error codes. The builders
 * stack up: put16 and put32 write numbers, infoHeader writes the header, and bmp24 and ico put
 * whole files together. Their layout is fixed, so tests can cut or patch a file at a known offset.
 * The last tests draw icons held as resources and check the shapes CDC draws.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/mfc/Mfc.h"
#include "platform/win32/LastError.h"
#include "tests/support/TempFolder.h"

namespace {

// Low byte first, as both formats store numbers, whatever the byte order of the machine: 0x1234
// becomes 34 12.
void put16(std::string& s, uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
// Low half first, so a pixel 0x80FF0000 becomes 00 00 FF 80: blue, green, red, alpha.
void put32(std::string& s, uint32_t v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

// The 40-byte BITMAPINFOHEADER. The tests that patch it rely on the height lying at byte 8 and the
// compression at byte 16. In an icon the height counts picture and mask rows together, so callers
// pass twice the picture's height.
std::string infoHeader(int w, int h, int bits, uint32_t colours = 0) {
    std::string s;
    put32(s, 40);
    put32(s, static_cast<uint32_t>(w));
    put32(s, static_cast<uint32_t>(h));
    put16(s, 1);
    put16(s, static_cast<uint32_t>(bits));
    put32(s, 0);
    put32(s, 0);
    put32(s, 0);
    put32(s, 0);
    // Zero means the full palette of the depth; the 4-bit icon passes 2 because just two palette
    // entries follow.
    put32(s, colours);
    put32(s, 0);
    return s;
}

// 3 x 2, 24 bits, bottom-up: bottom row red green blue, top row white black grey.
std::string bmp24() {
    std::string pixels;
    // The format stores blue first.
    auto px = [&](int r, int g, int b) {
        pixels += static_cast<char>(b);
        pixels += static_cast<char>(g);
        pixels += static_cast<char>(r);
    };
    // Rows are padded to a multiple of four bytes: 3 pixels take 9 bytes, so 3 more follow.
    px(255, 0, 0), px(0, 255, 0), px(0, 0, 255), pixels += std::string(3, '\0');
    px(255, 255, 255), px(0, 0, 0), px(128, 128, 128), pixels += std::string(3, '\0');
    std::string file = "BM";
    // 14 + 40 + 24 = 78 bytes in the whole file; the pixels start at byte 54.
    put32(file, static_cast<uint32_t>(14 + 40 + pixels.size()));
    put32(file, 0);
    put32(file, 14 + 40);
    return file + infoHeader(3, 2, 24) + pixels;
}

// An icon of two entries: 16 x 16 at 4 bits with a mask (left half
// transparent) and 32 x 32 at 32 bits with alpha.
std::string ico() {
    std::string small = infoHeader(16, 32, 4, 2);
    put32(small, 0x000000FF);              // palette 0: red
    put32(small, 0x0000FF00);              // palette 1: green
    // Two pixels to a byte make 8 bytes a row, and both halves of 0x11 pick palette entry 1.
    small += std::string(16 * 8, '\x11');  // all green
    // One mask bit a pixel, where a set bit means transparent: FF covers the left 8 pixels, 00 the
    // right 8, and two bytes pad the row to four. The length is given because the literal would
    // otherwise end at its first zero byte.
    for (int row = 0; row < 16; ++row) small += std::string("\xFF\x00\x00\x00", 4);
    std::string big = infoHeader(32, 64, 32);
    // The first 16 rows in the file are half-transparent red, the other 16 fully transparent.
    for (int i = 0; i < 32 * 32; ++i) put32(big, i < 32 * 16 ? 0x80FF0000 : 0x00000000);
    big += std::string(32 * 4, '\0');
    std::string file;
    put16(file, 0);
    put16(file, 1);
    put16(file, 2);
    // A 6-byte directory header and two 16-byte entries come first, so the first image starts at
    // byte 38.
    const uint32_t first = 6 + 2 * 16;
    // A directory entry holds the picture's own size, not the doubled height of the header, then
    // where its image lies and how long it is.
    auto entry = [&](int size, uint32_t bytes, uint32_t offset) {
        file += static_cast<char>(size);
        file += static_cast<char>(size);
        file += std::string(2, '\0');
        put16(file, 1);
        put16(file, 32);
        put32(file, bytes);
        put32(file, offset);
    };
    entry(16, static_cast<uint32_t>(small.size()), first);
    // The small image has 40 + 8 + 128 + 64 = 240 bytes, so the big one starts at byte 278.
    entry(32, static_cast<uint32_t>(big.size()), first + static_cast<uint32_t>(small.size()));
    return file + small + big;
}

// Pixels are 0xAARRGGBB in rows from the top, w to a row, so (x, y) lies at y * w + x.
uint32_t iconPixel(HICON icon, int x, int y) {
    int w = 0, h = 0;
    const uint32_t* px = nullptr;
    EXPECT_TRUE(vplat::iconInfo(icon, &w, &h, &px));
    return px[static_cast<size_t>(y) * w + x];
}

class LoadImageTest : public ::testing::Test {
  protected:
    // The returned string is a temporary at several calls; its c_str() holds just until the end of
    // the statement that uses it.
    std::string write(const char* name, const std::string& bytes) {
        const std::string path = temp.path() + "/" + name;
        testsupport::writeBytes(path, bytes);
        return path;
    }
    testsupport::TempFolder temp;
};

TEST_F(LoadImageTest, ABmpFileBecomesADeviceBitmapWithItsRowsTopDown) {
    auto* bitmap = static_cast<HBITMAP>(
        LoadImageA(nullptr, write("a.bmp", bmp24()).c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    ASSERT_NE(bitmap, nullptr);
    BITMAP bm{};
    ASSERT_TRUE(::GetObjectA(bitmap, sizeof(bm), &bm));
    EXPECT_EQ(bm.bmWidth, 3);
    EXPECT_EQ(bm.bmHeight, 2);
    HDC dc = ::CreateCompatibleDC(nullptr);
    // The old bitmap goes back before the delete at the end, since a bitmap still selected into a
    // context cannot be deleted.
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    // White is in the file's last row, so y 0 here proves the rows were turned over; the red and
    // blue checks prove the colour order.
    EXPECT_EQ(::GetPixel(dc, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(::GetPixel(dc, 2, 0), RGB(128, 128, 128));
    EXPECT_EQ(::GetPixel(dc, 0, 1), RGB(255, 0, 0));
    EXPECT_EQ(::GetPixel(dc, 2, 1), RGB(0, 0, 255));
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    ::DeleteObject(bitmap);
}

TEST_F(LoadImageTest, AnIconFileGivesTheEntryNearestTheSizeWithItsTransparency) {
    const std::string path = write("logo.ico", ico());
    auto* own =
        static_cast<HICON>(LoadImageA(nullptr, path.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
    ASSERT_NE(own, nullptr);
    int w = 0, h = 0;
    const uint32_t* px = nullptr;
    vplat::iconInfo(own, &w, &h, &px);
    EXPECT_EQ(w, 16);                           // the first entry's own size
    EXPECT_EQ(iconPixel(own, 0, 0) >> 24, 0u);  // masked out
    // x 12 lies right of the masked 8 columns. The 4-bit picture has no alpha of its own, so the
    // pixel comes out fully opaque.
    EXPECT_EQ(iconPixel(own, 12, 3), 0xFF00FF00u);
    auto* big =
        static_cast<HICON>(LoadImageA(nullptr, path.c_str(), IMAGE_ICON, 32, 32, LR_LOADFROMFILE));
    ASSERT_NE(big, nullptr);
    vplat::iconInfo(big, &w, &h, &px);
    EXPECT_EQ(w, 32);
    // Bottom-up: the first rows of the file are the bottom of the picture.
    EXPECT_EQ(iconPixel(big, 0, 31), 0x80FF0000u);
    EXPECT_EQ(iconPixel(big, 0, 0) >> 24, 0u);
    ::DestroyIcon(own);
    ::DestroyIcon(big);
}

TEST_F(LoadImageTest, MissingCutAndForeignFilesGiveNoImageAndAReason) {
    // Cleared first, so that the code read afterwards comes from this call.
    SetLastError(0);
    EXPECT_EQ(
        LoadImageA(nullptr, (temp.path() + "/none.ico").c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE),
        nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    const std::string whole = bmp24();
    // Of 78 bytes, these cuts end after the signature, inside the info header, inside the pixels,
    // and one byte short. That last byte is mere row padding, and the file is refused all the
    // same.
    for (size_t cut : {size_t{2}, size_t{20}, size_t{60}, whole.size() - 1}) {
        SetLastError(0);
        EXPECT_EQ(LoadImageA(nullptr, write("cut.bmp", whole.substr(0, cut)).c_str(), IMAGE_BITMAP,
                             0, 0, LR_LOADFROMFILE),
                  nullptr)
            << cut;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
    }
    const std::string icon = ico();
    // These end inside the directory header, inside the second directory entry, and inside the
    // first image, so no entry has a whole picture.
    for (size_t cut : {size_t{5}, size_t{30}, size_t{100}})
        EXPECT_EQ(LoadImageA(nullptr, write("cut.ico", icon.substr(0, cut)).c_str(), IMAGE_ICON, 0,
                             0, LR_LOADFROMFILE),
                  nullptr)
            << cut;
    // A cut last entry is passed over for the whole one.
    auto* rest = static_cast<HICON>(
        LoadImageA(nullptr, write("cut.ico", icon.substr(0, icon.size() - 1)).c_str(), IMAGE_ICON,
                   32, 32, LR_LOADFROMFILE));
    ASSERT_NE(rest, nullptr);
    int w = 0, h = 0;
    const uint32_t* px = nullptr;
    vplat::iconInfo(rest, &w, &h, &px);
    // 32 x 32 was asked for, but that image lacks the last byte of its mask, so the 16 x 16 one is
    // given.
    EXPECT_EQ(w, 16);
    ::DestroyIcon(rest);
    EXPECT_EQ(LoadImageA(nullptr, write("text.bmp", "hello").c_str(), IMAGE_BITMAP, 0, 0,
                         LR_LOADFROMFILE),
              nullptr);
}

TEST_F(LoadImageTest, AnIconEntryOfNoRowsIsRefused) {
    std::string icon = ico();
    // The first entry's header height (picture and mask rows) made 1 and -1.
    const size_t heightAt = 6 + 2 * 16 + 8;
    vplat::mfc::DecodedImage out;
    for (uint32_t h : {1u, 0xFFFFFFFFu}) {
        // Overwrites the four height bytes in full, so the second round keeps nothing of the
        // first. Half of 1 or of -1 leaves no picture rows. The 32 x 32 entry stays whole, yet the
        // decode must still fail.
        for (int i = 0; i < 4; ++i) icon[heightAt + i] = static_cast<char>((h >> (8 * i)) & 0xFF);
        EXPECT_FALSE(vplat::mfc::decodeIcoFile(icon, 16, 16, &out)) << h;
    }
}

TEST_F(LoadImageTest, ABitFieldBmpCutBeforeItsMasksIsRefused) {
    // A header claiming 44 bytes, bit fields at 16 bits, the bits right after
    // the first 40 bytes, and the file ending inside the masks there.
    std::string header = infoHeader(1, 1, 16);
    // The low byte is enough, as the other three are zero already; byte 16 likewise turns the
    // compression into bit fields.
    header[0] = 44;
    header[16] = 3;
    header += std::string(8, '\0');
    std::string file = "BM";
    put32(file, static_cast<uint32_t>(14 + header.size()));
    put32(file, 0);
    put32(file, 14 + 40);
    file += header;
    vplat::mfc::DecodedImage out;
    // Three masks of four bytes would run from byte 54 to 66, but the file has 62. The cuts go
    // from 58, where the claimed header is complete, up to and including the whole file.
    for (size_t cut = 14 + 44; cut < file.size() + 1; ++cut)
        EXPECT_FALSE(vplat::mfc::decodeBmpFile(file.substr(0, cut), &out)) << cut;
}

TEST_F(LoadImageTest, ResourcesLoadByIdAndIconsDrawWithTheirAlpha) {
    // Two pixels side by side: opaque red, then fully transparent.
    vplat::mfc::registerIcon(9600, 2, 1, {0xFFFF0000u, 0x00000000u});
    auto* icon =
        static_cast<HICON>(LoadImageA(nullptr, MAKEINTRESOURCE(9600), IMAGE_ICON, 0, 0, 0));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(LoadImageA(nullptr, MAKEINTRESOURCE(9601), IMAGE_ICON, 0, 0, 0), nullptr);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bm;
    bm.CreateBitmap(4, 4, 1, 32, nullptr);
    CBitmap* old = dc.SelectObject(&bm);
    // The blue ground must show through wherever the icon is transparent.
    dc.FillSolidRect(0, 0, 4, 4, RGB(0, 0, 255));
    EXPECT_TRUE(dc.DrawIcon(1, 1, icon));
    EXPECT_EQ(dc.GetPixel(1, 1), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(2, 1), RGB(0, 0, 255));
    // Stretched from 2 x 1 to 4 x 2, each source pixel covers a 2 x 2 block: columns 0 and 1 are
    // red, columns 2 and 3 stay blue, in rows 2 and 3.
    EXPECT_TRUE(DrawIconEx(dc.m_hDC, 0, 2, icon, 4, 2, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(dc.GetPixel(1, 3), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(2, 3), RGB(0, 0, 255));
    dc.SelectObject(old);
}

TEST(CdcDrawingTest, RoundRectsCutTheirCornersAndFocusFramesInvertEveryOtherPixel) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bm;
    bm.CreateBitmap(30, 30, 1, 32, nullptr);
    CBitmap* old = dc.SelectObject(&bm);
    dc.FillSolidRect(0, 0, 30, 30, RGB(255, 255, 255));
    CPen pen(PS_SOLID, 1, RGB(255, 0, 0));
    CBrush brush(RGB(0, 255, 0));
    dc.SelectObject(&pen);
    dc.SelectObject(&brush);
    // Right and bottom are exclusive, so the outline runs through column and row 19 and column 20
    // stays white.
    dc.RoundRect(0, 0, 20, 20, 6, 6);
    EXPECT_EQ(dc.GetPixel(0, 0), RGB(255, 255, 255));
    EXPECT_EQ(dc.GetPixel(19, 19), RGB(255, 255, 255));
    EXPECT_EQ(dc.GetPixel(10, 0), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(0, 10), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(19, 10), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(10, 10), RGB(0, 255, 0));
    EXPECT_EQ(dc.GetPixel(20, 10), RGB(255, 255, 255));
    const RECT focus{22, 22, 28, 28};
    // Inverts every other pixel of the one-pixel frame, so white turns black at 22 and 24 but not
    // at 23, and the inside is left alone. A second call with the same rectangle takes the frame
    // away again.
    dc.DrawFocusRect(&focus);
    EXPECT_EQ(dc.GetPixel(22, 22), RGB(0, 0, 0));
    EXPECT_EQ(dc.GetPixel(23, 22), RGB(255, 255, 255));
    EXPECT_EQ(dc.GetPixel(24, 22), RGB(0, 0, 0));
    EXPECT_EQ(dc.GetPixel(25, 25), RGB(255, 255, 255));
    dc.DrawFocusRect(&focus);
    EXPECT_EQ(dc.GetPixel(22, 22), RGB(255, 255, 255));
    // Covers columns 0 to 5 and rows 22 to 27. The first colour goes left and top, the second
    // right and bottom, and the top right and bottom left corners belong to the second.
    dc.Draw3dRect(0, 22, 6, 6, RGB(1, 1, 1), RGB(2, 2, 2));
    EXPECT_EQ(dc.GetPixel(0, 22), RGB(1, 1, 1));
    EXPECT_EQ(dc.GetPixel(5, 22), RGB(2, 2, 2));
    EXPECT_EQ(dc.GetPixel(0, 27), RGB(2, 2, 2));
    dc.SelectObject(old);
}

}  // namespace
