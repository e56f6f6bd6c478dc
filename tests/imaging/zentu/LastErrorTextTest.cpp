/*
 * Checks that the exported getter returns the very buffer that setLastError fills and
 * clearLastError empties, and that long text is cut to 255 bytes.
 */
#include <gtest/gtest.h>

#include <string>

#include "imaging/zentu/LastErrorText.h"
#include "imaging/zentu/Zentu.h"

TEST(LastErrorTextTest, ExportHandsOutTheOneBuffer) {
    zentu::setLastError("image handle is null");
    EXPECT_EQ(ZTUGetLastErrorInfo(), zentu::lastErrorText());
    EXPECT_STREQ(ZTUGetLastErrorInfo(), "image handle is null");
    zentu::clearLastError();
    EXPECT_STREQ(ZTUGetLastErrorInfo(), "");
}

TEST(LastErrorTextTest, LongTextIsCutWithoutSplittingACharacter) {
    // After 254 bytes one is left, too little for the character, so it goes whole.
    std::string text(254, 'a');
    text += "图";  // a double-byte character across the 255-byte limit
    zentu::setLastError(text.c_str());
    EXPECT_EQ(std::string(ZTUGetLastErrorInfo()), std::string(254, 'a'));
    zentu::setLastError(std::string(400, 'b').c_str());
    EXPECT_EQ(std::string(ZTUGetLastErrorInfo()).size(), 255u);
}
