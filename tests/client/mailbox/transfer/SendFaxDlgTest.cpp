// The outbox sender against the fax server on loopback.
#include <algorithm>

#include "client/mailbox/store/FaxRecords.h"
#include "client/mailbox/transfer/AdapterAddresses.h"
#include "client/mailbox/transfer/SendFaxByEMailThread.h"
#include "client/mailbox/transfer/SendFaxDlg.h"
#include "client/shell/PrivateMessages.h"
#include "client/shell/session/AdapterList.h"
#include "foundation/core/Event.h"
#include "platform/mfc/CommonControls.h"
#include "tests/client/mailbox/transfer/TransferFixture.h"
#include "tools/iconframes/IconFrames.h"

namespace transfertest {
namespace {

constexpr const char* kSent = "已发件箱";
// The tests compare the frame's notices with these strings in full, so a change to the sender's
// wording has to be made here too.
constexpr const char* kDone = "传真件已经提交，请稍后...";
constexpr const char* kFailed = "传真件提交失败！";

// The stored names are the page name plus "." plus the create time, for example
// page1.tif.20240101120000. Faxes written together therefore need different create times, or their
// files would collide. Page two is 5000 non-text bytes, which lets a test see that the content
// survives the move unchanged.
OutboxFax twoPages(const char* createTime) {
    OutboxFax fax;
    fax.createTime = createTime;
    fax.files = {{"page1.tif", "page one"}, {"page2.tif", std::string(5000, '\xa5')}};
    return fax;
}

// Runs a real sender dialog on the test's thread while handlers on the loopback server decide how
// uploads and commands are answered. A test writes the outbox, sets the handlers, runs a sender
// and then looks at three things: the commands the server got, the account store with its files,
// and the notices the frame received.
class SendFaxTest : public TransferTest {
  protected:
    void SetUp() override {
        TransferTest::SetUp();
        // One fixed adapter makes the netid of the command predictable on any machine: these six
        // bytes appear as 00-1A-2B-3C-4D-5E in the expected text.
        session::setAdapterSourceForTesting([](std::vector<session::NetAdapter>* list) {
            list->push_back({session::kAdapterEthernet, {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e}});
            return true;
        });
    }
    void TearDown() override {
        // The source is set through a free function and not on the fixture, so it is taken back
        // here and does not reach the next test.
        session::setAdapterSourceForTesting({});
        TransferTest::TearDown();
    }

    // Runs a sender on this thread; steps play the world while it is open,
    // then the clock runs until it has ended.
    void runSender(const std::function<void(CSendFaxDlg&)>& steps = {}) {
        CSendFaxDlg dialog;
        // The handler has to be registered before DoModal, which does not return until the dialog
        // closes. A failed ASSERT inside steps leaves that lambda alone; the wait below still runs
        // the dialog to its end.
        driver->onModalDialog([&](CWnd*) {
            if (steps)
                steps(dialog);
            // A sender that hangs is reported as a failure and then cancelled, because otherwise
            // DoModal would not return and the whole run would stop here.
            if (!stepUntil([&] { return dialog.ended(); }, 3000)) {
                ADD_FAILURE() << "the sender did not end";
                driver->click(::GetDlgItem(dialog.m_hWnd, IDC_SEND_CANCEL));
            }
        });
        // The claim comes before the dialog, as there is one active sender at a time. If it is
        // refused, ASSERT returns from runSender and no dialog opens.
        ASSERT_TRUE(CSendFaxDlg::claimSender());
        dialog.DoModal();
        dialog.releaseUnshown();
        // Messages still queued when the dialog closes are handled now, before the test looks at
        // the results.
        driver->pump();
    }
    // A sender with nothing to send ends in its start, before any step.
    void runSenderEndingAtStart() {
        // No modal handler is registered here, so nothing would step or cancel a dialog that
        // stayed open. Call it just when the outbox is empty or holds nothing a sender would take;
        // otherwise use runSender.
        CSendFaxDlg dialog;
        ASSERT_TRUE(CSendFaxDlg::claimSender());
        dialog.DoModal();
        dialog.releaseUnshown();
        driver->pump();
        EXPECT_TRUE(dialog.ended());
    }
    // A fax whose mark is absent or "0" counts as unmarked, and an empty outbox gives false. The
    // tests use the answer to choose between runSender and runSenderEndingAtStart.
    static bool hasUnmarkedFax() {
        for (int i = 0; i < count("Account[0]/Folder[0]/Fax"); ++i)
            if (outboxAttr(i, CSendFaxDlg::kPendingAttr) != "1")
                return true;
        return false;
    }
    static std::string sentFax(int i) {
        return "Account[0]/Folder[1]/Fax[" + std::to_string(i) + "]";
    }
    // A command answer the server holds until the test lets it go.
    void holdSendFax() {
        // With the answer held back, the dialog stays open at a known point: uploads done, command
        // received, result unknown. Other commands still get the default answer, so the rest of
        // the session goes on as usual.
        server().setCommandHandler([this](faxsrv::FaxServer& s, const faxsrv::Command& c) {
            if (c.get("command") == "sendfax") {
                std::lock_guard<std::mutex> guard(m_lock);
                m_held.push_back(c);
                return;
            }
            faxsrv::FaxServer::defaultAnswer(s, c);
        });
    }
    size_t heldCount() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_held.size();
    }
    // Held commands are not removed when answered, so indexes stay put: the first fax is 0 and the
    // second is 1. An index that is not held yet makes at() throw, so wait on heldCount() first.
    // The invokeid is copied back from the command because it ties the answer to the dialog that
    // sent it.
    void answerHeld(size_t i, const char* result) {
        std::string invokeId;
        {
            // The lock covers the lookup and is released before the answer goes out, so the
            // server's handler can take it meanwhile.
            std::lock_guard<std::mutex> guard(m_lock);
            invokeId = m_held.at(i).get("invokeid");
        }
        server().sendAnswer("event=sendfax|result=" + std::string(result) +
                            "|invokeid=" + invokeId + "|");
    }

