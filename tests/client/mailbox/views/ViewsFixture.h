// The mailbox panes in a main window made as start-up makes it: one program
// folder for the test program, account.xml with two accounts and records of
// every folder Type written afresh for each test with their stored files,
// and the stand-ins of StandIns.h.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "client/mailbox/store/FaxRecords.h"
#include "client/mailbox/views/Drelo1View.h"
#include "client/mailbox/views/LeftView.h"
#include "client/resources/FrameIds.h"
#include "client/resources/Resources.h"
#include "client/shell/AccountHelp.h"
#include "client/shell/Drelo1App.h"
#include "client/shell/SysConfig.h"
#include "client/shell/frame/FrameParts.h"
#include "client/shell/frame/MainFrame.h"
#include "platform/mfc/Mfc.h"
#include "platform/testdriver/TestDriver.h"
#include "platform/win32/Files.h"
#include "platform/win32/Folders.h"
#include "platform/win32/Paths.h"
#include "platform/win32/Registry.h"
#include "tests/client/mailbox/views/StandIns.h"
#include "tests/client/shell/frame/SoapMainFrame.h"
#include "tests/support/TempFolder.h"

namespace viewstest {

// Made on the first call and kept for the whole process; the pointer is never deleted. The folder
// settings, account.xml and the application directory are all in place before getInstance() is
// called here.
inline testsupport::TempFolder& programFolder() {
    static testsupport::TempFolder* folder = [] {
        auto* f = new testsupport::TempFolder;
        vplat::setFoldersForTesting(f->path());
        vplat::reloadRegistryForTesting();
        // A file without accounts is enough at this point: openMailbox() writes the full one and
        // has the store reload it.
        f->write("account.xml", "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<Accounts/>\r\n");
        ::chdir(f->path().c_str());
        theApp.setAppDirectory(vplat::systemPath(f->path()).c_str());
        CAccountHelp::getInstance();
        return f;
    }();
    return *folder;
}

// One template for the process, added to theApp only once. SetUp() therefore empties its list of
// opened files instead of making a new template.
inline RecordingTemplate& documents() {
    static RecordingTemplate* t = [] {
        auto* r = new RecordingTemplate;
        theApp.AddDocTemplate(r);
        return r;
    }();
    return *t;
}

// Each member holds the ready-made Fax elements of the folder with that Type. A member left empty
// gives a folder without records.
struct Records {
    std::string faxbox, inbox, outbox, overbox, failedbox, trashbox, deposebox, tempbox;
};

// Folder elements of an account in the installation's order.
inline std::string folders(const Records& r) {
    // The Type is also the folder's Directory, which is why the files in defaultFiles() lie under
    // names such as faxbox/. The records go in as they are, so they must already be valid XML.
    const auto folder = [](const char* name, const char* type, const std::string& records) {
        return std::string("<Folder Name=\"") + name + "\" Type=\"" + type + "\" Directory=\"" +
               type + "\">" + records + "</Folder>\r\n";
    };
    // The position in this list is the folder index used elsewhere: 0 is faxbox, 1 inbox, 2
    // outbox, up to 7 for tempbox. Account[0]/Folder[0] and selectFolder(0) both rely on it.
    return folder("收件箱", "faxbox", r.faxbox) + folder("回执箱", "inbox", r.inbox) +
           folder("发件箱", "outbox", r.outbox) + folder("已发件箱", "overbox", r.overbox) +
           folder("失败箱", "failedbox", r.failedbox) + folder("垃圾箱", "trashbox", r.trashbox) +
           folder("废件箱", "deposebox", r.deposebox) + folder("草稿箱", "tempbox", r.tempbox);
}

// One recipient's result inside a Fax element. The arguments are pasted in without escaping, and
// sendfaxflag stays 1 whatever the cause is, also in the failed records.
inline std::string result(const char* faxid, const char* called, const char* cause,
                          const char* sessiontime = "30") {
    return std::string("<resultinfo faxid=\"") + faxid + "\" called=\"" + called +
           "\" name=\"王五\" company=\"某公司\" trytimes=\"1\" pages=\"2\" sessiontime=\"" +
           sessiontime + "\" sendpages=\"1\" cause=\"" + cause +
           "\" sendfaxflag=\"1\" title=\"t\"/>";
}

// The records of the default account.
inline Records defaultRecords() {
    Records r;
    // Three different shapes of record: U100 is unread with two attachments, U101 is read and has
    // one attachment with an upper-case extension, and U102 has a body file, two results and no
    // attachment. Their dates are not in file order: U102 comes last here but is the latest.
    r.faxbox =
        "<Fax faxid=\"U100\" Caller=\"0898111\" Called=\"0898222\" Topic=\"报价\" Name=\"张三\" "
        "Company=\"公司\" ReadFlag=\"0\" dirty=\"0\" Flag=\"0\" Date=\"2023-12-01 12:30:45\" "
        "CreateTime=\"12011230450001\" Pages=\"2\">" +
        result("U100", "0898111", "") +
        "<AttachFile File=\"in.tif\"/><AttachFile File=\"in2.tif\"/></Fax>"
        "<Fax faxid=\"U101\" Caller=\"0898123\" Called=\"0898777\" Topic=\"Scan\" Name=\"Li\" "
        "Company=\"Works\" ReadFlag=\"1\" Flag=\"0\" Date=\"2023-11-30 08:00:00\" "
        "CreateTime=\"11300800000002\" Pages=\"1\"><AttachFile File=\"scan.TIF\"/></Fax>"
        "<Fax faxid=\"U102\" Caller=\"0898333\" Called=\"0898222\" Topic=\"语音\" Name=\"\" "
        "Company=\"\" ReadFlag=\"0\" dirty=\"1\" Flag=\"1\" Date=\"2023-12-02 10:00:00\" "
        "BodyFileName=\"body-v.html\" CreateTime=\"12021000000003\" Pages=\"0\">" +
        result("U102", "0898333", "") + result("U103", "0898334", "忙") + "</Fax>";
    // The first receipt's SendFaxTime, 20231231090000, is the CreateTime of the first record in
    // overbox, so the two belong together. The second's, 20220101000000, matches no sent record.
    r.inbox =
        "<Fax Caller=\"0898666\" Called=\"\" Topic=\"回执\" Name=\"\" Company=\"\" "
        "SendFaxTime=\"20231231090000\" ReadFlag=\"1\" Flag=\"1\" BodyFileName=\"body-r.html\" "
        "Date=\"2023-12-31 10:00:00\" CreateTime=\"12311000000004\" Pages=\"1\">" +
        result("U200", "0898666", "") +
        "</Fax>"
        "<Fax Caller=\"0898667\" Topic=\"孤儿\" SendFaxTime=\"20220101000000\" ReadFlag=\"1\" "
        "Flag=\"1\" Date=\"2023-12-31 11:00:00\" CreateTime=\"12311100000005\" Pages=\"1\"/>";
    // File and CreateTime together name the stored page: page1.tif with 20240101120000 is
    // outbox/page1.tif.20240101120000 in defaultFiles().
    r.outbox =
        "<Fax Caller=\"0898333\" ToCC=\"\" Topic=\"合同\" Name=\"李四\" Company=\"工厂\" "
        "Date=\"2024-01-01 12:00:00\" CreateTime=\"20240101120000\" ReadFlag=\"1\" Pages=\"1\">"
        "<AttachFile File=\"page1.tif\" HeadFlag=\"1\"/></Fax>";
    // The CreateTime values are what receipts and failures point back to through SendFaxTime.
    // Changing one here breaks the link to the records in inbox and failedbox.
    r.overbox =
        "<Fax Caller=\"0898666\" Topic=\"已发\" Date=\"2023-12-31 09:00:00\" ReadFlag=\"1\" "
        "Pages=\"1\" CreateTime=\"20231231090000\"><AttachFile File=\"sent.tif\"/></Fax>"
        "<Fax Caller=\"0898668\" Topic=\"已发二\" Date=\"2023-12-31 10:00:00\" ReadFlag=\"1\" "
        "Pages=\"1\" CreateTime=\"20231231100000\"><AttachFile File=\"sentb.tif\"/></Fax>";
    // The record's faxid is F followed by its CreateTime and so differs between the failures,
    // while the result inside has the id U300 in each of them.
    const auto failed = [](const char* topic, const char* sendFaxTime, const char* date,
                           const char* createTime) {
        return std::string("<Fax faxid=\"F") + createTime + "\" Caller=\"0898666\" Topic=\"" +
               topic + "\" SendFaxTime=\"" + sendFaxTime + "\" ReadFlag=\"0\" Flag=\"0\" Date=\"" +
               date + "\" CreateTime=\"" + createTime + "\" Pages=\"1\">" +
               result("U300", "0898666", "无应答") + "</Fax>";
    };
    // The first and third failures carry the CreateTime of the first and second sent records. The
    // second one's 20220101000000 matches none. Their dates run from later to earlier.
    r.failedbox = failed("失败一", "20231231090000", "2023-12-31 09:05:00", "12310905000003") +
                  failed("失败二", "20220101000000", "2023-12-31 08:05:00", "12310805000006") +
                  failed("失败三", "20231231100000", "2023-12-31 07:05:00", "12310705000007");
    r.trashbox =
        "<Fax Caller=\"0898999\" Topic=\"旧\" Date=\"2023-01-01 00:00:00\" ReadFlag=\"1\" "
        "Flag=\"0\" Pages=\"1\" CreateTime=\"20230101000000\"><AttachFile "
        "File=\"trash.tif\"/></Fax>";
    r.tempbox =
        "<Fax Caller=\"0898777\" Topic=\"草稿\" Name=\"\" Company=\"\" ReadFlag=\"1\" "
        "Date=\"2024-01-02 08:00:00\" CreateTime=\"20240102080000\" Pages=\"1\">"
        "<AttachFile File=\"draft.tif\" HeadFlag=\"1\"/></Fax>";
    // deposebox was not set, so that folder starts empty.
    return r;
}

// The second account: one record in its received folder.
inline Records secondRecords() {
    Records r;
    // Caller, Name, Pages and the other fields are left out, so code that reads this record meets
    // missing attributes.
    r.faxbox =
        "<Fax Topic=\"x\" Date=\"2023-01-01 00:00:00\" CreateTime=\"20230101000001\" "
        "ReadFlag=\"1\"/>";
    return r;
}

// Keys are paths below the data folder. An attachment is stored as its name, a dot and the
// record's CreateTime, as in faxbox/in.tif.12011230450001, while a body file keeps its plain name.
// A change to File or CreateTime in defaultRecords() needs the same change here.
inline std::map<std::string, std::string> defaultFiles() {
    return {{"faxbox/in.tif.12011230450001", "in page"},
            {"faxbox/in2.tif.12011230450001", "in page 2"},
            {"faxbox/scan.TIF.11300800000002", "scan"},
            {"faxbox/body-v.html", "<html>old</html>"},
            {"inbox/body-r.html", "<html>r</html>"},
            {"outbox/page1.tif.20240101120000", "out"},
            {"overbox/sent.tif.20231231090000", "sent page"},
            {"overbox/sentb.tif.20231231100000", "sent page b"},
            {"trashbox/trash.tif.20230101000000", "trash"},
            {"tempbox/draft.tif.20240102080000", "draft"}};
}

// Files `count` new faxes in the received folder of the default account,
// CreateTime 0601000000NNNN for fax NNNN.
inline void fileFaxes(int count) {
    // Writes into Account[0]/Folder[0], so openMailbox() must have run: the account.xml that
    // programFolder() starts with has no account.
    FaxRecords records(*CAccountHelp::getInstance());
    for (int i = 0; i < count; ++i) {
        FaxRecordValues v;
        // Fax 7 becomes 06010000000007, which is 14 characters and the final zero byte. The buffer
        // has room for one digit more, so numbers up to 99999 are not cut short.
        char createTime[16];
        std::snprintf(createTime, sizeof createTime, "0601000000%04d", i);
        v.values = {{"Name", "filed"},
                    {"Topic", "filed"},
                    {"Date", "2024-06-01 00:00:00"},
                    {"CreateTime", createTime},
                    {"ReadFlag", "0"}};
        // The result's faxid repeats the CreateTime, which keeps it different for each fax of one
        // call. The record itself gets no faxid.
        v.children.push_back(RecordChild{"resultinfo", {{"faxid", createTime}}});
        records.write("Account[0]/Folder[0]", RecordWriter::Filing, v);
    }
}

// Moves the test clock on whenever a thread sleeps on it (the store paces
// the rows of a rebuilt body), for the life of the object.
class ClockPusher {
  public:
    // The thread uses the clock by reference until the destructor has joined it, so the clock must
    // outlive this object.
    explicit ClockPusher(vplat::ManualClock& clock)
        : m_thread([this, &clock] {
              while (!m_done) {
                  // Time moves only while some thread is waiting, in steps of 1. Between sleeps
                  // the clock stands still, so times read from it do not drift.
                  if (clock.waiters() > 0)
                      clock.advance(1);
                  std::this_thread::yield();
              }
          }) {}
    // The flag is set before the join; the other way round the loop would never end and the join
    // would hang.
    ~ClockPusher() {
        m_done = true;
        m_thread.join();
    }

