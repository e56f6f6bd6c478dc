// Texts that travel in pair text or in proxy.cfg refuse "|", and proxy ports
// keep to 1-65535: the page stays open with the refusal and nothing is
// stored or sent.
#include "client/shell/settings/ChangePasswordDlg.h"
#include "client/shell/settings/SettingsText.h"
#include "tests/client/shell/settings/SettingsFixture.h"

namespace settingstest {
namespace {

// Positions of the pages in the sheet, used both for switchTab and for GetPage.
constexpr int kUserTab = 0;
constexpr int kHeaderTab = 1;
constexpr int kReplyTab = 2;
constexpr int kProxyTab = 3;

// One value that a page must turn down, with the way to enter it and the button that makes the
// page look at it.
struct RefusalRow {
    const char* name;
    int tab;
    int field;
    int preparing;  // a control clicked first (0: none), to make the field usable
    const char* value;
    int press;  // the button that takes the value: IDOK of the sheet, or the page's
    const char* refusal;
};

class RefusalTable : public SettingsTest, public ::testing::WithParamInterface<RefusalRow> {
  protected:
    void SetUp() override {
        SettingsTest::SetUp();
        // Counts commands and never answers. A row passes only if the count is still zero at the
        // end.
        server().setCommandHandler(
            [this](faxsrv::FaxServer&, const faxsrv::Command&) { ++m_sent; });
        // Access starts switched off, so the AccessPassword row's click on the check box switches
        // it on and opens the field.
        writeAccount(accountWith({{"Tag", "3"}, {"EnableAccess", "0"}}));
        // An edition without rules of its own: every field is open.
        useEdition("lumivex");
        // Sets a port within the range in memory, so that rows about another proxy field are not
        // refused because of the port.
        CProxyConfig::getInstance()->getSettings()->setInt("proxy_port", 8080);
    }
    // Atomic because the server's handler raises it while the test may be reading it.
    std::atomic<int> m_sent{0};
};

// Enters the value, presses the row's button and expects exactly one message, with the sheet still
// open on the same tab. Afterwards the server has received nothing, account.xml is unchanged and
// proxy.cfg was never created.
TEST_P(RefusalTable, TheValueIsRefusedAndThePageStays) {
    const RefusalRow& row = GetParam();
    const std::string before = onDisk("account.xml");
    runSheet([&](CAccountAttrSheet& sheet) {
        driver->switchTab(sheet.m_hWnd, row.tab);
        CPropertyPage& page = *sheet.GetPage(row.tab);
        if (row.preparing)
            driver->click(item(page, row.preparing));
        HWND field = item(page, row.field);
        // Typing needs a visible field. The edition decides what is shown, so a hidden field gets
        // its text set directly, and the check must hold for it too.
        if (::IsWindowVisible(field))
            driver->type(field, row.value);
        else
            ::SetWindowTextA(field, row.value);  // a hidden field the file may fill
        driver->answerMessageBox(IDOK, row.refusal);
        // IDOK belongs to the sheet; any other id is a button on the page itself.
        const HWND pressed = row.press == IDOK ? button(sheet, IDOK) : item(page, row.press);
        driver->click(pressed);
        EXPECT_EQ(driver->messageBoxes().size(), 1u);
        EXPECT_TRUE(::IsWindowVisible(sheet.m_hWnd));
        EXPECT_EQ(sheet.GetActiveIndex(), row.tab);
        // Leaves time for a command sent by mistake to arrive before the count is checked.
        stepUntil([] { return false; }, 10);
        driver->click(button(sheet, IDCANCEL));
    });
    EXPECT_EQ(m_sent, 0);
    EXPECT_EQ(onDisk("account.xml"), before);
    EXPECT_FALSE(std::filesystem::exists(programFile("proxy.cfg")));
}

const char* const kBar = settings::kPairBarRefusal;
const char* const kPortRange = "请输入一个在 1 和 65535 之间的整数。";

// The reply addresses go through the page's Add button and share one refusal for a bar, a comma
// and blanks; the comma is barred because it separates the addresses in the list sent to the
// server. The port rows sit just outside the range, at 0 and 65536, and the test after the table
// covers 65535 from the inside.
INSTANTIATE_TEST_SUITE_P(
    Fields, RefusalTable,
    ::testing::Values(
        RefusalRow{"User", kUserTab, IDC_USER, 0, "a|b", IDOK, kBar},
        RefusalRow{"Area", kUserTab, IDC_AREA, 0, "02|5", IDOK, kBar},
        RefusalRow{"Enterprise", kUserTab, IDC_ENTERPRISE, 0, "1|2", IDOK, kBar},
        RefusalRow{"AccessPassword", kUserTab, IDC_ACCESS_PASSWORD, IDC_ENABLE_ACCESS, "p|w", IDOK,
                   kBar},
        RefusalRow{"SenderName", kHeaderTab, IDC_HDR_FROMNAME, 0, "Sales|x", IDOK, kBar},
        RefusalRow{"PromptText", kHeaderTab, IDC_HDR_PROMPTTEXT, 0, "hi|there", IDOK, kBar},
        RefusalRow{"EmailBar", kReplyTab, IDC_RPL_EMAIL, 0, "a|b@fax.example", IDC_RPL_ADD,
                   "不能为空"},
        RefusalRow{"EmailComma", kReplyTab, IDC_RPL_EMAIL, 0, "a@x.example,b@y.example",
                   IDC_RPL_ADD, "不能为空"},
        RefusalRow{"EmailBlank", kReplyTab, IDC_RPL_EMAIL, 0, "   ", IDC_RPL_ADD, "不能为空"},
        RefusalRow{"SmsNumber", kReplyTab, IDC_RPL_SMS, 0, "139|0", IDC_RPL_SET, kBar},
        RefusalRow{"ProxyHost", kProxyTab, IDC_PRX_HOST, IDC_PRX_USE, "proxy|x", IDOK, kBar},
        RefusalRow{"ProxyUser", kProxyTab, IDC_PRX_USER, IDC_PRX_USE, "bob|x", IDOK, kBar},
        RefusalRow{"RelayServer", kProxyTab, IDC_PRX_RELAY_SERVER, 0, "relay|x", IDOK, kBar},
        RefusalRow{"ProxyPortZero", kProxyTab, IDC_PRX_PORT, IDC_PRX_USE, "0", IDOK, kPortRange},
        RefusalRow{"ProxyPortTooHigh", kProxyTab, IDC_PRX_PORT, IDC_PRX_USE, "65536", IDOK,
                   kPortRange}),
    [](const ::testing::TestParamInfo<RefusalRow>& info) { return std::string(info.param.name); });

// Guards the upper edge from the other side: a check written as "less than 65535" would pass the
// table and fail here.
TEST_F(SettingsTest, TheHighestPortIsTaken) {
    runSheet([&](CAccountAttrSheet& sheet) {
        driver->switchTab(sheet.m_hWnd, kProxyTab);
        driver->click(item(sheet.m_proxyPage, IDC_PRX_USE));
        driver->type(item(sheet.m_proxyPage, IDC_PRX_PORT), "65535");
        driver->click(button(sheet, IDOK));
    });
    EXPECT_NE(onDisk("proxy.cfg").find("proxy_port=65535|"), std::string::npos);
}

// Both entries are the same, so the mismatch message cannot step in and the bar alone is the cause
// of the refusal. OK stays enabled for another try, and Cancel then ends the dialog.
TEST_F(SettingsTest, APasswordChangeRefusesABarInTheNewPassword) {
    CChangePasswordDlg dialog;
    dialog.m_strCommand = "changepassword-z";
    driver->answerMessageBox(IDOK, settings::kPairBarRefusal);
    driver->onModalDialog([&](CWnd*) {
        driver->type(::GetDlgItem(dialog.m_hWnd, IDC_PWD_NEW), "a|b");
        driver->type(::GetDlgItem(dialog.m_hWnd, IDC_PWD_CONFIRM), "a|b");
        driver->click(::GetDlgItem(dialog.m_hWnd, IDOK));
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog.m_hWnd, IDOK)));
        driver->click(::GetDlgItem(dialog.m_hWnd, IDCANCEL));
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

}  // namespace
}  // namespace settingstest
