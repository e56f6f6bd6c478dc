// The receive dialog against the fax server on loopback.
#include <condition_variable>

#include "client/mailbox/transfer/RcvFaxDlg.h"
#include "client/mailbox/transfer/TransferIds.h"
#include "client/resources/FrameIds.h"
#include "foundation/core/Event.h"
#include "platform/mfc/Resources.h"
#include "tests/client/mailbox/transfer/TransferFixture.h"

namespace transfertest {
namespace {

// A fax waiting on the server: its type, its files, further answer keys.
struct ServerFax {
    // The default type 30 is a received fax, filed in the receive folder with its attachments; the
    // tests use 20 for the result of an earlier send.
    ServerFax(std::vector<std::string> files, int type = 30, std::string keys = {})
        : files(std::move(files)), type(type), keys(std::move(keys)) {}
    std::vector<std::string> files;
    int type;
    std::string keys;
};

class RcvFaxTest : public TransferTest {
  protected:
    void SetUp() override {
        TransferTest::SetUp();
        // Starts from an empty outbox; the two folders added next become Folder[2] for received
        // faxes and Folder[3] for send results, the paths the tests count under.
        writeOutbox({});
        addReceiveFolders();
        // The server's faxes, each with its files.
        server().setCommandHandler([this](faxsrv::FaxServer& s, const faxsrv::Command& c) {
            const std::string name = c.get("command");
            const std::string tail = "invokeid=" + c.get("invokeid") + "|";
            if (name == "queryfaxlist") {
                std::string answer =
                    "event=queryfaxlist|result=success|count=" + std::to_string(faxes.size()) + "|";
                for (size_t i = 0; i < faxes.size(); ++i)
                    answer += "faxlist[" + std::to_string(i) + "].faxid=U" + std::to_string(i) +
                              "|faxlist[" + std::to_string(i) +
                              "].type=" + std::to_string(faxes[i].type) + "|";
                s.sendAnswer(answer + tail);
            } else if (name == "queryfax") {
                // Turns the id back into the index: "U1" loses its first letter and gives
                // faxes[1].
                const ServerFax& fax = faxes[std::stoul(c.get("faxid").substr(1))];
                // The extra keys are put in as they are, so each of them must end with its own "|"
                // or it would run into the file list.
                std::string answer =
                    "event=queryfax|result=success|faxtype=" + std::to_string(fax.type) +
                    "|faxid=" + c.get("faxid") + "|faxserial=S" + c.get("faxid") +
                    "|caller=0898111|called=0898222|pages=1|attachfilecount=" +
                    std::to_string(fax.files.size()) + "|" + fax.keys;
                for (size_t f = 0; f < fax.files.size(); ++f)
                    answer += "attachfile.items[" + std::to_string(f) +
                              "].filename=" + fax.files[f] + "|";
                s.sendAnswer(answer + tail);
            } else {
                // The remaining commands, updatefax among them, get the server's usual answer.
                faxsrv::FaxServer::defaultAnswer(s, c);
            }
        });
    }
    void TearDown() override {
        // The language string is registered for the whole process, so a test that switched to
        // English must not leave it so for the next.
        useLanguage("CN");
        TransferTest::TearDown();
    }
    static void addReceiveFolders() {
        std::filesystem::create_directories(dataFile("faxbox"));
        CAccountHelp* store = CAccountHelp::getInstance();
        store->addFolder("Account[0]", "收件箱", "faxbox", "faxbox");
        store->addFolder("Account[0]", "回执箱", "inbox", "inbox");
    }
    static void useLanguage(const char* text) {
        const vplat::mfc::StringEntry entry[] = {{IDS_LANGUAGE, text}};
        vplat::mfc::registerStrings(entry);
    }
    // DoModal blocks until the dialog closes, so the steps run from the driver's modal hook while
    // it is open. The receiver should end by itself; if it does not in time, the failure is
    // recorded and Cancel is clicked, because otherwise DoModal would never return.
    void runReceiver(const std::function<void(CRcvFaxDlg&)>& steps = {}) {
        CRcvFaxDlg dialog;
        driver->onModalDialog([&](CWnd*) {
            if (steps)
                steps(dialog);
            if (!stepUntil([&] { return dialog.ended(); }, 3000)) {
                ADD_FAILURE() << "the receiver did not end";
                driver->click(::GetDlgItem(dialog.m_hWnd, IDCANCEL));
            }
        });
        dialog.DoModal();
        driver->pump();
    }
    // Starts at m_firstCommand, which leaves out the commands the server had already logged. A
    // command without a faxid keeps the blank after its name, as in "queryfaxlist ".
    std::vector<std::string> commandOrder() const {
        const auto all = server().commands();
        std::vector<std::string> order;
        for (size_t i = m_firstCommand; i < all.size(); ++i)
            order.push_back(all[i].get("command") + " " + all[i].get("faxid"));
        return order;
    }
    std::vector<ServerFax> faxes;
};

TEST_F(RcvFaxTest, EachFaxIsQueriedAfterTheUpdateOfTheOneBefore) {
    // The last name of the second fax carries a folder and a drive; only what follows them may be
    // used, so it is stored as z.tif.
    faxes = {{{"a.tif"}}, {{"b.tif", "dir\\C:z.tif"}}, {{"c.tif"}}};
    for (const char* name : {"a.tif", "b.tif", "dir\\C:z.tif", "c.tif"})
        server().serveFile(name, std::vector<uint8_t>(3000, 0x42));
    runReceiver();
    EXPECT_EQ(commandOrder(), (std::vector<std::string>{
                                  "queryfaxlist ", "queryfax U0", "updatefax U0", "queryfax U1",
                                  "updatefax U1", "queryfax U2", "updatefax U2"}));
    EXPECT_EQ(count("Account[0]/Folder[2]/Fax"), 3);
    EXPECT_TRUE(dataExists("faxbox/z.tif"));
    EXPECT_FALSE(dataExists("faxbox/b.tif.download"));
    EXPECT_EQ(frame.notices().back(), "您有传真件，请阅览！");
}

TEST_F(RcvFaxTest, AFailedDownloadLeavesTheFaxOnTheServerAndTheNextIsFetched) {
    // The server has no missing.tif, so the first fax fails as a whole: its a.tif must not remain
    // and no updatefax may be sent for it. The third name points out of the folder and must create
    // nothing at data/x. That makes two failure notices, and only U1 is updated.
    faxes = {{{"a.tif", "missing.tif"}}, {{"c.tif"}}, {{"../x"}}};
    for (const char* name : {"a.tif", "c.tif"})
        server().serveFile(name, std::vector<uint8_t>(3000, 0x42));
    runReceiver();
    EXPECT_EQ(commands("updatefax").size(), 1u);
    EXPECT_EQ(commands("updatefax")[0].get("faxid"), "U1");
    EXPECT_EQ(count("Account[0]/Folder[2]/Fax"), 1);
    EXPECT_FALSE(dataExists("faxbox/a.tif"));
    EXPECT_FALSE(std::filesystem::exists(programFile("data/x")));
    const auto notices = frame.notices();
    EXPECT_EQ(std::count(notices.begin(), notices.end(), "下载文件失败！"), 2);
}

// A send result waits for no download; a fax with two files fetches them in
// turn, each under its ".download" name until it is complete.
TEST_F(RcvFaxTest, ASendResultIsFiledAtOnceAndTwoFilesComeInTurn) {
    writeOutbox({});
    addReceiveFolders();
    faxes = {{{}, 20, "uid=R0|createtime=20240101120000|sendfaxflag=1|title=合同|"},
             {{"p1.tif", "p2.tif"}}};
    for (const char* name : {"p1.tif", "p2.tif"})
        server().serveFile(name, std::vector<uint8_t>(3000, 0x42));
    // Atomic because the transfer handler runs outside the test's own thread of control.
    std::atomic<int> secondBlocks{0};
    std::atomic<bool> inTurn{true};
    server().setTransferHandler([&](const faxsrv::TransferRequest& r) {
        // The second block of p2: p1 is complete, p2 still its ".download".
        if (!r.upload && r.fileName == "p2.tif" && r.offset > 0) {
            ++secondBlocks;
            // Once false it stays false, so a single block out of turn fails the test.
            inTurn = inTurn && dataExists("faxbox/p1.tif") &&
                     !dataExists("faxbox/p1.tif.download") &&
                     dataExists("faxbox/p2.tif.download") && !dataExists("faxbox/p2.tif");
        }
        return faxsrv::TransferAction::Answer;
    });
    runReceiver();
    server().setTransferHandler(nullptr);  // before what it sees goes
    EXPECT_EQ(commandOrder(),
              (std::vector<std::string>{"queryfaxlist ", "queryfax U0", "updatefax U0",
                                        "queryfax U1", "updatefax U1"}));
    // Without this the order check could pass just because the handler had never seen a later
    // block.
    EXPECT_GT(secondBlocks, 0);
    EXPECT_TRUE(inTurn);
    ASSERT_EQ(count("Account[0]/Folder[3]/Fax"), 1);
    // The createtime sent by the server becomes the SendFaxTime of the filed result.
    EXPECT_EQ(attr("Account[0]/Folder[3]/Fax[0]", "SendFaxTime"), "20240101120000");
    ASSERT_EQ(count("Account[0]/Folder[2]/Fax"), 1);
    EXPECT_EQ(count("Account[0]/Folder[2]/Fax[0]/AttachFile"), 2);
    EXPECT_EQ(testsupport::readBytes(dataFile("faxbox/p2.tif")), std::string(3000, '\x42'));
    EXPECT_FALSE(dataExists("faxbox/p2.tif.download"));
}

// One language with the texts the dialog must show in it; the name becomes the ending of the
// test's name, so it may hold only letters, digits and underscores.
struct LanguageCase {
    const char* name;
    const char* language;
    const char* line;
    const char* status;  // after the first block of a.tif and a redraw
};

class RcvFaxLanguageTest : public RcvFaxTest, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(RcvFaxLanguageTest, ProgressLineShowsTheIndexAndTheCount) {
    useLanguage(GetParam().language);
    faxes = {{{"a.tif"}}, {{"b.tif"}}};
    for (const char* name : {"a.tif", "b.tif"})
        server().serveFile(name, std::vector<uint8_t>(3000, 0x42));
    // The second block of a.tif waits until the texts are read.
    std::mutex lock;
    std::condition_variable changed;
    // Both flags are read and written only under the lock: the handler sets the first, the dialog
    // steps set the second.
    bool reached = false, released = false;
    server().setTransferHandler([&](const faxsrv::TransferRequest& r) {
        if (!r.upload && r.fileName == "a.tif" && r.offset > 0) {
            std::unique_lock<std::mutex> guard(lock);
            reached = true;
            // The wait gives the lock up, so the steps can see that the block was reached and can
            // release it. The limit of ten seconds keeps a failed test from holding the server for
            // good.
            changed.wait_for(guard, std::chrono::seconds(10), [&] { return released; });
        }
        return faxsrv::TransferAction::Answer;
    });
    std::string line, status;
    runReceiver([&](CRcvFaxDlg& dialog) {
        // The dialog's messages go on being handled between the looks at the flag, and the lock is
        // held only for each look.
        EXPECT_TRUE(stepUntil([&] {
            std::lock_guard<std::mutex> guard(lock);
            return reached;
        }));
        // The condition is never true, so this simply lets the whole time pass.
        stepUntil([] { return false; }, 40);  // the line timer redraws
        line = vplat::TestDriver::info(::GetDlgItem(dialog.m_hWnd, IDC_RCV_LINE)).text;
        status = vplat::TestDriver::info(::GetDlgItem(dialog.m_hWnd, IDC_RCV_STATUS)).text;
        // Released only after both texts are read; sooner, the download could move on to b.tif and
        // change them.
        std::lock_guard<std::mutex> guard(lock);
        released = true;
        changed.notify_all();
    });
    server().setTransferHandler(nullptr);  // before what it sees goes
    EXPECT_EQ(line, GetParam().line);
    EXPECT_EQ(status, GetParam().status);
    // Holding back the block must not have cost a fax: both are filed in the end.
    EXPECT_EQ(count("Account[0]/Folder[2]/Fax"), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, RcvFaxLanguageTest,
    ::testing::Values(LanguageCase{"Chinese", "CN", "正在接收... ...\t\t\t第 1 共 2 封",
                                   "正在接收... ...第 1 封"},
                      LanguageCase{"English", "EN", "Receiving... ...\t\t1/2", "a.tif"}),
    [](const ::testing::TestParamInfo<LanguageCase>& info) { return info.param.name; });

}  // namespace
}  // namespace transfertest
