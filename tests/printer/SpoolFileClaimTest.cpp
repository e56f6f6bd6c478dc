/*
 * Checks which waiting spool file FindSpoolFile gives a job and how a SpoolFileClaim keeps that
 * file from other searches. Tests put small files in the Windows folder, may name one through an
 * environment variable, and then search with a path and a claim.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/spool/Spool.h"
#include "platform/win32/Gbk.h"
#include "printer/PrinterSetup.h"
#include "printer/SpoolFileClaim.h"
#include "tests/printer/PrinterFixture.h"

namespace {

using printertest::PrinterFixture;

class SpoolFileClaimTest : public PrinterFixture {
  protected:
    // The printer's jobs land in the Windows folder, as installed.
    void SetUp() override {
        PrinterFixture::SetUp();
        ASSERT_TRUE(SetSpoolDirectory());
    }
    // The variable belongs to the whole process, so it would otherwise still name a file in the
    // next test.
    void TearDown() override {
        ::unsetenv(vplat::spool::kSpoolFileVariable);
        PrinterFixture::TearDown();
    }
    std::string spool(const std::string& name) {
        testsupport::writeBytes(os(windows + "\\" + name), "job");
        return windows + "\\" + name;
    }
    // The last argument replaces an earlier value, which the loop over refused paths relies on.
    static void hand(const std::string& path) {
        ::setenv(vplat::spool::kSpoolFileVariable, vplat::gbkToUtf8(path).c_str(), 1);
    }
};

TEST_F(SpoolFileClaimTest, TwoJobsNeverTakeTheSameFile) {
    const std::string a = spool("00001.spl"), b = spool("00002.spl");
    SpoolFileClaim first, second, third;
    std::string p1, p2, p3;
    ASSERT_TRUE(FindSpoolFile(&p1, &first));
    ASSERT_TRUE(FindSpoolFile(&p2, &second));
    EXPECT_EQ(p1, a);
    EXPECT_EQ(p2, b);
    EXPECT_FALSE(FindSpoolFile(&p3, &third));
    // Both files are still on disk here; releasing the first claim is what makes 00001.spl
    // available again.
    first.Release();
    ASSERT_TRUE(FindSpoolFile(&p3, &third));
    EXPECT_EQ(p3, a);
}

TEST_F(SpoolFileClaimTest, TheHandedFileIsTheJobsEvenWhenOthersWait) {
    spool("00001.spl");
    const std::string mine = spool("00007.spl");
    hand(mine);
    SpoolFileClaim claim;
    std::string path;
    ASSERT_TRUE(FindSpoolFile(&path, &claim));
    EXPECT_EQ(path, mine);
    SpoolFileClaim other;
    std::string again;
    // 00001.spl is still unclaimed, yet the search fails: while a file is handed over, it does not
    // fall back to others.
    EXPECT_FALSE(FindSpoolFile(&again, &other));
}

TEST_F(SpoolFileClaimTest, AHandedFileOutsideTheSpoolFolderOrNotASpoolFileIsRefused) {
    root.write("elsewhere.spl", "job");
    // In turn: a .spl in another folder, a wrong extension in the right folder, and a .spl name
    // with no file behind it.
    for (const std::string& path : {vplat::systemPath(root.file("elsewhere.spl")),
                                    spool("notes.txt"), windows + "\\missing.spl"}) {
        hand(path);
        SpoolFileClaim claim;
        std::string found;
        EXPECT_FALSE(FindSpoolFile(&found, &claim)) << path;
    }
}

TEST_F(SpoolFileClaimTest, NoSpoolFileFindsNothing) {
    SpoolFileClaim claim;
    // The preset text shows that a failed search leaves the caller's path untouched.
    std::string path = "kept";
    EXPECT_FALSE(FindSpoolFile(&path, &claim));
    EXPECT_EQ(path, "kept");
}

}  // namespace
