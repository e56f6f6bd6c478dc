/*
 * Runs texts of name=value pairs parted by bars through maskSecretPairs and compares the result:
 * values of password-like names become ***, names keep their spelling, and other pairs stay as
 * they are. A value ends at the next bar, not at a second equals sign, so "PWD=x=y|a=b" gives
 * "PWD=***|a=b".
 */
#include <gtest/gtest.h>

#include "foundation/link/LogMask.h"

namespace {

struct MaskCase {
    const char* name;
    const char* pairs;
    const char* logged;
};

class LogMaskTest : public ::testing::TestWithParam<MaskCase> {};

TEST_P(LogMaskTest, PasswordLikeValuesNeverReachTheLog) {
    EXPECT_EQ(maskSecretPairs(GetParam().pairs), GetParam().logged);
}

// The last argument names each case; gtest wants these names unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Pairs, LogMaskTest,
    ::testing::Values(
        MaskCase{"Plain", "event=login|result=success|", "event=login|result=success|"},
        MaskCase{"Passwords", "event=changepassword-z|oldpassword=old1|newPassword=new2|",
                 "event=changepassword-z|oldpassword=***|newPassword=***|"},
        MaskCase{"ProxyPass", "proxy_pass=s3cret|proxy_user=bob|",
                 "proxy_pass=***|proxy_user=bob|"},
        MaskCase{"Pwd", "PWD=x=y|a=b", "PWD=***|a=b"},
        MaskCase{"EmptyValue", "password=|user=u|", "password=***|user=u|"},
        MaskCase{"NoTrailingBar", "user=u|pass=abc", "user=u|pass=***"}),
    [](const ::testing::TestParamInfo<MaskCase>& info) { return std::string(info.param.name); });

TEST(LogMaskTest, NoTextGivesNothing) {
    EXPECT_EQ(maskSecretPairs(nullptr), "");
}

}  // namespace
