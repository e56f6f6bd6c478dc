/*
 * Sends pointer and key input to a real window from outside the program and checks what arrives
 * there. A test makes its input with xdo, waits with settle until the log shows the last expected
 * effect, and then reads the logged messages in order. The fixture empties that shared log and
 * makes a new window before each test, so a count covers that test alone. Positions are given in
 * client coordinates and turned into screen coordinates by at().
 */
#include "platform/mfc/DialogMessages.h"
#include "platform/win32/Gbk.h"
#include "tests/platform/display/DisplayFixture.h"

using namespace displaytest;

namespace {

std::string textOf(HWND hwnd) {
    // The zeroed buffer gives an empty string when no text is copied; text beyond 255 bytes is cut
    // off.
    char buf[256] = {};
    GetWindowTextA(hwnd, buf, sizeof buf);
    return buf;
}

std::vector<Logged> messagesOf(HWND hwnd, UINT msg) {
    std::vector<Logged> out;
    // Keeps the order of the log, so front() is the earliest message. The result may be empty, so
    // callers that use front() first wait for a message that proves the wanted one has come.
    for (const Logged& l : received())
        if (l.hwnd == hwnd && l.msg == msg)
            out.push_back(l);
    return out;
}

short xOf(LPARAM l) {
    // The cast to short keeps the sign: a low word of 0xFFFF is x = -1, not 65535.
    return static_cast<short>(LOWORD(static_cast<DWORD_PTR>(l)));
}

class InputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The log outlives a single test. It is emptied before the window is made, so that
        // messages left by an earlier test cannot satisfy a count.
        received().clear();
        w = makeWindow("输入", 50, 50, 400, 260);
        xid = shownAs(w.hwnd);
        ASSERT_NE(xid, 0u);
    }
    void TearDown() override {
        // A test may have had the window closed already, so the handle is checked first.
        if (IsWindow(w.hwnd))
            DestroyWindow(w.hwnd);
    }
    bool clickAt(HWND hwnd, POINT client) {
        // The move and the click go in one call, and --sync holds the click back until the pointer
        // has arrived.
        std::vector<std::string> args{"mousemove", "--sync"};
        for (auto& a : at(hwnd, client)) args.push_back(a);
        args.insert(args.end(), {"click", "1"});
        return xdo(args);
    }
    TestWindow w;
    unsigned long xid = 0;
};

TEST_F(InputTest, ClickOnButtonRunsItsCommand) {
    ASSERT_TRUE(clickAt(w.button, POINT{20, 10}));
    ASSERT_TRUE(settle([&] { return countOf(WM_COMMAND, w.hwnd) == 1; }));
    const Logged c = messagesOf(w.hwnd, WM_COMMAND).front();
    // A control's WM_COMMAND carries its id in the low word of wParam, the notification in the
    // high word and the control's handle in lParam.
    EXPECT_EQ(LOWORD(c.wParam), kButtonId);
    EXPECT_EQ(HIWORD(c.wParam), BN_CLICKED);
    EXPECT_EQ(reinterpret_cast<HWND>(c.lParam), w.button);
    // Beside the button the window itself gets the press, in its own
    // coordinates.
    ASSERT_TRUE(clickAt(w.hwnd, POINT{300, 200}));
    // The release comes after the press, so once it is logged the WM_LBUTTONDOWN read below is
    // there too.
    ASSERT_TRUE(settle([&] { return countOf(WM_LBUTTONUP, w.hwnd) == 1; }));
    const Logged down = messagesOf(w.hwnd, WM_LBUTTONDOWN).front();
    EXPECT_EQ(xOf(down.lParam), 300);
    EXPECT_EQ(HIWORD(static_cast<DWORD_PTR>(down.lParam)), 200);
    EXPECT_EQ(down.wParam & MK_LBUTTON, MK_LBUTTON);
    EXPECT_FALSE(down.shiftHeld);
    // Still the one command from the first click: the press beside the button added none.
    EXPECT_EQ(countOf(WM_COMMAND, w.hwnd), 1u);
}

