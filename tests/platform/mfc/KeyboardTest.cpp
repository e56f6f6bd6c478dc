/*
 * Sends key presses through a frame, its accelerator table and its active view, and checks which
 * end as commands in g_commands and which as characters in KeyView::typed. SetUp registers the
 * table and opens a document, which makes the frame and view under test; the frame's handlers just
 * record their ids. The message box test stands apart: it needs no window and checks the answer
 * for each set of buttons.
 */
#include <gtest/gtest.h>

#include "platform/mfc/Mfc.h"
#include "platform/testdriver/TestDriver.h"

namespace {

// The string, the accelerator table and the document template share this id, which ties the table
// to the frame the template makes.
constexpr UINT IDR_KEYFRAME = 9700;
constexpr UINT ID_NEW = 44001;
constexpr UINT ID_SEARCH = 44002;
constexpr UINT ID_SELF = 44003;
constexpr UINT ID_OFF = 44004;

// Ids in the order their handlers ran. It outlives each test's frame, so SetUp clears it.
std::vector<UINT> g_commands;

class KeyView : public CView {
    DECLARE_DYNCREATE(KeyView)
  public:
    std::string typed;
    // Control characters are kept as well, so a Ctrl key that no accelerator takes still leaves a
    // trace here.
    void OnChar(UINT ch, UINT, UINT) { typed += static_cast<char>(ch); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(KeyView, CView)
BEGIN_MESSAGE_MAP(KeyView, CView)
ON_WM_CHAR()
END_MESSAGE_MAP()

class KeyFrame : public CFrameWnd {
    DECLARE_DYNCREATE(KeyFrame)
  public:
    void OnNew() { g_commands.push_back(ID_NEW); }
    void OnSearch() { g_commands.push_back(ID_SEARCH); }
    void OnSelf() { g_commands.push_back(ID_SELF); }
    void OnOff() { g_commands.push_back(ID_OFF); }
    // OnOff would record ID_OFF if it ran, so the id's absence from g_commands shows that this
    // state was asked for before the command was sent.
    void OnUpdateOff(CCmdUI* ui) { ui->Enable(FALSE); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(KeyFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(KeyFrame, CFrameWnd)
ON_COMMAND(ID_NEW, OnNew)
ON_COMMAND(ID_SEARCH, OnSearch)
ON_COMMAND(ID_SELF, OnSelf)
ON_COMMAND(ID_OFF, OnOff)
ON_UPDATE_COMMAND_UI(ID_OFF, OnUpdateOff)
END_MESSAGE_MAP()

class KeyDoc : public CDocument {
    DECLARE_DYNCREATE(KeyDoc)
};
IMPLEMENT_DYNCREATE(KeyDoc, CDocument)

class KeyboardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g_commands.clear();
        static const vplat::mfc::StringEntry strings[] = {{IDR_KEYFRAME, "键盘"}};
        vplat::mfc::registerStrings(strings);
        static const ACCEL table[] = {
            {FVIRTKEY | FCONTROL, 'N', ID_NEW},
            {FVIRTKEY | FCONTROL, 'S', ID_SEARCH},
            {FVIRTKEY, 0x7B, ID_SELF},  // F12
            {FVIRTKEY | FCONTROL, 'D', ID_OFF},
        };
        vplat::registerAcceleratorTable(IDR_KEYFRAME, table);
        app.AddDocTemplate(new CSingleDocTemplate(IDR_KEYFRAME, RUNTIME_CLASS(KeyDoc),
                                                  RUNTIME_CLASS(KeyFrame), RUNTIME_CLASS(KeyView)));
        // A null path asks for a new document; the frame and view come into being here, so the
        // table must be registered before.
        ASSERT_NE(app.OpenDocumentFile(nullptr), nullptr);
        frame = dynamic_cast<KeyFrame*>(app.m_pMainWnd);
        ASSERT_NE(frame, nullptr);
        view = dynamic_cast<KeyView*>(frame->GetActiveView());
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override {
        // The window may be missing if SetUp stopped early.
        if (app.m_pMainWnd)
            app.m_pMainWnd->DestroyWindow();
        // Destroying the main window can leave a WM_QUIT in the thread's queue, which would end
        // the message loop of the next test. The filter takes out nothing else.
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
    }
    vplat::TestDriver driver;
    CWinApp app{"Keys"};
    KeyFrame* frame = nullptr;
    KeyView* view = nullptr;
};

// The text builds up over the whole test: plain A gives a, Shift+B gives B, Shift+1 gives !, then
// 1 and a space.
TEST_F(KeyboardTest, KeysBecomeCharactersByTheShiftAndLockStates) {
    driver.pressKey(view->m_hWnd, 'A');
    driver.holdKey(VK_SHIFT, true);
    driver.pressKey(view->m_hWnd, 'B');
    driver.pressKey(view->m_hWnd, '1');
    driver.holdKey(VK_SHIFT, false);
    driver.pressKey(view->m_hWnd, '1');
    driver.pressKey(view->m_hWnd, VK_SPACE);
    driver.pressKey(view->m_hWnd, VK_F1);  // gives no character
    EXPECT_EQ(view->typed, "aB!1 ");
    // Caps Lock turns the letters round, Shift turns them back.
    driver.holdKey(0x14, true);
    // The lock changes on the press and outlasts the release, so C comes out large and Shift+D
    // small. The second press and release switch it off again, and E comes out small.
    driver.holdKey(0x14, false);
    driver.pressKey(view->m_hWnd, 'C');
    driver.holdKey(VK_SHIFT, true);
    driver.pressKey(view->m_hWnd, 'D');
    driver.holdKey(VK_SHIFT, false);
    driver.holdKey(0x14, true);
    driver.holdKey(0x14, false);
    driver.pressKey(view->m_hWnd, 'E');
    EXPECT_EQ(view->typed, "aB!1 Cde");
}

TEST_F(KeyboardTest, TheFramesAcceleratorsTurnCtrlKeysIntoCommands) {
    driver.holdKey(VK_CONTROL, true);
    driver.pressKey(view->m_hWnd, 'N');
    driver.pressKey(view->m_hWnd, 'S');
    driver.pressKey(view->m_hWnd, 'D');  // disabled: nothing happens
    driver.holdKey(VK_CONTROL, false);
    driver.pressKey(view->m_hWnd, 0x7B);
    driver.pressKey(view->m_hWnd, 'N');  // without Ctrl a plain letter
    // Ctrl+D is missing here, and no control character for it shows in the typed text either: a
    // disabled accelerator still uses up its key.
    EXPECT_EQ(g_commands, (std::vector<UINT>{ID_NEW, ID_SEARCH, ID_SELF}));
    EXPECT_EQ(view->typed, "n");
    // Shift too is part of the key: Ctrl+Shift+N is no accelerator here.
    driver.holdKey(VK_CONTROL, true);
    driver.holdKey(VK_SHIFT, true);
    driver.pressKey(view->m_hWnd, 'N');
    driver.holdKey(VK_SHIFT, false);
    driver.holdKey(VK_CONTROL, false);
    EXPECT_EQ(g_commands.size(), 3u);
    // The key goes on to the view as a control character: N is 0x4E, and its low five bits are
    // 0x0E.
    EXPECT_EQ(view->typed, std::string("n") + '\x0e');
}

// Cancel wins where the box has it, then No, and Abort for the three-button box. The default
// button does not decide: MB_YESNO starts on Yes, yet the answer is No. MB_DEFBUTTON1 is zero, so
// that row has the same type value as the one before.
TEST(MessageBoxWithoutUserTest, TakesTheChoiceThatChangesNothing) {
    struct Case {
        UINT type;
        int answer;
    };
    const Case cases[] = {{MB_OK, IDOK},
                          {MB_OKCANCEL, IDCANCEL},
                          {MB_YESNO, IDNO},
                          {MB_YESNO | MB_DEFBUTTON1, IDNO},
                          {MB_YESNOCANCEL, IDCANCEL},
                          {MB_RETRYCANCEL, IDCANCEL},
                          {MB_ABORTRETRYIGNORE, IDABORT}};
    for (const Case& c : cases)
        EXPECT_EQ(::MessageBoxA(nullptr, "删除所有传真?", "确认", c.type), c.answer) << c.type;
}

}  // namespace

namespace {

TEST_F(KeyboardTest, ADialogTheFrameOwnsKeepsItsCtrlKeys) {
    CWnd owned;
    ASSERT_TRUE(owned.CreateEx(0, nullptr, "owned", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100,
                               frame->m_hWnd, nullptr));
    driver.holdKey(VK_CONTROL, true);
    // The owned window has the focus of this key, so the frame's Ctrl+N must not fire although the
    // frame owns it.
    driver.pressKey(owned.m_hWnd, 'N');
    // A disabled frame (a modal box is up) takes no accelerators; the user
    // cannot reach it, so the key is posted as the system would.
    frame->EnableWindow(FALSE);
    ::PostMessageA(view->m_hWnd, WM_KEYDOWN, 'N', 1);
    // The posted key is handled in here, so the frame must still be disabled and Ctrl still held.
    // The empty g_commands at the end covers this key and the one before.
    driver.pump();
    frame->EnableWindow(TRUE);
    driver.holdKey(VK_CONTROL, false);
    EXPECT_TRUE(g_commands.empty());
    owned.DestroyWindow();
}

}  // namespace
