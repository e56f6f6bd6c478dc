// The keyboard answers dialogs on the display as on the platform: Enter the
// default button, Escape cancels, Tab goes from control to control, Alt with
// a mnemonic acts on its control. No window manager runs: the dialog takes
// the keyboard because the layer gives it.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/mfc/Mfc.h"
#include "tests/platform/display/DisplayFixture.h"

using namespace displaytest;

namespace {

constexpr UINT IDD_CARD = 9102;
constexpr int IDC_NAME = 1001;
constexpr int IDC_NUMBER = 1002;
constexpr int IDC_APPLY = 1003;

// The dialog under test. It keeps what the user's keys led to, so that the test can read it after
// the windows are gone.
class CardDialog : public CDialog {
  public:
    // The base class gets only the id; the template under that id is registered here, before the
    // test calls DoModal.
    CardDialog() : CDialog(IDD_CARD, nullptr) {
        vplat::mfc::DialogTemplate t;
        t.id = IDD_CARD;
        t.caption = "名片";
        t.style = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
        t.x = 200;
        t.y = 150;
        t.cx = 200;
        t.cy = 90;
        // The order matters twice. Tab follows it: name, number, apply, OK, cancel. A label's
        // mnemonic goes to the control after it, so each label stands right before its field.
        t.items = {
            {"Static", -1, "名称(&N):", SS_LEFT, 7, 9, 40, 8},
            {"Edit", IDC_NAME, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 50, 7, 140, 14},
            {"Static", -1, "号码(&U):", SS_LEFT, 7, 29, 40, 8},
            {"Edit", IDC_NUMBER, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 50, 27, 140, 14},
            {"Button", IDC_APPLY, "应用(&A)", BS_PUSHBUTTON | WS_TABSTOP, 7, 65, 50, 14},
            {"Button", IDOK, "确定", BS_DEFPUSHBUTTON | WS_TABSTOP, 85, 65, 50, 14},
            {"Button", IDCANCEL, "取消", BS_PUSHBUTTON | WS_TABSTOP, 140, 65, 50, 14},
        };
        vplat::mfc::registerDialog(t);
    }
    // Hands the window to the user's thread, which polls for it; hence the atomic.
    BOOL OnInitDialog() override {
        shown = m_hWnd;
        return CDialog::OnInitDialog();
    }
    // The Apply button is counted and handled here, so the dialog stays open and can be pressed
    // again.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        if (LOWORD(wParam) == IDC_APPLY && HIWORD(wParam) == BN_CLICKED) {
            ++applied;
            return TRUE;
        }
        return CDialog::OnCommand(wParam, lParam);
    }
    // The texts are read before the base class ends the dialog, while the controls still exist.
    // Cancelling does not come here, so the cancelled cases expect empty texts even after typing.
    void OnOK() override {
        name = text(IDC_NAME);
        number = text(IDC_NUMBER);
        CDialog::OnOK();
    }
    std::string text(int id) {
        char buf[128] = {};
        GetDlgItemText(id, buf, sizeof buf);
        return buf;
    }
    std::atomic<HWND> shown{nullptr};
    int applied = 0;
    std::string name;
    std::string number;
};

// One step of the user's: keys by name, or a text typed.
struct Step {
    bool typed;
    std::string what;
};
// A key or a chord by its xdotool name, such as Return or alt+u.
Step keys(std::string k) {
    return {false, std::move(k)};
}
Step typed(std::string t) {
    return {true, std::move(t)};
}

struct KeysCase {
    const char* name;
    std::vector<Step> steps;
    int result;
    std::string nameText;
    std::string numberText;
    int applied;
};

class DialogKeys : public ::testing::TestWithParam<KeysCase> {};

// DoModal holds this thread until the dialog ends, so the keys have to come from a second thread
// that is started before it.
TEST_P(DialogKeys, AnswerTheDialog) {
    const KeysCase& c = GetParam();
    CardDialog dlg;
    std::atomic<bool> focused{false};
    std::thread user([&] {
        HWND d = nullptr;
        // The window handle comes first and its X window later, so each is polled for in turn,
        // 3000 times with 2 ms between, about 6 seconds.
        for (int i = 0; i < 3000 && !(d = dlg.shown.load()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        unsigned long xid = 0;
        for (int i = 0; i < 3000 && !(xid = vplat::display::xWindowForTesting(d)); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // Keys go to whatever window has the keyboard, so nothing is sent before the dialog has
        // it.
        if (!(focused = awaitFocus(xid))) {
            // Ends the dialog as a window manager would, so that the test
            // fails rather than hangs.
            askToClose(xid);
            return;
        }
        for (const Step& s : c.steps)
            if (s.typed)
                xdo({"type", "--delay", "30", s.what});
            else
                xdo({"key", "--delay", "30", s.what});
    });
    const int result = static_cast<int>(dlg.DoModal());
    // The thread uses dlg and focused by reference, so it must be over before the results are
    // judged and these go out of scope.
    user.join();
    ASSERT_TRUE(focused) << "the dialog never had the keyboard";
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(dlg.name, c.nameText);
    EXPECT_EQ(dlg.number, c.numberText);
    EXPECT_EQ(dlg.applied, c.applied);
}

// In the last case two Tabs go from the name over the number to Apply. Return then presses Apply
// and not the default OK, so applied is 1 and the dialog stays open until Escape ends it with
// IDCANCEL.
INSTANTIATE_TEST_SUITE_P(
    Cases, DialogKeys,
    ::testing::Values(
        KeysCase{"EnterPressesTheDefaultButton", {typed("Li"), keys("Return")}, IDOK, "Li", "", 0},
        KeysCase{"EscapeCancels", {typed("Li"), keys("Escape")}, IDCANCEL, "", "", 0},
        KeysCase{"TabGoesToTheNextControl",
                 {typed("Li"), keys("Tab"), typed("5551234"), keys("Return")},
                 IDOK,
                 "Li",
                 "5551234",
                 0},
        KeysCase{"AltWithALabelsMnemonicFocusesItsField",
                 {keys("alt+u"), typed("88"), keys("alt+n"), typed("Wu"), keys("Return")},
                 IDOK,
                 "Wu",
                 "88",
                 0},
        KeysCase{"AltWithAButtonsMnemonicPressesIt",
                 {keys("alt+a"), keys("alt+a"), keys("Escape")},
                 IDCANCEL,
                 "",
                 "",
                 2},
        KeysCase{"EnterOnAFocusedButtonPressesThatOne",
                 {keys("Tab"), keys("Tab"), keys("Return"), keys("Escape")},
                 IDCANCEL,
                 "",
                 "",
                 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
