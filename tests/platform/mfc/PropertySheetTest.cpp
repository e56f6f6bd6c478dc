/*
 * Runs a property sheet of two number pages and checks when pages are made, when their values are
 * read, and what OK, Apply and Cancel do to them. Each test gives the driver a callback that plays
 * the user while DoModal is running, and the callback has to press a closing button for DoModal to
 * return. Pages count the calls they get, so the counts can be checked after the windows are gone.
 */
#include <gtest/gtest.h>

#include "platform/mfc/Mfc.h"
#include "platform/mfc/PropertySheet.h"
#include "platform/testdriver/TestDriver.h"

namespace {

constexpr UINT IDD_PAGE_A = 9101;
constexpr UINT IDD_PAGE_B = 9102;
constexpr int IDC_VALUE = 1001;

// Builds the page's template in code: a child dialog with one edit field. The caption becomes the
// tab's text unless the page sets a title of its own.
void registerPage(UINT id, const char* caption) {
    vplat::mfc::DialogTemplate t;
    t.id = id;
    t.caption = caption;
    t.style = WS_CHILD | DS_CONTROL;
    t.cx = 150;
    t.cy = 80;
    t.items = {{"Edit", IDC_VALUE, "", ES_AUTOHSCROLL | WS_TABSTOP, 10, 10, 60, 12}};
    vplat::mfc::registerDialog(t);
}

class NumberPage : public CPropertyPage {
  public:
    NumberPage(UINT id, const char* caption, int value) : CPropertyPage(id), m_value(value) {
        // The template has to be known before the sheet makes the page's window.
        registerPage(id, caption);
    }
    int m_value;
    // -1 means never applied, as no test uses that value.
    int m_applied = -1;
    int m_applies = 0;
    int m_resets = 0;
    int m_inits = 0;

