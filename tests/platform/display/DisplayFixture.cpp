/*
 * Starts an X server and the display layer once for the whole test process, and gives the tests
 * windows that log their messages. The window procedure appends to one shared log, which countOf
 * searches. Input is sent by running xdotool against the server's display, so it reaches the
 * windows the way a user's would. The waiting helpers poll with a bound, since the X server works
 * in its own time.
 */
#include "tests/platform/display/DisplayFixture.h"

#include <cstdlib>

#include "platform/mfc/DialogManager.h"
#include "platform/mfc/DialogMessages.h"

namespace displaytest {

namespace {

LRESULT testProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            RECT rc{};
            GetClientRect(hwnd, &rc);
            // Bands of colour and a text, so that a misplaced pixel shows.
            const COLORREF colours[] = {RGB(200, 30, 30), RGB(30, 160, 40), RGB(20, 40, 190),
                                        RGB(240, 220, 90)};
            for (int i = 0; i < 4; ++i) {
                // Each band starts where the one before ends, so rounding leaves no gap: a width
                // of 422 gives edges at 0, 105, 211, 316 and 422.
                RECT band{rc.right * i / 4, 0, rc.right * (i + 1) / 4, rc.bottom};
                HBRUSH b = CreateSolidBrush(colours[i]);
                FillRect(dc, &band, b);
                DeleteObject(b);
            }
            SetBkMode(dc, TRANSPARENT);
            // The length is in bytes: two characters of two bytes, a blank and seven letters make
            // 12.
            TextOutA(dc, 20, rc.bottom - 40, "显示 Display", 12);
            EndPaint(hwnd, &ps);
            break;
        }
        case WM_CLOSE:
            received().push_back({hwnd, msg, wParam, lParam, false});
            DestroyWindow(hwnd);
            return 0;
        case WM_COMMAND:
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_MOUSEWHEEL:
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_CHAR:
        case WM_CAPTURECHANGED:
            // GetKeyState is negative while the key is down.
            received().push_back({hwnd, msg, wParam, lParam, GetKeyState(VK_SHIFT) < 0});
            // With the capture, a release outside the window still comes here. Letting go of it
            // brings WM_CAPTURECHANGED, which is logged as well.
            if (msg == WM_LBUTTONDOWN)
                SetCapture(hwnd);
            if (msg == WM_LBUTTONUP && GetCapture() == hwnd)
                ReleaseCapture();
            return 0;
        default:
            // Private messages of the window class are logged, too; those from WM_APP on go to the
            // default procedure.
            if (msg >= WM_USER && msg < WM_APP) {
                received().push_back({hwnd, msg, wParam, lParam, false});
                return 0;
            }
            break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// The static makes the registration happen once, at the first window. The control classes are
// registered along with it, as makeWindow needs Button and Edit.
const char* testClass() {
    static const bool registered = [] {
        WNDCLASSA wc{};
        // Without this style a second quick press would come as another WM_LBUTTONDOWN and not as
        // a double click.
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = testProc;
        wc.lpszClassName = "DisplayTestWindow";
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        RegisterClassA(&wc);
        vplat::mfc::registerControlClasses();
        return true;
    }();
    (void)registered;
    return "DisplayTestWindow";
}

class XEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        // The order counts: the server must run before its display name goes into DISPLAY, and the
        // layer starts last, on that display.
        ASSERT_TRUE(server().start()) << "Xvfb did not start";
        ::setenv("DISPLAY", server().display().c_str(), 1);
        ::unsetenv("VELMORA_HEADLESS");
        ASSERT_TRUE(vplat::display::start());
    }
    // The server goes with the process: stopping it here would end this
    // process as a lost display ends a program, before its results are out.
};

// Runs before main, so the environment is known before the first test. GoogleTest owns the object
// and deletes it.
const auto* g_environment = ::testing::AddGlobalTestEnvironment(new XEnvironment);

}  // namespace

XServer& server() {
    static XServer* s = new XServer;
    return *s;
}

std::vector<Logged>& received() {
    static std::vector<Logged> log;
    return log;
}

// Without a window it counts the message for all of them. The log is not emptied here, so messages
// of earlier tests count too unless the caller clears it.
size_t countOf(UINT msg, HWND hwnd) {
    size_t n = 0;
    for (const Logged& l : received()) n += l.msg == msg && (!hwnd || l.hwnd == hwnd);
    return n;
}

TestWindow makeWindow(const char* title, int x, int y, int width, int height) {
    TestWindow w;
    w.hwnd = CreateWindowExA(0, testClass(), title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, y, width,
                             height, nullptr, nullptr, nullptr, nullptr);
    // For a child window the menu argument carries the control's id.
    w.button =
        CreateWindowExA(0, "Button", "确定", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10, 90, 26,
                        w.hwnd, reinterpret_cast<HMENU>(kButtonId), nullptr, nullptr);
    w.edit =
        CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 10, 50,
                        200, 24, w.hwnd, reinterpret_cast<HMENU>(kEditId), nullptr, nullptr);
    return w;
}

bool xdo(const std::vector<std::string>& args) {
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv, server().display()) == 0;
}

std::vector<std::string> at(HWND hwnd, POINT client) {
    ClientToScreen(hwnd, &client);
    return {std::to_string(client.x), std::to_string(client.y)};
}

// Does not pump messages, so it suits a thread other than the window's. An xid of 0 never matches,
// because 0 is also the answer when no window has the keyboard.
bool awaitFocus(unsigned long xid) {
    for (int i = 0; i < 3000; ++i) {
        if (xid && inputFocus() == xid)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// Pumps while it waits, so call it on the window's own thread. The result is 0 when no X window
// came.
unsigned long shownAs(HWND hwnd) {
    unsigned long xid = 0;
    settle([&] { return (xid = vplat::display::xWindowForTesting(hwnd)) != 0; });
    settle([&] { return mapState(xid) == MapState::Viewable; });
    return xid;
}

}  // namespace displaytest
