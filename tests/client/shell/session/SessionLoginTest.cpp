/*
 * Runs the client's frame against an in-process fax server and checks what a login sends, what its
 * answer leaves in the application object and by which ways the link gets there. A test first sets
 * up the account, the configuration or a proxy, since the frame reads these once openFrame has
 * started the session. It then runs the frame with runUntil until a condition holds or the time is
 * up. Results are read from theApp, the commands the server received and the log.
 */
#include "client/shell/session/AdapterList.h"
#include "tests/client/shell/session/SessionFixture.h"
#include "tests/foundation/link/ProxySupport.h"

namespace {

using sessiontest::SessionTest;

TEST_F(SessionTest, LogsInAndFillsTheApplicationObject) {
    // The login answer is one line of key=value pairs, each closed by a bar. Numeric pairs such as
    // fj=88 come back from theApp as integers, while phone, id and sms stay strings.
    account.setLoginPairs(
        "netfaxno=075588887777|phone=13900001111|emails=a@b.example|id=42|"
        "gjflag=1|enabletask=1|sms=139|fj=88|faxtransferlist=t1|");
    openFrame();
    ASSERT_TRUE(runUntil([&] { return online(); }, 5000));
    EXPECT_EQ(theApp.getNetFaxNo(), "075588887777");
    EXPECT_EQ(theApp.getPhone(), "13900001111");
    EXPECT_EQ(theApp.getEmails(), "a@b.example");
    EXPECT_EQ(theApp.getId(), "42");
    EXPECT_EQ(theApp.getGjFlag(), 1);
    EXPECT_EQ(theApp.getEnableTask(), 1);
    EXPECT_EQ(theApp.getSms(), "139");
    EXPECT_EQ(theApp.getFj(), 88);
    EXPECT_EQ(theApp.getFaxTransferList(), "t1");
    EXPECT_EQ(frame->GetOnlineState(), 1);
    EXPECT_EQ(frame->GetAutoReceiveFlag(), 1);
    std::string fromFaxNum;
    // The fax number goes to two places: theApp holds it for this run, and the default account's
    // FromFaxNum attribute keeps it in the store.
    CAccountHelp::getInstance()->readAttrString(
        CAccountHelp::getInstance()->getDefaultAccountPath(), "FromFaxNum", fromFaxNum);
    EXPECT_EQ(fromFaxNum, "075588887777");
    // Then the update check and the list of waiting faxes.
    ASSERT_TRUE(runUntil([&] { return sent("queryfaxlist") == 1; }, 2000));
    // Checked without a wait of its own: the update command has to have reached the server by the
    // time queryfaxlist is seen.
    EXPECT_EQ(sent("update"), 1);
}

}  // namespace

namespace {

using sessiontest::SessionTest;

// The raw text keeps the order of the keys and the empty values, which a lookup with get() could
// not show.
std::string pairsOf(const faxsrv::Command& command) {
    return command.text;
}

// The result points into the caller's vector, so that vector must outlive it; this is why the
// tests keep commands() in a local. Null means no such command was sent.
const faxsrv::Command* firstCommand(const std::vector<faxsrv::Command>& all, const char* name) {
    for (const auto& c : all)
        if (c.get("command") == name)
            return &c;
    return nullptr;
}

TEST_F(SessionTest, LoginCarriesItsEighteenKeysInOrder) {
    // Two fixed Ethernet adapters replace the machine's own, so that netfaxflag is known in
    // advance: six upper-case hex bytes joined by dashes for each address, with a comma between
    // adapters.
    session::setAdapterSourceForTesting([](std::vector<session::NetAdapter>* out) {
        session::NetAdapter a;
        a.type = session::kAdapterEthernet;
        a.address = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
        session::NetAdapter b = a;
        b.address = {0xf0, 0xe1, 0xd2, 0xc3, 0xb4, 0xa5};
        *out = {a, b};
        return true;
    });
    // Set before the frame opens, as the login takes its bindphone value from here.
    theApp.setPhone("13800138000");
    openFrame();
    ASSERT_TRUE(runUntil([&] { return sent("login") == 1; }, 5000));
    const auto all = commands();
    const faxsrv::Command* login = firstCommand(all, "login");
    ASSERT_NE(login, nullptr);
    // invokeid is the frame's window handle in decimal. It differs from run to run, so the
    // expected text is put together here.
    const std::string handle = std::to_string(reinterpret_cast<intptr_t>(frame->GetSafeHwnd()));
    // One comparison of the whole text fixes the keys, their order and the empty ones: skillgroup
    // and the two netaddress keys are sent even without a value.
    EXPECT_EQ(pairsOf(*login),
              "command=login|skillgroup=|loginid=0755123456|version=3300|password=secret|"
              "terminal_name=quillane|mode=soap|soapserviceurl=http://soap.example/fax|apid=ap7|"
              "netfaxflag=00-1A-2B-3C-4D-5E,F0-E1-D2-C3-B4-A5|invokeid=" +
                  handle +
                  "|bindphone=13800138000|netaddress_version=|netaddress_lastmodifytime=|"
                  "logintype=fax|usertype=tel|devicename=fax:///0755123456|termnum=0755123456|");
    EXPECT_EQ(theApp.getNetFaxFlag(), "00-1A-2B-3C-4D-5E,F0-E1-D2-C3-B4-A5");
    // Waiting for the answer lets the log cover the complete login before it is searched for the
    // password.
    ASSERT_TRUE(runUntil([&] { return online(); }, 2000));
    // The secret is in no line of the log, whichever layer wrote it.
    EXPECT_EQ(logText().find("secret"), std::string::npos);
    // The replacement would otherwise stay in place for the tests that follow.
    session::setAdapterSourceForTesting(nullptr);
}

TEST_F(SessionTest, ExternAndMobileAccountsSayThatInTheirLogin) {
    // ExternType 1 turns logintype from fax into extern, and UserType 2 turns usertype from tel
    // into mobile.
    writeAccountFile(sessiontest::kUser, "ExternType=\"1\" UserType=\"2\"");
    openFrame();
    ASSERT_TRUE(runUntil([&] { return sent("login") == 1; }, 5000));
    const auto all = commands();
    const faxsrv::Command* login = firstCommand(all, "login");
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->get("logintype"), "extern");
    EXPECT_EQ(login->get("usertype"), "mobile");
}

