/*
 * Builds a frame window with a menu bar, two tool bars and a status bar, and checks them through a
 * driver that plays the user. The fixture registers the resources first, because the frame loads
 * its bars from them while it is being created. A click or menu choice becomes a command that the
 * frame's handlers append to g_commands, while update handlers supply the enabled, checked and
 * text states that the tests read back. The layout test destroys the frame and builds another one,
 * so that a changed layout has to come from the saved profile.
 */
#include <gtest/gtest.h>

#include "platform/mfc/CommandBars.h"
#include "platform/mfc/Mfc.h"
#include "platform/mfc/PaintManager.h"
#include "platform/mfc/StatusBar.h"
#include "platform/testdriver/TestDriver.h"
#include "platform/win32/Folders.h"
#include "platform/win32/Registry.h"
#include "tests/support/TempFolder.h"

namespace {

constexpr UINT IDR_BARS = 9400;
constexpr UINT IDR_PICTURE = 9401;
constexpr UINT ID_OPEN = 41001;
constexpr UINT ID_TOGGLE = 41002;
constexpr UINT ID_OFF = 41003;
constexpr UINT ID_SPLIT = 41004;
constexpr UINT ID_PAGE = 41005;
constexpr UINT ID_PANE_TEXT = 41006;

// Commands in the order their handlers ran. It is global and outlives a frame, so SetUp has to
// clear it for each test.
std::vector<UINT> g_commands;

class BarsFrame : public CXTPFrameWnd {
    DECLARE_DYNCREATE(BarsFrame)
  public:
    CXTPToolBar* main = nullptr;
    CXTPToolBar* picture = nullptr;
    CStatusBar status;
    BOOL toggled = FALSE;
    // Counts each WM_XTP_CREATECONTROL received, including those answered with FALSE.
    int createAsks = 0;

