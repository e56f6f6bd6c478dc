/*
 * Checks that text sealed with protectForUser opens again through unprotectForUser only when it is
 * unchanged and the same user's key is in use. The key lives in a file in the folder given to
 * setCryptKeyFolder, and is also held in memory. Setting the folder again drops the held key, so
 * tests use it both to switch users and to force a fresh read of the file. Each test works in a
 * temporary folder, with alice as the starting user.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/crypt/UserProtect.h"
#include "tests/support/TempFolder.h"

namespace {

class UserProtectTest : public ::testing::Test {
  protected:
    void SetUp() override { vplat::setCryptKeyFolder(m_root + "/alice"); }
    void TearDown() override { vplat::setCryptKeyFolder(""); }
    std::string keyPath(const std::string& user) const { return m_root + "/" + user + "/user.key"; }

    // Must stay above m_root, which is initialized from it; members are initialized in the order
    // they are declared.
    testsupport::TempFolder m_dir;
    std::string m_root = m_dir.path();
};

TEST_F(UserProtectTest, RoundTripsAndNeverHoldsTheClearText) {
    // The last text starts with a zero byte, so its length is given; without it the string would
    // be empty.
    for (const std::string& clear : {std::string(), std::string("s3cret"), std::string(3000, 'x'),
                                     std::string("\0\xff\x80z", 4)}) {
        std::string sealed;
        ASSERT_TRUE(vplat::protectForUser(clear, &sealed));
        // Sealing adds 32 bytes whatever the length: empty text gives 32 and 3000 characters give
        // 3032.
        EXPECT_EQ(sealed.size(), clear.size() + 32);
        // Searching for an empty string succeeds at position 0, so that case would fail for no
        // reason.
        if (!clear.empty()) {
            EXPECT_EQ(sealed.find(clear), std::string::npos);
        }
        std::string back = "junk";
        ASSERT_TRUE(vplat::unprotectForUser(sealed, &back));
        EXPECT_EQ(back, clear);
    }
}

TEST_F(UserProtectTest, SealsTheSameTextDifferentlyEachTime) {
    std::string a, b;
    ASSERT_TRUE(vplat::protectForUser("password", &a));
    ASSERT_TRUE(vplat::protectForUser("password", &b));
    EXPECT_NE(a, b);
}

TEST_F(UserProtectTest, KeyFileIsPrivateToTheUser) {
    std::string sealed;
    ASSERT_TRUE(vplat::protectForUser("x", &sealed));
    struct stat st;
    ASSERT_EQ(stat(keyPath("alice").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);
    ASSERT_EQ(stat((m_root + "/alice").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(UserProtectTest, AnyChangedByteFails) {
    std::string sealed;
    ASSERT_TRUE(vplat::protectForUser("proxy-pass", &sealed));
    // Flips one bit in each byte in turn, so the 32 added bytes are covered as well as the text. A
    // refusal must also empty the output.
    for (size_t i = 0; i < sealed.size(); ++i) {
        std::string changed = sealed;
        changed[i] = static_cast<char>(changed[i] ^ 0x01);
        std::string out = "junk";
        EXPECT_FALSE(vplat::unprotectForUser(changed, &out)) << "byte " << i;
        EXPECT_TRUE(out.empty());
    }
    std::string out;
    EXPECT_FALSE(vplat::unprotectForUser(sealed.substr(0, sealed.size() - 1), &out));
    EXPECT_FALSE(vplat::unprotectForUser(sealed + "x", &out));
    EXPECT_FALSE(vplat::unprotectForUser("s3cret", &out));
    EXPECT_FALSE(vplat::unprotectForUser("", &out));
}

TEST_F(UserProtectTest, AnotherUsersKeyFails) {
    std::string sealed;
    ASSERT_TRUE(vplat::protectForUser("proxy-pass", &sealed));
    // Bob's folder has held no key of alice's. Switching back afterwards shows that the failed
    // attempt left her key usable.
    vplat::setCryptKeyFolder(m_root + "/bob");
    std::string out;
    EXPECT_FALSE(vplat::unprotectForUser(sealed, &out));
    vplat::setCryptKeyFolder(m_root + "/alice");
    ASSERT_TRUE(vplat::unprotectForUser(sealed, &out));
    EXPECT_EQ(out, "proxy-pass");
}

TEST_F(UserProtectTest, KeySurvivesAReloadFromTheFile) {
    std::string sealed;
    ASSERT_TRUE(vplat::protectForUser("kept", &sealed));
    vplat::setCryptKeyFolder(m_root + "/alice");  // drops the key held in memory
    std::string out;
    ASSERT_TRUE(vplat::unprotectForUser(sealed, &out));
    EXPECT_EQ(out, "kept");
}

TEST_F(UserProtectTest, KeyFileReadableByOthersIsRefusedAndKept) {
    std::string sealed;
    ASSERT_TRUE(vplat::protectForUser("x", &sealed));
    ASSERT_EQ(chmod(keyPath("alice").c_str(), 0644), 0);
    // Without dropping the held key, the next call might not look at the file's new mode.
    vplat::setCryptKeyFolder(m_root + "/alice");
    std::string out;
    EXPECT_FALSE(vplat::unprotectForUser(sealed, &out));
    // Sealing must fail too: making a new key here would leave everything sealed earlier
    // unreadable.
    EXPECT_FALSE(vplat::protectForUser("y", &out));
    struct stat st;
    ASSERT_EQ(stat(keyPath("alice").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);  // not replaced by a new key
    ASSERT_EQ(chmod(keyPath("alice").c_str(), 0600), 0);
    vplat::setCryptKeyFolder(m_root + "/alice");
    EXPECT_TRUE(vplat::unprotectForUser(sealed, &out));
}

TEST_F(UserProtectTest, KeyFileOfWrongSizeIsRefused) {
    std::filesystem::create_directories(m_root + "/carol");
    {
        // The inner block closes the stream, so the 5 bytes are on disk before the key is read. A
        // proper key file has 32.
        std::ofstream f(keyPath("carol"), std::ios::binary);
        f << "short";
    }
    // Rules out the file's mode as the reason for the refusal.
    chmod(keyPath("carol").c_str(), 0600);
    vplat::setCryptKeyFolder(m_root + "/carol");
    std::string out;
    EXPECT_FALSE(vplat::protectForUser("x", &out));
    EXPECT_TRUE(out.empty());
}

}  // namespace
