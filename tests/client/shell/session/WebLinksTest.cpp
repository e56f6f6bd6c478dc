/*
 * Checks the functions that build, sign, mask and compare the addresses of the service's web
 * pages, using fixed inputs and expected texts. The signed address is covered by a table in which
 * each row follows one input through the text to be hashed, its digest and the finished address.
 * The remaining tests cover percent encoding, masking, the account page and the recognition of a
 * successful web login.
 */
#include <gtest/gtest.h>

#include "client/shell/session/WebLinks.h"

namespace {

using session::webFaxServiceAddress;

// 2024-01-01 00:00:00 UTC, the manual clock's start.
constexpr long kTime = 1704067200;
constexpr const char* kSuffix = "8260751394";

// One row of the table: two inputs, then the three results expected from them with kTime and
// kSuffix.
struct Vector {
    const char* name;
    const char* netFaxNo;
    const char* phone;
    const char* text;
    const char* hashcode;
    const char* address;
};

// The hashed text is number, phone, time and suffix with nothing between them. With an empty
// phone, "075512345678" is followed directly by "1704067200", while the address still carries
// "phone=".
const Vector kVectors[] = {
    {"NumberAndPhone", "075512345678", "13900001111",
     "075512345678139000011111704067200"
     "8260751394",
     "80681f44164e7be8d8a53227ed8e2733",
     "http://fax.example/web?netfaxno=075512345678&phone=13900001111&timestamp=1704067200"
     "&hashcode=80681f44164e7be8d8a53227ed8e2733"},
    {"EmptyPhone", "075512345678", "",
     "0755123456781704067200"
     "8260751394",
     "f01a1a5a1ec7a060bfa02c28615385c4",
     "http://fax.example/web?netfaxno=075512345678&phone=&timestamp=1704067200"
     "&hashcode=f01a1a5a1ec7a060bfa02c28615385c4"},
    // The digest is taken over the raw values; the address carries them encoded.
    {"AmpersandAndAt", "a&b@c", "1390@0111",
     "a&b@c1390@01111704067200"
     "8260751394",
     "8a93c0f6f85fb6d6ca4626000de88cff",
     "http://fax.example/web?netfaxno=a%26b%40c&phone=1390%400111&timestamp=1704067200"
     "&hashcode=8a93c0f6f85fb6d6ca4626000de88cff"},
};

class WebFaxServiceVector : public ::testing::TestWithParam<Vector> {};

// The text is compared before its digest, so a wrong order of the parts shows up readably and not
// just as a different hash.
TEST_P(WebFaxServiceVector, SignsAndBuildsTheAddress) {
    const Vector& v = GetParam();
    EXPECT_EQ(session::hashcodeText(v.netFaxNo, v.phone, kTime, kSuffix), v.text);
    const auto signedAddress =
        webFaxServiceAddress("http://fax.example/web", v.netFaxNo, v.phone, kTime, kSuffix);
    EXPECT_EQ(signedAddress.hashcode, v.hashcode);
    EXPECT_EQ(signedAddress.address, v.address);
}

// The row's name becomes part of the test's name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Vectors, WebFaxServiceVector, ::testing::ValuesIn(kVectors),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WebLinks, PercentEncodingKeepsOnlyUnreservedBytes) {
    EXPECT_EQ(session::percentEncode("Az09-._~"), "Az09-._~");
    EXPECT_EQ(session::percentEncode("a b&c=d?e#f/g%"), "a%20b%26c%3Dd%3Fe%23f%2Fg%25");
    // Encoding works byte by byte, so a double-byte character becomes two escapes.
    EXPECT_EQ(session::percentEncode("\xB4\xAB"), "%B4%AB");  // one GBK character
    EXPECT_EQ(session::percentEncode(""), "");
}

TEST(WebLinks, MaskHidesEveryHashcodeValueOnly) {
    // The masked value ends at the next ampersand, and the parameters after it stay readable;
    // without one it runs to the end of the address.
    EXPECT_EQ(session::maskedAddress("http://x/?a=1&hashcode=abc&b=2"),
              "http://x/?a=1&hashcode=***&b=2");
    EXPECT_EQ(session::maskedAddress("http://x/?hashcode=abc"), "http://x/?hashcode=***");
    EXPECT_EQ(session::maskedAddress("http://x/?a=1"), "http://x/?a=1");
}

TEST(WebLinks, AccountPageEncodesItsValues) {
    EXPECT_EQ(session::accountPageAddress("http://admin.example/self", "u&1",
                                          "00-11-22-33-44-55,66-77-88-99-AA-BB"),
              "http://admin.example/self?userid=u%261"
              "&userflag=00-11-22-33-44-55%2C66-77-88-99-AA-BB");
}

TEST(WebLinks, SuccessPageIsAPrefixMatchAndEmptyMatchesNothing) {
    const std::string ok = "http://login.example/ok";
    EXPECT_TRUE(session::isWebLoginSuccess(ok, "http://login.example/ok"));
    // Letter case is ignored, and the page may add its own query after the configured address.
    EXPECT_TRUE(session::isWebLoginSuccess(ok, "HTTP://LOGIN.example/ok?user=1"));
    EXPECT_FALSE(session::isWebLoginSuccess(ok, "http://login.example/o"));
    // The success address occurs here only inside the query. A search anywhere in the text would
    // accept it; the match has to begin at the first character.
    EXPECT_FALSE(session::isWebLoginSuccess(ok, "http://evil.example/?http://login.example/ok"));
    // Every text begins with the empty string, so an unset success address needs its own refusal
    // or any page would count as a login.
    EXPECT_FALSE(session::isWebLoginSuccess("", "http://login.example/ok"));
    EXPECT_FALSE(session::isWebLoginSuccess("", ""));
}

}  // namespace