TEST_F(SessionTest, EmptyFaxUserAsksForTheAccountEvery15s) {
    writeAccountFile("");
    openFrame();
    // The third notice comes 30 s after the first, so a limit of 40 s leaves room for the
    // session's start.
    ASSERT_TRUE(runUntil([&] { return logged("notice <您没有填写网络传真号") == 3; }, 40000, 250));
    const std::vector<int64_t> notices = when("notice <您没有填写网络传真号");
    // Time moves in steps of 250 ms, so a notice may be seen late; 600 allows for two steps and a
    // little more.
    EXPECT_NEAR(notices[1] - notices[0], 15000, 600);
    EXPECT_NEAR(notices[2] - notices[1], 15000, 600);
    EXPECT_EQ(sent("login"), 0);
    EXPECT_FALSE(online());
}

// The link's four ways to the server, each ending in a login.
struct Route {
    const char* name;
    int proxyType;  // proxy_type_flag; -1 direct, -2 the relay
};

class SessionRoute : public SessionTest, public ::testing::WithParamInterface<Route> {};

TEST_P(SessionRoute, ReachesTheServerAndLogsIn) {
    const Route route = GetParam();
    MCP::Event* proxy = CProxyConfig::getInstance()->getSettings();
    linktest::FakeProxy fake;
    if (route.proxyType == -2) {
        // The configured servers are not used at all.
        useServer(closedPort());
        // The configured server now points at a closed port, so a login can succeed only through
        // the relay address set here.
        proxy->setInt("use_velmora_proxy", 1);
        proxy->setString("velmora_proxy_server", "127.0.0.1");
        proxy->setInt("velmora_proxy_port", server.port());
    } else if (route.proxyType >= 0) {
        const int type = route.proxyType;
        // Plays the proxy's side of the handshake on the accepted socket. A read or write that
        // fails or takes too long makes it return false.
        ASSERT_TRUE(fake.start(
            [type](int fd) {
                char buf[600];
                if (type == 0) {
                    std::string head;
                    const char reply[] = "HTTP/1.0 200 Connection established\r\n\r\n";
                    // The terminating zero is left out of the reply, as the client would take it
                    // for the first byte of the server's data.
                    return faxsrv::readHttpHead(fd, &head, 5000) &&
                           faxsrv::writeAll(fd, reply, sizeof reply - 1);
                }
                if (type == 1) {
                    // A SOCKS4 request has 8 fixed bytes and a user id ended by a zero. The user
                    // is empty, so 9 bytes arrive. Code 90 grants the request.
                    const char reply[8] = {0, 90, 0, 0, 0, 0, 0, 0};
                    return faxsrv::readExact(fd, buf, 9, 5000) &&
                           faxsrv::writeAll(fd, reply, sizeof reply);
                }
                // SOCKS5 takes two rounds: a 3-byte greeting offering one method, answered with
                // "no authentication", then a 10-byte connect request for an IPv4 address (4 + 4 +
                // 2).
                const char reply[10] = {5, 0, 0, 1, 127, 0, 0, 1, 0, 0};
                return faxsrv::readExact(fd, buf, 3, 5000) && faxsrv::writeAll(fd, "\x05\x00", 2) &&
                       faxsrv::readExact(fd, buf, 10, 5000) &&
                       faxsrv::writeAll(fd, reply, sizeof reply);
            },
            server.port()));
        proxy->setInt("use_proxy", 1);
        proxy->setInt("proxy_type_flag", route.proxyType);
        proxy->setString("proxy_host", "127.0.0.1");
        proxy->setInt("proxy_port", fake.port());
        // The handshakes above count on an empty user: a name would lengthen the SOCKS4 request
        // beyond 9 bytes.
        proxy->setString("proxy_user", "");
        proxy->setString("proxy_pass", "");
    }
    openFrame();
    ASSERT_TRUE(runUntil([&] { return online(); }, 8000));
    if (route.proxyType >= 0) {
        // The server can also be reached directly, so being online does not prove that the proxy
        // was used; this does.
        EXPECT_TRUE(fake.accepted());
    }
    if (route.proxyType == -2) {
        EXPECT_EQ(logged("openFaxServer<127.0.0.1> , use Proxy"), 1);
    }
    // Later attempts of this run keep the proxy the first one set.
    if (route.proxyType >= 0)
        AgentHelp::getInstance()->setProxy(0, "", 0, "", "");
}

const Route kRoutes[] = {
    {"Direct", -1}, {"Relay", -2}, {"Http", 0}, {"Socks4", 1}, {"Socks5", 2},
};

INSTANTIATE_TEST_SUITE_P(Routes, SessionRoute, ::testing::ValuesIn(kRoutes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
