// Mnemonics of dialogs: Alt with the marked letter of a control's text acts
// on that control; the letter alone does too where the focus takes no
// characters.
#include <gtest/gtest.h>

#include "platform/mfc/Mfc.h"
#include "platform/testdriver/TestDriver.h"

namespace {

constexpr UINT IDD_MARKS = 9011;
constexpr int IDC_NAME = 1001;
constexpr int IDC_MARRIED = 1002;
constexpr int IDC_APPLY = 1003;
constexpr int IDC_PLAIN = 1004;

class MarksDialog : public CDialog {
  public:
    MarksDialog() : CDialog(IDD_MARKS) {
        vplat::mfc::DialogTemplate t;
        t.id = IDD_MARKS;
        t.caption = "助记符";
        t.style = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
        t.cx = 200;
        t.cy = 100;
        t.items = {
            {"Static", -1, "姓名(&N):", SS_LEFT, 10, 10, 40, 8},
            {"Edit", IDC_NAME, "", ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER, 55, 8, 100, 12},
            {"Button", IDC_MARRIED, "已婚(&M)", BS_AUTOCHECKBOX | WS_TABSTOP, 10, 26, 60, 10},
            {"Static", IDC_PLAIN, "收&&发", SS_LEFT, 10, 40, 40, 8},
            {"Button", IDC_APPLY, "应用(&A)", BS_PUSHBUTTON | WS_TABSTOP, 10, 80, 50, 14},
            {"Button", IDOK, "确定", BS_DEFPUSHBUTTON | WS_TABSTOP, 80, 80, 50, 14},
            {"Button", IDCANCEL, "取消", BS_PUSHBUTTON | WS_TABSTOP, 140, 80, 50, 14},
        };
        vplat::mfc::registerDialog(t);
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        if (LOWORD(wParam) == IDC_APPLY && HIWORD(wParam) == BN_CLICKED) {
            ++applied;
            return TRUE;
        }
        return CDialog::OnCommand(wParam, lParam);
    }
    HWND item(int id) const { return ::GetDlgItem(m_hWnd, id); }
    int applied = 0;
};

// A character as the loop's TranslateMessage makes it of a key, Alt held or
// not, to the control with the focus.
void character(vplat::TestDriver& driver, UINT msg, char c) {
    const LPARAM bits = msg == WM_SYSCHAR ? LPARAM{1} | (LPARAM{1} << 29) : LPARAM{1};
    ::PostMessageA(::GetFocus(), msg, static_cast<unsigned char>(c), bits);
    driver.pump();
}

TEST(DialogMnemonicTest, AltWithAMarkedLetterActsOnItsControl) {
    vplat::TestDriver driver;
    MarksDialog dlg;
    driver.onModalDialog([&](CWnd*) {
        ASSERT_EQ(::GetFocus(), dlg.item(IDC_NAME));
        // A check box takes the focus and turns.
        character(driver, WM_SYSCHAR, 'm');
        EXPECT_EQ(::GetFocus(), dlg.item(IDC_MARRIED));
        EXPECT_EQ(::SendMessageA(dlg.item(IDC_MARRIED), BM_GETCHECK, 0, 0), BST_CHECKED);
        // The check box takes no characters: the letter alone is enough,
        // and a label gives the focus to the field after it.
        character(driver, WM_CHAR, 'N');
        EXPECT_EQ(::GetFocus(), dlg.item(IDC_NAME));
        // An edit takes its characters as text.
        character(driver, WM_CHAR, 'a');
        char name[16] = {};
        ::GetWindowTextA(dlg.item(IDC_NAME), name, sizeof name);
        EXPECT_STREQ(name, "a");
        EXPECT_EQ(dlg.applied, 0);
        // A push button is pressed; "&&" marks nothing; no control has x.
        character(driver, WM_SYSCHAR, 'a');
        EXPECT_EQ(dlg.applied, 1);
        character(driver, WM_SYSCHAR, '&');
        character(driver, WM_SYSCHAR, 'x');
        EXPECT_EQ(dlg.applied, 1);
        driver.click(dlg.item(IDCANCEL));
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

}  // namespace
