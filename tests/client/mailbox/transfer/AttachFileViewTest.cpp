// The attachment pane inside a main window made as start-up makes it.
#include "client/mailbox/transfer/AttachFileView.h"
#include "client/mailbox/transfer/TransferIds.h"
#include "client/mailbox/views/LeftView.h"
#include "client/resources/FrameIds.h"
#include "client/shell/frame/BrowserView.h"
#include "client/shell/frame/MainFrame.h"
#include "imaging/zentu/Zentu.h"
#include "platform/mfc/CommonControls.h"
#include "platform/mfc/Hooks.h"
#include "platform/shell/Shell.h"
#include "platform/user/Observer.h"
#include "platform/win32/GlobalMemory.h"
#include "tests/client/mailbox/compose/SpoolPrinters.h"
#include "tests/client/mailbox/transfer/TransferFixture.h"

namespace transfertest {
namespace {

// Records the files the application opens as its document.
class RecordingTemplate : public CDocTemplate {
  public:
    // The null runtime classes are enough because the override below never builds a document,
    // frame or view from them.
    RecordingTemplate() : CDocTemplate(128, nullptr, nullptr, nullptr) {}
    // Keeps the path, or an empty string for a null one, and returns null, so a test sees what was
    // asked for while no document is made.
    CDocument* OpenDocumentFile(LPCSTR path, BOOL) override {
        opened.push_back(path ? path : "");
        return nullptr;
    }
    std::vector<std::string> opened;
};

// One template serves the whole process: it is made and added to theApp on the first call and is
// not deleted, because the application keeps the pointer. Its list outlives each test, so SetUp
// clears it.
RecordingTemplate& documents() {
    static RecordingTemplate* t = [] {
        auto* r = new RecordingTemplate;
        theApp.AddDocTemplate(r);
        return r;
    }();
    return *t;
}

class AttachPaneTest : public TransferTest {
  protected:
    // The order matters: the stored files and both settings files come first, then the frame that
    // works from them, then a tree item is picked, and only then is the pane shown and filled.
    void SetUp() override {
        TransferTest::SetUp();
        documents().opened.clear();
        // Copies left by an earlier test, such as the plain-named scan.tif or the second .wav,
        // would otherwise satisfy the checks of the next one.
        std::filesystem::remove_all(programFile("data"));
        std::filesystem::create_directories(dataFile("faxbox"));
        // A stored file is named by the attachment's name, a dot and its time: "scan.tif" and
        // "20080101120000" give "scan.tif.20080101120000". The items added at the end of SetUp
        // must use the same two parts.
        testsupport::writeBytes(dataFile("faxbox/scan.tif.20080101120000"), "scan page");
        testsupport::writeBytes(dataFile("faxbox/msg.wav.20080101120000"), "RIFF voice");
        testsupport::writeBytes(
            programFile("account.xml"),
            "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<Accounts>\r\n<Account Name=\"测试\" "
            "Default=\"yes\" FaxUser=\"" +
                std::string(kUser) + "\" Directory=\"" + vplat::systemPath(programFile("data")) +
                "\">\r\n<Folder Name=\"收件箱\" Type=\"faxbox\" Directory=\"faxbox\"/>\r\n"
                "</Account>\r\n</Accounts>\r\n");
        ASSERT_EQ(CAccountHelp::getInstance()->reload(), 1);
        testsupport::writeBytes(
            programFile("config.xml"),
            "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<Config><System>"
            "<Name>dantry</Name><LoginMode>soap</LoginMode></System></Config>\n");
        ASSERT_EQ(SysConfig::getInstance()->reloadFileForTesting(
                      vplat::systemPath(programFile("config.xml")).c_str()),
                  1);
        auto* f = new CMainFrame;
        CCreateContext context;
        context.m_pCurrentFrame = f;
        ASSERT_TRUE(f->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW, nullptr, &context));
        f->MoveWindow(0, 0, 1200, 800, TRUE);
        f->ShowWindow(SW_SHOWNORMAL);
        mainFrame = f;
        theApp.m_pMainWnd = f;
        driver->pump();
        auto* tree = dynamic_cast<CLeftView*>(f->GetLeftView());
        ASSERT_NE(tree, nullptr);
        CTreeCtrl& items = tree->GetTree();
        ASSERT_TRUE(
            driver->pickTreeItem(items.GetSafeHwnd(), items.GetChildItem(items.GetRootItem())));
        driver->pump();
        f->ShowAttachPane();
        driver->pump();
        pane = dynamic_cast<CAttachFileView*>(f->GetAttachFileView());
        ASSERT_NE(pane, nullptr);
        pane->OnInitialUpdate();  // the document's first update at start-up
        // Whatever the first update put in is removed, so that the rows are known: scan.tif is row
        // 0 and msg.wav is row 1.
        pane->DeleteAllAttachItems();
        pane->AddAttachItem("scan.tif", "20080101120000");
        pane->AddAttachItem("msg.wav", "20080101120000");
        // An attachment without a name must add no row; the first test relies on this when it
        // counts two items.
        pane->AddAttachItem(nullptr, "20080101120000");
    }
    // The application lets go of the frame before the window is destroyed, so it never points at a
    // dead one. The window check covers a SetUp that stopped early, and the pump clears what the
    // destruction queued before the base class takes the driver down.
    void TearDown() override {
        theApp.m_pMainWnd = nullptr;
        if (mainFrame && ::IsWindow(mainFrame->GetSafeHwnd()))
            mainFrame->DestroyWindow();
        driver->pump();
        TransferTest::TearDown();
    }
    // Sets the selected bit of each row and leaves its other state bits alone. An index that
    // matches no row, such as -1, therefore clears the whole selection.
    void select(int item) {
        CListCtrl& list = pane->GetListCtrl();
        for (int i = 0; i < list.GetItemCount(); ++i)
            list.SetItemState(i, i == item ? LVIS_SELECTED : 0, LVIS_SELECTED);
    }
    // Sends what the list would send its parent. SendMessage returns after the handler has run, so
    // the header may live on the stack. Only an NMHDR is passed, so a handler reached this way has
    // to go by the list's selection and must not read the item or point fields of a longer
    // structure.
    void notify(UINT code) {
        NMHDR nm{pane->GetListCtrl().GetSafeHwnd(), AFX_IDW_LISTCTRL, code};
        pane->SendMessage(WM_NOTIFY, AFX_IDW_LISTCTRL, reinterpret_cast<LPARAM>(&nm));
        driver->pump();
    }