  private:
    // Declared before m_thread because members are built in this order and the thread reads the
    // flag as soon as it starts.
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

// SetUp() prepares the process but opens no window: a test calls openMailbox() first, with records
// of its own if it needs them. Helpers such as list(), rows(), tree() and noticeText() go through
// frame and may be used only while the window is open.
class ViewsFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        // Comes first so that the steps below work on an application that already points at the
        // test folder.
        programFolder();
        resources::registerClientResources();
        theApp.SetRegistryKey("VELMORA");
        theApp.setOnline(1);
        theApp.setNetFaxNo("");
        // The template's list and the two counters last as long as the process. Without the reset
        // a test would also see what earlier tests opened and started.
        documents().opened.clear();
        RecordingComposeThread::starts = 0;
        RecordingSenderThread::starts = 0;
        CRuntimeClass::OverrideForTesting("CSendFaxThread", RUNTIME_CLASS(RecordingComposeThread));
        CRuntimeClass::OverrideForTesting("CSendFaxByEMailThread",
                                          RUNTIME_CLASS(RecordingSenderThread));
        while (CTask* t = theApp.popTask()) delete t;
        driver = std::make_unique<vplat::TestDriver>();
    }
    void TearDown() override {
        // Turns off a file failure that a test may have left armed, so it cannot strike while the
        // window closes.
        vplat::failFileStepForTesting(0);
        // The window goes before the driver because closeFrame() still pumps messages through it.
        closeFrame();
        driver.reset();
        while (CTask* t = theApp.popTask()) delete t;
        CRuntimeClass::OverrideForTesting("CSendFaxThread", nullptr);
        CRuntimeClass::OverrideForTesting("CSendFaxByEMailThread", nullptr);
    }