TEST_F(InputTest, KeysHeldWithTheMouseAreInItsMessageAndTheKeyState) {
    // Not where another test left the pointer: a move there would wait.
    const auto p = at(w.hwnd, POINT{310, 180});
    // Shift is held for the first click only; the second comes after its release.
    ASSERT_TRUE(xdo({"mousemove", "--sync", p[0], p[1], "keydown", "shift", "click", "1", "keyup",
                     "shift", "click", "1"}));
    ASSERT_TRUE(settle([&] { return countOf(WM_LBUTTONUP, w.hwnd) == 2; }));
    const auto downs = messagesOf(w.hwnd, WM_LBUTTONDOWN);
    // The second press, at the same point, may come as a plain press or as a double click
    // depending on the time between them, so both sums are right: 2 + 0 or 1 + 1.
    ASSERT_EQ(downs.size() + countOf(WM_LBUTTONDBLCLK, w.hwnd), 2u);
    EXPECT_EQ(downs.front().wParam & MK_SHIFT, MK_SHIFT);
    EXPECT_TRUE(downs.front().shiftHeld);
    // GetKeyState sets the high bit of its short while a key is down, so a value of zero or more
    // means that shift is up again.
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
}

TEST_F(InputTest, TypingIntoAnEditGivesItsTextInGbk) {
    ASSERT_TRUE(clickAt(w.edit, POINT{5, 5}));
    // Two kinds of focus are needed: the edit must have the program's focus, and the top window
    // the display's, or the typed keys would go elsewhere.
    ASSERT_TRUE(settle([&] { return GetFocus() == w.edit; }));
    ASSERT_TRUE(xdo({"windowfocus", "--sync", std::to_string(xid)}));
    ASSERT_TRUE(xdo({"type", "--delay", "20", "Fax 12"}));
    ASSERT_TRUE(settle([&] { return textOf(w.edit) == "Fax 12"; })) << textOf(w.edit);
    // Characters beyond the keyboard's come through the key symbols the
    // display gives and reach the control as GBK bytes.
    ASSERT_TRUE(xdo({"type", "--delay", "40", vplat::gbkToUtf8("传真")}));
    EXPECT_TRUE(settle([&] { return textOf(w.edit) == "Fax 12传真"; })) << textOf(w.edit);
    ASSERT_TRUE(xdo({"key", "BackSpace"}));
    // One BackSpace takes away a whole character of two GBK bytes: 10 bytes become 8, with no lead
    // byte left over.
    EXPECT_TRUE(settle([&] { return textOf(w.edit) == "Fax 12传"; })) << textOf(w.edit);
}

TEST_F(InputTest, KeysComeAsVirtualKeysToTheFocus) {
    SetFocus(w.hwnd);
    ASSERT_TRUE(xdo({"windowfocus", "--sync", std::to_string(xid)}));
    ASSERT_TRUE(xdo({"key", "a", "F5", "Return"}));
    ASSERT_TRUE(settle([&] { return countOf(WM_KEYUP, w.hwnd) == 3; }));
    std::vector<WPARAM> downs;
    for (const Logged& l : messagesOf(w.hwnd, WM_KEYDOWN)) downs.push_back(l.wParam);
    // A key press carries the virtual key, which for a letter is its capital ('A' for the key a);
    // VK_F1 + 4 is F5.
    EXPECT_EQ(downs, (std::vector<WPARAM>{'A', VK_F1 + 4, VK_RETURN}));
    std::vector<WPARAM> chars;
    for (const Logged& l : messagesOf(w.hwnd, WM_CHAR)) chars.push_back(l.wParam);
    // Three keys give two characters, since F5 has none.
    EXPECT_EQ(chars, (std::vector<WPARAM>{'a', '\r'}));
    // In the lParam of a key release, bits 31 and 30 say that the key is going up and was down
    // before; bit 0 is the repeat count of 1.
    for (const Logged& l : messagesOf(w.hwnd, WM_KEYUP))
        EXPECT_EQ(static_cast<DWORD>(l.lParam) & 0xC0000001u, 0xC0000001u);
}

