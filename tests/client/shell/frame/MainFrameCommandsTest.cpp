/*
 * Sends the main window its commands and notices and checks what changes: command states, the task
 * queue, window threads, the notice popup, themes, the stored bar layout and the command bars.
 * SendMessage returns after the handler has run, so many checks follow directly; work that is
 * posted or done in another thread needs the driver to pump or the clock to advance first. The
 * online flag, the task queue, the profile and the account store outlive a frame, so a test that
 * changes them can affect the next one unless it puts them back.
 */
#include "client/shell/PrivateMessages.h"
#include "client/shell/Task.h"
#include "client/shell/frame/themes/CustomBevelTheme.h"
#include "client/shell/frame/themes/CustomFancyTheme.h"
#include "platform/mfc/CustomizeSheet.h"
#include "platform/mfc/PaintManager.h"
#include "tests/client/shell/frame/FrameFixture.h"

namespace {

using frametest::Config;
using frametest::FrameFixture;

// A window thread standing in for the compose window and the outbox
// sender: a frame that ends the thread when it closes.
class CSendFaxThread : public CWinThread {
    DECLARE_DYNCREATE(CSendFaxThread)
  public:
    BOOL InitInstance() override {
        // A CFrameWnd deletes itself after its window is destroyed, so the pointer needs no owner.
        // As m_pMainWnd, its end also ends the thread's message loop.
        auto* f = new CFrameWnd;
        f->Create(nullptr, "撰写传真");
        m_pMainWnd = f;
        return TRUE;
    }
};
IMPLEMENT_DYNCREATE(CSendFaxThread, CWinThread)

class CSendFaxByEMailThread : public CSendFaxThread {
    // InitInstance is inherited, so the windows of both thread classes have the same title and a
    // search by title can find either.
    DECLARE_DYNCREATE(CSendFaxByEMailThread)
};
IMPLEMENT_DYNCREATE(CSendFaxByEMailThread, CSendFaxThread)

struct StateCase {
    // Becomes the suffix of the test's name, so it must be unique in the table and hold only
    // letters, digits or underscores.
    const char* name;
    UINT id;
    bool enabledOffline;
    bool enabledOnline;
};

class CommandStateTest : public FrameFixture, public ::testing::WithParamInterface<StateCase> {};

TEST_P(CommandStateTest, EnabledAgainstTheOnlineState) {
    ASSERT_NE(openFrame(), nullptr);
    const StateCase& c = GetParam();
    // Both states are set after the frame is open, so the result does not depend on what opening
    // it did to the flag.
    theApp.setOnline(0);
    EXPECT_EQ(vplat::mfc::queryCommandState(frame, c.id).enabled, c.enabledOffline);
    theApp.setOnline(1);
    EXPECT_EQ(vplat::mfc::queryCommandState(frame, c.id).enabled, c.enabledOnline);
}

// Each row is queried offline, then online. Receive with {false, true} must become enabled when
// the flag goes from 0 to 1, while Sms with {false, false} must stay disabled even online.
INSTANTIATE_TEST_SUITE_P(
    Commands, CommandStateTest,
    ::testing::Values(StateCase{"Receive", ID_RECEIVE_FAX, false, true},
                      StateCase{"ReceiveWithoutTask", ID_RECEIVE_FAX_NOTASK, false, false},
                      StateCase{"Compose", ID_COMPOSE_FAX, true, true},
                      StateCase{"SendOutbox", ID_SEND_FAX, false, true},
                      StateCase{"SendPosted", ID_SEND_OUTBOX, false, true},
                      StateCase{"AddressBook", ID_ADDRESS_BOOK, true, true},
                      StateCase{"Search", ID_FAX_SEARCH, false, true},
                      StateCase{"Sms", ID_SMS_NOTICE, false, false},
                      StateCase{"Voice", ID_VOICE_NOTICE, false, false},
                      StateCase{"Reply", ID_FAX_REPLY, false, true},
                      StateCase{"Forward", ID_FAX_FORWARD, false, true},
                      StateCase{"Move", ID_FAX_MOVE, false, true},
                      StateCase{"AccountNew", ID_ACCOUNT_NEW, false, false},
                      StateCase{"AccountDelete", ID_ACCOUNT_DELETE, false, false},
                      StateCase{"Seals", ID_SEAL_MANAGER, true, true},
                      StateCase{"Unused32787", ID_UNUSED_32787, false, false},
                      StateCase{"Unused32788", ID_UNUSED_32788, true, true},
                      StateCase{"Unused32798", ID_UNUSED_32798, false, false},
                      StateCase{"AutoReceive", ID_AUTO_RECEIVE, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

class CommandTest : public FrameFixture {
  protected:
    void TearDown() override {
        // theApp lives on after the test. A task left in its queue would be popped by the next
        // test that looks there, and popTask() hands over ownership, so the loop deletes each one.
        theApp.setOnline(0);
        while (CTask* t = theApp.popTask()) delete t;
        FrameFixture::TearDown();
    }
    void command(UINT id) { frame->SendMessage(WM_COMMAND, id, 0); }
    std::string noticeText() {
        // Item 1 holds the notice's text. With fewer than two items the result is an empty string,
        // so a missing notice fails the comparison instead of indexing past the end.
        CXTPPopupControl* popup = frame->GetNoticePopup();
        return popup->GetItemCount() > 1 ? std::string(popup->GetItem(1)->GetCaption()) : "";
    }
};

TEST_F(CommandTest, AutoReceiveIsCheckedOnlyWhileOnline) {
    ASSERT_NE(openFrame(), nullptr);
    theApp.setOnline(1);
    command(ID_AUTO_RECEIVE);
    EXPECT_EQ(vplat::mfc::queryCommandState(frame, ID_AUTO_RECEIVE).checked, 1);
    theApp.setOnline(0);
    EXPECT_EQ(vplat::mfc::queryCommandState(frame, ID_AUTO_RECEIVE).checked, 0);
    // The command is ignored offline: a toggle here would have left the flag at 0. The check mark
    // needs both the flag and the online state, so it disappears at once while the flag stays 1.
    command(ID_AUTO_RECEIVE);
    EXPECT_EQ(frame->GetAutoReceiveFlag(), 1);
}

TEST_F(CommandTest, ReceiveQueuesTheTreesAccountOnlyWhileOnline) {
    ASSERT_NE(openFrame(), nullptr);
    command(ID_RECEIVE_FAX);
    // Offline the command must leave no task behind; otherwise the pop further down would return
    // that one first.
    EXPECT_EQ(theApp.popTask(), nullptr);
    theApp.setOnline(1);
    // The tree pane supplies the account, so a path set here must turn up unchanged in the queued
    // task.
    dynamic_cast<CLeftView*>(frame->GetLeftView())->accountPath = "Account[3]";
    command(ID_RECEIVE_FAX);
    std::unique_ptr<CTask> task(theApp.popTask());
    auto* receive = dynamic_cast<CFaxRcvTask*>(task.get());
    ASSERT_NE(receive, nullptr);
    EXPECT_EQ(receive->m_accountPath, "Account[3]");
    // Receiving goes through the task queue and starts no window thread, unlike composing and
    // sending.
    EXPECT_EQ(frame->UiThreadCount(), 0);
}

TEST_F(CommandTest, EmptyOutboxGivesTheNoticeInsteadOfTheSender) {
    ASSERT_NE(openFrame(), nullptr);
    theApp.setOnline(1);
    command(ID_SEND_FAX);
    EXPECT_EQ(noticeText(), "发件箱里没有传真件");
    EXPECT_EQ(frame->UiThreadCount(), 0);
}

TEST_F(CommandTest, AFaxInTheOutboxStartsTheSenderWhichClosesWithTheFrame) {
    ASSERT_NE(openFrame(), nullptr);
    theApp.setOnline(1);
    CAccountHelp* store = CAccountHelp::getInstance();
    std::string outbox;
    ASSERT_TRUE(store->getFolderPath("Account[0]", "outbox", outbox));
    // The sender starts only if the outbox has a child node, so one empty Fax node is enough.
    ASSERT_TRUE(store->addChild(outbox.c_str(), "Fax", ""));
    command(ID_SEND_FAX);
    command(ID_COMPOSE_FAX);
    // One thread for the sender and one for the compose window. They are counted at once, but
    // their windows appear later, hence the wait that follows.
    EXPECT_EQ(frame->UiThreadCount(), 2);
    EXPECT_TRUE(driver->pumpUntil([] { return ::FindWindowA(nullptr, "撰写传真") != nullptr; }));
    frame->CloseUiThreads();
    // No pumping comes between the call and these checks, so CloseUiThreads() must itself wait
    // until the threads and their windows are gone.
    EXPECT_EQ(frame->UiThreadCount(), 0);
    EXPECT_EQ(::FindWindowA(nullptr, "撰写传真"), nullptr);
    // The store lasts as long as the process. A fax left here would make the test of the empty
    // outbox start a sender instead of giving the notice.
    store->removeNode((outbox + "/Fax").c_str());
}

TEST_F(CommandTest, RefreshOfReceivedFaxesReachesTheListOnlyForReceivedFolders) {
    ASSERT_NE(openFrame(), nullptr);
    auto* tree = dynamic_cast<CLeftView*>(frame->GetLeftView());
    auto* list = DYNAMIC_DOWNCAST(CDrelo1View, frame->GetListView());
    tree->folderType = "outbox";
    frame->SendMessage(WM_REFRESHBOXVIEWS, 1, 0);
    driver->pump();
    EXPECT_EQ(list->refreshes, 0);
    frame->SendMessage(WM_REFRESHBOXVIEWS, 2, 0);
    driver->pump();
    // Values 1 and 2 together have updated the tree once, and with an outbox selected neither has
    // refreshed the list.
    EXPECT_EQ(tree->updates, 1);
    EXPECT_EQ(list->refreshes, 0);
    tree->folderType = "deposebox";
    frame->SendMessage(WM_REFRESHBOXVIEWS, 1, 0);
    frame->SendMessage(WM_REFRESHBOXVIEWS, 3, 0);
    frame->SendMessage(WM_REFRESHLISTVIEW, 0, 0);
    driver->pump();
    // The count was still 0 before the folder type changed, so the three refreshes come from the
    // last three messages.
    EXPECT_EQ(list->refreshes, 3);
}

TEST_F(CommandTest, NoticeHeightReplacementAndEndOnTheClock) {
    ASSERT_NE(openFrame(), nullptr);
    char first[] = "first notice";
    // The result is 1 when the popup opens and 0 when a notice only replaces the text of one
    // already open. The message carries a bare pointer, so the array must outlive the call.
    EXPECT_EQ(frame->SendMessage(WM_SHOWNOTICE, reinterpret_cast<WPARAM>(first), 0), 1);
    CXTPPopupControl* popup = frame->GetNoticePopup();
    EXPECT_EQ(popup->GetPopupSize(), CSize(200, 150));
    EXPECT_EQ(popup->GetItemCount(), 3);
    EXPECT_EQ(popup->GetItem(1)->GetID(), 131);
    EXPECT_EQ(popup->GetItem(2)->GetID(), 132);
    // Forty steps of 100 bring the clock to 4000, in the middle of the first notice's display;
    // waited starts from the same number.
    for (int i = 0; i < 40; ++i) driver->advance(100);
    char second[] = "second notice";
    EXPECT_EQ(frame->SendMessage(WM_SHOWNOTICE, reinterpret_cast<WPARAM>(second), 300), 0);
    EXPECT_EQ(noticeText(), "second notice");
    EXPECT_EQ(popup->GetPopupSize(), CSize(200, 150));
    int waited = 4000;
    // The upper limit ends the loop if the popup never closes; the range check then fails instead
    // of the test hanging.
    while (popup->GetPopupState() != xtpPopupStateClosed && waited < 20000) {
        driver->advance(100);
        waited += 100;
    }
    // The first notice's display time: 500 in, 8000 shown, 500 out.
    EXPECT_GE(waited, 9000);
    // The first notice ends at 500 + 8000 + 500 = 9000, with 300 allowed for the steps. Had the
    // second notice restarted the time at 4000, the popup would close near 13000 and fail here.
    EXPECT_LE(waited, 9300);
    char third[] = "third";
    // The popup has closed, so this notice opens it anew and gives 1 again. Neither 300 nor -4 as
    // the last argument changes the size.
    EXPECT_EQ(frame->SendMessage(WM_SHOWNOTICE, reinterpret_cast<WPARAM>(third), -4), 1);
    EXPECT_EQ(popup->GetPopupSize(), CSize(200, 150));
    // A click closes the popup at once, without the clock moving.
    frame->SendMessage(XTPWM_POPUPCONTROL_NOTIFY, XTP_PCN_ITEMCLICK, 0);
    EXPECT_EQ(popup->GetPopupState(), xtpPopupStateClosed);
}

TEST_F(CommandTest, ThemeCommandsCheckTheirThemeAndReachTreeAndCaption) {
    ASSERT_NE(openFrame(), nullptr);
    command(ID_THEME_OFFICE2003);
    EXPECT_EQ(frame->GetTheme(), 2);
    EXPECT_EQ(CXTPPaintManager::GetCurrentTheme(), xtpThemeOffice2003);
    EXPECT_EQ(vplat::mfc::queryCommandState(frame, ID_THEME_OFFICE2003).checked, 1);
    EXPECT_EQ(vplat::mfc::queryCommandState(frame, ID_THEME_OFFICEXP).checked, 0);
    EXPECT_EQ(dynamic_cast<CLeftView*>(frame->GetLeftView())->themes.back(), 2);
    // The parts number their themes differently: the same command gives 2 for the frame, the tree
    // and the theme manager, but 1 for the caption and the splitter.
    EXPECT_EQ(frame->GetCaptionBar()->GetTheme(), 1);
    EXPECT_EQ(XTThemeManager()->GetTheme(), 2);
    EXPECT_EQ(frame->GetSplitter(kRootSplitter)->GetTheme(), 1);
    command(ID_THEME_WINXP);
    EXPECT_EQ(XTThemeManager()->GetTheme(), 0);
    EXPECT_EQ(vplat::mfc::queryCommandState(frame, ID_THEME_WINXP).checked, 1);
}

TEST_F(CommandTest, ThemeIsKeptInTheProfileAndTheFancyOneComesBackAsBevel) {
    ASSERT_NE(openFrame(), nullptr);
    command(ID_THEME_VS2005);
    closeFrame();
    // The default of -1 cannot be mistaken for a stored theme, so 4 proves that the value was
    // written.
    EXPECT_EQ(theApp.GetProfileInt("Settings", "Theme", -1), 4u);
    ASSERT_NE(openFrame(), nullptr);
    EXPECT_EQ(frame->GetTheme(), 4);
    command(ID_THEME_FANCY);
    EXPECT_NE(dynamic_cast<CCustomFancyTheme*>(CXTPPaintManager::current()), nullptr);
    EXPECT_EQ(vplat::mfc::queryCommandState(frame, ID_THEME_FANCY).checked, 1);
    EXPECT_EQ(vplat::mfc::queryCommandState(frame, ID_THEME_BEVEL).checked, 0);
    closeFrame();
    ASSERT_NE(openFrame(), nullptr);
    // The fancy theme is not restored as itself: the next frame starts with 5, the bevel theme.
    EXPECT_EQ(frame->GetTheme(), 5);
    EXPECT_EQ(vplat::mfc::queryCommandState(frame, ID_THEME_BEVEL).checked, 1);
    // This value only says that the theme is a custom one, so the cast is needed to tell bevel
    // from fancy.
    EXPECT_EQ(CXTPPaintManager::GetCurrentTheme(), xtpThemeCustom);
    EXPECT_NE(dynamic_cast<CCustomBevelTheme*>(CXTPPaintManager::current()), nullptr);
    // The profile outlives this test, so a built-in theme is chosen last to keep the custom one
    // from later frames.
    command(ID_THEME_OFFICEXP);
}

TEST_F(CommandTest, CloseStoresTheBarLayoutAndTheTraysExitDoesNot) {
    ASSERT_NE(openFrame(), nullptr);
    // A marker that no real count can equal: if it is still there after the exit, the layout was
    // not written.
    theApp.WriteProfileInt("CommandBars", "Count", -1);
    const HWND first = frame->GetSafeHwnd();
    command(ID_EXIT_FROM_TRAY);
    driver->pump();
    EXPECT_FALSE(::IsWindow(first));
    // The window is gone and its object with it; clearing the pointer keeps closeFrame() from
    // touching it in TearDown().
    frame = nullptr;
    EXPECT_EQ(static_cast<int>(theApp.GetProfileInt("CommandBars", "Count", 0)), -1);
    ASSERT_NE(openFrame(), nullptr);
    frame->SendMessage(WM_CLOSE, 0, 0);
    frame = nullptr;
    // The default mode is soap, which has two tool bars, so a stored 2 shows that WM_CLOSE
    // replaced the marker.
    EXPECT_EQ(theApp.GetProfileInt("CommandBars", "Count", 0), 2u);
}

TEST_F(CommandTest, MinimisingHidesAndTheTrayShowsItAgain) {
    ASSERT_NE(openFrame(), nullptr);
    frame->ShowWindow(SW_MINIMIZE);
    driver->pump();
    EXPECT_FALSE(frame->IsWindowVisible());
    frame->SendMessage(WM_TRAYSHOW, 0, 0);
    EXPECT_TRUE(frame->IsWindowVisible());
    // The frame was opened at normal size, yet the tray brings it back maximised.
    EXPECT_TRUE(frame->IsZoomed());
    frame->SendMessage(WM_TRAYHIDE, 0, 0);
    EXPECT_FALSE(frame->IsWindowVisible());
    command(ID_SHOW_MAINWINDOW);
    EXPECT_TRUE(frame->IsWindowVisible());
}

}  // namespace

namespace {

TEST_F(FrameFixture, UndoOnTheMainToolBarOpensAListOfSteps) {
    ASSERT_NE(openFrame(), nullptr);
    CXTPCommandBars* bars = frame->GetCommandBars();
    // The control is made directly and belongs to no bar, so the test deletes it itself.
    CXTPControl* undo = bars->createControlByFrame(bars->GetAt(0), ID_EDIT_UNDO, TRUE);
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->GetType(), xtpControlSplitButtonPopup);
    CXTPCommandBar* popup = undo->GetCommandBar();
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->IsCustomizable());
    EXPECT_FALSE(popup->GetShadow());
    ASSERT_EQ(popup->GetControls()->GetCount(), 2);
    CXTPControl* list = popup->GetControls()->GetAt(0);
    EXPECT_EQ(list->GetType(), xtpControlListBox);
    EXPECT_EQ(list->GetWidth(), 140);
    EXPECT_EQ(list->GetLinesMax(), 6);
    EXPECT_TRUE(list->GetMultiplSel());
    EXPECT_EQ(popup->GetControls()->GetAt(1)->GetType(), xtpControlStatic);
    delete undo;
    // Null for another bar or another command: of the pairs tried here, only undo on the first bar
    // gets a special control.
    EXPECT_EQ(bars->createControlByFrame(bars->GetAt(1), ID_EDIT_UNDO, TRUE), nullptr);
    EXPECT_EQ(bars->createControlByFrame(bars->GetAt(0), ID_COMPOSE_FAX, TRUE), nullptr);
}

// A user who adds undo to the main tool bar by customisation gets its list
// of steps.
TEST_F(CommandTest, CustomisationListsTheMenusCategoriesAndAddsUndoWithItsList) {
    ASSERT_NE(openFrame(), nullptr);
    std::vector<std::string> categories;
    // The handler must be set before the command is sent, because the command returns only after
    // the modal dialog has closed. The click on OK closes it.
    driver->onModalDialog([&](CWnd* dialog) {
        auto* sheet = dynamic_cast<CPropertySheet*>(dialog);
        ASSERT_NE(sheet, nullptr);
        CWnd* page = sheet->GetActivePage();
        categories = vplat::TestDriver::info(page->GetDlgItem(XTP_IDC_CATEGORIES)->m_hWnd).items;
        driver->pick(page->GetDlgItem(XTP_IDC_CATEGORIES)->m_hWnd, "All Commands");
        driver->pick(page->GetDlgItem(XTP_IDC_COMMANDS)->m_hWnd, "撤消(U)");
        driver->click(page->GetDlgItem(XTP_IDC_ADDCOMMAND)->m_hWnd);
        driver->click(dialog->GetDlgItem(IDOK)->m_hWnd);
    });
    command(XTP_ID_CUSTOMIZE);
    // At least one menu category and the three fixed ones at the end; a shorter list would make
    // the index size() - 3 wrap around.
    ASSERT_GE(categories.size(), 4u);
    EXPECT_EQ(categories[0], "文件(F)");
    EXPECT_EQ(categories[categories.size() - 3], "All Commands");
    EXPECT_EQ(categories[categories.size() - 2], "Built-in Menus");
    EXPECT_EQ(categories.back(), "New Menu");
    CXTPControls* controls = frame->GetCommandBars()->GetAt(0)->GetControls();
    // The added command goes to the end of the first bar, so the last control is the one to check.
    CXTPControl* added = controls->GetAt(controls->GetCount() - 1);
    EXPECT_EQ(added->GetID(), ID_EDIT_UNDO);
    EXPECT_EQ(added->GetType(), xtpControlSplitButtonPopup);
}

TEST_F(FrameFixture, SystemColourChangeRecoloursTheCaption) {
    ASSERT_NE(openFrame(), nullptr);
    EXPECT_EQ(frame->GetCaptionBar()->GetTextColor(), GetXtremeColor(18));
    // No system colour really changes; the message alone makes the caption take its colours
    // afresh, with the text going from index 18 to index 5.
    frame->SendMessage(WM_SYSCOLORCHANGE, 0, 0);
    EXPECT_EQ(frame->GetCaptionBar()->GetTextColor(), GetXtremeColor(5));
    EXPECT_EQ(frame->GetCaptionBar()->GetFaceColor(), GetXtremeColor(15));
}

}  // namespace

namespace {

TEST_F(CommandTest, CtrlNOpensTheComposeWindowAndCtrlSWaitsForTheServer) {
    ASSERT_NE(openFrame(), nullptr);
    driver->holdKey(VK_CONTROL, true);
    driver->pressKey(frame->GetSafeHwnd(), 'N');
    driver->pressKey(frame->GetSafeHwnd(), 'S');
    driver->holdKey(VK_CONTROL, false);
    driver->pump();
    // SetUp() leaves the application offline, so Ctrl+S starts nothing and the one thread belongs
    // to Ctrl+N.
    EXPECT_EQ(frame->UiThreadCount(), 1);
    frame->CloseUiThreads();
    EXPECT_EQ(frame->UiThreadCount(), 0);
}

}  // namespace