    // Stops with -1 at the first step that fails, which makes Create fail and makeFrame return
    // null. InitCommandBars has to come before GetCommandBars, since the bars are added to the
    // object it sets up.
    int OnCreate(LPCREATESTRUCT cs) {
        if (CFrameWnd::OnCreate(cs) == -1 || !InitCommandBars())
            return -1;
        CXTPCommandBars* bars = GetCommandBars();
        if (!bars->SetMenu("菜单", IDR_BARS))
            return -1;
        main = bars->Add("工具栏", xtpBarTop);
        if (!main || !main->LoadToolBar(IDR_BARS))
            return -1;
        picture = bars->Add("图片查看", xtpBarFloating);
        if (!picture || !picture->LoadToolBar(IDR_PICTURE))
            return -1;
        // The separator takes pane 0, so the pane with a handler is pane 1, the index the tests
        // pass when they read its text.
        static const UINT indicators[] = {ID_SEPARATOR, ID_PANE_TEXT};
        if (!status.Create(this) || !status.SetIndicators(indicators, 2))
            return -1;
        return 0;
    }
    void OnOpen() { g_commands.push_back(ID_OPEN); }
    void OnToggle() {
        toggled = !toggled;
        g_commands.push_back(ID_TOGGLE);
    }
    void OnUpdateToggle(CCmdUI* ui) { ui->SetCheck(toggled); }
    void OnOff() { g_commands.push_back(ID_OFF); }
    // Keeps the command disabled. OnOff still records its id, so a click that got past the
    // disabled state would show up in g_commands.
    void OnUpdateOff(CCmdUI* ui) { ui->Enable(FALSE); }
    void OnSplit() { g_commands.push_back(ID_SPLIT); }
    void OnUpdatePane(CCmdUI* ui) { ui->SetText(toggled ? "开" : "关"); }
    // Called while a tool bar is being filled. FALSE leaves the control to the bar's default; for
    // ID_SPLIT it hands over a split button through pControl and answers TRUE. The count goes up
    // before the id is tested, so buttons it declines are counted too.
    LRESULT OnCreateControl(WPARAM, LPARAM lParam) {
        auto* cs = reinterpret_cast<XTP_COMMANDBARS_CREATECONTROL*>(lParam);
        ++createAsks;
        if (cs->nID != ID_SPLIT)
            return FALSE;
        auto* c = new CXTPControl(xtpControlSplitButtonPopup);
        CXTPPopupBar* popup = CXTPPopupBar::CreatePopupBar(GetCommandBars());
        popup->GetControls()->Add(xtpControlListBox, ID_SPLIT)->SetWidth(140);
        c->SetCommandBar(popup);
        cs->pControl = c;
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(BarsFrame, CXTPFrameWnd)
BEGIN_MESSAGE_MAP(BarsFrame, CXTPFrameWnd)
ON_WM_CREATE()
ON_COMMAND(ID_OPEN, OnOpen)
ON_COMMAND(ID_TOGGLE, OnToggle)
ON_UPDATE_COMMAND_UI(ID_TOGGLE, OnUpdateToggle)
ON_COMMAND(ID_OFF, OnOff)
ON_UPDATE_COMMAND_UI(ID_OFF, OnUpdateOff)
ON_COMMAND(ID_SPLIT, OnSplit)
ON_UPDATE_COMMAND_UI(ID_PANE_TEXT, OnUpdatePane)
ON_MESSAGE(WM_XTP_CREATECONTROL, OnCreateControl)
END_MESSAGE_MAP()

void registerBarResources() {
    // The part after the line break becomes the button's caption, so ID_OPEN gives "打开" and not
    // "打开文件".
    static const vplat::mfc::StringEntry strings[] = {
        {IDR_BARS, "命令栏"},   {ID_OPEN, "打开文件\n打开"}, {ID_TOGGLE, "切换\n切换"},
        {ID_OFF, "禁用\n禁用"}, {ID_PANE_TEXT, "状态:脱机"},
    };
    vplat::mfc::registerStrings(strings);
    // The first value is the depth: 0 is a popup on the bar, 1 an entry of the popup listed before
    // it. The result is two popups, the first with two commands and a separator, the second with
    // one command.
    static const vplat::MenuTemplateItem menu[] = {
        {0, MF_POPUP, 0, "文件(&F)"},  {1, MF_STRING, ID_OPEN, "打开(&O)\tCtrl+O"},
        {1, MF_SEPARATOR, 0, nullptr}, {1, MF_STRING, ID_OFF, "禁用"},
        {0, MF_POPUP, 0, "视图(&V)"},  {1, MF_STRING, ID_TOGGLE, "切换"},
    };
    vplat::registerMenuTemplate(IDR_BARS, menu);
    // Three images of 16 by 15 pixels side by side, which is the 48 by 15 given to registerBitmap,
    // 720 pixels in all.
    std::vector<uint32_t> strip(16 * 3 * 15, 0x00FF0000);
    vplat::mfc::registerBitmap(9402, 48, 15, strip);
    vplat::mfc::ToolBarResource bar;
    bar.id = IDR_BARS;
    // The 0 is not a button: it makes the next one, ID_TOGGLE, begin a group. Five entries
    // therefore give four controls, and the creation handler is not asked about the 0.
    bar.commands = {ID_OPEN, 0, ID_TOGGLE, ID_OFF, ID_SPLIT};
    bar.bitmapId = 9402;
    vplat::mfc::registerToolBar(bar);
    vplat::mfc::ToolBarResource pic;
    pic.id = IDR_PICTURE;
    pic.commands = {ID_PAGE};
    vplat::mfc::registerToolBar(pic);
}

class CommandBarsTest : public ::testing::Test {
  protected:
    // The order matters: the folders are switched before the registry is reloaded, and the
    // resources, application and driver exist before the frame, whose creation loads the resources
    // and which is then stored in the application as its main window.
    void SetUp() override {
        g_commands.clear();
        vplat::setFoldersForTesting(temp.path());
        vplat::reloadRegistryForTesting();
        registerBarResources();
        app = std::make_unique<CWinApp>("Bars");
        app->SetRegistryKey("TOOLKIT");
        driver = std::make_unique<vplat::TestDriver>();
        frame = makeFrame();
        ASSERT_NE(frame, nullptr);
    }
    void TearDown() override {
        if (frame && ::IsWindow(frame->m_hWnd))
            frame->DestroyWindow();
        driver.reset();
        app.reset();
        MSG msg;
        // A WM_QUIT left in the thread's queue would end the message loop of the next test, so any
        // that remain are taken out after the window and the application are gone.
        while (::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        vplat::setFoldersForTesting("");
        vplat::reloadRegistryForTesting();
    }
    // Also used in the middle of a test to stand for a new start of the program. The new frame
    // replaces the old one as main window, and its bars begin with the positions OnCreate gives
    // them.
    BarsFrame* makeFrame() {
        auto* f = new BarsFrame;
        if (!f->Create(nullptr, "Bars", WS_OVERLAPPEDWINDOW, RECT{0, 0, 800, 600})) {
            return nullptr;
        }
        app->m_pMainWnd = f;
        f->ShowWindow(SW_SHOW);
        return f;
    }
    // The control's rectangle is relative to its bar, which is why the click goes to the bar's
    // window. The assertion leaves only this helper: when the control is missing, the calling test
    // goes on without the click.
    void clickControl(CXTPCommandBar* bar, UINT id) {
        CXTPControl* c = bar->GetControls()->FindControl(id);
        ASSERT_NE(c, nullptr);
        driver->clickAt(bar->m_hWnd, c->GetRect().CenterPoint());
    }
    testsupport::TempFolder temp;
    std::unique_ptr<CWinApp> app;
    std::unique_ptr<vplat::TestDriver> driver;
    // Held as a plain pointer because an MFC frame deletes itself when its window is destroyed. It
    // is therefore ended with DestroyWindow and not with delete.
    BarsFrame* frame = nullptr;
};

TEST_F(CommandBarsTest, ToolBarsComeFromResourcesWithCaptionsGroupsAndIcons) {
    CXTPControls* controls = frame->main->GetControls();
    ASSERT_EQ(controls->GetCount(), 4);
    EXPECT_EQ(controls->GetAt(0)->GetCaption(), "打开");
    EXPECT_FALSE(controls->GetAt(0)->GetBeginGroup());
    EXPECT_TRUE(controls->GetAt(1)->GetBeginGroup());
    EXPECT_NE(controls->GetAt(0)->GetImage(), nullptr);
    EXPECT_EQ(controls->GetAt(3)->GetType(), xtpControlSplitButtonPopup);
    EXPECT_EQ(frame->createAsks, 5);  // four buttons and the page button
    EXPECT_EQ(frame->main->GetBarID(), IDR_BARS);
    CXTPMenuBar* menu = frame->GetCommandBars()->GetMenuBar();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetControls()->GetCount(), 2);
    EXPECT_EQ(menu->GetControls()->GetAt(1)->GetCaption(), "视图(&V)");
    EXPECT_EQ(menu->GetTitle(), "菜单");
    // The docked bars stand over the top of the client area.
    CRect bar;
    frame->main->GetWindowRect(&bar);
    frame->ScreenToClient(&bar);
    CRect menuRect;
    menu->GetWindowRect(&menuRect);
    frame->ScreenToClient(&menuRect);
    EXPECT_EQ(menuRect.top, 0);
    // Both bars are docked at the top, the menu bar first, so the tool bar has to begin exactly
    // where the menu bar ends.
    EXPECT_EQ(bar.top, menuRect.bottom);
    EXPECT_EQ(frame->picture->GetPosition(), xtpBarFloating);
    EXPECT_FALSE(frame->picture->GetStyle() & WS_CHILD);
}

TEST_F(CommandBarsTest, ButtonsTakeTheirStatesFromUpdateHandlersAndSendTheirCommands) {
    // Lets the update handlers run once, so that the states checked before any click come from
    // them.
    driver->pump();
    CXTPControls* controls = frame->main->GetControls();
    EXPECT_TRUE(controls->FindControl(ID_OPEN)->GetEnabled());
    EXPECT_FALSE(controls->FindControl(ID_OFF)->GetEnabled());
    EXPECT_FALSE(controls->FindControl(ID_TOGGLE)->GetChecked());
    clickControl(frame->main, ID_TOGGLE);
    // This click lands on a disabled button, so three clicks leave two commands in the list.
    clickControl(frame->main, ID_OFF);
    clickControl(frame->main, ID_OPEN);
    driver->pump();
    EXPECT_EQ(g_commands, (std::vector<UINT>{ID_TOGGLE, ID_OPEN}));
    EXPECT_TRUE(controls->FindControl(ID_TOGGLE)->GetChecked());
    // The page button has no handler: disabled.
    EXPECT_FALSE(frame->picture->GetControls()->FindControl(ID_PAGE)->GetEnabled());
    // Status panes follow their handlers too.
    EXPECT_EQ(frame->status.GetPaneText(1), "开");
}

TEST_F(CommandBarsTest, AMenuBarItemOpensItsPopupInTheRoutesStatesAndSendsTheChoice) {
    CXTPMenuBar* menu = frame->GetCommandBars()->GetMenuBar();
    CXTPControl* file = menu->GetControls()->GetAt(0);
    // The choice is set up before the click, because the popup waits for one while it is open.
    driver->choosePopupMenuItem(ID_OPEN);
    driver->clickAt(menu->m_hWnd, file->GetRect().CenterPoint());
    driver->pump();
    EXPECT_EQ(g_commands, (std::vector<UINT>{ID_OPEN}));
    EXPECT_EQ(driver->popupMenusShown(), 1);
    CMenu* popup = menu->GetMenu()->GetSubMenu(0);
    // The template gives this entry plain MF_STRING, so the grey state can only have come from
    // OnUpdateOff when the popup was opened.
    EXPECT_TRUE(popup->GetMenuState(ID_OFF, MF_BYCOMMAND) & MF_GRAYED);
}

TEST_F(CommandBarsTest, TrackedPopupsReturnTheChoiceWhenAskedAndSendItOtherwise) {
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_BARS));
    driver->choosePopupMenuItem(ID_TOGGLE);
    // With TPM_RETURNCMD the id comes back as the result and no command is sent, hence the empty
    // list afterwards. Without the flag the same choice reaches OnToggle.
    EXPECT_EQ(
        frame->GetCommandBars()->TrackPopupMenu(menu.GetSubMenu(1), TPM_RETURNCMD, 5, 5, frame),
        ID_TOGGLE);
    EXPECT_TRUE(g_commands.empty());
    driver->choosePopupMenuItem(ID_TOGGLE);
    frame->GetCommandBars()->TrackPopupMenu(menu.GetSubMenu(1), 0, 5, 5, frame);
    EXPECT_EQ(g_commands, (std::vector<UINT>{ID_TOGGLE}));
}

TEST_F(CommandBarsTest, TheLayoutIsSavedUnderTheProfileNameAndLoadedAtTheNextStart) {
    frame->picture->SetVisible(FALSE);
    frame->main->SetPosition(xtpBarFloating);
    // Saved while the frame still exists, with one bar hidden and the other floating, both unlike
    // what OnCreate sets up.
    frame->SaveCommandBars("CommandBars");
    frame->DestroyWindow();
    frame = makeFrame();
    ASSERT_NE(frame, nullptr);
    // The new frame shows the defaults until LoadCommandBars is called, which proves that the
    // later change comes from the load.
    EXPECT_TRUE(frame->picture->IsWindowVisible());
    EXPECT_EQ(frame->main->GetPosition(), xtpBarTop);
    frame->LoadCommandBars("CommandBars");
    EXPECT_FALSE(frame->picture->IsWindowVisible());
    EXPECT_EQ(frame->main->GetPosition(), xtpBarFloating);
    // Another profile name holds nothing: bars stay as they are.
    frame->DestroyWindow();
    frame = makeFrame();
    frame->LoadCommandBars("Other");
    EXPECT_TRUE(frame->picture->IsWindowVisible());
}

TEST_F(CommandBarsTest, TextBelowIconsMakesTheButtonsTaller) {
    const int before = frame->main->CalcLayout().cy;
    frame->main->ShowTextBelowIcons();
    EXPECT_GT(frame->main->CalcLayout().cy, before);
    EXPECT_EQ(frame->main->GetControls()->GetAt(0)->GetStyle(), xtpButtonIconAndCaptionBelow);
}

}  // namespace