    // The files the server saw uploads of, each once.
    void recordUploads() {
        // A vector and not a set, because the order of first sight matters: the batch file test
        // checks which file came last. Further requests for a known file leave its place alone.
        server().setTransferHandler([this](const faxsrv::TransferRequest& r) {
            std::lock_guard<std::mutex> guard(m_lock);
            if (r.upload &&
                std::find(m_uploads.begin(), m_uploads.end(), r.fileName) == m_uploads.end())
                m_uploads.push_back(r.fileName);
            return faxsrv::TransferAction::Answer;
        });
    }
    std::vector<std::string> uploads() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_uploads;
    }
    static std::string sendKey(const faxsrv::Command& c, const char* key) { return c.get(key); }
    // A run whose cut did not happen leaves the link up, and then there is nothing to do.
    // Otherwise the same AgentHelp instance connects to the same server again.
    void reconnect() {
        AgentHelp* link = AgentHelp::getInstance();
        if (!link->isConnected()) {
            ASSERT_TRUE(link->connect("127.0.0.1", server().port()));
        }
    }

  public:
    // These two are public because expectOnceInOneFolder is a free function and has no access to
    // the protected helpers.
    static bool hasDataFile(const std::string& relative) { return dataExists(relative); }
    static std::string outboxAttr(int i, const char* name) {
        return attr("Account[0]/Folder[0]/Fax[" + std::to_string(i) + "]", name);
    }

  protected:
    std::vector<std::string> m_uploads;
    // Guards m_uploads and m_held, which the server's handlers fill while the test polls them.
    std::mutex m_lock;
    std::vector<faxsrv::Command> m_held;
};

TEST_F(SendFaxTest, SendsTheCommandOnceAfterBothUploadsAndMovesTheFaxToTheSentFolder) {
    writeOutbox({twoPages("20240101120000")});
    theApp.setPhone("13800000000");
    theApp.setNetFaxNo("08985550000");
    int invokeId = 0;
    // The window handle serves as the sender's invokeid. It has to be read while the dialog is
    // open, since the expected text is built after it has closed.
    runSender([&](CSendFaxDlg& dialog) {
        invokeId = static_cast<int>(reinterpret_cast<intptr_t>(dialog.m_hWnd));
    });
    const auto sent = commands("sendfax");
    ASSERT_EQ(sent.size(), 1u);
    // The text is compared as a whole, so the order of the fields counts as well as their values.
    // The phone and netfaxno come from the two setters above, and the attachment names carry the
    // create time as their suffix.
    EXPECT_EQ(sent[0].text,
              "command=sendfax|version=3200|terminal_name=dantry|user=0898123456789|"
              "password=secret|timeval=0|netid=00-1A-2B-3C-4D-5E|title=合同|name=李四|"
              "company=工厂|pages=2|createtime=20240101120000|frominfo=发件人|"
              "sendtimer=2024-01-01 12:00:00|tag=3|tagcontent=标记|id=" +
                  theApp.getId() +
                  "|called=0898333|bachmode=0|lang=CN|invokeid=" + std::to_string(invokeId) +
                  "|phone=13800000000|ipaddress=" + transfer::adapterIpAddresses() +
                  "|netfaxno=08985550000|os=win2000_xp_2003|headflag=0|fromname=发件人|"
                  "fromnum=0898999|tonameflag=1|tonumflag=0|attachfilecount=2|"
                  "attachfile.items[0].filename=page1.tif.20240101120000|"
                  "attachfile.items[1].filename=page2.tif.20240101120000|");
    EXPECT_EQ(count("Account[0]/Folder[0]/Fax"), 0);
    ASSERT_EQ(count("Account[0]/Folder[1]/Fax"), 1);
    EXPECT_EQ(attr(sentFax(0), "ReadFlag"), "1");
    EXPECT_EQ(attr(sentFax(0), "CreateTime"), "20240101120000");
    // The second page has to arrive byte for byte, and the first must be gone from the outbox: the
    // files are moved, not copied.
    EXPECT_EQ(testsupport::readBytes(dataFile("overbox/page2.tif.20240101120000")),
              std::string(5000, '\xa5'));
    EXPECT_FALSE(dataExists("outbox/page1.tif.20240101120000"));
    EXPECT_EQ(frame.notices(), std::vector<std::string>{kDone});
    // What the store holds is what account.xml holds.
    ASSERT_EQ(CAccountHelp::getInstance()->reload(), 1);
    EXPECT_EQ(count("Account[0]/Folder[1]/Fax"), 1);
}

