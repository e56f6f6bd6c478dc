// The software update: its files fetched into the update folder and trusted
// only with their signatures; the user's update command.
#include "client/resources/FrameIds.h"
#include "tests/client/shell/session/SessionFixture.h"
#include "tests/client/shell/session/SigningKey.h"

namespace {

using sessiontest::SessionTest;

std::vector<uint8_t> bytesOf(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

class SessionUpdate : public SessionTest {
  protected:
    // Must run before the login, which starts the update check. An empty hex string writes an
    // entry without a value, which counts as no key.
    void useKey(const std::string& hex) {
        world.folder.write("keys.ini", "[keys]\r\nUpdatePublicKey=" + hex + "\r\n");
        KeySettings::setFile(world.folder.file("keys.ini"));
    }
    int updateFlag() {
        CAccountHelp* store = CAccountHelp::getInstance();
        return store->getIntAttr(store->getDefaultAccountPath(), "UpdateFlag");
    }
    std::string updateData() { return CAccountHelp::getInstance()->getUpdateData(); }
    // Logs in (which asks for updates) and waits for the update's end.
    void loginAndFetchUpdate() {
        openFrame();
        ASSERT_TRUE(runUntil([&] { return online(); }, 5000));
        ASSERT_TRUE(runUntil(
            [&] {
                // Both conditions are needed: the pending count is also zero before the server has
                // answered, and the answer alone comes before its files are fetched.
                return logged("Ans Data=<event=update|") == 1 &&
                       frame->PendingCountForTesting() == 0;
            },
            20000));
        // Lets the frame run on a little after the last transfer before a test reads the results.
        runFor(200);
    }
    // Belongs to the fixture object, so it stays the same when a test calls TearDown and SetUp by
    // itself.
    sessiontest::SigningKey key;
    const std::string program = std::string(3000, 'P') + "new program";
};

TEST_F(SessionUpdate, SignedFilesSetTheFlagAndKeepTheUpdateData) {
    useKey(key.publicHex());
    // The signature travels as a file of its own, named after the signed file with .sig added, and
    // covers the whole content.
    account.setUpdate(
        {{"Velmora_new", bytesOf(program)}, {"Velmora_new.sig", bytesOf(key.sign(program))}}, "v2");
    loginAndFetchUpdate();
    EXPECT_EQ(updateFlag(), 1);
    EXPECT_EQ(updateData(), "v2");
    EXPECT_EQ(testsupport::readBytes(world.folder.file("update/Velmora_new")), program);
}

TEST_F(SessionUpdate, UnsignedOrForgedFilesAreKeptButNotTrusted) {
    // Makes a well-formed signature with a key that is not the configured one.
    sessiontest::SigningKey other;
    struct Case {
        const char* name;
        std::string keyHex;
        std::vector<faxsrv::ServerFile> files;
        const char* why;
    };
    // Each case fails at a different point: no key to check with, a key but no signature file, and
    // a signature from another key.
    const Case cases[] = {
        {"NoKey", "", {{"Velmora_new", bytesOf(program)}}, "no update key is set"},
        {"NoSignature", key.publicHex(), {{"Velmora_new", bytesOf(program)}}, "has no signature"},
        {"OtherKey",
         key.publicHex(),
         {{"Velmora_new", bytesOf(program)}, {"Velmora_new.sig", bytesOf(other.sign(program))}},
         "does not match"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useKey(c.keyHex);
        account.setUpdate(c.files, "v2");
        loginAndFetchUpdate();
        EXPECT_EQ(updateFlag(), 0);
        // The stored value stays at v1 although the server offered v2, so a refused update is not
        // recorded as taken.
        EXPECT_EQ(updateData(), "v1");
        EXPECT_EQ(logged(std::string("update refused: ")), 1);
        EXPECT_GE(logged(c.why), 1);
        EXPECT_TRUE(std::filesystem::exists(world.folder.file("update/Velmora_new")));
        // A refusal has to end the upgrading state as well, since a further update command is
        // turned away while it lasts.
        EXPECT_FALSE(theApp.isUpgrading());
        // Every case needs a fresh session, because the log counts above expect exactly one
        // refusal. The update folder is emptied so that a file from the case before cannot satisfy
        // the exists check. The last SetUp leaves a session for the framework's own TearDown.
        TearDown();
        std::filesystem::remove_all(world.folder.file("update"));
        SetUp();
    }
}

TEST_F(SessionUpdate, TheCommandTwiceWaitsForTheAnswer) {
    openFrame();
    ASSERT_TRUE(runUntil([&] { return online(); }, 5000));
    // Gives the update check that the login itself starts time to finish, so that the first
    // command below finds none running.
    runFor(300);
    // The server keeps the next answer back until the test lets it go.
    server.setCommandHandler([](faxsrv::FaxServer&, const faxsrv::Command&) {});
    // The first command starts a check and marks the application as upgrading; the second meets
    // that mark and gets the other notice.
    frame->SendMessage(WM_COMMAND, ID_CHECK_UPDATE, 0);
    frame->SendMessage(WM_COMMAND, ID_CHECK_UPDATE, 0);
    EXPECT_EQ(logged("notice <正在检查更新...,请稍后！>"), 1);
    EXPECT_EQ(logged("notice <正在升级中...,请稍后！>"), 1);
    EXPECT_TRUE(theApp.isUpgrading());
    // This answer says there is nothing newer. It clears the upgrading mark, so the third command
    // starts a check again and the first notice is counted twice.
    ASSERT_TRUE(server.sendAnswer("event=update-last|result=success|"));
    ASSERT_TRUE(runUntil([&] { return !theApp.isUpgrading(); }, 2000));
    frame->SendMessage(WM_COMMAND, ID_CHECK_UPDATE, 0);
    EXPECT_EQ(logged("notice <正在检查更新...,请稍后！>"), 2);
    faxsrv::FaxAccount* scripted = &account;  // the server's own account again
    server.setCommandHandler(
        [scripted](faxsrv::FaxServer& s, const faxsrv::Command& c) { scripted->answer(s, c); });
}

}  // namespace