    // The data folder in its Windows form, as account.xml needs it. dataFile() names files in the
    // same folder for the test's own file calls.
    std::string dataDirectory() const {
        return vplat::systemPath(programFolder().path()) + "\\data";
    }
    // moreAttributes is pasted into the default account's start tag, so it must be written as
    // complete attributes. Only the first account has Default set to yes and the full data path;
    // the second has a relative Directory.
    std::string accountXml(const Records& r, const std::string& moreAttributes) const {
        return "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<Accounts>\r\n"
               "<Account Name=\"测试\" Default=\"yes\" FaxUser=\"0898123456789\" Directory=\"" +
               dataDirectory() + "\" " + moreAttributes + ">\r\n" + folders(r) +
               "</Account>\r\n<Account Name=\"第二\" Default=\"no\" FaxUser=\"0898000\" "
               "Directory=\"second\">\r\n" +
               folders(secondRecords()) + "</Account>\r\n</Accounts>\r\n";
    }
    // Writes the mailbox and opens the main window on it.
    void openMailbox(const Records& r = defaultRecords(), const std::string& more = "") {
        // Removes what an earlier test stored or added, so files it left cannot satisfy a
        // dataExists() check.
        std::filesystem::remove_all(programFolder().file("data"));
        for (const auto& [name, bytes] : defaultFiles()) {
            // Only folders that own a default file get a directory; failedbox and deposebox have
            // none at this point.
            std::filesystem::create_directories(
                std::filesystem::path(dataFile(name)).parent_path());
            testsupport::writeBytes(dataFile(name), bytes);
        }
        programFolder().write("account.xml", accountXml(r, more));
        // The store is shared by the whole process and still holds the previous content. It must
        // reload before the window opens, since the panes show what the store holds.
        ASSERT_TRUE(CAccountHelp::getInstance()->reload());
        openFrame();
        // A failed ASSERT leaves only this function, not the test that called it.
        ASSERT_NE(left(), nullptr);
        ASSERT_NE(list(), nullptr);
    }
    void openFrame() {
        velmoratest::loadSoapConfig(programFolder());
        CMainFrame* f = velmoratest::loadMainFrame();
        ASSERT_NE(f, nullptr);
        // A fixed size keeps the layout, and with it the click points of clickRow(), the same in
        // each test.
        f->MoveWindow(0, 0, 1200, 800, TRUE);
        f->ShowWindow(SW_SHOWNORMAL);
        frame = f;
        // As start-up makes it: the panes find the main window through it.
        theApp.m_pMainWnd = f;
        // Lets messages posted while the window was made and shown be handled before the test goes
        // on.
        driver->pump();
    }
    void closeFrame() {
        // In MFC, destroying the window that m_pMainWnd names ends the message loop, so the
        // pointer is cleared before DestroyWindow.
        theApp.m_pMainWnd = nullptr;
        if (frame && ::IsWindow(frame->GetSafeHwnd()))
            frame->DestroyWindow();
        frame = nullptr;
        theApp.m_pMainWnd = nullptr;
        if (driver)
            driver->pump();
    }