    BOOL OnInitDialog() override {
        ++m_inits;
        // The base call fills the edit from m_value by way of DoDataExchange.
        return CPropertyPage::OnInitDialog();
    }
    // Works both ways: it fills the edit when the page is made, and reads it back when the page is
    // left or applied.
    void DoDataExchange(CDataExchange* dx) override { DDX_Text(dx, IDC_VALUE, m_value); }
    void OnOK() override {
        ++m_applies;
        // A copy from the moment of applying, which sets an applied value apart from one that was
        // merely read into m_value.
        m_applied = m_value;
    }
    void OnReset() override { ++m_resets; }
    HWND edit() const { return ::GetDlgItem(m_hWnd, IDC_VALUE); }
};

// The sheet keeps pointers to the pages, so they are declared before it and destroyed after it.
// Page a has index 0, page b index 1.
struct Sheet {
    NumberPage a{IDD_PAGE_A, "甲", 1};
    NumberPage b{IDD_PAGE_B, "乙", 2};
    CPropertySheet sheet{"设置"};
    Sheet() {
        sheet.AddPage(&a);
        sheet.AddPage(&b);
    }
    // Finds a button only while the sheet's window exists, that is, inside the callback.
    HWND button(int id) const { return ::GetDlgItem(sheet.m_hWnd, id); }
};

TEST(PropertySheetTest, APageIsMadeWhenItsTabIsFirstShown) {
    vplat::TestDriver driver;
    Sheet s;
    driver.onModalDialog([&](CWnd*) {
        EXPECT_NE(s.a.m_hWnd, nullptr);
        EXPECT_EQ(s.b.m_hWnd, nullptr);
        EXPECT_EQ(s.b.m_inits, 0);
        driver.switchTab(s.sheet.m_hWnd, 1);
        ASSERT_NE(s.b.m_hWnd, nullptr);
        EXPECT_EQ(s.b.m_inits, 1);
        // The 2 comes from m_value, so the new page was filled before it was shown.
        EXPECT_EQ(vplat::TestDriver::info(s.b.edit()).text, "2");
        EXPECT_TRUE(::IsWindowVisible(s.b.m_hWnd));
        EXPECT_FALSE(::IsWindowVisible(s.a.m_hWnd));
        // Back and forth again: made once.
        driver.switchTab(s.sheet.m_hWnd, 0);
        driver.switchTab(s.sheet.m_hWnd, 1);
        EXPECT_EQ(s.b.m_inits, 1);
        driver.click(s.button(IDCANCEL));
    });
    EXPECT_EQ(s.sheet.DoModal(), IDCANCEL);
}

TEST(PropertySheetTest, APageNeverShownChangesNothingOnOk) {
    vplat::TestDriver driver;
    Sheet s;
    driver.onModalDialog([&](CWnd*) {
        // Typing replaces the 1 that was there; otherwise the value would not be 10.
        driver.type(s.a.edit(), "10");
        driver.click(s.button(IDOK));
    });
    EXPECT_EQ(s.sheet.DoModal(), IDOK);
    EXPECT_EQ(s.a.m_applies, 1);
    EXPECT_EQ(s.a.m_applied, 10);
    // Page b has no window and so no controls to read: it is not applied and keeps its 2.
    EXPECT_EQ(s.b.m_applies, 0);
    EXPECT_EQ(s.b.m_inits, 0);
    EXPECT_EQ(s.b.m_value, 2);
    EXPECT_FALSE(s.sheet.WasPageMade(&s.b));
}

TEST(PropertySheetTest, OkAppliesEveryPageThatWasMade) {
    vplat::TestDriver driver;
    Sheet s;
    driver.onModalDialog([&](CWnd*) {
        driver.type(s.a.edit(), "10");
        driver.switchTab(s.sheet.m_hWnd, 1);
        // Page a is hidden by now, yet OK must apply it along with the page in front.
        driver.type(s.b.edit(), "20");
        driver.click(s.button(IDOK));
    });
    EXPECT_EQ(s.sheet.DoModal(), IDOK);
    EXPECT_EQ(s.a.m_applied, 10);
    EXPECT_EQ(s.b.m_applied, 20);
}

TEST(PropertySheetTest, ApplyAppliesAndKeepsTheSheetOpen) {
    vplat::TestDriver driver;
    Sheet s;
    driver.onModalDialog([&](CWnd*) {
        EXPECT_FALSE(::IsWindowEnabled(s.button(ID_APPLY_NOW)));
        driver.type(s.a.edit(), "11");
        // The page does not watch its edit, so the test marks it as changed, and that is what
        // enables Apply.
        s.a.SetModified();
        EXPECT_TRUE(::IsWindowEnabled(s.button(ID_APPLY_NOW)));
        driver.click(s.button(ID_APPLY_NOW));
        EXPECT_EQ(s.a.m_applies, 1);
        EXPECT_EQ(s.a.m_applied, 11);
        EXPECT_TRUE(::IsWindowVisible(s.sheet.m_hWnd));
        // Applying clears the changed mark, so the button goes grey until the next change.
        EXPECT_FALSE(::IsWindowEnabled(s.button(ID_APPLY_NOW)));
        driver.click(s.button(IDCANCEL));
    });
    EXPECT_EQ(s.sheet.DoModal(), IDCANCEL);
    // Cancel after Apply takes nothing back, and applies nothing more.
    EXPECT_EQ(s.a.m_applies, 1);
    EXPECT_EQ(s.a.m_resets, 1);
}

TEST(PropertySheetTest, CancelAppliesNoPage) {
    vplat::TestDriver driver;
    Sheet s;
    driver.onModalDialog([&](CWnd*) {
        driver.type(s.a.edit(), "10");
        // Leaving page a reads the 10 into it, but reading is not applying: m_applies stays 0, and
        // both pages, having been made, get one reset.
        driver.switchTab(s.sheet.m_hWnd, 1);
        driver.click(s.button(IDCANCEL));
    });
    EXPECT_EQ(s.sheet.DoModal(), IDCANCEL);
    EXPECT_EQ(s.a.m_applies, 0);
    EXPECT_EQ(s.b.m_applies, 0);
    EXPECT_EQ(s.a.m_resets, 1);
    EXPECT_EQ(s.b.m_resets, 1);
}

TEST(PropertySheetTest, LeavingAPageReadsItsControlsAndARefusedValueKeepsIt) {
    vplat::TestDriver driver;
    Sheet s;
    driver.onModalDialog([&](CWnd*) {
        driver.type(s.a.edit(), "x");
        // Set up before the switch, because the box about the unreadable number comes up during
        // it.
        driver.answerMessageBox(IDOK, vplat::mfc::kParseIntText);
        driver.switchTab(s.sheet.m_hWnd, 1);
        EXPECT_EQ(vplat::TestDriver::info(vplat::TestDriver::tabControlOf(s.sheet.m_hWnd)).selected,
                  0);
        // The refused switch must not make the second page either, and the focus goes back to the
        // faulty field.
        EXPECT_EQ(s.b.m_hWnd, nullptr);
        EXPECT_EQ(::GetFocus(), s.a.edit());
        driver.type(s.a.edit(), "33");
        driver.switchTab(s.sheet.m_hWnd, 1);
        EXPECT_EQ(s.a.m_value, 33);
        EXPECT_EQ(s.sheet.GetActiveIndex(), 1);
        driver.click(s.button(IDCANCEL));
    });
    EXPECT_EQ(s.sheet.DoModal(), IDCANCEL);
}

TEST(PropertySheetTest, TabTextsComeFromThePagesAndCanBeRenamed) {
    vplat::TestDriver driver;
    Sheet s;
    // The title counts only with this flag, and both are set before DoModal makes the tabs.
    s.b.m_psp.dwFlags |= PSP_USETITLE;
    s.b.m_psp.pszTitle = "第二页";
    driver.onModalDialog([&](CWnd*) {
        HWND tab = vplat::TestDriver::tabControlOf(s.sheet.m_hWnd);
        EXPECT_EQ(vplat::TestDriver::info(tab).items, (std::vector<std::string>{"甲", "第二页"}));
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        // The field is not const as it also serves for reading texts back; setting an item does
        // not write to it.
        item.pszText = const_cast<LPSTR>("改名");
        s.sheet.GetTabControl()->SetItem(0, &item);
        EXPECT_EQ(vplat::TestDriver::info(tab).items[0], "改名");
        EXPECT_EQ(vplat::TestDriver::info(s.sheet.m_hWnd).text, "设置");
        driver.click(s.button(IDCANCEL));
    });
    EXPECT_EQ(s.sheet.DoModal(), IDCANCEL);
}

}  // namespace
