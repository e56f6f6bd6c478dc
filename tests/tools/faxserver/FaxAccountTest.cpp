/*
 * Tests the scripted fax account behind the test server by talking to it over a real link.
 * Commands go out as text through the link, and the listener keeps what comes back, so a test
 * waits for an answer and then compares its whole text. The account's script (list page size,
 * login, update, frame to cut at) is changed between commands to steer the next answers. What the
 * listener heard piles up within a test, so a repeated answer is awaited by its total count.
 */
#include <gtest/gtest.h>

#include "tests/foundation/link/LinkTestSupport.h"
#include "tools/faxserver/FaxAccount.h"

namespace {

using faxsrv::FaxAccount;
using faxsrv::WaitingFax;

WaitingFax fax(const std::string& id, int type, int files) {
    WaitingFax f;
    f.faxId = id;
    f.type = type;
    // File i holds 100 + i bytes of one letter, 'a' for the first, so files differ in length and
    // content.
    for (int i = 0; i < files; ++i)
        f.files.push_back({"in\\" + id + "-" + std::to_string(i) + ".tif",
                           std::vector<uint8_t>(100 + i, uint8_t('a' + i))});
    f.pairs = "caller=0208888|";
    return f;
}

class FaxAccountTest : public linktest::LinkTest {
  protected:
    void SetUp() override {
        LinkTest::SetUp();
        account = std::make_unique<FaxAccount>(server);
    }
    void TearDown() override {
        // The account is released last, so it is still there while the base class shuts down.
        LinkTest::TearDown();
        account.reset();
    }
    void send(const std::string& text) { link.queueEvent(linktest::command(text)); }
    // Needs an answer to have arrived: back() on an empty list is undefined, so wait first.
    std::string last() { return listener.heardWith("R:").back(); }