TEST_F(SendFaxTest, JalmorPrefixesTheAreaAndNamesTheRecipients) {
    useEdition("jalmor");
    OutboxFax fax = twoPages("20240101120000");
    fax.caller = "123";
    fax.toCC = "045";
    writeOutbox({fax});
    runSender();
    const auto sent = commands("sendfax");
    ASSERT_EQ(sent.size(), 1u);
    // The caller "123" gets the area in front and becomes 0898123, while the copy recipient "045"
    // stays as written. A comma follows each number, the last one included.
    EXPECT_EQ(sent[0].get("called"), "0898123,045,");
    EXPECT_EQ(sent[0].get("terminal_name"), "jalmor");
}

TEST_F(SendFaxTest, BatchFileGoesLastIsWaitedForAndIsNoItem) {
    recordUploads();
    OutboxFax fax = twoPages("20240101120000");
    fax.batchFile = "20240101120000.txt";
    writeOutbox({fax});
    runSender();
    const auto sent = commands("sendfax");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].get("bachmode"), "1");
    // In batch mode the called field holds the path of the number file instead of a number.
    EXPECT_EQ(sent[0].get("called"), outboxSystemPath("20240101120000.txt"));
    EXPECT_EQ(sent[0].get("attachfilecount"), "2");
    // get() gives an empty string for a key the command does not have, so this shows that the
    // batch file was not listed as a third attachment.
    EXPECT_EQ(sent[0].get("attachfile.items[2].filename"), "");
    const auto files = uploads();
    // Two pages and the batch file make three uploads. The position is meaningful because
    // recordUploads keeps the order of first sight.
    ASSERT_EQ(files.size(), 3u);
    EXPECT_NE(files[2].find("20240101120000.txt"), std::string::npos) << files[2];
    EXPECT_EQ(count("Account[0]/Folder[1]/Fax"), 1);
}

TEST_F(SendFaxTest, AMissingAttachmentIsSkippedButStillListed) {
    recordUploads();
    OutboxFax fax = twoPages("20240101120000");
    // The fax record names gone.tif but no such file exists on disk. The sender uploads the two
    // pages that do exist, yet the command still counts and names three attachments.
    fax.missing = {"gone.tif"};
    writeOutbox({fax});
    runSender();
    EXPECT_EQ(uploads().size(), 2u);
    const auto sent = commands("sendfax");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].get("attachfilecount"), "3");
    EXPECT_EQ(sent[0].get("attachfile.items[2].filename"), "gone.tif.20240101120000");
}

TEST_F(SendFaxTest, UploadProgressMovesTheBarAndOtherWindowsEventsChangeNothing) {
    writeOutbox({twoPages("20240101120000")});
    // Uploads that never finish keep the dialog waiting.
    server().setTransferHandler(
        [](const faxsrv::TransferRequest&) { return faxsrv::TransferAction::Hold; });
    runSender([&](CSendFaxDlg& dialog) {
        HWND bar = ::GetDlgItem(dialog.m_hWnd, IDC_SEND_PROGRESS);
        const long self = static_cast<long>(reinterpret_cast<intptr_t>(dialog.m_hWnd));
        // Hands the dialog a progress event directly, in place of the link, and pumps so that its
        // effect on the controls is visible to the next check.
        auto progress = [&](long invokeId, long offset, long length) {
            MCP::Event event;
            event.setString("event", "upload-process");
            event.setString("filename", "C:\\data\\outbox\\page1.tif.20240101120000");
            event.setLong("offset", offset);
            event.setLong("length", length);
            event.setLong("invokeid", invokeId);
            dialog.onProcess(&event);
            driver->pump();
        };
        // The handle plus one stands for another window. Its 1024 of 2048 would put the bar at 50,
        // so a bar at 50 would mean that the foreign event was taken.
        progress(self + 1, 1024, 2048);
        EXPECT_NE(::SendMessageA(bar, PBM_GETPOS, 0, 0), 50);
        // 512 of 2048 is 25 percent. The file label shows just the part of the path after the last
        // backslash.
        progress(self, 512, 2048);
        EXPECT_EQ(::SendMessageA(bar, PBM_GETPOS, 0, 0), 25);
        EXPECT_EQ(vplat::TestDriver::info(::GetDlgItem(dialog.m_hWnd, IDC_SEND_FILE)).text,
                  "page1.tif.20240101120000");
        // A length of zero gives no percentage. The event must not lead to a division by zero, and
        // the bar keeps its 25.
        progress(self, 512, 0);
        EXPECT_EQ(::SendMessageA(bar, PBM_GETPOS, 0, 0), 25);
        // A confirmation of another window's upload sends nothing.
        MCP::Event foreign;
        foreign.setString("event", "upload-success");
        // The task id is a real one of this dialog, so the foreign invokeid is the sole reason to
        // ignore the event. An id of -1 means that the upload is no longer outstanding, which is
        // why the slot must keep its value.
        foreign.setInt("taskid", dialog.uploadIds()[0]);
        foreign.setLong("invokeid", self + 1);
        dialog.onReceive(&foreign);
        driver->pump();
        EXPECT_NE(dialog.uploadIds()[0], -1);
        // The close box does nothing; Cancel ends it and removes the uploads.
        ::SendMessageA(dialog.m_hWnd, WM_CLOSE, 0, 0);
        EXPECT_FALSE(dialog.ended());
        driver->click(::GetDlgItem(dialog.m_hWnd, IDC_SEND_CANCEL));
        EXPECT_TRUE(dialog.ended());
        for (int id : dialog.uploadIds()) EXPECT_EQ(id, -1);
    });
    EXPECT_TRUE(commands("sendfax").empty());
    EXPECT_EQ(count("Account[0]/Folder[0]/Fax"), 1);
    EXPECT_TRUE(dataExists("outbox/page1.tif.20240101120000"));
    // A cancel by the user is no failure, so the frame is told nothing.
    EXPECT_TRUE(frame.notices().empty());
}

