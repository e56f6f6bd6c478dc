// Fetching what waits on the server into the received-fax folder.
#include "tests/client/shell/session/SessionFixture.h"

namespace {

using faxsrv::TransferAction;
using faxsrv::WaitingFax;
using sessiontest::SessionTest;
using Strings = std::vector<std::string>;

// Turns text into the byte vector that a file on the test server holds.
std::vector<uint8_t> bytesOf(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Each file's content starts with the fax id and the full server name, so a test can tell from the
// bytes which file was stored under which local name.
WaitingFax fax(const std::string& id, int type, Strings names) {
    WaitingFax f;
    f.faxId = id;
    f.type = type;
    for (const std::string& name : names)
        f.files.push_back({name, bytesOf(id + ":" + name + std::string(3000, 'x'))});
    f.pairs = "caller=02088886666|title=t|";
    return f;
}

// The tests put faxes on the server, log in and wait for quiet, then compare the commands sent,
// the records filed and the files in the folder.
class SessionFetch : public SessionTest {
  protected:
    // Logs in and waits until the server has nothing left to say.
    void loginAndSettle(int64_t maxMs = 30000) {
        openFrame();
        ASSERT_TRUE(runUntil([&] { return online(); }, 5000));
        settle(maxMs);
    }
    // Until the pending list is empty and the commands stop for a while.
    void settle(int64_t maxMs = 30000) {
        // Quiet means 50 polls in a row with no new command and nothing pending; at the default
        // step of 10 ms that is about half a second on the manual clock. A new command or a
        // pending entry starts the count again. Reaching maxMs is not reported as a failure, so
        // the checks after it have to show what is missing.
        size_t seen = 0;
        int quiet = 0;
        runUntil(
            [&] {
                const size_t now = commands().size();
                quiet = now == seen && frame->PendingCountForTesting() == 0 ? quiet + 1 : 0;
                seen = now;
                return quiet >= 50;
            },
            maxMs);
    }
    std::string faxboxRead(const std::string& name) {
        return testsupport::readBytes(dataFile("faxbox/" + name));
    }
};

TEST_F(SessionFetch, FaxesWithNoneOneAndTwoFiles) {
    account.addFax(fax("f0", 30, {}));
    account.addFax(fax("f1", 30, {"one.tif"}));
    account.addFax(fax("f2", 40, {"in\\a.tif", "D:\\spool\\b.wav"}));
    loginAndSettle();
    // The fax without files is asked for but gets no updatefax, since nothing was filed. The next
    // fax is asked for once the one before is done with.
    EXPECT_EQ(fetchCommands(), (Strings{"queryfaxlist", "queryfax f0", "queryfax f1",
                                        "updatefax f1", "queryfax f2", "updatefax f2"}));
    const auto filed = records();
    ASSERT_EQ(filed.size(), 2u);
    EXPECT_EQ(filed[0].faxId, "f1");
    EXPECT_EQ(filed[0].files, Strings{"one.tif"});
    EXPECT_EQ(filed[1].faxId, "f2");
    EXPECT_EQ(filed[1].files, (Strings{"a.tif", "b.wav"}));
    // The content carries the full server name although the local name is b.wav: the name is cut
    // for storing, not for the request.
    EXPECT_EQ(faxboxRead("b.wav"), "f2:D:\\spool\\b.wav" + std::string(3000, 'x'));
    // The fax without files stays on the server; no ".download" is left.
    EXPECT_EQ(account.waitingIds(), Strings{"f0"});
    EXPECT_EQ(logged("notice <没有附件！>"), 1);
    for (const std::string& name : faxboxFiles())
        EXPECT_EQ(name.find(".download"), std::string::npos) << name;
    EXPECT_GE(logged("notice <您有传真件，请阅览！>"), 1);
}

TEST_F(SessionFetch, AFailedSecondFileLeavesTheFaxOnTheServerAndGoesOn) {
    account.addFax(fax("bad", 30, {"p1.tif", "p2.tif"}));
    account.addFax(fax("good", 30, {"g.tif"}));
    // The first file of "bad" arrives and the second fails, so the test covers a fax that is
    // already half stored.
    server.setTransferHandler([](const faxsrv::TransferRequest& r) {
        return r.fileName == "p2.tif" ? TransferAction::Fail : TransferAction::Answer;
    });
    loginAndSettle();
    // The server is shared by the whole process, so the handler must not stay for the next test.
    server.setTransferHandler(nullptr);
    EXPECT_EQ(fetchCommands(),
              (Strings{"queryfaxlist", "queryfax bad", "queryfax good", "updatefax good"}));
    ASSERT_EQ(records().size(), 1u);
    EXPECT_EQ(records()[0].faxId, "good");
    EXPECT_EQ(account.waitingIds(), Strings{"bad"});
    EXPECT_EQ(logged("notice <下载文件失败！>"), 1);
    // What the failed fax wrote is gone again.
    EXPECT_EQ(faxboxFiles().size(), 3u) << testing::PrintToString(faxboxFiles());
    EXPECT_FALSE(std::filesystem::exists(dataFile("faxbox/p1.tif")));
}

// The old fax.tif must survive with its content, the new file goes to fax(2).tif, and the record
// has to carry that name so that the fax opens the right file.
TEST_F(SessionFetch, ATakenNameGetsAFreeOneAndTheRecordNamesIt) {
    testsupport::writeBytes(dataFile("faxbox/fax.tif"), "older");
    // A download cut off before left its part; it goes.
    testsupport::writeBytes(dataFile("faxbox/fax.tif.download"), "part");
    account.addFax(fax("c1", 30, {"fax.tif"}));
    loginAndSettle();
    ASSERT_EQ(records().size(), 1u);
    EXPECT_EQ(records()[0].files, Strings{"fax(2).tif"});
    EXPECT_EQ(faxboxRead("fax.tif"), "older");
    EXPECT_EQ(faxboxRead("fax(2).tif"), "c1:fax.tif" + std::string(3000, 'x'));
    EXPECT_FALSE(std::filesystem::exists(dataFile("faxbox/fax.tif.download")));
    EXPECT_TRUE(account.waitingIds().empty());
}

// Of "..\\..\\..\\evil.tif" the last part remains and is stored in the folder. "/etc/../.." ends
// in "..", which is no usable file name.
TEST_F(SessionFetch, NamesThatLeaveTheFolderStayInIt) {
    account.addFax(fax("t1", 30, {"..\\..\\..\\evil.tif"}));
    account.addFax(fax("t2", 30, {"/etc/../.."}));
    loginAndSettle();
    ASSERT_EQ(records().size(), 1u);
    EXPECT_EQ(records()[0].files, Strings{"evil.tif"});
    EXPECT_TRUE(std::filesystem::exists(dataFile("faxbox/evil.tif")));
    // This is the program folder, two levels above faxbox.
    EXPECT_FALSE(std::filesystem::exists(world.folder.file("evil.tif")));
    // A name that is no name is not fetched, and not confirmed either.
    EXPECT_EQ(account.waitingIds(), Strings{"t2"});
}

TEST_F(SessionFetch, RepliesAreFiledAtOnceUnknownTypesStay) {
    // A reply has no files; its own pairs replace the ones that fax() sets.
    WaitingFax reply = fax("r1", 20, {});
    reply.pairs = "called=02011112222|sendfaxflag=1|createtime=20240101|";
    account.addFax(reply);
    account.addFax(fax("u1", 99, {"x.tif"}));
    account.addFax(fax("v1", 30, {"v.tif"}));
    std::mutex m;
    Strings fetched;
    server.setTransferHandler([&](const faxsrv::TransferRequest& r) {
        // The handler may run on a thread of the server, so the list is locked. Repeated requests
        // for the same file in a row are noted once.
        std::lock_guard<std::mutex> g(m);
        if (fetched.empty() || fetched.back() != r.fileName)
            fetched.push_back(r.fileName);
        return TransferAction::Answer;
    });
    loginAndSettle();
    // Removed before the mutex and the list it refers to go out of scope.
    server.setTransferHandler(nullptr);
    EXPECT_EQ(fetchCommands(), (Strings{"queryfaxlist", "queryfax r1", "updatefax r1",
                                        "queryfax u1", "queryfax v1", "updatefax v1"}));
    // The reply goes to "inbox", apart from the received faxes. The type 99 fax is asked for but
    // neither filed nor confirmed.
    ASSERT_EQ(records("inbox").size(), 1u);
    EXPECT_EQ(records("inbox")[0].faxId, "r1");
    EXPECT_EQ(records().size(), 1u);
    EXPECT_EQ(account.waitingIds(), Strings{"u1"});
    // Only the fax of a known type was downloaded; the reply came whole.
    EXPECT_EQ(fetched, Strings{"v.tif"});
}

TEST_F(SessionFetch, ChainOfThreeAsksOneAtATime) {
    for (const char* id : {"a", "b", "c"}) account.addFax(fax(id, 30, {std::string(id) + ".tif"}));
    loginAndSettle();
    // Each queryfax follows the updatefax of the fax before it, so two faxes are never under way
    // together.
    EXPECT_EQ(fetchCommands(), (Strings{"queryfaxlist", "queryfax a", "updatefax a", "queryfax b",
                                        "updatefax b", "queryfax c", "updatefax c"}));
    EXPECT_EQ(records().size(), 3u);
    EXPECT_GE(logged("notice <您有传真件，请阅览！>"), 1);
}

TEST_F(SessionFetch, HasMoreAsksForTheListAgain) {
    for (const char* id : {"a", "b", "c"}) account.addFax(fax(id, 30, {std::string(id) + ".tif"}));
    // With two faxes to a page, the first list names a and b. The list is asked for again after b
    // is confirmed, and then brings c.
    account.setListPage(2);
    loginAndSettle();
    EXPECT_EQ(fetchCommands(),
              (Strings{"queryfaxlist", "queryfax a", "updatefax a", "queryfax b", "updatefax b",
                       "queryfaxlist", "queryfax c", "updatefax c"}));
    EXPECT_EQ(records().size(), 3u);
    EXPECT_TRUE(account.waitingIds().empty());
}

TEST_F(SessionFetch, PushedFaxesAreFetchedAndConfirmed) {
    loginAndSettle();
    ASSERT_TRUE(account.pushFax(fax("p1", 30, {"push.tif"})));
    ASSERT_TRUE(account.pushFax(fax("p2", 40, {"voice.wav"}), "voxreceived"));
    settle();
    // The one queryfaxlist is the login's. A pushed fax needs no queryfax, because the event
    // itself says what to download.
    EXPECT_EQ(fetchCommands(), (Strings{"queryfaxlist", "updatefax p1", "updatefax p2"}));
    EXPECT_EQ(records().size(), 2u);
    EXPECT_TRUE(account.waitingIds().empty());
}

TEST_F(SessionFetch, AFaxFiledBeforeIsConfirmedWithoutASecondRecord) {
    account.addFax(fax("d1", 30, {"d.tif"}));
    loginAndSettle();
    ASSERT_EQ(records().size(), 1u);
    // Taken after the first filing, to compare the folder with its state after the second offer.
    const Strings before = faxboxFiles();
    // The server forgot the confirmation and offers it again.
    ASSERT_TRUE(account.pushFax(fax("d1", 30, {"d.tif"})));
    settle();
    EXPECT_EQ(records().size(), 1u);
    // The repeated offer is confirmed again, otherwise the server would keep the fax waiting.
    EXPECT_EQ(account.confirmations("d1"), 2);
    // The second copy is not kept beside the filed one.
    EXPECT_EQ(faxboxFiles(), before);
}

}  // namespace