    std::unique_ptr<FaxAccount> account;
};

TEST_F(FaxAccountTest, ListsPagesAndForgetsConfirmedFaxes) {
    // f1, f2 and f3 carry 0, 1 and 2 files. With two to a list, the first answer holds f1 and f2
    // and sets hasmore.
    for (int i = 1; i <= 3; ++i) account->addFax(fax("f" + std::to_string(i), 30, i - 1));
    account->setListPage(2);
    connectAndRun();
    send("command=queryfaxlist|user=u|invokeid=7|");
    ASSERT_TRUE(listener.waitFor("R:event=queryfaxlist"));
    EXPECT_EQ(last(),
              "R:event=queryfaxlist|result=success|count=2|hasmore=1|faxlist[0].faxid=f1|"
              "faxlist[0].type=30|faxlist[1].faxid=f2|faxlist[1].type=30|invokeid=7|");
    send("command=queryfax|faxid=f2|invokeid=7|");
    // The closing bar keeps the queryfaxlist answer from matching.
    ASSERT_TRUE(listener.waitFor("R:event=queryfax|"));
    EXPECT_EQ(last(),
              "R:event=queryfax|result=success|faxid=f2|faxtype=30|attachfilecount=1|"
              "attachfile.items[0].filename=in\\f2-0.tif|caller=0208888|invokeid=7|");
    send("command=updatefax|faxid=f2|invokeid=7|");
    // The first confirmation takes f2 off the waiting list, so the second finds nothing and fails,
    // and only one is counted.
    send("command=updatefax|faxid=f2|invokeid=7|");
    ASSERT_TRUE(listener.waitFor("R:event=updatefax|", 2));
    const auto answers = listener.heardWith("R:event=updatefax|");
    EXPECT_EQ(answers[0], "R:event=updatefax|result=success|faxid=f2|invokeid=7|");
    EXPECT_EQ(answers[1], "R:event=updatefax|result=failed|invokeid=7|");
    EXPECT_EQ(account->waitingIds(), (std::vector<std::string>{"f1", "f3"}));
    EXPECT_EQ(account->confirmations("f2"), 1);
    send("command=queryfaxlist|invokeid=7|");
    ASSERT_TRUE(listener.waitFor("R:event=queryfaxlist", 2));
    EXPECT_EQ(last(),
              "R:event=queryfaxlist|result=success|count=2|hasmore=0|faxlist[0].faxid=f1|"
              "faxlist[0].type=30|faxlist[1].faxid=f3|faxlist[1].type=30|invokeid=7|");
}

TEST_F(FaxAccountTest, LoginAnswersAsScripted) {
    account->setLoginPairs("phone=139|");
    connectAndRun();
    send("command=login|loginid=0755|invokeid=1|");
    ASSERT_TRUE(listener.waitFor("R:event=login|"));
    EXPECT_EQ(last(),
              "R:event=login|result=success|phone=139|user=0755|netfaxno=0755|"
              "remoteaddress=127.0.0.1|emails=|invokeid=1|");
    account->setLogin(FaxAccount::Login::Refuse, "bad password");
    send("command=login|loginid=0755|invokeid=1|");
    ASSERT_TRUE(listener.waitFor("R:event=login|", 2));
    EXPECT_EQ(last(), "R:event=login|result=failed|cause=bad password|invokeid=1|");
    account->setLogin(FaxAccount::Login::Silent);
    send("command=login|loginid=0755|invokeid=1|");
    // Silence cannot be waited for. This later command is answered, which shows the login before
    // it was passed over, and the login count stays at 2.
    send("command=updatefaxuser|type=email|value=a@b|invokeid=1|");
    ASSERT_TRUE(listener.waitFor("R:event=updatefaxuser|"));
    EXPECT_EQ(listener.count("R:event=login|"), 2);
    EXPECT_EQ(last(), "R:event=updatefaxuser|result=success|type=email|value=a@b|invokeid=1|");
}

TEST_F(FaxAccountTest, UpdateAnswersAndServesItsFiles) {
    connectAndRun();
    send("command=update|invokeid=3|");
    ASSERT_TRUE(listener.waitFor("R:event=update-last|"));
    account->setUpdateFailed();
    send("command=update|invokeid=3|");
    ASSERT_TRUE(listener.waitFor("R:event=update|result=failed|invokeid=3|"));
    account->setUpdate({{"Velmora_new", {1, 2, 3}}}, "v2");
    send("command=update|invokeid=3|");
    ASSERT_TRUE(listener.waitFor("R:event=update|result=success|"));
    EXPECT_EQ(last(),
              "R:event=update|result=success|attachfilecount=1|"
              "attachfile.items[0].filename=Velmora_new|updatedata=v2|invokeid=3|");
    const std::string dir = faxsrv::makeTempDir("velmora-account-");
    const int id = link.downLoadFile(3, "u", "Velmora_new", (dir + "/got").c_str());
    // The download must have ended before its folder is removed below.
    ASSERT_TRUE(listener.waitFor("R:event=download-success|"));
    EXPECT_GT(id, 0);
    faxsrv::removeTree(dir);
}

TEST_F(FaxAccountTest, CutsAtTheNthFrameAndPushesEvents) {
    // The first query is answered. The second frame is counted as seen, but the connection drops
    // before it counts as a command.
    account->cutAtFrame(2);
    connectAndRun();
    send("command=queryfaxlist|invokeid=1|");
    ASSERT_TRUE(listener.waitFor("R:event=queryfaxlist"));
    send("command=queryfaxlist|invokeid=1|");
    ASSERT_TRUE(listener.waitFor("D"));
    EXPECT_EQ(listener.count("R:event=queryfaxlist"), 1);
    EXPECT_EQ(server.countCommands("queryfaxlist"), 1);
    EXPECT_EQ(account->framesSeen(), 2);

    account->cutAtFrame(0);
    // Drops the earlier answers, so the first entry below is the pushed fax.
    listener.clear();
    ASSERT_EQ(link.connectToServer(), 0);
    // A push needs a connection, and the server may notice the new one later than the link does.
    ASSERT_TRUE(server.waitFor([&] { return server.isConnected(); }));
    ASSERT_TRUE(account->pushFax(fax("p1", 30, 1)));
    ASSERT_TRUE(account->pushShutdown());
    // Shutdown is pushed last, so once it is heard the fax event has come too.
    ASSERT_TRUE(listener.waitFor("R:event=shutdown|"));
    // Nobody asked for this event, so it carries neither a result nor an invokeid.
    EXPECT_EQ(listener.heardWith("R:")[0],
              "R:event=faxreceived|faxid=p1|faxtype=30|attachfilecount=1|"
              "attachfile.items[0].filename=in\\p1-0.tif|caller=0208888|");
    // A pushed fax also joins the waiting list, like one added with addFax.
    EXPECT_EQ(account->waitingIds(), std::vector<std::string>{"p1"});
}

}  // namespace