// How a send with its uploads still queued in the link ends.
enum class UploadEnd { Cancel, UploadFailed, LinkLost };

// One way of ending together with the notices it must produce. The name becomes the suffix of the
// generated test, so it has to be unique and made of letters and digits.
struct UploadEndCase {
    const char* name;
    UploadEnd end;
    std::vector<std::string> notices;
};

class SendFaxUploadEndTest : public SendFaxTest,
                             public ::testing::WithParamInterface<UploadEndCase> {};

TEST_P(SendFaxUploadEndTest, TheFaxsOtherUploadsLeaveTheLinkAndTheFaxStays) {
    const UploadEndCase& c = GetParam();
    writeOutbox({twoPages("20240101120000")});
    server().setTransferHandler(
        [](const faxsrv::TransferRequest&) { return faxsrv::TransferAction::Hold; });
    std::vector<int> queued;
    runSender([&](CSendFaxDlg& dialog) {
        // The ids are copied while the uploads are pending, because the dialog sets its own to -1
        // when it ends and the check against the link afterwards still needs them.
        queued = dialog.uploadIds();
        ASSERT_EQ(queued.size(), 3u);  // two pages, no batch file
        ASSERT_NE(queued[0], -1);
        ASSERT_NE(queued[1], -1);
        if (c.end == UploadEnd::Cancel) {
            driver->click(::GetDlgItem(dialog.m_hWnd, IDC_SEND_CANCEL));
        } else if (c.end == UploadEnd::LinkLost) {
            dialog.onDisconnect();
        } else {
            // The failure names the first upload and carries this dialog's invokeid, so the sender
            // takes it as its own. The second upload is then still queued and has to be withdrawn
            // by the sender.
            MCP::Event failed;
            failed.setString("event", "upload-failed");
            failed.setInt("taskid", queued[0]);
            failed.setLong("invokeid",
                           static_cast<long>(reinterpret_cast<intptr_t>(dialog.m_hWnd)));
            dialog.onReceive(&failed);
        }
        ASSERT_TRUE(stepUntil([&] { return dialog.ended(); }));
        for (int id : dialog.uploadIds()) EXPECT_EQ(id, -1);
    });
    // The link no longer holds the second page's upload: it was removed.
    EXPECT_FALSE(AgentHelp::getInstance()->removeTask(queued[1]));
    EXPECT_TRUE(commands("sendfax").empty());
    EXPECT_EQ(count("Account[0]/Folder[0]/Fax"), 1);
    // The pending mark belongs to the sending of the command. No command went out here, so the fax
    // stays unmarked and a later sender can take it.
    EXPECT_NE(outboxAttr(0, CSendFaxDlg::kPendingAttr), "1");
    EXPECT_TRUE(dataExists("outbox/page1.tif.20240101120000"));
    EXPECT_TRUE(dataExists("outbox/page2.tif.20240101120000"));
    EXPECT_EQ(frame.notices(), c.notices);
}