namespace {

TEST_F(CommandBarsTest, TheCustomizeSheetListsMenuCategoriesAndPutsACommandOnABar) {
    CXTPCustomizeSheet sheet(frame->GetCommandBars(), frame);
    CXTPCustomizeOptionsPage options(&sheet);
    sheet.AddPage(&options);
    CXTPCustomizeCommandsPage* page = sheet.GetCommandsPage();
    ASSERT_TRUE(page->AddCategories(IDR_BARS));
    page->InsertAllCommandsCategory();
    ASSERT_TRUE(page->InsertBuiltInMenus(IDR_BARS));
    page->InsertNewMenuCategory();
    const auto& categories = page->GetCategories();
    // Two categories from the two menu popups, then all commands, built-in menus and the new menu,
    // in the order of the calls above.
    ASSERT_EQ(categories.size(), 5u);
    // The name loses the "&" of its mnemonic, and the caption below also loses the tab and the
    // shortcut behind it. The separator is no command, so the first category holds two entries out
    // of three.
    EXPECT_EQ(categories[0].name, "文件(F)");
    ASSERT_EQ(categories[0].commands.size(), 2u);
    EXPECT_EQ(categories[0].commands[0].caption, "打开(O)");
    EXPECT_EQ(categories[2].name, "All Commands");
    EXPECT_EQ(categories[2].commands.size(), 3u);
    EXPECT_EQ(categories[3].name, "Built-in Menus");
    EXPECT_EQ(categories[3].commands.size(), 2u);
    EXPECT_EQ(categories[4].name, "New Menu");
    // Taken just before the dialog runs, so that the difference counts the one button added there
    // and not those made for the frame.
    const int asksBefore = frame->createAsks;
    driver->onModalDialog([&](CWnd* dlg) {
        CWnd* p = sheet.GetActivePage();
        driver->pick(p->GetDlgItem(XTP_IDC_CATEGORIES)->m_hWnd, "All Commands");
        EXPECT_EQ(vplat::TestDriver::info(p->GetDlgItem(XTP_IDC_COMMANDS)->m_hWnd).items.size(),
                  3u);
        driver->pick(p->GetDlgItem(XTP_IDC_COMMANDS)->m_hWnd, "切换");
        driver->click(p->GetDlgItem(XTP_IDC_ADDCOMMAND)->m_hWnd);
        driver->switchTab(dlg->m_hWnd, 1);
        // The active page is asked for again, because p still points to the commands page after
        // the switch to tab 1.
        driver->click(sheet.GetActivePage()->GetDlgItem(XTP_IDC_TEXTBELOW)->m_hWnd);
        driver->click(dlg->GetDlgItem(IDOK)->m_hWnd);
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(frame->createAsks, asksBefore + 1);
    CXTPControls* controls = frame->main->GetControls();
    // A command added through the sheet goes to the end of the tool bar, even though the bar
    // already has a button with this id.
    EXPECT_EQ(controls->GetAt(controls->GetCount() - 1)->GetID(), ID_TOGGLE);
    EXPECT_TRUE(frame->main->IsTextBelowIcons());
}

}  // namespace

namespace {

TEST_F(CommandBarsTest, TheDriverChoosesMenuCommandsClicksButtonsAndReadsTheirStates) {
    EXPECT_TRUE(driver->chooseMenuCommand(frame, ID_TOGGLE));
    EXPECT_TRUE(driver->clickCommand(frame->main, ID_OPEN));
    // The toggle's check mark and the pane text come from update handlers, which need this pump
    // after the command has changed the flag.
    driver->pump();
    EXPECT_EQ(g_commands, (std::vector<UINT>{ID_TOGGLE, ID_OPEN}));
    const vplat::mfc::CommandState toggle = vplat::TestDriver::controlState(frame->main, ID_TOGGLE);
    EXPECT_TRUE(toggle.enabled);
    EXPECT_EQ(toggle.checked, 1);
    EXPECT_EQ(toggle.text, "切换");
    EXPECT_FALSE(vplat::TestDriver::controlState(frame->main, ID_OFF).enabled);
    EXPECT_EQ(vplat::TestDriver::paneText(&frame->status, 1), "开");
}

}  // namespace
