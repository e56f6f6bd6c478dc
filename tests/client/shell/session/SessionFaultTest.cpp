// The link cut by the server at the client's N-th frame, for every frame of
// a login and the fetch of three faxes: each run ends online again, every
// fax filed exactly once or still on the server, and the account file whole.
#include "foundation/xml/XmlDocument.h"
#include "tests/client/shell/session/SessionFixture.h"

namespace {

using faxsrv::WaitingFax;
using sessiontest::SessionTest;

WaitingFax fax(const std::string& id, std::vector<std::string> names) {
    WaitingFax f;
    f.faxId = id;
    f.type = 30;
    for (const std::string& name : names)
        f.files.push_back({name, std::vector<uint8_t>(4500, uint8_t(name[0]))});
    f.pairs = "caller=02088886666|";
    return f;
}

const char* const kFaxes[] = {"k1", "k2", "k3"};

class SessionFaultLoop : public SessionTest {
  protected:
    void addFaxes() {
        account.addFax(fax("k1", {"k1.tif"}));
        account.addFax(fax("k2", {"k2a.tif", "k2b.tif"}));
        account.addFax(fax("k3", {"k3.tif"}));
    }
    bool done() {
        return online() && account.waitingIds().empty() && frame->PendingCountForTesting() == 0;
    }
    // Records of the fax in account.xml as it lies on disk.
    int filedOnDisk(const std::string& faxId) {
        XmlDocument doc;
        if (!doc.load((world.program + "\\account.xml").c_str()))
            return -1;
        return doc.getCount(("//Fax[@faxid='" + faxId + "']").c_str());
    }
    void closeFrame() {
        TearDown();
        SetUp();
    }
};

TEST_F(SessionFaultLoop, EveryCutEndsOnlineWithEachFaxFiledOnceOrStillWaiting) {
    // A run without a cut counts the frames.
    addFaxes();
    openFrame();
    ASSERT_TRUE(runUntil([&] { return done(); }, 60000));
    const int frames = account.framesSeen();
    ASSERT_GT(frames, 10);
    for (int n = 1; n <= frames; ++n) {
        SCOPED_TRACE("cut at frame " + std::to_string(n));
        closeFrame();
        addFaxes();
        account.cutAtFrame(n);
        openFrame();
        // Once cut, the next connection finishes the work.
        EXPECT_TRUE(runUntil([&] { return done(); }, 120000, 50));
        EXPECT_TRUE(online());
        for (const char* id : kFaxes) {
            const auto waiting = account.waitingIds();
            const bool onServer = std::find(waiting.begin(), waiting.end(), id) != waiting.end();
            const int filed = filedOnDisk(id);
            if (onServer)
                EXPECT_LE(filed, 1) << id;
            else
                EXPECT_EQ(filed, 1) << id;
            EXPECT_LE(account.confirmations(id), 1) << id;
        }
        EXPECT_GE(logged("onDisconnect"), 1);
        if (HasFailure())
            break;
    }
}

}  // namespace
