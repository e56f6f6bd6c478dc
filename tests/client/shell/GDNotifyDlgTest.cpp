/*
 * Runs the notice dialog modally under the test driver and checks its texts, its font and the page
 * its link opens. The driver's callback runs while DoModal is still blocking, so the checks inside
 * it see live windows, and its click on IDOK lets DoModal return. Two further tests cover the host
 * setting and the templates of three other dialogs.
 */
#include "client/shell/GDNotifyDlg.h"
#include "tests/client/shell/WindowFixture.h"

namespace {

using GDNotifyDlgTest = WindowFixture;

TEST_F(GDNotifyDlgTest, ShowsTheNoticeAndTheRemarkAndOpensTheNoticePageFromTheLink) {
    std::vector<std::vector<std::string>> started;
    auto old = vplat::setShellSpawnerForTesting([&](const std::vector<std::string>& argv) {
        started.push_back(argv);
        return true;
    });
    CGDNotifyDlg dlg;
    driver->onModalDialog([&](CWnd*) {
        EXPECT_EQ(vplat::TestDriver::info(dlg.m_hWnd).text, "业务调整公告");
        const std::string notice =
            vplat::TestDriver::info(::GetDlgItem(dlg.m_hWnd, IDC_NOTICE_TEXT)).text;
        EXPECT_NE(notice.find("2008年10月"), std::string::npos);
        EXPECT_NE(notice.find("\r\n"), std::string::npos);
        const std::string remark = vplat::TestDriver::info(dlg.m_stcRemark.m_hWnd).text;
        EXPECT_EQ(remark.rfind("1. ", 0), 0u);
        EXPECT_NE(remark.find("\r\n2. "), std::string::npos);
        LOGFONTA lf{};
        ASSERT_TRUE(dlg.m_stcRemark.GetFont()->GetLogFont(&lf));
        EXPECT_STREQ(lf.lfFaceName, "宋体");
        // 8.5 * 96 / 72 is 11.33, cut to 11; the minus sign makes it a character height, not a
        // cell height.
        EXPECT_EQ(lf.lfHeight, -11);  // 8.5 points at 96 pixels per inch
        EXPECT_EQ(vplat::TestDriver::info(dlg.m_linkLabel.m_hWnd).text, "点击查看详细信息");
        driver->click(dlg.m_linkLabel.m_hWnd);
        driver->click(::GetDlgItem(dlg.m_hWnd, IDOK));
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].back(), "http://www.lumivex.example:8080/velmora/velmora/sys/message.jsp");
    vplat::setShellSpawnerForTesting(old);
}

TEST_F(GDNotifyDlgTest, TheNoticePagesHostIsASetting) {
    EXPECT_EQ(CGDNotifyDlg::NoticePageUrl(),
              "http://www.lumivex.example:8080/velmora/velmora/sys/message.jsp");
    // The setting replaces the host alone; scheme, port and path stay as built in.
    app->WriteProfileString("Settings", "NoticeHost", "fax.operator.example");
    EXPECT_EQ(CGDNotifyDlg::NoticePageUrl(),
              "http://fax.operator.example:8080/velmora/velmora/sys/message.jsp");
}

TEST_F(GDNotifyDlgTest, TheDialogsNeverShownHaveTheirTemplates) {
    CUserAttrDlg attr;
    CWaitDlg wait;
    CLoginDlg login;
    for (CDialog* d : std::initializer_list<CDialog*>{&attr, &wait, &login}) {
        ASSERT_TRUE(d->Create(d->m_nIDTemplate));
        d->DestroyWindow();
    }
    EXPECT_STREQ(vplat::mfc::findDialog(IDD_USERATTR)->caption.c_str(), "Dialog");
    EXPECT_STREQ(vplat::mfc::findDialog(IDD_WAIT)->caption.c_str(), "请稍后");
    EXPECT_STREQ(vplat::mfc::findDialog(IDD_LOGIN)->caption.c_str(), "客户登入信息");
}

}  // namespace