// A cancel is silent, a failed upload gives the general failure text, and a lost link has a text
// of its own.
INSTANTIATE_TEST_SUITE_P(
    Ends, SendFaxUploadEndTest,
    ::testing::Values(UploadEndCase{"Cancel", UploadEnd::Cancel, {}},
                      UploadEndCase{"UploadFailed", UploadEnd::UploadFailed, {kFailed}},
                      UploadEndCase{"LinkLost",
                                    UploadEnd::LinkLost,
                                    {"服务器或是代理服务器出现异常，或是网络出现异常！"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SendFaxTest, TwoFaxesEndInTheSentFolderWithTheirFiles) {
    writeOutbox({twoPages("20240101120000"), twoPages("20240101120001")});
    runSender();
    EXPECT_EQ(commands("sendfax").size(), 2u);
    EXPECT_EQ(count("Account[0]/Folder[0]/Fax"), 0);
    ASSERT_EQ(count("Account[0]/Folder[1]/Fax"), 2);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(attr(sentFax(i), "ReadFlag"), "1");
    for (const char* t : {"20240101120000", "20240101120001"}) {
        EXPECT_TRUE(dataExists(std::string("overbox/page1.tif.") + t));
        EXPECT_FALSE(dataExists(std::string("outbox/page2.tif.") + t));
    }
    // The notice comes once for the whole run, not once for each fax.
    EXPECT_EQ(frame.notices(), std::vector<std::string>{kDone});
}

TEST_F(SendFaxTest, ASecondSenderOnlyRaisesTheTotalOfTheFirst) {
    writeOutbox({twoPages("20240101120000")});
    // The first fax's answer is held so that the first dialog is still open, with its claim taken,
    // when the second sender starts.
    holdSendFax();
    runSender([&](CSendFaxDlg& dialog) {
        ASSERT_TRUE(stepUntil([&] { return heldCount() == 1; }));
        EXPECT_EQ(dialog.outboxTotal(), 1);
        // The compose window writes a second fax and starts a sender.
        OutboxFax next = twoPages("20240101120005");
        for (const auto& [name, bytes] : next.files)
            testsupport::writeBytes(dataFile("outbox/" + name + "." + next.createTime), bytes);
        CAccountHelp* store = CAccountHelp::getInstance();
        // The attribute calls work on the node added last, so the order matters: the fax first,
        // then its attributes, then one sub child per file. The File attribute holds the bare page
        // name; the create time suffix is found on the disk name alone.
        store->addChild("Account[0]/Folder[0]", "Fax", "");
        store->setCurrentAttribute("Caller", "0898777");
        store->setCurrentAttribute("CreateTime", next.createTime.c_str());
        store->setCurrentAttribute("bachMode", "0");
        for (const auto& [name, bytes] : next.files) {
            store->appendSubChild("AttachFile", "");
            store->setSubAttribute("File", name.c_str());
        }
        // Files and record are complete before the second sender starts, so the fax it reports can
        // be sent as soon as the first dialog gets to it.
        store->save();
        CWinThread* second = AfxBeginThread(RUNTIME_CLASS(CSendFaxByEMailThread));
        ASSERT_NE(second, nullptr);
        // Join blocks this thread, which also drives the first dialog, so the second sender has to
        // end by itself without waiting for the first.
        second->Join();
        delete second;
        EXPECT_TRUE(stepUntil([&] { return dialog.outboxTotal() == 2; }));
        // The total has grown to 2, but the new fax is not begun until the first one has its
        // answer.
        EXPECT_EQ(dialog.begun(), 1);
        answerHeld(0, "success");
        ASSERT_TRUE(stepUntil([&] { return heldCount() == 2; }));
        EXPECT_EQ(dialog.begun(), 2);
        answerHeld(1, "success");
    });
    const auto sent = commands("sendfax");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].get("createtime"), "20240101120000");
    EXPECT_EQ(sent[1].get("createtime"), "20240101120005");
    EXPECT_EQ(count("Account[0]/Folder[1]/Fax"), 2);
}

TEST_F(SendFaxTest, TheIconRunsThroughTheFramesBesideTheProgram) {
    writeOutbox({twoPages("20240101120000")});
    holdSendFax();
    runSender([&](CSendFaxDlg& dialog) {
        HWND icon = ::GetDlgItem(dialog.m_hWnd, IDC_SEND_ICON);
        ASSERT_TRUE(stepUntil([&] { return heldCount() == 1; }));
        // Without the files the static keeps no icon.
        EXPECT_EQ(::SendMessageA(icon, STM_GETICON, 0, 0), 0);
        // The frames are written while the dialog is already open, so the icon has to be picked up
        // by a timer tick and not just at the start.
        ASSERT_TRUE(iconframes::writeAll(programFile("resource")));
        // The condition is never true, so the call simply uses up its limit of 12 and its result
        // carries no meaning.
        stepUntil([] { return false; }, 12);  // a tick of the icon timer
        const LRESULT first = ::SendMessageA(icon, STM_GETICON, 0, 0);
        EXPECT_NE(first, 0);
        const std::string shot = programFile("sender.png");
        EXPECT_TRUE(vplat::TestDriver::savePng(dialog.m_hWnd, shot));
        answerHeld(0, "success");
    });
    // The check above for a missing icon depends on there being no frames at the start, so they
    // must not stay behind.
    std::filesystem::remove_all(programFile("resource"));
}

TEST_F(SendFaxTest, ARefusedSendKeepsTheFaxInTheOutbox) {
    writeOutbox({twoPages("20240101120000")});
    holdSendFax();
    runSender([&](CSendFaxDlg&) {
        ASSERT_TRUE(stepUntil([&] { return heldCount() == 1; }));
        answerHeld(0, "fail");
    });
    EXPECT_EQ(count("Account[0]/Folder[0]/Fax"), 1);
    // The mark is set before the command goes out and a refusal takes it back, hence exactly "0"
    // and not merely something other than "1". The fax may be sent again.
    EXPECT_EQ(attr("Account[0]/Folder[0]/Fax[0]", CSendFaxDlg::kPendingAttr), "0");
    EXPECT_TRUE(dataExists("outbox/page1.tif.20240101120000"));
    EXPECT_EQ(count("Account[0]/Folder[1]/Fax"), 0);
    EXPECT_EQ(frame.notices(), std::vector<std::string>{kFailed});
}

TEST_F(SendFaxTest, AMarkThatCannotBeSavedSendsNothing) {
    writeOutbox({twoPages("20240101120000")});
    // The first file step of the run is the save of the mark.
    vplat::failFileStepForTesting(1);
    runSender();
    vplat::failFileStepForTesting(0);
    // The mark has to be on disk before the command leaves. Without it, a restart after the send
    // would find an unmarked fax and send it a second time.
    EXPECT_TRUE(commands("sendfax").empty());
    EXPECT_NE(attr("Account[0]/Folder[0]/Fax[0]", CSendFaxDlg::kPendingAttr), "1");
    EXPECT_EQ(frame.notices(), (std::vector<std::string>{kFailed, kFailed}));
    ASSERT_EQ(CAccountHelp::getInstance()->reload(), 1);
    EXPECT_EQ(count("Account[0]/Folder[0]/Fax"), 1);
    // Checked before and after the reload, so neither the store in memory nor account.xml is left
    // with a mark for a command that was not sent.
    EXPECT_NE(attr("Account[0]/Folder[0]/Fax[0]", CSendFaxDlg::kPendingAttr), "1");
}

TEST_F(SendFaxTest, AFaxWithoutItsAnswerIsNotSentAgainByTheNextSender) {
    writeOutbox({twoPages("20240101120000")});
    holdSendFax();
    runSender([&](CSendFaxDlg& dialog) {
        ASSERT_TRUE(stepUntil([&] { return heldCount() == 1; }));
        // The link drops before the answer.
        dialog.onDisconnect();
    });
    // The client cannot tell whether the server acted on the command, so the mark stays and the
    // fax is held back rather than risked twice.
    EXPECT_EQ(attr("Account[0]/Folder[0]/Fax[0]", CSendFaxDlg::kPendingAttr), "1");
    EXPECT_EQ(frame.notices(),
              std::vector<std::string>{"服务器或是代理服务器出现异常，或是网络出现异常！"});
    ASSERT_EQ(CAccountHelp::getInstance()->reload(), 1);
    // The server answers again, so a wrongly repeated command would go through and show up in the
    // count below.
    server().setCommandHandler(&faxsrv::FaxServer::defaultAnswer);
    runSenderEndingAtStart();  // nothing to send
    EXPECT_EQ(commands("sendfax").size(), 1u);
    EXPECT_EQ(count("Account[0]/Folder[0]/Fax"), 1);
}

// The server's send result for a fax (its "createtime" is the fax's).
void fileSendResult(const std::string& createTime) {
    // The result is given straight to the store, with no traffic from the server. Its createtime
    // is the key that finds the fax in the outbox.
    MCP::Event result;
    result.setString("event", "queryfax");
    result.setString("result", "success");
    result.setString("faxtype", "20");
    result.setString("uid", ("R" + createTime).c_str());
    result.setString("createtime", createTime.c_str());
    result.setString("sendfaxflag", "1");
    CAccountHelp::getInstance()->addInBox(&result);
}

TEST_F(SendFaxTest, ASendResultMovesAWaitingFaxEvenWhileTheNextIsBeingSent) {
    OutboxFax waiting = twoPages("20240101115900");
    waiting.waiting = true;
    writeOutbox({waiting, twoPages("20240101120000"), twoPages("20240101120001")});
    holdSendFax();
    runSender([&](CSendFaxDlg&) {
        ASSERT_TRUE(stepUntil([&] { return heldCount() == 1; }));
        // The waiting fax stands first in the outbox and is passed over: the first command is for
        // the one after it.
        EXPECT_EQ(commands("sendfax")[0].get("createtime"), "20240101120000");
        // A result for a fax that is not waiting changes nothing.
        fileSendResult("20240101120001");
        EXPECT_EQ(count("Account[0]/Folder[0]/Fax"), 3);
        // The session files the waiting fax's result: it leaves the outbox
        // in front of the fax being sent.
        fileSendResult("20240101115900");
        EXPECT_EQ(count("Account[0]/Folder[0]/Fax"), 2);
        ASSERT_EQ(count("Account[0]/Folder[1]/Fax"), 1);
        EXPECT_EQ(attr(sentFax(0), "CreateTime"), "20240101115900");
        // The fax being sent has just moved from index 1 to index 0. A sender that held on to its
        // old index would now move 20240101120001 instead, so the answer has to be matched by
        // something other than position.
        answerHeld(0, "success");
        ASSERT_TRUE(stepUntil([&] { return heldCount() == 2; }));
        answerHeld(1, "success");
    });
    EXPECT_EQ(commands("sendfax").size(), 2u);
    EXPECT_EQ(count("Account[0]/Folder[0]/Fax"), 0);
    ASSERT_EQ(count("Account[0]/Folder[1]/Fax"), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(attr(sentFax(i), "ReadFlag"), "1");
    // The sent folder keeps the order of arrival, which here is the waiting fax, then the two
    // answered ones. Three faxes needed just two commands.
    EXPECT_EQ(attr(sentFax(1), "CreateTime"), "20240101120000");
    EXPECT_EQ(attr(sentFax(2), "CreateTime"), "20240101120001");
    for (const char* t : {"20240101115900", "20240101120000", "20240101120001"}) {
        EXPECT_TRUE(dataExists(std::string("overbox/page2.tif.") + t)) << t;
        EXPECT_FALSE(dataExists(std::string("outbox/page1.tif.") + t)) << t;
    }
    EXPECT_EQ(frame.notices(), std::vector<std::string>{kDone});
}

// Each fax is once in the sent folder (its "sendfax" answered) or waits in
// the outbox with its files, and the server got its "sendfax" at most once.
void expectOnceInOneFolder(SendFaxTest& test, const std::vector<faxsrv::Command>& sent,
                           const std::string& createTime);

// Where the link goes at frame N: the frame is lost, or the server has it
// and the link goes before its answer.
enum class CutMode { FrameLost, AnswerLost };

class SendFaxCutTest : public SendFaxTest, public ::testing::WithParamInterface<CutMode> {
  protected:
    // Cuts at the client's frame n of this connection; true once it did.
    std::shared_ptr<std::atomic<bool>> cutAtFrame(int n) {
        // The handlers outlive this function, so they share ownership of the flag and the counter.
        // Both are atomic because the server's side changes them while the test reads.
        auto cut = std::make_shared<std::atomic<bool>>(false);
        auto frames = std::make_shared<std::atomic<int>>(0);
        const bool afterIt = GetParam() == CutMode::AnswerLost;
        // With n = 3, frames 1 and 2 pass. Frame 3 sets the flag and is dropped in FrameLost mode;
        // in AnswerLost mode it passes, and the handlers below see the counter at 3 and cut
        // instead of answering. Later frames pass again, so there is one cut per run.
        server().setFrameFilter([=](const faxsrv::ReceivedFrame&) {
            if (++*frames != n)
                return true;
            *cut = true;
            return afterIt;  // the frame is handled, then the link goes
        });
        server().setCommandHandler([=](faxsrv::FaxServer& s, const faxsrv::Command& c) {
            if (afterIt && *frames == n)
                s.cutConnection();
            else
                faxsrv::FaxServer::defaultAnswer(s, c);
        });
        // Frame n may belong to an upload as well as to a command, so both handlers make the same
        // comparison.
        server().setTransferHandler([=](const faxsrv::TransferRequest&) {
            return afterIt && *frames == n ? faxsrv::TransferAction::Cut
                                           : faxsrv::TransferAction::Answer;
        });
        return cut;
    }
    // Needed before the second run: if the first one sent fewer than n frames, the counter would
    // go on and cut the run that is meant to recover.
    void uncut() {
        server().setFrameFilter(nullptr);
        server().setCommandHandler(&faxsrv::FaxServer::defaultAnswer);
        server().setTransferHandler(nullptr);
    }
};

TEST_P(SendFaxCutTest, ALinkCutAtAnyFrameNeverLosesAFaxNorSendsItTwice) {
    const std::vector<std::string> times = {"20240101120000", "20240101120001"};
    // Each round cuts one frame later. The loop ends after the first round that finished before
    // reaching its frame, which shows that every earlier position was tried; that uncut round is
    // checked too.
    for (int frame = 1;; ++frame) {
        SCOPED_TRACE("cut at frame " + std::to_string(frame));
        writeOutbox({twoPages(times[0].c_str()), twoPages(times[1].c_str())});
        // The server's command list grows over all rounds. Counting from here covers both runs of
        // this round and nothing before it.
        const size_t firstCommand = server().commands().size();
        const auto cut = cutAtFrame(frame);
        runSender();
        uncut();
        // The client starts again: the store from disk, a new connection.
        ASSERT_EQ(CAccountHelp::getInstance()->reload(), 1);
        reconnect();
        // After the cut both faxes may already be sent or marked. The second sender then ends at
        // its start, where runSender's steps would have no open dialog to work on.
        if (hasUnmarkedFax())
            runSender();
        else
            runSenderEndingAtStart();
        ASSERT_EQ(CAccountHelp::getInstance()->reload(), 1);
        const auto all = server().commands();
        const std::vector<faxsrv::Command> since(all.begin() + firstCommand, all.end());
        for (const std::string& t : times) expectOnceInOneFolder(*this, since, t);
        if (!*cut)
            break;
        // Stops a loop whose cut keeps being reached, for instance because the sender repeats
        // itself without end.
        ASSERT_LT(frame, 60);
    }
}

INSTANTIATE_TEST_SUITE_P(Cuts, SendFaxCutTest,
                         ::testing::Values(CutMode::FrameLost, CutMode::AnswerLost),
                         [](const ::testing::TestParamInfo<CutMode>& info) {
                             return info.param == CutMode::FrameLost ? "FrameLost" : "AnswerLost";
                         });

TEST_F(SendFaxTest, AFullDiskDuringTheMoveLeavesTheFaxOnceInOneFolder) {
    for (int step = 1;; ++step) {
        SCOPED_TRACE("file step " + std::to_string(step));
        writeOutbox({twoPages("20240101120000")});
        holdSendFax();
        bool failed = false;
        // Notices add up over the rounds, so the wait below looks for growth and not for a fixed
        // number.
        const size_t noticesBefore = frame.notices().size();
        runSender([&](CSendFaxDlg&) {
            ASSERT_TRUE(stepUntil([&] { return heldCount() == 1; }));
            // Armed while the answer is held: the mark is already saved, so the counted steps are
            // those that follow the answer. If these were 7, rounds 1 to 7 would each fail one of
            // them and round 8 would end the loop.
            vplat::failFileStepForTesting(step);
            answerHeld(0, "success");
            ASSERT_TRUE(stepUntil([&] { return frame.notices().size() > noticesBefore; }));
            // Read before the injection is switched off. Fewer steps than the chosen number means
            // that nothing failed this time.
            failed = vplat::fileStepsForTesting() >= step;
        });
        vplat::failFileStepForTesting(0);
        ASSERT_EQ(CAccountHelp::getInstance()->reload(), 1);
        const int inOutbox = count("Account[0]/Folder[0]/Fax");
        const int inSent = count("Account[0]/Folder[1]/Fax");
        // Either folder is acceptable, depending on which step failed, but the fax must be neither
        // lost nor doubled, and its files have to be where its record is.
        EXPECT_EQ(inOutbox + inSent, 1);
        if (inOutbox) {
            EXPECT_TRUE(dataExists("outbox/page1.tif.20240101120000"));
            EXPECT_TRUE(dataExists("outbox/page2.tif.20240101120000"));
            EXPECT_EQ(frame.notices().back(), kFailed);
            // The server has it: a sender after a restart leaves it alone.
            ASSERT_FALSE(hasUnmarkedFax());
            runSenderEndingAtStart();
            EXPECT_EQ(commands("sendfax").size(), 1u);
        } else {
            EXPECT_TRUE(dataExists("overbox/page1.tif.20240101120000"));
            EXPECT_TRUE(dataExists("overbox/page2.tif.20240101120000"));
        }
        {
            std::lock_guard<std::mutex> guard(m_lock);
            // The next round waits for heldCount() to be 1 and answers index 0, so the old command
            // must go.
            m_held.clear();
        }
        if (!failed)
            break;
        // Moves the start from which commands() counts, so that the next round can again expect
        // exactly one sendfax.
        m_firstCommand = server().commands().size();
        ASSERT_LT(step, 40);
    }
}

void expectOnceInOneFolder(SendFaxTest& test, const std::vector<faxsrv::Command>& sent,
                           const std::string& createTime) {
    SCOPED_TRACE(createTime);
    const long sends = std::count_if(sent.begin(), sent.end(), [&](const faxsrv::Command& c) {
        return c.get("command") == "sendfax" && c.get("createtime") == createTime;
    });
    // A command lost with its frame did not reach the server and is not counted, so zero is
    // possible here; two would mean a fax sent twice.
    EXPECT_LE(sends, 1);
    FaxRecords records(*CAccountHelp::getInstance());
    const int inOutbox = records.findByCreateTime("Account[0]/Folder[0]", createTime);
    const int inSent = records.findByCreateTime("Account[0]/Folder[1]", createTime);
    // The search gives a negative index when nothing is found. The two conditions must differ, so
    // a fax in both folders fails just like a fax in neither.
    ASSERT_NE(inOutbox >= 0, inSent >= 0);
    const char* folder = inSent >= 0 ? "overbox/" : "outbox/";
    const char* other = inSent >= 0 ? "outbox/" : "overbox/";
    for (const char* page : {"page1.tif.", "page2.tif."}) {
        // The inner parentheses are needed: page + createTime makes a std::string first, whereas
        // folder + page would add two plain pointers and not compile.
        EXPECT_TRUE(test.hasDataFile(folder + (page + createTime)));
        EXPECT_FALSE(test.hasDataFile(other + (page + createTime)));
    }
    // A fax in the sent folder needs its one command on the server. One left in the outbox must
    // carry the mark: it was marked and saved, then the link went, and whether the command arrived
    // stays open, so its count may be 0 or 1.
    if (inSent >= 0)
        EXPECT_EQ(sends, 1);
    else  // the restarted sender sent every fax that was not waiting
        EXPECT_EQ(test.outboxAttr(inOutbox, CSendFaxDlg::kPendingAttr), "1");
}

}  // namespace
}  // namespace transfertest
