/*
 * Runs one person dialog, built from a template in code, through a test driver that plays the
 * user, and checks what reaches the dialog's members, its controls and the windows around it. A
 * test makes the driver first and queues its steps with onModalDialog before calling DoModal,
 * because DoModal returns only when the dialog has closed. The queued steps then run inside the
 * modal loop. Data goes from the members through DoDataExchange to the controls and comes back the
 * same way on OK or UpdateData(TRUE). Modeless tests use Create instead and call the dialog
 * directly. The last tests check the driver itself by expecting its failures.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "platform/mfc/Mfc.h"
#include "platform/testdriver/TestDriver.h"

namespace {

constexpr UINT IDD_PERSON = 9001;
constexpr int IDC_NAME = 1001;
constexpr int IDC_AGE = 1002;
constexpr int IDC_CHECK = 1003;
constexpr int IDC_RADIO1 = 1004;
constexpr int IDC_RADIO2 = 1005;
constexpr int IDC_RADIO3 = 1006;
constexpr int IDC_LIST = 1007;
constexpr int IDC_COMBO = 1008;
constexpr int IDC_HIDDEN = 1009;
constexpr int IDC_AFTER = 1010;

// Runs again for each PersonDialog constructed, so registering the same id repeatedly has to work.
void registerPersonDialog() {
    vplat::mfc::DialogTemplate t;
    t.id = IDD_PERSON;
    t.caption = "人员";
    t.style = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
    t.cx = 200;
    t.cy = 180;
    // The order here is also the tab order. WS_GROUP on the first radio button opens the group and
    // WS_GROUP on the list box ends it, so the three buttons exclude one another while the check
    // box before them stays outside.
    t.items = {
        {"Edit", IDC_NAME, "", ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER, 10, 10, 100, 12},
        {"Edit", IDC_AGE, "", ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER, 10, 26, 40, 12},
        {"Button", IDC_CHECK, "已婚", BS_AUTOCHECKBOX | WS_TABSTOP, 10, 42, 60, 10},
        {"Button", IDC_RADIO1, "一", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 10, 56, 30, 10},
        {"Button", IDC_RADIO2, "二", BS_AUTORADIOBUTTON, 45, 56, 30, 10},
        {"Button", IDC_RADIO3, "三", BS_AUTORADIOBUTTON, 80, 56, 30, 10},
        {"ListBox", IDC_LIST, "", LBS_NOTIFY | WS_TABSTOP | WS_GROUP, 10, 70, 80, 40},
        {"ComboBox", IDC_COMBO, "", CBS_DROPDOWNLIST | WS_TABSTOP, 100, 70, 80, 60},
        {"Edit", IDC_HIDDEN, "", ES_AUTOHSCROLL, 10, 115, 40, 12, 0, true},
        {"Edit", IDC_AFTER, "", ES_AUTOHSCROLL | WS_TABSTOP, 60, 115, 40, 12},
        {"Button", IDOK, "确定", BS_DEFPUSHBUTTON | WS_TABSTOP, 40, 150, 50, 14},
        {"Button", IDCANCEL, "取消", BS_PUSHBUTTON | WS_TABSTOP, 100, 150, 50, 14},
    };
    vplat::mfc::registerDialog(t);
}

// The initial member values are chosen so that each control has something to show on loading, and
// the tests compare against them. Changing one breaks the expectations on loading and cancelling.
class PersonDialog : public CDialog {
  public:
    // The base takes only the id, so it is enough that the template is registered before DoModal
    // or Create looks it up.
    PersonDialog() : CDialog(IDD_PERSON) { registerPersonDialog(); }

    CString m_name = "张三";
    int m_age = 30;
    int m_married = 0;
    // Position in the radio group, counted from 0: 1 stands for IDC_RADIO2.
    int m_choice = 1;
    int m_list = 2;
    // Only the beginning of an entry. After OK it holds the full text of the entry picked.
    CString m_combo = "be";
    // Bound to the hidden edit, to show that a value survives the trip through a control the user
    // never sees.
    CString m_hidden = "secret";
    CString m_after;
    int m_inits = 0;

    // The lists are filled before the base call, because the base loads the members into the
    // controls. With empty lists, index 2 and the prefix "be" would find nothing to select.
    BOOL OnInitDialog() override {
        ++m_inits;
        for (const char* s : {"red", "green", "blue"})
            SendDlgItemMessage(IDC_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        for (const char* s : {"alpha", "beta", "gamma"})
            SendDlgItemMessage(IDC_COMBO, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        return CDialog::OnInitDialog();
    }
    // Serves both directions; dx tells whether to load or take back. The name comes before the
    // age, so it has already been read by the time an age is refused.
    void DoDataExchange(CDataExchange* dx) override {
        DDX_Text(dx, IDC_NAME, m_name);
        DDX_Text(dx, IDC_AGE, m_age);
        DDX_Check(dx, IDC_CHECK, m_married);
        DDX_Radio(dx, IDC_RADIO1, m_choice);
        DDX_LBIndex(dx, IDC_LIST, m_list);
        DDX_CBString(dx, IDC_COMBO, m_combo);
        DDX_Text(dx, IDC_HIDDEN, m_hidden);
        DDX_Text(dx, IDC_AFTER, m_after);
    }
    // Works only while the dialog's window exists, since it looks the control up under m_hWnd.
    HWND item(int id) const { return ::GetDlgItem(m_hWnd, id); }
};

// A window of the same thread that counts its timers and posted messages.
class CountingWnd : public CWnd {
  public:
    int timers = 0;
    int posted = 0;
    // No WS_VISIBLE: the window needs only a handle to receive timers and posted messages or to
    // act as an owner.
    BOOL make() {
        return CreateEx(0, AfxRegisterWndClass(0), "counting", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                        nullptr, nullptr);
    }
    void OnTimer(UINT_PTR) { ++timers; }
    LRESULT OnPing(WPARAM, LPARAM) {
        ++posted;
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

// Without these entries the messages would go to the base class and both counters would stay at 0.
BEGIN_MESSAGE_MAP(CountingWnd, CWnd)
ON_WM_TIMER()
ON_MESSAGE(WM_APP + 1, OnPing)
END_MESSAGE_MAP()

TEST(DialogTest, OkTakesEveryControlBackAndReturnsIdOk) {
    vplat::TestDriver driver;
    PersonDialog dlg;
    driver.onModalDialog([&](CWnd*) {
        // Loaded from the members first.
        EXPECT_EQ(vplat::TestDriver::info(dlg.item(IDC_NAME)).text, "张三");
        EXPECT_EQ(vplat::TestDriver::info(dlg.item(IDC_AGE)).text, "30");
        // m_choice is 1, hence the second button of the group.
        EXPECT_EQ(vplat::TestDriver::info(dlg.item(IDC_RADIO2)).checked, BST_CHECKED);
        EXPECT_EQ(vplat::TestDriver::info(dlg.item(IDC_LIST)).selected, 2);
        // "be" picks the first entry that begins with it.
        EXPECT_EQ(vplat::TestDriver::info(dlg.item(IDC_COMBO)).text, "beta");
        driver.type(dlg.item(IDC_NAME), "李四");
        driver.type(dlg.item(IDC_AGE), "42");
        driver.click(dlg.item(IDC_CHECK));
        driver.click(dlg.item(IDC_RADIO3));
        driver.pick(dlg.item(IDC_LIST), "red");
        driver.pick(dlg.item(IDC_COMBO), "gamma");
        // OK reads the controls back into the members before it closes the dialog, so nothing
        // above has changed a member yet.
        driver.click(dlg.item(IDOK));
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_inits, 1);
    EXPECT_EQ(dlg.m_name, "李四");
    EXPECT_EQ(dlg.m_age, 42);
    EXPECT_EQ(dlg.m_married, 1);
    // The third button has position 2, and "red" was the first string added to the list, so its
    // index is 0.
    EXPECT_EQ(dlg.m_choice, 2);
    EXPECT_EQ(dlg.m_list, 0);
    EXPECT_EQ(dlg.m_combo, "gamma");
    EXPECT_EQ(dlg.m_hidden, "secret");
    // The window is gone once DoModal returns, but the members can still be read.
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

TEST(DialogTest, RadioButtonsOfAGroupCheckOneAnother) {
    vplat::TestDriver driver;
    PersonDialog dlg;
    driver.onModalDialog([&](CWnd*) {
        // The second button was checked on loading, so this click has to clear it.
        driver.click(dlg.item(IDC_RADIO1));
        EXPECT_EQ(vplat::TestDriver::info(dlg.item(IDC_RADIO1)).checked, BST_CHECKED);
        EXPECT_EQ(vplat::TestDriver::info(dlg.item(IDC_RADIO2)).checked, BST_UNCHECKED);
        EXPECT_EQ(vplat::TestDriver::info(dlg.item(IDC_RADIO3)).checked, BST_UNCHECKED);
        // The check box outside the group is left alone.
        driver.click(dlg.item(IDC_CHECK));
        driver.click(dlg.item(IDC_RADIO3));
        EXPECT_EQ(vplat::TestDriver::info(dlg.item(IDC_RADIO1)).checked, BST_UNCHECKED);
        EXPECT_EQ(vplat::TestDriver::info(dlg.item(IDC_CHECK)).checked, BST_CHECKED);
        driver.click(dlg.item(IDOK));
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_choice, 2);
}

TEST(DialogTest, CancelAndEscapeLeaveTheMembersAsTheyWere) {
    vplat::TestDriver driver;
    for (bool escape : {false, true}) {
        // A fresh dialog for each way of closing, so the second round starts from the initial name
        // again.
        PersonDialog dlg;
        driver.onModalDialog([&](CWnd*) {
            // The new text stays in the control alone: cancelling closes without the read back
            // that OK does.
            driver.type(dlg.item(IDC_NAME), "王五");
            if (escape)
                driver.pressKey(dlg.item(IDC_NAME), VK_ESCAPE);
            else
                driver.click(dlg.item(IDCANCEL));
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(dlg.m_name, "张三");
    }
}

TEST(DialogTest, EnterPressesTheDefaultButton) {
    vplat::TestDriver driver;
    PersonDialog dlg;
    driver.onModalDialog([&](CWnd*) {
        driver.type(dlg.item(IDC_AGE), "7");
        // The focus is in an edit, not on a button, so Enter goes to the BS_DEFPUSHBUTTON control,
        // IDOK, and the 7 is taken over as with a click.
        driver.pressKey(dlg.item(IDC_AGE), VK_RETURN);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_age, 7);
}

TEST(DialogTest, TabMovesAlongTheTabStopsAndSkipsHiddenControls) {
    vplat::TestDriver driver;
    PersonDialog dlg;
    driver.onModalDialog([&](CWnd*) {
        // The first tab stop has the focus after initialisation.
        EXPECT_EQ(::GetFocus(), dlg.item(IDC_NAME));
        driver.pressKey(dlg.item(IDC_NAME), VK_TAB);
        EXPECT_EQ(::GetFocus(), dlg.item(IDC_AGE));
        ::SetFocus(dlg.item(IDC_COMBO));
        // IDC_HIDDEN comes next in the template, so the focus has to pass over it to reach
        // IDC_AFTER.
        driver.pressKey(dlg.item(IDC_COMBO), VK_TAB);
        EXPECT_EQ(::GetFocus(), dlg.item(IDC_AFTER));
        driver.holdKey(VK_SHIFT, true);
        driver.pressKey(dlg.item(IDC_AFTER), VK_TAB);
        // Shift is released before the click so that later input does not run with it held.
        driver.holdKey(VK_SHIFT, false);
        EXPECT_EQ(::GetFocus(), dlg.item(IDC_COMBO));
        driver.click(dlg.item(IDCANCEL));
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST(DialogTest, RefusedIntegerShowsThePlatformsMessageAndKeepsFocusOnTheControl) {
    vplat::TestDriver driver;
    PersonDialog dlg;
    driver.onModalDialog([&](CWnd*) {
        driver.type(dlg.item(IDC_NAME), "赵六");
        driver.type(dlg.item(IDC_AGE), "4x2");
        // The answer must be queued before the click, as the message box opens while the click on
        // OK is still being handled.
        driver.answerMessageBox(IDOK, vplat::mfc::kParseIntText);
        driver.click(dlg.item(IDOK));
        // Still open, the focus back on the refused text, all of it selected.
        EXPECT_TRUE(::IsWindowVisible(dlg.m_hWnd));
        EXPECT_EQ(::GetFocus(), dlg.item(IDC_AGE));
        DWORD s = 0, e = 0;
        ::SendMessageA(dlg.item(IDC_AGE), EM_GETSEL, reinterpret_cast<WPARAM>(&s),
                       reinterpret_cast<LPARAM>(&e));
        EXPECT_EQ(s, 0u);
        // "4x2" has three characters, so a selection from 0 to 3 covers all of it.
        EXPECT_EQ(e, 3u);
        driver.type(dlg.item(IDC_AGE), "55");
        driver.click(dlg.item(IDOK));
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // One box only: the second OK, with "55", raised no complaint.
    ASSERT_EQ(driver.messageBoxes().size(), 1u);
    EXPECT_EQ(driver.messageBoxes()[0].text, vplat::mfc::kParseIntText);
    EXPECT_EQ(dlg.m_age, 55);
    EXPECT_EQ(dlg.m_name, "赵六");
}

// A refused number must make UpdateData return FALSE; value counts only where taken is true.
TEST(DialogTest, NumbersTakeBlanksAroundThemAndRefuseWhatIsNotANumber) {
    struct Case {
        const char* text;
        bool taken;
        int value;
    };
    // "1e3" has a letter after its first digit, and 99999999999 is above 2147483647, the largest
    // 32-bit int. Blanks on either side and a leading sign are accepted.
    const Case cases[] = {{" 12 ", true, 12}, {"-3", true, -3},          {"", false, 0},
                          {"1e3", false, 0},  {"99999999999", false, 0}, {"+8", true, 8}};
    vplat::TestDriver driver;
    for (const Case& c : cases) {
        PersonDialog dlg;
        // Modeless, so that UpdateData can be called straight from the test and its result
        // checked.
        ASSERT_TRUE(dlg.Create(IDD_PERSON));
        dlg.SetDlgItemText(IDC_AGE, c.text);
        // Queued only for refused texts. For the others a message box would be unexpected, and the
        // driver reports that as a failure.
        if (!c.taken)
            driver.answerMessageBox(IDOK, vplat::mfc::kParseIntText);
        EXPECT_EQ(dlg.UpdateData(TRUE), c.taken) << c.text;
        if (c.taken) {
            EXPECT_EQ(dlg.m_age, c.value) << c.text;
        }
        dlg.DestroyWindow();
    }
}

TEST(DialogTest, AMissingTemplateMakesDoModalFail) {
    vplat::TestDriver driver;
    // No template is registered under this id here, so there is no window to run and no step to
    // queue.
    CDialog dlg(424242);
    EXPECT_EQ(dlg.DoModal(), -1);
}

TEST(DialogTest, AModalDialogDoesNotStopTheOtherWindowsOfItsThread) {
    vplat::TestDriver driver;
    CountingWnd other;
    ASSERT_TRUE(other.make());
    other.SetTimer(5, 100);
    PersonDialog dlg;
    // The first step only posts and moves the clock: the modal loop itself
    // must deliver the posted message and the timer before the second step.
    driver.onModalDialog([&](CWnd*) {
        other.PostMessage(WM_APP + 1);
        // The timer's period is 100, so 150 passes its first due time but not the second at 200:
        // exactly one tick is expected.
        driver.clock().advance(150);
    });
    driver.onModalDialog([&](CWnd*) {
        EXPECT_EQ(other.posted, 1);
        EXPECT_EQ(other.timers, 1);
        // This step has to close the dialog, otherwise DoModal would not return.
        dlg.EndDialog(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    other.DestroyWindow();
}

TEST(DialogTest, TheOwnerTakesNoInputWhileTheDialogIsUp) {
    vplat::TestDriver driver;
    CountingWnd owner;
    ASSERT_TRUE(owner.make());
    PersonDialog dlg;
    // Must be set before DoModal, which disables the owner on the way in and enables it again on
    // the way out.
    dlg.m_pParentWnd = &owner;
    driver.onModalDialog([&](CWnd*) {
        EXPECT_FALSE(::IsWindowEnabled(owner.m_hWnd));
        EXPECT_EQ(::GetWindow(dlg.m_hWnd, GW_OWNER), owner.m_hWnd);
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(::IsWindowEnabled(owner.m_hWnd));
    owner.DestroyWindow();
}

TEST(DialogTest, AModelessDialogStaysUntilDestroyed) {
    vplat::TestDriver driver;
    PersonDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_PERSON));
    // Create has already run OnInitDialog when it returns, with no message loop needed.
    EXPECT_EQ(dlg.m_inits, 1);
    EXPECT_FALSE(dlg.IsModal());
    driver.type(dlg.item(IDC_NAME), "孙七");
    EXPECT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.m_name, "孙七");
    // Kept because DestroyWindow clears m_hWnd, and the handle is still needed to ask whether the
    // window exists.
    HWND h = dlg.m_hWnd;
    dlg.DestroyWindow();
    EXPECT_FALSE(::IsWindow(h));
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

TEST(DialogTest, TheDriverFailsOnAMessageBoxItDidNotExpect) {
    // The macro passes only on exactly one failure containing the given text. The inner EXPECT_EQ
    // must therefore hold, which means that an unexpected Yes/No box still returns IDYES.
    EXPECT_NONFATAL_FAILURE(
        {
            vplat::TestDriver driver;
            EXPECT_EQ(AfxMessageBox("意外", MB_YESNO), IDYES);
        },
        "nobody expected");
}

TEST(DialogTest, TheDriverFailsOnADialogItDidNotExpectAndClosesIt) {
    // Declared outside the block so that it outlives the dialog. IDCANCEL at the end shows that
    // the driver closed the dialog instead of leaving DoModal waiting.
    int result = 0;
    EXPECT_NONFATAL_FAILURE(
        {
            vplat::TestDriver driver;
            PersonDialog dlg;
            result = dlg.DoModal();
        },
        "nobody expected");
    EXPECT_EQ(result, IDCANCEL);
}

TEST(DialogTest, AClickOnADisabledControlFailsTheTest) {
    vplat::TestDriver driver;
    PersonDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_PERSON));
    ::EnableWindow(dlg.item(IDC_CHECK), FALSE);
    // The click must report the failure and also leave the check box as it was, which the next
    // line checks.
    EXPECT_NONFATAL_FAILURE(driver.click(dlg.item(IDC_CHECK)), "hidden or disabled");
    EXPECT_EQ(vplat::TestDriver::info(dlg.item(IDC_CHECK)).checked, BST_UNCHECKED);
    dlg.DestroyWindow();
}

}  // namespace