    CMainFrame* mainFrame = nullptr;
    CAttachFileView* pane = nullptr;
};

TEST_F(AttachPaneTest, ClickOnAPageOpensItsStoredFileAsTheDocument) {
    EXPECT_EQ(pane->ItemCount(), 2);
    EXPECT_EQ(pane->GetListCtrl().GetItemText(1, 1).str(), std::string("20080101120000"));
    select(0);
    notify(NM_CLICK);
    EXPECT_EQ(
        documents().opened,
        std::vector<std::string>{vplat::systemPath(dataFile("faxbox/scan.tif.20080101120000"))});
}

TEST_F(AttachPaneTest, ClickOnAVoiceFilePlaysItsCopyInTheWebPane) {
    select(1);
    notify(NM_CLICK);
    EXPECT_TRUE(documents().opened.empty());
    // The stored name ends in the time and not in a sound extension, so the copy gets ".wav" added
    // after it and keeps the same bytes.
    EXPECT_EQ(testsupport::readBytes(dataFile("faxbox/msg.wav.20080101120000.wav")), "RIFF voice");
    CBrowserView* web = mainFrame->GetBrowserView();
    ASSERT_NE(web, nullptr);
    // The navigation is completed through the driver before the location is read.
    driver->completeNavigation(web);
    EXPECT_EQ(web->GetLocationURL().str(),
              vplat::systemPath(dataFile("faxbox/msg.wav.20080101120000.wav")));
}

TEST_F(AttachPaneTest, PrintLeavesThePlainNamedCopyAndPrintsOneJob) {
    // A real page on the default printer of the system.
    DibHandle page = ZTUCreateHandle(200, 100, Mono);
    // The text written by SetUp is no image, so a real one-page TIFF takes its place under the
    // same stored name.
    ImageFileInfo info{};
    info.format = ImageFormatTiff;
    info.pageCount = 1;
    ASSERT_EQ(
        ZTUSaveImageToFile(
            page, vplat::systemPath(dataFile("faxbox/scan.tif.20080101120000")).c_str(), &info),
        1);
    // Saving does not take over the handle; the test made the page and frees it.
    GlobalFree(page);
    // Read before printing, so that the plain-named copy can be compared byte for byte with what
    // was stored.
    const std::string stored = testsupport::readBytes(dataFile("faxbox/scan.tif.20080101120000"));
    composetest::SpoolPrinters printers({"Office"}, "Office");
    std::vector<std::string> jobs;
    // Stands in for starting the print processor: it keeps the second argument and reports
    // success. The argument is the printer, a star and the file, so one entry proves both the
    // printer chosen and the name printed.
    vplat::spool::setProcessorLauncherForTesting(
        [&](const std::string&, const std::string& argument, const std::string&) {
            jobs.push_back(argument);
            return true;
        });
    select(0);
    pane->SendMessage(WM_COMMAND, ID_ATTACH_PRINT, 0);
    driver->pump();
    EXPECT_EQ(testsupport::readBytes(dataFile("faxbox/scan.tif")), stored);
    EXPECT_TRUE(std::filesystem::exists(dataFile("faxbox/scan.tif.20080101120000")));
    // The job is named by the file printed: the plain-named copy.
    EXPECT_EQ(jobs,
              std::vector<std::string>{"Office*" + vplat::systemPath(dataFile("faxbox/scan.tif"))});
    EXPECT_TRUE(driver->messageBoxes().empty());
}

TEST_F(AttachPaneTest, PrintOfAMissingFileSaysSo) {
    std::filesystem::remove(dataFile("faxbox/scan.tif.20080101120000"));
    select(0);
    const std::string stored = vplat::systemPath(dataFile("faxbox/scan.tif.20080101120000"));
    // The answer is queued first because the box comes up while SendMessage is still running. The
    // expected text holds the full stored path, time included.
    driver->answerMessageBox(IDOK, "打印失败，可能文件" + stored + "不存在!");
    pane->SendMessage(WM_COMMAND, ID_ATTACH_PRINT, 0);
}

TEST_F(AttachPaneTest, SaveCopiesTheStoredFileUnderTheChosenName) {
    select(0);
    // The chosen name must be waiting before the command is sent, since the dialog is answered
    // inside it.
    driver->answerFileDialog({vplat::systemPath(programFile("copy.tif"))});
    pane->SendMessage(WM_COMMAND, ID_ATTACH_SAVE_AS, 0);
    ASSERT_EQ(driver->fileDialogs().size(), 1u);
    // The filter offers only the attachment's own type, and the suggested name is the plain one
    // without the time.
    EXPECT_EQ(driver->fileDialogs()[0].filter, "TIFF(*.TIF)|*.TIF||");
    EXPECT_EQ(driver->fileDialogs()[0].fileName, "scan.tif");
    EXPECT_EQ(testsupport::readBytes(programFile("copy.tif")), "scan page");
}

TEST_F(AttachPaneTest, ARightClickOnNothingShowsTheNotice) {
    select(-1);
    notify(NM_RCLICK);
    EXPECT_EQ(driver->popupMenusShown(), 0);
    CXTPPopupControl* popup = mainFrame->GetNoticePopup();
    ASSERT_NE(popup, nullptr);
    // The notice text is read from the popup's second item, so there must be at least two.
    ASSERT_GT(popup->GetItemCount(), 1);
    EXPECT_EQ(std::string(popup->GetItem(1)->GetCaption()), "请选择附件");
}

TEST_F(AttachPaneTest, ARightClickOnAnItemOffersTheThreeCommands) {
    select(0);
    // The choice is queued before the click; the one document opened at the end shows that the
    // command picked in the menu really ran.
    driver->choosePopupMenuItem(ID_ATTACH_OPEN);
    notify(NM_RCLICK);
    EXPECT_EQ(driver->popupMenusShown(), 1);
    EXPECT_EQ(documents().opened.size(), 1u);
}

// The pane in its icon view: each item's page picture (three blue lines of
// six pixels) over its name; a click on the second picture picks that item.
TEST_F(AttachPaneTest, TheItemsShowTheirPicturesAndAClickPicksTheItem) {
    HWND list = pane->GetListCtrl().GetSafeHwnd();
    RECT client{};
    ::GetClientRect(list, &client);
    const int width = client.right;
    EXPECT_TRUE(vplat::TestDriver::savePng(list, programFile("pane.png")));
    // One 32-bit value per pixel, row after row without padding: index i lies at x = i % width and
    // y = i / width.
    std::vector<uint32_t> pixels(static_cast<size_t>(width * client.bottom));
    ASSERT_TRUE(vplat::composeWindow(list, client, pixels.data(), width));
    std::vector<POINT> ink;
    for (size_t i = 0; i < pixels.size(); ++i)
        if ((pixels[i] & 0xFFFFFF) == 0x3060C0)
            ink.push_back(POINT{static_cast<LONG>(i % width), static_cast<LONG>(i / width)});
    // Two items of three lines with six pixels each give 2 * 18 = 36. The scan runs from the top
    // row down, so the first entry belongs to the first picture and the last to the second.
    ASSERT_EQ(ink.size(), 2u * 18);
    // The last line drawn is the second item's.
    driver->clickAt(list, ink.back());
    driver->pump();
    EXPECT_EQ(pane->GetListCtrl().GetItemState(1, LVIS_SELECTED), static_cast<UINT>(LVIS_SELECTED));
    // A real mouse click must reach the same handler as the notifications sent by hand above: the
    // voice file gets its copy.
    EXPECT_TRUE(std::filesystem::exists(dataFile("faxbox/msg.wav.20080101120000.wav")));
    driver->clickAt(list, ink.front());
    driver->pump();
    // Still one document after both clicks: the voice file opened none and the page opened one.
    EXPECT_EQ(documents().opened.size(), 1u);
}

}  // namespace
}  // namespace transfertest
