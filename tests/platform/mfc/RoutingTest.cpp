/*
 * Builds a small document and view application and checks the route that commands and questions
 * about their state take: the active view, its document, the frame, then the application. Handlers
 * note a word in a shared list, so a test can see who answered and in what order. The fixture
 * empties that list and makes a new application, document, frame and view for each test. Tool bar
 * buttons and menu items get their enabled and checked states by the same route. File dialogs,
 * answered in advance through the driver, are tested separately at the end.
 */
#include <gtest/gtest.h>

#include "platform/mfc/Mfc.h"
#include "platform/testdriver/TestDriver.h"

namespace {

constexpr UINT IDR_TESTFRAME = 9300;
constexpr UINT ID_VIEW_CMD = 40001;
constexpr UINT ID_DOC_CMD = 40002;
constexpr UINT ID_FRAME_CMD = 40003;
constexpr UINT ID_APP_CMD = 40004;
constexpr UINT ID_NOBODY = 40005;
constexpr UINT ID_CHECKED_CMD = 40006;
constexpr UINT ID_OFF_CMD = 40007;

// Global because the document template creates the document, view and frame from their runtime
// classes, which leaves no constructor to pass a list through.
std::vector<std::string> g_calls;

// Also handles ID_VIEW_CMD, which the view handles too. A "doc-view" in the list would mean that
// the document was asked first or that the command went on after the view had taken it.
class TestDoc : public CDocument {
    DECLARE_DYNCREATE(TestDoc)
  public:
    void OnDocCmd() { g_calls.push_back("doc"); }
    void OnViewCmdInDoc() { g_calls.push_back("doc-view"); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(TestDoc, CDocument)
BEGIN_MESSAGE_MAP(TestDoc, CDocument)
ON_COMMAND(ID_DOC_CMD, OnDocCmd)
ON_COMMAND(ID_VIEW_CMD, OnViewCmdInDoc)
END_MESSAGE_MAP()

class TestView : public CView {
    DECLARE_DYNCREATE(TestView)
  public:
    int updates = 0;
    void OnViewCmd() { g_calls.push_back("view"); }
    void OnUpdateChecked(CCmdUI* ui) { ui->SetCheck(1); }
    void OnUpdateOff(CCmdUI* ui) { ui->Enable(FALSE); }
    // The disabled command needs a real handler: without one it would be disabled anyway, and its
    // silence would prove nothing.
    void OnOffCmd() { g_calls.push_back("off"); }
    void OnUpdate(CView*, LPARAM, CObject*) override { ++updates; }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(TestView, CView)
BEGIN_MESSAGE_MAP(TestView, CView)
ON_COMMAND(ID_VIEW_CMD, OnViewCmd)
ON_COMMAND(ID_CHECKED_CMD, OnViewCmd)
ON_UPDATE_COMMAND_UI(ID_CHECKED_CMD, OnUpdateChecked)
ON_COMMAND(ID_OFF_CMD, OnOffCmd)
ON_UPDATE_COMMAND_UI(ID_OFF_CMD, OnUpdateOff)
END_MESSAGE_MAP()

class TestFrame : public CFrameWnd {
    DECLARE_DYNCREATE(TestFrame)
  public:
    CToolBar bar;
    void OnFrameCmd() { g_calls.push_back("frame"); }
    // Hidden behind the document's handler for the same command as long as there is an active
    // view.
    void OnDocCmdInFrame() { g_calls.push_back("frame-doc"); }
    int OnCreate(LPCREATESTRUCT cs) {
        if (CFrameWnd::OnCreate(cs) == -1)
            return -1;
        // Returning -1 makes the creation of the window fail, so a frame never exists without its
        // tool bar.
        return bar.CreateEx(this) && bar.LoadToolBar(IDR_TESTFRAME) ? 0 : -1;
    }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(TestFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(TestFrame, CFrameWnd)
ON_WM_CREATE()
ON_COMMAND(ID_FRAME_CMD, OnFrameCmd)
ON_COMMAND(ID_DOC_CMD, OnDocCmdInFrame)
END_MESSAGE_MAP()

class TestApp : public CWinApp {
  public:
    TestApp() : CWinApp("Routing") {}
    void OnAppCmd() { g_calls.push_back("app"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(TestApp, CWinApp)
ON_COMMAND(ID_APP_CMD, OnAppCmd)
END_MESSAGE_MAP()

void registerFrameResources() {
    // One identifier serves the string, the menu and the tool bar, as the document template is
    // given only one. The part of the string before the line break becomes the frame's caption.
    static const vplat::mfc::StringEntry strings[] = {{IDR_TESTFRAME, "测试\n文档"}};
    vplat::mfc::registerStrings(strings);
    static const vplat::MenuTemplateItem menu[] = {
        {0, MF_POPUP, 0, "文件"},
        {1, MF_STRING, ID_VIEW_CMD, "视图"},
        {1, MF_STRING, ID_CHECKED_CMD, "勾选"},
        {1, MF_STRING, ID_OFF_CMD, "禁用"},
        {1, MF_STRING, ID_NOBODY, "无人"},
    };
    vplat::registerMenuTemplate(IDR_TESTFRAME, menu);
    vplat::mfc::ToolBarResource bar;
    bar.id = IDR_TESTFRAME;
    // The 0 is a separator. It takes up an index like a button, so the bar counts five entries and
    // the one at index 1 has identifier 0.
    bar.commands = {ID_VIEW_CMD, 0, ID_CHECKED_CMD, ID_OFF_CMD, ID_NOBODY};
    vplat::mfc::registerToolBar(bar);
}

class RoutingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g_calls.clear();
        registerFrameResources();
        // The resources have to be registered before the document is opened, because that creates
        // the frame, whose OnCreate loads the tool bar. The application takes ownership of the
        // template, and the null file name below asks for a new document.
        app.AddDocTemplate(new CSingleDocTemplate(IDR_TESTFRAME, RUNTIME_CLASS(TestDoc),
                                                  RUNTIME_CLASS(TestFrame),
                                                  RUNTIME_CLASS(TestView)));
        doc = app.OpenDocumentFile(nullptr);
        ASSERT_NE(doc, nullptr);
        frame = dynamic_cast<TestFrame*>(app.m_pMainWnd);
        ASSERT_NE(frame, nullptr);
    }
    void TearDown() override {
        // Already null after the test that closes the frame itself.
        if (app.m_pMainWnd)
            app.m_pMainWnd->DestroyWindow();
        // The main window's end told the thread to quit; the next test's
        // thread is a new start.
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
    }
    // SendMessage returns after the handler has run, so the list can be checked straight away.
    void command(UINT id) { frame->SendMessage(WM_COMMAND, id, 0); }
    vplat::TestDriver driver;
    TestApp app;
    CDocument* doc = nullptr;
    TestFrame* frame = nullptr;
};

TEST_F(RoutingTest, TheTemplateMakesDocumentFrameAndViewFromTheirClasses) {
    EXPECT_TRUE(doc->IsKindOf(RUNTIME_CLASS(TestDoc)));
    EXPECT_TRUE(doc->IsKindOf(RUNTIME_CLASS(CCmdTarget)));
    EXPECT_FALSE(doc->IsKindOf(RUNTIME_CLASS(CWnd)));
    CView* view = frame->GetActiveView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->IsKindOf(RUNTIME_CLASS(TestView)));
    EXPECT_EQ(view->GetDocument(), doc);
    EXPECT_EQ(view->GetParentFrame(), frame);
    EXPECT_EQ(frame->GetActiveDocument(), doc);
    // Creating the view brings exactly one initial update.
    EXPECT_EQ(static_cast<TestView*>(view)->updates, 1);
    EXPECT_TRUE(frame->IsWindowVisible());
    EXPECT_EQ(vplat::TestDriver::info(frame->m_hWnd).text, "测试");
    EXPECT_EQ(CRuntimeClass::FromName("TestView"), RUNTIME_CLASS(TestView));
    // An object made straight from its runtime class belongs to the caller, hence the delete.
    // CCmdTarget is not declared for dynamic creation, so it yields null below.
    CObject* made = RUNTIME_CLASS(TestDoc)->CreateObject();
    EXPECT_NE(DYNAMIC_DOWNCAST(CDocument, made), nullptr);
    delete made;
    EXPECT_EQ(RUNTIME_CLASS(CCmdTarget)->CreateObject(), nullptr);
}

TEST_F(RoutingTest, ACommandGoesToTheActiveViewThenItsDocumentThenTheFrameThenTheApplication) {
    command(ID_VIEW_CMD);
    command(ID_DOC_CMD);
    command(ID_FRAME_CMD);
    command(ID_APP_CMD);
    // Four commands leave four words although two of them have two handlers: the first handler on
    // the route ends the search.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"view", "doc", "frame", "app"}));
    // Without an active view the frame comes first.
    frame->SetActiveView(nullptr);
    g_calls.clear();
    command(ID_DOC_CMD);
    command(ID_VIEW_CMD);
    // The document is reached only through the view, so ID_DOC_CMD now falls to the frame, and
    // ID_VIEW_CMD finds no handler and leaves nothing.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"frame-doc"}));
}

TEST_F(RoutingTest, CommandStatesFollowTheRouteAndADisabledCommandIsNotCarriedOut) {
    using vplat::mfc::queryCommandState;
    // Having a handler somewhere on the route is enough to be enabled; ID_NOBODY has none and is
    // therefore disabled.
    EXPECT_TRUE(queryCommandState(frame, ID_VIEW_CMD).enabled);
    EXPECT_TRUE(queryCommandState(frame, ID_APP_CMD).enabled);
    EXPECT_FALSE(queryCommandState(frame, ID_NOBODY).enabled);
    EXPECT_EQ(queryCommandState(frame, ID_CHECKED_CMD).checked, 1);
    EXPECT_FALSE(queryCommandState(frame, ID_OFF_CMD).enabled);
    // The command is sent directly, past any greyed button or menu item, so the state must be
    // asked again before the handler is called.
    command(ID_OFF_CMD);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(RoutingTest, ToolBarButtonsTakeTheirStatesWhenTheThreadIsIdleAndSendTheirCommands) {
    CToolBar& bar = frame->bar;
    EXPECT_EQ(bar.GetCount(), 5);
    EXPECT_EQ(bar.GetItemID(1), 0u);
    // Buttons get their states when the thread runs out of messages, so the pump has to come
    // before the checks.
    driver.pump();
    EXPECT_TRUE(bar.IsButtonEnabled(ID_VIEW_CMD));
    EXPECT_FALSE(bar.IsButtonEnabled(ID_OFF_CMD));
    EXPECT_FALSE(bar.IsButtonEnabled(ID_NOBODY));
    EXPECT_EQ(bar.GetButtonCheck(ID_CHECKED_CMD), 1);
    CRect r;
    bar.GetItemRect(bar.CommandToIndex(ID_VIEW_CMD), &r);
    driver.clickAt(bar.m_hWnd, r.CenterPoint());
    // The second click lands on a disabled button and must add nothing to the list.
    bar.GetItemRect(bar.CommandToIndex(ID_OFF_CMD), &r);
    driver.clickAt(bar.m_hWnd, r.CenterPoint());
    EXPECT_EQ(g_calls, (std::vector<std::string>{"view"}));
}

TEST_F(RoutingTest, APopupMenuShowsTheRoutesStatesAndSendsTheChoiceTheTestGives) {
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_TESTFRAME));
    CMenu* popup = menu.GetSubMenu(0);
    // The choice is given beforehand because TrackPopupMenu does not return until the menu is
    // closed.
    driver.choosePopupMenuItem(ID_VIEW_CMD);
    EXPECT_TRUE(popup->TrackPopupMenu(TPM_LEFTALIGN, 10, 10, frame));
    EXPECT_TRUE(popup->GetMenuState(ID_CHECKED_CMD, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_TRUE(popup->GetMenuState(ID_OFF_CMD, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(popup->GetMenuState(ID_NOBODY, MF_BYCOMMAND) & MF_GRAYED);
    // The chosen command reaches the frame as a posted message, so it is not carried out until the
    // queue is pumped.
    driver.pump();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"view"}));
    EXPECT_EQ(driver.popupMenusShown(), 1);
}

TEST_F(RoutingTest, ClosingTheMainFrameEndsTheThreadsLoop) {
    // The handle is saved because the frame object deletes itself as its window closes and must
    // not be used afterwards.
    HWND h = frame->m_hWnd;
    frame->SendMessage(WM_CLOSE);
    EXPECT_FALSE(::IsWindow(h));
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    MSG msg;
    ASSERT_TRUE(::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
}

TEST(FileDialogTest, TheDriverAnswersWithPathsAndASaveAddsTheDefaultExtension) {
    vplat::TestDriver driver;
    // Each answer has to be given before the DoModal it is meant for. The path here has no
    // extension, so the dialog's default is added and "page" becomes "page.tif".
    driver.answerFileDialog({"C:\\faxes\\page"});
    CFileDialog save(FALSE, "tif", "new", OFN_OVERWRITEPROMPT, "传真 (*.tif)|*.tif||");
    ASSERT_EQ(save.DoModal(), IDOK);
    EXPECT_EQ(save.GetPathName(), "C:\\faxes\\page.tif");
    EXPECT_EQ(save.GetFileName(), "page.tif");
    EXPECT_EQ(save.GetFileExt(), "tif");
    EXPECT_EQ(save.GetFileTitle(), "page");
    ASSERT_EQ(driver.fileDialogs().size(), 1u);
    EXPECT_FALSE(driver.fileDialogs()[0].open);
    EXPECT_EQ(driver.fileDialogs()[0].fileName, "new");
    // An empty list of paths stands for a cancelled dialog.
    driver.answerFileDialog({});
    CFileDialog open(TRUE);
    EXPECT_EQ(open.DoModal(), IDCANCEL);
    driver.answerFileDialog({"a.tif", "b.tif"});
    CFileDialog many(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT);
    ASSERT_EQ(many.DoModal(), IDOK);
    // Each call to GetNextPathName moves the position on, and it becomes null once the last path
    // has been handed out.
    POSITION pos = many.GetStartPosition();
    EXPECT_EQ(many.GetNextPathName(pos), "a.tif");
    EXPECT_EQ(many.GetNextPathName(pos), "b.tif");
    EXPECT_EQ(pos, nullptr);
}

}  // namespace