TEST_F(InputTest, DoubleClickWithinTheDistanceOnly) {
    const auto p = at(w.hwnd, POINT{300, 150});
    ASSERT_TRUE(
        xdo({"mousemove", "--sync", p[0], p[1], "click", "--repeat", "2", "--delay", "30", "1"}));
    ASSERT_TRUE(settle([&] { return countOf(WM_LBUTTONUP, w.hwnd) == 2; }));
    // The second press arrives as WM_LBUTTONDBLCLK in place of WM_LBUTTONDOWN, so two releases go
    // with one of each.
    EXPECT_EQ(countOf(WM_LBUTTONDOWN, w.hwnd), 1u);
    EXPECT_EQ(countOf(WM_LBUTTONDBLCLK, w.hwnd), 1u);
    // A third click starts again; a second one further away is no double.
    const auto q = at(w.hwnd, POINT{320, 150});
    ASSERT_TRUE(xdo({"click", "1", "mousemove", "--sync", q[0], q[1], "click", "1"}));
    ASSERT_TRUE(settle([&] { return countOf(WM_LBUTTONUP, w.hwnd) == 4; }));
    // One press from the double click and two new ones make 3. The last click is 20 pixels to the
    // right of the third, too far to pair with it.
    EXPECT_EQ(countOf(WM_LBUTTONDOWN, w.hwnd), 3u);
    EXPECT_EQ(countOf(WM_LBUTTONDBLCLK, w.hwnd), 1u);
}

TEST_F(InputTest, WheelTurnsWhatHasTheFocus) {
    SetFocus(w.hwnd);
    const auto p = at(w.hwnd, POINT{200, 120});
    // X reports the wheel as buttons: 4 is a turn up, 5 a turn down.
    ASSERT_TRUE(xdo({"mousemove", "--sync", p[0], p[1], "click", "4", "click", "5", "click", "5"}));
    ASSERT_TRUE(settle([&] { return countOf(WM_MOUSEWHEEL, w.hwnd) == 3; }));
    std::vector<short> deltas;
    for (const Logged& l : messagesOf(w.hwnd, WM_MOUSEWHEEL)) {
        // The delta is signed: -120 is stored as 0xFF88, which without the cast would read as
        // 65416.
        deltas.push_back(static_cast<short>(HIWORD(l.wParam)));
        // The wheel's point is on the screen.
        EXPECT_EQ(xOf(l.lParam), std::stoi(p[0]));
    }
    EXPECT_EQ(deltas, (std::vector<short>{120, -120, -120}));
}

TEST_F(InputTest, DragKeepsTheCaptureOutsideTheWindow) {
    const auto from = at(w.hwnd, POINT{200, 200});
    const auto to = at(w.hwnd, POINT{600, 400});  // beyond the window
    ASSERT_TRUE(xdo({"mousemove", "--sync", from[0], from[1], "mousedown", "1", "mousemove",
                     "--sync", to[0], to[1], "mouseup", "1"}));
    ASSERT_TRUE(settle([&] { return countOf(WM_LBUTTONUP, w.hwnd) == 1; }));
    EXPECT_EQ(GetCapture(), nullptr);
    // Needs a move that has both the outside x and the button held; a move before the press would
    // not count.
    bool movedOutside = false;
    for (const Logged& l : messagesOf(w.hwnd, WM_MOUSEMOVE))
        movedOutside = movedOutside || (xOf(l.lParam) == 600 && (l.wParam & MK_LBUTTON));
    EXPECT_TRUE(movedOutside);
    EXPECT_EQ(xOf(messagesOf(w.hwnd, WM_LBUTTONUP).front().lParam), 600);
    EXPECT_EQ(countOf(WM_CAPTURECHANGED, w.hwnd), 1u);
}

TEST_F(InputTest, CursorIsTheOneSetCursorSets) {
    const auto p = at(w.hwnd, POINT{250, 150});
    ASSERT_TRUE(xdo({"mousemove", "--sync", p[0], p[1]}));
    ASSERT_TRUE(settle([&] { return countOf(WM_MOUSEMOVE, w.hwnd) > 0; }));
    // The class's arrow, set on the way in, is on the screen now.
    vplat::display::syncForTesting();
    // Kept as the reference for both comparisons below; an empty picture would make them say
    // nothing.
    const auto arrow = cursorNow();
    ASSERT_FALSE(arrow.empty());
    SetCursor(LoadCursorA(nullptr, IDC_IBEAM));
    EXPECT_TRUE(settle([&] { return cursorNow() != arrow; }));
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_TRUE(settle([&] { return cursorNow() == arrow; }));
}

TEST_F(InputTest, WindowManagerCloseIsWmClose) {
    askToClose(xid);
    // The close request ends in the window's destruction, so TearDown finds no window to destroy.
    ASSERT_TRUE(settle([&] { return !IsWindow(w.hwnd); }));
    EXPECT_EQ(countOf(WM_CLOSE), 1u);
    EXPECT_TRUE(settle([&] { return mapState(xid) == MapState::Gone; }));
}

}  // namespace
