// The icon frames the build makes for the transfer dialogs.
#include <gtest/gtest.h>

#include <string_view>

#include "platform/mfc/LoadImage.h"
#include "tools/iconframes/IconFrames.h"

namespace {

using iconframes::Kind;

// A failed decode is recorded with EXPECT, since ASSERT cannot leave a function that returns a
// value; the caller's size checks then stop the test. The bytes stay in a local because the view
// only points at them.
vplat::mfc::DecodedImage decoded(Kind kind, int index) {
    const std::vector<uint8_t> bytes = iconframes::iconFile(kind, index);
    vplat::mfc::DecodedImage image;
    EXPECT_TRUE(vplat::mfc::decodeIcoFile(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), 64, 64,
        &image));
    return image;
}

TEST(IconFrames, EveryFrameIsA64PixelIconAndTheArrowMoves) {
    for (Kind kind : {Kind::Send, Kind::Receive}) {
        SCOPED_TRACE(iconframes::folderName(kind));
        vplat::mfc::DecodedImage last;
        for (int i = 1; i <= iconframes::kFrames; ++i) {
            const vplat::mfc::DecodedImage image = decoded(kind, i);
            ASSERT_EQ(image.width, 64);
            ASSERT_EQ(image.height, 64);
            EXPECT_EQ(image.pixels[0] >> 24, 0u) << "the corner is clear";
            // Pixels run row by row with alpha in the top byte: 20 * 64 + 12 is column 12 of row
            // 20.
            EXPECT_EQ(image.pixels[20 * 64 + 12], 0xFFFFFFFFu) << "the sheet is white";
            if (i > 1) {
                // Each frame is compared only with the one before it.
                EXPECT_NE(image.pixels, last.pixels) << "frame " << i;
            }
            last = image;
        }
    }
    EXPECT_NE(decoded(Kind::Send, 1).pixels, decoded(Kind::Receive, 1).pixels);
}

}  // namespace
