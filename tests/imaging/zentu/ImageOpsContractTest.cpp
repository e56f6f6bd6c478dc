/*
 * Runs a table of image exports against the promises they share: inputs keep their bytes and lock
 * counts, a returned handle accounts for exactly one new global block, and the last-error text is
 * either cleared or left alone. The table is walked twice, once with ordinary images and once with
 * an image that has no pixels. Separate tests cover refused arguments, blocks shorter than their
 * header claims, and null handles. The error text and the block count outlive a single call, so
 * the tests set or sample them just before the calls they judge.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "imaging/zentu/LastErrorText.h"
#include "imaging/zentu/Zentu.h"
#include "tests/imaging/zentu/ZentuImages.h"

using namespace zentu_test;

namespace {

// One call of an export on a page and a second image; a returned handle, or
// NULL for the exports that return values.
struct ExportCall {
    const char* name;
    // True when a successful call leaves the error text empty; false when the text from an earlier
    // call must survive it.
    bool clearsText;
    // Pixel format the page is built in for the first walk. The walk over empty images ignores it
    // and passes an Rgb24 image to every entry.
    HandleType pageType;
    std::function<DibHandle(DibHandle page, DibHandle other)> call;
};

// Lets exports that return a number fit the handle-returning signature of the table. The number
// itself is dropped, so these entries always take the null branch, where the block count must not
// have changed.
DibHandle valueResult(int) {
    return nullptr;
}

const std::vector<ExportCall>& exportCalls() {
    // The lambdas take the second image even where they ignore it, so one loop can drive them all.
    // Coordinates must fit the 11 by 7 page of the first walk: the mark is 3 by 2, and placed at
    // (3, 2) it covers columns 3 to 5 and rows 2 to 3. An entry added here is picked up by both
    // walks.
    static const std::vector<ExportCall> calls = {
        {"ZTUImgFlip", true, Rgb24, [](DibHandle p, DibHandle) { return ZTUImgFlip(p); }},
        {"ZTUImgMirror", true, Mono, [](DibHandle p, DibHandle) { return ZTUImgMirror(p); }},
        {"ZTUImgRotate 90", true, Mono,
         [](DibHandle p, DibHandle) { return ZTUImgRotate(p, 90.0f, 1); }},
        {"ZTUImgRotate 33", true, Rgb24,
         [](DibHandle p, DibHandle) { return ZTUImgRotate(p, 33.0f, 1); }},
        {"ZTUImgNegative", true, Palette16,
         [](DibHandle p, DibHandle) { return ZTUImgNegative(p); }},
        {"ZTUImgSharpen", true, Rgb24, [](DibHandle p, DibHandle) { return ZTUImgSharpen(p, 9); }},
        {"ZTUImgSoften", true, Palette256,
         [](DibHandle p, DibHandle) { return ZTUImgSoften(p, 1); }},
        {"ZTUImgLight", true, Rgb24, [](DibHandle p, DibHandle) { return ZTUImgLight(p, 30); }},
        {"ZTUImgColorize", true, Rgb24,
         [](DibHandle p, DibHandle) { return ZTUImgColorize(p, 1, 0x8020, 0, 0); }},
        {"ZTUImgUnicolor", true, Gray256, [](DibHandle p, DibHandle) { return ZTUImgUnicolor(p); }},
        {"ZTUImgCrop", true, Mono,
         [](DibHandle p, DibHandle) { return ZTUImgCrop(p, 1, 1, 9, 6); }},
        {"ZTUImgSetPixelColor", true, Palette16,
         [](DibHandle p, DibHandle) {
             const int c[3] = {1, 2, 3};
             return ZTUImgSetPixelColor(p, 2, 2, c);
         }},
        {"ZTUImgGetPixelColor", true, Rgb24,
         [](DibHandle p, DibHandle) {
             int c[3];
             return valueResult(ZTUImgGetPixelColor(p, 2, 2, c));
         }},
        {"ZTUImgHistogram", true, Mono,
         [](DibHandle p, DibHandle) {
             uint32_t r[256];
             return valueResult(ZTUImgHistogram(p, r, nullptr, nullptr));
         }},
        {"ZTUCopyHandle", false, Rgb24, [](DibHandle p, DibHandle) { return ZTUCopyHandle(p); }},
        {"ZTUImgResample", false, Rgb24,
         [](DibHandle p, DibHandle) { return ZTUImgResample(p, 5, 3, 0); }},
        {"ZTUImgMark", true, Mono,
         [](DibHandle p, DibHandle m) { return ZTUImgMark(p, m, 3, 2, 1); }},
        {"ZTUImgMark on itself", true, Mono,
         [](DibHandle p, DibHandle) { return ZTUImgMark(p, p, 3, 2, 0); }},
        {"ZTUImgDelete", false, Mono,
         [](DibHandle p, DibHandle) { return ZTUImgDelete(p, 1, 1, 5, 5, 0xFFFFFF); }},
        {"ZTUImgGrayScale", false, Rgb24,
         [](DibHandle p, DibHandle) { return ZTUImgGrayScale(p); }},
    };
    return calls;
}

TEST(ImageOpsContractTest, ExportsLeaveTheirInputsAsTheyFoundThem) {
    for (const ExportCall& e : exportCalls()) {
        SCOPED_TRACE(e.name);
        // Pixel values must stay below what the format can hold: 2 for Mono, 16 for Palette16. The
        // 256-entry formats also get 16, which is merely a narrower choice of valid indices.
        const uint32_t limit = e.pageType == Rgb24 ? 1u << 24 : e.pageType == Mono ? 2 : 16;
        Owned page(makeImage(e.pageType, 11, 7, noise(77, limit, 3), 7874));
        Owned mark(makeMono({"#.#", "..."}));
        // Sampled after both inputs exist and before the call, so any difference afterwards comes
        // from the export, its result included.
        const size_t blocks = vplat::globalBlockCountForTesting();
        // The caller holds a lock of its own on each.
        GlobalLock(page.get());
        GlobalLock(mark.get());
        const std::vector<uint8_t> pageBefore = bytesOf(page.get());
        const std::vector<uint8_t> markBefore = bytesOf(mark.get());
        // A known text tells the two kinds of export apart: it has become empty if the call
        // cleared it and is still there if the call left it alone.
        zentu::setLastError("older text");

        Owned result(e.call(page.get(), mark.get()));

        // One lock is the caller's own. A missing unlock inside the export would show as 2, and
        // one unlock too many as 0.
        EXPECT_EQ(lockCount(page.get()), 1u);
        EXPECT_EQ(lockCount(mark.get()), 1u);
        EXPECT_EQ(bytesOf(page.get()), pageBefore);
        EXPECT_EQ(bytesOf(mark.get()), markBefore);
        EXPECT_STREQ(ZTUGetLastErrorInfo(), e.clearsText ? "" : "older text");
        if (result) {
            // A result must be a separate image, never the input handed back, and it must arrive
            // unlocked. The count of blocks + 1 also catches temporary blocks that were not freed.
            EXPECT_NE(result.get(), page.get());
            EXPECT_EQ(lockCount(result.get()), 0u);
            EXPECT_EQ(vplat::globalBlockCountForTesting(), blocks + 1);
        } else {
            EXPECT_EQ(vplat::globalBlockCountForTesting(), blocks);
        }
        GlobalUnlock(page.get());
        GlobalUnlock(mark.get());
    }
}

// Each call is refused for its own reason, and none may leave a lock or a block behind. The crop
// asks for 9 columns of 8, and pixel coordinate 8 is one past the last index, 7. The other calls
// are turned down for the formats passed in: a 4-bit page for mark, delete and unicolor, and an
// image that is already grey for the greyscale conversion.
TEST(ImageOpsContractTest, FailuresLeaveLocksAndBlocksAsTheyWere) {
    Owned page(ZTUCreateHandle(8, 8, Palette16));
    Owned mark(ZTUCreateHandle(2, 2, Gray256));
    GlobalLock(page.get());
    const size_t blocks = vplat::globalBlockCountForTesting();
    int c[3] = {0, 0, 0};
    EXPECT_EQ(ZTUImgCrop(page.get(), 0, 0, 9, 9), nullptr);
    EXPECT_EQ(ZTUImgSetPixelColor(page.get(), 8, 0, c), nullptr);
    EXPECT_EQ(ZTUImgGetPixelColor(page.get(), 0, 8, c), 0);
    EXPECT_EQ(ZTUImgMark(page.get(), mark.get(), 0, 0, 0), nullptr);
    EXPECT_EQ(ZTUImgDelete(page.get(), 0, 0, 1, 1, 0), nullptr);
    EXPECT_EQ(ZTUImgUnicolor(page.get()), nullptr);
    EXPECT_EQ(ZTUImgGrayScale(mark.get()), nullptr);
    // The test locked the page but not the mark, hence 1 and 0.
    EXPECT_EQ(lockCount(page.get()), 1u);
    EXPECT_EQ(lockCount(mark.get()), 0u);
    EXPECT_EQ(vplat::globalBlockCountForTesting(), blocks);
    GlobalUnlock(page.get());
}

// A block that does not hold the bitmap its header claims is treated like a
// missing image instead of being read beyond its end.
TEST(ImageOpsContractTest, BlocksTooSmallForTheirBitmapAreRefused) {
    Owned page(ZTUCreateHandle(100, 100, Rgb24));
    // The copied header claims 100 rows of 300 bytes, 30000 in total, but the block has room for
    // just 100 bytes of them. The header is valid in itself, so comparing it with the block size
    // is what exposes the mismatch.
    Owned cut(GlobalAlloc(GHND, 40 + 100));
    {
        // GHND memory is movable, so the handle is not an address and has to be locked before
        // bytes can be copied in.
        void* to = GlobalLock(cut.get());
        std::memcpy(to, bytesOf(page.get()).data(), 40 + 100);
        GlobalUnlock(cut.get());
    }
    // Twelve bytes cannot even hold the 40-byte header, so the size has to be checked before any
    // header field is read.
    Owned tooSmall(GlobalAlloc(GHND, 12));
    for (DibHandle bad : {cut.get(), tooSmall.get()}) {
        EXPECT_EQ(ZTUImgFlip(bad), nullptr);
        EXPECT_STREQ(ZTUGetLastErrorInfo(), "image handle is null");
        EXPECT_EQ(ZTUImgRotate(bad, 90.0f, 0), nullptr);
        EXPECT_EQ(ZTUImgMark(page.get(), bad, 0, 0, 0), nullptr);
        EXPECT_STREQ(ZTUGetLastErrorInfo(), "image handle is null");
        EXPECT_EQ(ZTUImgResample(bad, 10, 10, 0), nullptr);
        EXPECT_EQ(ZTUImgDelete(bad, 0, 0, 1, 1, 0), nullptr);
        // Delete and greyscale report a bad handle with their own text, unlike flip and mark
        // above. Callers may see either, so the two wordings must not be merged.
        EXPECT_STREQ(ZTUGetLastErrorInfo(), "图像句柄错误");
        EXPECT_EQ(ZTUImgGrayScale(bad), nullptr);
        EXPECT_STREQ(ZTUGetLastErrorInfo(), "图像句柄错误");
    }
}

// The empty cut-out of a crop is a handle like any other.
TEST(ImageOpsContractTest, ImagesWithoutPixelsPassThroughEveryOperation) {
    Owned page(ZTUCreateHandle(9, 9, Rgb24));
    // Left and right are both 3 and the right edge is exclusive, which gives width 0 and height 9.
    Owned empty(ZTUImgCrop(page.get(), 3, 0, 3, 9));
    ASSERT_TRUE(empty);
    for (const ExportCall& e : exportCalls()) {
        SCOPED_TRACE(e.name);
        Owned result(e.call(empty.get(), empty.get()));
        // Null is accepted here, since an operation may have nothing to return for an image
        // without pixels. What matters is that the call comes back and that any handle it does
        // give refers to a real block.
        if (result) {
            EXPECT_GT(GlobalSize(result.get()), 0u);
        }
    }
    // Enlarging from zero source columns must still produce a handle, though there is no pixel to
    // sample from.
    Owned bigger(ZTUImgResample(empty.get(), 4, 4, 0));
    EXPECT_TRUE(bigger);
}

TEST(ImageOpsContractTest, CommonFrameReportsAMissingImage) {
    const std::vector<std::function<bool()>> calls = {
        [] { return ZTUImgNegative(nullptr) == nullptr; },
        [] { return ZTUImgSharpen(nullptr, 9) == nullptr; },
        [] { return ZTUImgSoften(nullptr, 1) == nullptr; },
        [] { return ZTUImgLight(nullptr, 1) == nullptr; },
        [] { return ZTUImgColorize(nullptr, 0, 1, 1, 1) == nullptr; },
    };
    for (const auto& call : calls) {
        // Reset in every round; otherwise the message left by the previous call would satisfy the
        // check for this one.
        zentu::setLastError("older text");
        EXPECT_TRUE(call());
        EXPECT_STREQ(ZTUGetLastErrorInfo(), "image handle is null");
    }
}

}  // namespace
