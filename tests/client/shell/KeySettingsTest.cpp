/*
 * Reads keys from an ini file and falls back to a built-in value for each key that is missing or
 * malformed. The settings are static: setFile names the file and drops what was read before, and
 * the values are then kept until setFile is called again. Tests therefore write the file first and
 * name it afterwards.
 */
#include <gtest/gtest.h>

#include "client/shell/KeySettings.h"
#include "tests/support/TempFolder.h"

namespace {

class KeySettingsTest : public ::testing::Test {
  protected:
    // The settings outlive the fixture, so the file name is cleared to keep one test's keys out of
    // the next.
    void TearDown() override { KeySettings::setFile(""); }
    testsupport::TempFolder m_dir;
};

TEST_F(KeySettingsTest, MissingFileGivesTheBuiltInKeys) {
    KeySettings::setFile(m_dir.file("keys.ini"));
    EXPECT_EQ(KeySettings::configDigestPrefix(), "VELCONF");
    EXPECT_EQ(KeySettings::configDigestSuffix(), "FAXSIGN");
    EXPECT_EQ(KeySettings::fileHeadKey(), "lorvanekey");
    EXPECT_EQ(KeySettings::accessKeyLead(), "VMAKEY");
    EXPECT_EQ(KeySettings::accessKeyTrail(), "QUILLANEAK");
}

TEST_F(KeySettingsTest, FileOverridesWellFormedKeysOnly) {
    // Section and key names match in any case, and blanks around the equals sign are dropped. Each
    // key is judged by itself, so two bad ones do not spoil the rest. The well-formed FileHeadKey
    // under [other] must not count, as it stands outside [keys].
    m_dir.write("keys.ini",
                "; operator keys\r\n"
                "[keys]\r\n"
                "configdigestprefix = OPERATOR\r\n"
                "ConfigDigestSuffix=lower\r\n"  // not upper case: default kept
                "FileHeadKey=abcdefghi\r\n"     // 9 letters: default kept
                "AccessKeyLead=ab#123\r\n"
                "AccessKeyTrail=0123456789\r\n"
                "Unknown=1\r\n"
                "[other]\r\n"
                "FileHeadKey=zyxwvutsrq\r\n");
    KeySettings::setFile(m_dir.file("keys.ini"));
    EXPECT_EQ(KeySettings::configDigestPrefix(), "OPERATOR");
    EXPECT_EQ(KeySettings::configDigestSuffix(), "FAXSIGN");
    EXPECT_EQ(KeySettings::fileHeadKey(), "lorvanekey");
    EXPECT_EQ(KeySettings::accessKeyLead(), "ab#123");
    EXPECT_EQ(KeySettings::accessKeyTrail(), "0123456789");
}

TEST_F(KeySettingsTest, FileIsReadOnceUntilNamedAgain) {
    m_dir.write("keys.ini", "[keys]\nFileHeadKey=abcdefghij\n");
    KeySettings::setFile(m_dir.file("keys.ini"));
    EXPECT_EQ(KeySettings::fileHeadKey(), "abcdefghij");
    m_dir.write("keys.ini", "[keys]\nFileHeadKey=jihgfedcba\n");
    // The file has changed on disk, but the value already read is kept; naming the same file again
    // is enough to have it read anew.
    EXPECT_EQ(KeySettings::fileHeadKey(), "abcdefghij");
    KeySettings::setFile(m_dir.file("keys.ini"));
    EXPECT_EQ(KeySettings::fileHeadKey(), "jihgfedcba");
}

TEST_F(KeySettingsTest, WebSuffixAndUpdateKeyAreCheckedForTheirForm) {
    KeySettings::setFile(m_dir.file("keys.ini"));
    EXPECT_EQ(KeySettings::webHashSuffix(), "8260751394");
    // The public key has no built-in value, so an absent one reads as empty.
    EXPECT_EQ(KeySettings::updatePublicKey(), "");
    const std::string key(64, 'a');
    m_dir.write("keys.ini", "[keys]\nWebHashSuffix=0123456789\nUpdatePublicKey=" + key + "\n");
    KeySettings::setFile(m_dir.file("keys.ini"));
    EXPECT_EQ(KeySettings::webHashSuffix(), "0123456789");
    EXPECT_EQ(KeySettings::updatePublicKey(), key);
    // The suffix is now 5 digits where 10 are needed, and the key has 65 characters where 64 are.
    // Both go back to their defaults, not to the good values read before.
    m_dir.write("keys.ini", "[keys]\nWebHashSuffix=12345\nUpdatePublicKey=" + key + "0\n");
    KeySettings::setFile(m_dir.file("keys.ini"));
    EXPECT_EQ(KeySettings::webHashSuffix(), "8260751394");
    EXPECT_EQ(KeySettings::updatePublicKey(), "");
}

}  // namespace
