// The test driver: plays the user of the window layer for a test. It types
// into controls, clicks, picks entries, switches tabs, answers message boxes,
// file dialogs, pop-up menus and modal dialogs in the order the test gave,
// pumps the calling thread's messages until it is idle and moves the clock.
// A message box, file dialog, pop-up menu or modal dialog the test did not
// expect fails the test (and is closed so the test goes on); so does an
// answer left unused when the driver goes away.
//
// One driver at a time, made on the thread whose windows the test plays.
// Input goes in as the platform delivers it: posted to the window under the
// pointer or with the focus and handed through the loop's pre-translation,
// so dialog keys and message maps see what they would see.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/mfc/Hooks.h"
#include "platform/mfc/Mfc.h"
#include "platform/win32/Clock.h"

namespace vplat {

// What a control shows now.
struct ControlInfo {
    std::string className;
    int id = 0;
    std::string text;  // GBK
    bool visible = false;
    bool enabled = false;
    bool focused = false;
    int checked = 0;    // buttons
    int selected = -1;  // list box, combo box, tab, list view (first selected), -1 none
    std::vector<std::string> items;  // entries, tab texts, list view first column
    DWORD style = 0;
};

class TestDriver {
  public:
    // Installs a manual clock of its own unless the test gives one.
    TestDriver();
    explicit TestDriver(ManualClock& clock);
    ~TestDriver();
    TestDriver(const TestDriver&) = delete;
    TestDriver& operator=(const TestDriver&) = delete;

    ManualClock& clock() { return *m_clock; }
    // Moves the clock forward and pumps.
    void advance(int64_t ms);
    // Handles every message the thread can read without waiting (through
    // the pre-translation of the loop, as a loop would), then the thread's
    // idle step (command states of the bars); the number handled.
    int pump();
    // Pumps until done() holds, waiting for messages from other threads;
    // false after maxWaitMs of real time.
    bool pumpUntil(const std::function<bool()>& done, int maxWaitMs = 10000);

    // --- input ---
    // Focus on the control, its text selected, then each byte typed.
    bool type(HWND control, std::string_view text);
    // The same without selecting first: typed where the caret is.
    bool typeMore(HWND control, std::string_view text);
    bool pressKey(HWND target, UINT virtualKey);
    // Keys held down (GetKeyState) until released.
    void holdKey(UINT virtualKey, bool down);
    // Left click in the middle of the window (or at a point of its client
    // area). Fails the test when the user could not reach the window.
    bool click(HWND window);
    bool clickAt(HWND window, POINT client);
    bool doubleClick(HWND window);
    bool doubleClickAt(HWND window, POINT client);
    bool rightClickAt(HWND window, POINT client);
    bool rightDoubleClickAt(HWND window, POINT client);
    // The pointer to the point of the window's client area: the window
    // under it (or the one holding the capture) gets the cursor question
    // and the move.
    bool moveMouse(HWND window, POINT client);
    // A left-button drag: down at from, a move to each point of through (to
    // the window holding the capture, if any), up at the last point.
    bool dragMouse(HWND window, POINT from, const std::vector<POINT>& through);
    // The same drag as a modal tracking loop reads it: the down, every move
    // and the up are queued together before the window handles the down.
    bool trackMouse(HWND window, POINT from, const std::vector<POINT>& through);
    // The entry of a list box, combo box, list view or tab control, as a
    // click on it; by index or by its text (first match).
    bool pick(HWND list, int index);
    bool pick(HWND list, std::string_view text);
    bool pickTreeItem(HWND tree, HTREEITEM item);
    bool clickColumn(HWND listView, int column);
    // The tab of a tab control, or of a property sheet's tab control.
    bool switchTab(HWND tabOrSheet, int index);
    bool setDate(HWND picker, const SYSTEMTIME& value);
    // The title bar's help button, then a click on the control: the control
    // gets WM_HELP (ContextHelpDriver.cpp). Fails the test when the window
    // has no help button.
    bool askHelp(HWND control);

