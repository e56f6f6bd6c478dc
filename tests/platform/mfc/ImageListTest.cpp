#include <gtest/gtest.h>

#include <vector>

#include "platform/mfc/ImageList.h"
#include "platform/mfc/Mfc.h"
#include "platform/mfc/Resources.h"

namespace {

constexpr int kSize = 60;

// A memory context on a bitmap of the depth, filled with a pattern.
struct Canvas {
    HDC dc = ::CreateCompatibleDC(nullptr);
    HBITMAP bitmap;
    HGDIOBJ old;
    explicit Canvas(UINT bits) : bitmap(::CreateBitmap(kSize, kSize, 1, bits, nullptr)) {
        old = ::SelectObject(dc, bitmap);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) ::SetPixel(dc, x, y, RGB(x * 4, y * 4, (x + y) % 256));
    }
    ~Canvas() {
        ::SelectObject(dc, old);
        ::DeleteObject(bitmap);
        ::DeleteDC(dc);
    }
    std::vector<COLORREF> pixels() const {
        std::vector<COLORREF> out;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) out.push_back(::GetPixel(dc, x, y));
        return out;
    }
};

// The image's opaque pixels set one by one, as drawing is specified.
void paintByPixels(const CImageList& images, int image, HDC dc, int left, int top) {
    for (int y = 0; y < images.ImageHeight(); ++y)
        for (int x = 0; x < images.ImageWidth(); ++x) {
            const uint32_t c = images.PixelForTesting(image, x, y);
            if (c >> 24)
                ::SetPixel(dc, left + x, top + y, RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF));
        }
}

// Images drawn on colour and monochrome contexts, inside, across the edges
// and through a clip, leave exactly the pixels of painting each opaque pixel.
TEST(ImageListTest, DrawingLeavesThePixelsOfPaintingEachOpaquePixel) {
    constexpr UINT kStrip = 9470;
    constexpr COLORREF kMask = RGB(255, 0, 255);
    const uint32_t key = 0xFF00FF;
    std::vector<uint32_t> strip;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            strip.push_back((x + y) % 3 == 0 ? key : (0x102030u * (x % 5) + 0x050301u * y));
    vplat::mfc::registerBitmap(kStrip, 32, 16, strip);
    CImageList images;
    ASSERT_TRUE(images.Create(kStrip, 16, 1, kMask));
    ASSERT_EQ(images.GetImageCount(), 2);
    const POINT places[] = {{5, 7}, {-6, 50}, {52, -3}, {20, 20}};
    for (UINT bits : {32u, 24u, 1u}) {
        Canvas drawn(bits), expected(bits);
        HRGN clip = ::CreateRectRgn(0, 0, 30, kSize);
        for (HDC dc : {drawn.dc, expected.dc}) ::SelectClipRgn(dc, clip);
        ::DeleteObject(clip);
        for (const POINT& at : places)
            for (int image = 0; image < 2; ++image) {
                EXPECT_TRUE(images.Draw(drawn.dc, image, at.x, at.y));
                paintByPixels(images, image, expected.dc, at.x, at.y);
            }
        EXPECT_EQ(drawn.pixels(), expected.pixels()) << bits << " bits";
    }
}

}  // namespace