    // The cast gives null when the pane holds a view of another class, which is what openMailbox()
    // checks for.
    CLeftView* left() { return dynamic_cast<CLeftView*>(frame->GetLeftView()); }
    CDrelo1View* list() { return dynamic_cast<CDrelo1View*>(frame->GetListView()); }
    CListCtrl& rows() { return list()->GetListCtrl(); }
    CTreeCtrl& tree() { return left()->GetTree(); }
    // The item of folder j of account i.
    HTREEITEM folderItem(int account, int j) {
        // Accounts are the top items of the tree and folders their children, both in file order.
        // folderItem(0, 2) takes the first root, its first child and then two siblings on, which
        // is outbox.
        HTREEITEM a = tree().GetRootItem();
        for (int k = 0; k < account; ++k) a = tree().GetNextSiblingItem(a);
        HTREEITEM f = tree().GetChildItem(a);
        for (int k = 0; k < j; ++k) f = tree().GetNextSiblingItem(f);
        return f;
    }
    // Picks folder j of the default account and lets the list refill.
    void selectFolder(int j) {
        ASSERT_TRUE(driver->pickTreeItem(tree().GetSafeHwnd(), folderItem(0, j)));
        driver->pump();
    }
    void clickRow(int row) {
        // The header is 20 pixels high and a row 17, and the click lands 5 pixels into the row:
        // row 2 gives y 59. Scrolling is not allowed for, so the row must be visible in an
        // unscrolled list.
        ASSERT_TRUE(driver->clickAt(rows().GetSafeHwnd(), POINT{300, 20 + 17 * row + 5}));
        driver->pump();
    }
    void selectRows(std::initializer_list<int> which) {
        // Clears every row first, so that exactly the given rows end up selected. The mask limits
        // both calls to the selected state and leaves the focus alone.
        for (int i = 0; i < rows().GetItemCount(); ++i) rows().SetItemState(i, 0, LVIS_SELECTED);
        for (int i : which) rows().SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
    }
    void command(UINT id) {
        // SendMessage returns when the handler is done; the pump then deals with whatever the
        // handler posted.
        list()->SendMessage(WM_COMMAND, id, 0);
        driver->pump();
    }
    std::string noticeText() {
        CXTPPopupControl* popup = frame->GetNoticePopup();
        // The text is the popup's second item. Without a popup, or with fewer than two items, the
        // result is an empty string.
        return popup && popup->GetItemCount() > 1 ? std::string(popup->GetItem(1)->GetCaption())
                                                  : "";
    }
    std::string attr(const std::string& path, const char* name) {
        std::string v;
        CAccountHelp::getInstance()->readAttrString(path.c_str(), name, v);
        return v;
    }
    int count(const std::string& path) {
        return CAccountHelp::getInstance()->getNodeCount(path.c_str());
    }
    std::string dataFile(const std::string& relative) const {
        return programFolder().file("data/" + relative);
    }
    bool dataExists(const std::string& relative) const {
        return std::filesystem::exists(dataFile(relative));
    }

    std::unique_ptr<vplat::TestDriver> driver;
    // Null until openFrame() and again after closeFrame(). Most helpers use it without a check.
    CMainFrame* frame = nullptr;
};

}  // namespace viewstest