    // --- answers, in the order they will be needed ---
    // The next message box is answered with the button; when expectedText
    // is given, its text must contain it.
    void answerMessageBox(int button, std::string expectedText = {});
    // The next file dialog chooses the paths (one unless multi-selection)
    // or, with none, is cancelled.
    void answerFileDialog(std::vector<std::string> paths);
    // The next file dialog chooses the path with the file type (1 the
    // filter's first); step, when given, runs first with the dialog's frame
    // (a dialog with a template of the program's), as the user working in
    // it before choosing.
    void answerFileDialog(std::string path, int filterIndex,
                          std::function<void(HWND frame)> step = {});
    // From now on file dialogs come up as the layer's own dialog, which the
    // test works in with onModalDialog steps like any modal dialog (its
    // frame is the step's dialog); answerFileDialog is not used then.
    void showFileDialogs();
    // The next font dialog chooses the font or, with none, is cancelled.
    void answerFontDialog(std::optional<LOGFONTA> font);
    // The next print dialog prints all pages on the printer or, with an
    // empty name, is cancelled.
    void answerPrintDialog(std::string printer);
    // The next pop-up menu chooses the command (it must be there and
    // enabled).
    void choosePopupMenuItem(UINT command);
    // The next time a modal dialog waits for the user, step runs with it;
    // a dialog still open once its steps are used fails the test.
    void onModalDialog(std::function<void(CWnd* dialog)> step);

    // What was shown.
    const std::vector<mfc::MessageBoxRequest>& messageBoxes() const { return m_boxes; }
    const std::vector<mfc::FileDialogRequest>& fileDialogs() const { return m_fileDialogs; }
    const std::vector<mfc::FontDialogRequest>& fontDialogs() const { return m_fontDialogs; }
    const std::vector<mfc::PrintDialogRequest>& printDialogs() const { return m_printDialogs; }
    int popupMenusShown() const { return m_popups; }

    // --- reading ---
    static ControlInfo info(HWND control);
    // The texts of a list view row, one a column.
    static std::vector<std::string> listRow(HWND listView, int row);
    // The tab control of a property sheet (or the window itself).
    static HWND tabControlOf(HWND tabOrSheet);
    // The window's pixels (its visible children drawn on them) as PNG.
    static bool savePng(HWND window, const std::string& path);

    // --- the toolkit's pieces (ToolkitDriver.cpp) ---
    // Clicks the control of the command on the bar; fails the test when the
    // bar has none or it is hidden.
    bool clickCommand(CXTPCommandBar* bar, UINT command);
    // Opens the menu bar's pop-up that holds the command and chooses it
    // there, as the user would; fails the test when no pop-up holds it.
    bool chooseMenuCommand(CXTPFrameWnd* frame, UINT command);
    // Clicks the item of the pop-up notice with the id.
    bool clickPopupItem(CXTPPopupControl* popup, int itemId);
    // The page the view is loading completes (the browser's side), then
    // the thread's messages are handled.
    bool completeNavigation(CHtmlView* view);
    // What a status bar pane shows as the class library keeps it.
    static std::string paneText(CStatusBar* bar, int index);
    // The enabled and checked state a bar shows for the command.
    static mfc::CommandState controlState(CXTPCommandBar* bar, UINT command);

  private:
    void install();
    int onMessageBox(const mfc::MessageBoxRequest& req);
    bool onFileDialog(mfc::FileDialogRequest& req);
    bool onFontDialog(mfc::FontDialogRequest& req);
    bool onPrintDialog(mfc::PrintDialogRequest& req);
    void onModalIdle(CWnd* dialog);
    UINT onPopupMenu(HMENU menu);
    bool reachable(HWND window, const char* what);
    bool mouse(HWND window, POINT client, UINT down, UINT up, bool twice);

    std::unique_ptr<ScopedManualClock> m_ownClock;
    ManualClock* m_clock = nullptr;
    struct BoxAnswer {
        int button;
        std::string expected;
    };
    std::deque<BoxAnswer> m_boxAnswers;
    struct FileAnswer {
        std::vector<std::string> paths;
        int filterIndex = 0;  // 0: as the dialog proposed
        std::function<void(HWND)> step;
    };
    std::deque<FileAnswer> m_fileAnswers;
    std::deque<std::optional<LOGFONTA>> m_fontAnswers;
    std::vector<mfc::FontDialogRequest> m_fontDialogs;
    std::deque<std::string> m_printAnswers;
    std::vector<mfc::PrintDialogRequest> m_printDialogs;
    std::deque<UINT> m_menuAnswers;
    std::deque<std::function<void(CWnd*)>> m_dialogSteps;
    std::vector<mfc::MessageBoxRequest> m_boxes;
    std::vector<mfc::FileDialogRequest> m_fileDialogs;
    int m_popups = 0;
    std::vector<UINT> m_keysHeld;
    bool m_fileDialogsShownBefore = false;
};

}  // namespace vplat
