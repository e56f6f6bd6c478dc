/*
 * Checks the text that session::machineNetFaxFlag makes of the hardware addresses of the Ethernet
 * adapters, and the address text that session::resolveHostText makes of a host name. Two of the
 * adapter tests put a lambda in place of the adapter source, the third asks the machine itself.
 * TearDown takes the lambda out again after each test, because one of them captures a local vector
 * by reference.
 */
#include <gtest/gtest.h>

#include <regex>

#include "client/shell/session/AdapterList.h"
#include "client/shell/session/HostName.h"

namespace {

using session::NetAdapter;

NetAdapter adapter(int type, std::vector<unsigned char> address) {
    NetAdapter a;
    a.type = type;
    a.address = std::move(address);
    return a;
}

class AdapterListTest : public ::testing::Test {
  protected:
    void TearDown() override { session::setAdapterSourceForTesting(nullptr); }
};

TEST_F(AdapterListTest, EthernetAdaptersInTheSystemsOrder) {
    // Two of the five are named. The eight-byte address is cut to its first six bytes, and single
    // digits are padded, so 0x0b gives "0B".
    const std::vector<NetAdapter> adapters = {
        adapter(session::kAdapterLoopback, {0, 0, 0, 0, 0, 0}),
        adapter(session::kAdapterEthernet, {0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f, 0x60, 0x71}),
        adapter(session::kAdapterOther, {1, 2, 3, 4, 5, 6}),
        adapter(session::kAdapterEthernet, {0xff, 0, 0x01, 0xa0, 0x0b, 0xc0}),
        adapter(session::kAdapterEthernet, {1, 2, 3}),  // too short to name
    };
    session::setAdapterSourceForTesting([&](std::vector<NetAdapter>* out) {
        *out = adapters;
        return true;
    });
    EXPECT_EQ(session::machineNetFaxFlag(), "0A-1B-2C-3D-4E-5F,FF-00-01-A0-0B-C0");
}

TEST_F(AdapterListTest, NoEthernetOrAFailedListGivesAnEmptyFlag) {
    session::setAdapterSourceForTesting([](std::vector<NetAdapter>* out) {
        out->push_back(adapter(session::kAdapterLoopback, {0, 0, 0, 0, 0, 0}));
        return true;
    });
    EXPECT_EQ(session::machineNetFaxFlag(), "");
    // The list is filled but the source reports failure, so its entry must not be used.
    session::setAdapterSourceForTesting([](std::vector<NetAdapter>* out) {
        out->push_back(adapter(session::kAdapterEthernet, {1, 2, 3, 4, 5, 6}));
        return false;
    });
    EXPECT_EQ(session::machineNetFaxFlag(), "");
}

TEST_F(AdapterListTest, TheMachinesListIsWellFormed) {
    // Whatever this machine has: the loopback is never named, and each entry
    // is an upper-case hardware address.
    std::vector<NetAdapter> adapters;
    ASSERT_TRUE(session::listAdapters(&adapters));
    const std::string flag = session::machineNetFaxFlag();
    // The pattern also matches an empty text, so a machine without Ethernet passes.
    EXPECT_TRUE(std::regex_match(flag, std::regex("([0-9A-F]{2}(-[0-9A-F]{2}){5}(,|$))*"))) << flag;
}

TEST(HostName, ResolvesToDottedAddressOrKeepsTheText) {
    EXPECT_STREQ(session::resolveHostText("127.0.0.1"), "127.0.0.1");
    EXPECT_STREQ(session::resolveHostText("localhost"), "127.0.0.1");
    EXPECT_STREQ(session::resolveHostText("no-such-host.invalid"), "no-such-host.invalid");
    EXPECT_STREQ(session::resolveHostText(""), "");
    EXPECT_STREQ(session::resolveHostText(nullptr), "");
    // No host name is this long, so the text is kept, but cut from 1500 to 1023 characters.
    const std::string longName(1500, 'a');
    EXPECT_EQ(std::string(session::resolveHostText(longName.c_str())).size(), 1023u);
}

}  // namespace
