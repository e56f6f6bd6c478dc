/*
 * Shows a fixed notice and a remark, and opens the notice page through the shell when the link
 * label is clicked. The notice text reaches its control through data exchange, while the remark is
 * set directly, in a font of its own.
 */
#include "client/shell/GDNotifyDlg.h"

#include "platform/shell/Shell.h"

IMPLEMENT_DYNAMIC(CGDNotifyDlg, CDialog)

BEGIN_MESSAGE_MAP(CGDNotifyDlg, CDialog)
ON_STN_CLICKED(IDC_NOTICE_LINK, OnLinkClicked)
END_MESSAGE_MAP()

namespace {

constexpr const char* kNotice =
    "尊敬的用户：\r\n"
    "\r\n"
    "    根据主管部门的要求，自2008年10月1日起，本网络传真基本业务只能向本省范围内"
    "的运营商网络用户收发传真。\r\n"
    "\r\n"
    "    如需与省外用户往来传真，建议您升级为网络传真增强版业务。增强版为您提供真实的"
    "传真号码，可与任意传真机互通。\r\n"
    "\r\n"
    "    详情请咨询运营商客户服务热线：800-000-0000。\r\n";

constexpr const char* kRemark =
    "1. 基本业务：只在本省范围内的运营商网络用户之间收发传真。\r\n"
    "2. 增强版业务：使用真实的传真号码，可与全国各地的传真机互通。";

constexpr const char* kNoticePath = "/velmora/velmora/sys/message.jsp";

}  // namespace

CGDNotifyDlg::CGDNotifyDlg(CWnd* parent) : CDialog(IDD_GDNOTIFY, parent), m_strNotice(kNotice) {}

std::string CGDNotifyDlg::NoticePageUrl() {
    std::string host = kDefaultNoticeHost;
    if (CWinApp* app = AfxGetApp()) {
        const CString kept = app->GetProfileString("Settings", "NoticeHost", kDefaultNoticeHost);
        // A stored but empty host would give an address without a server, so the default stays in
        // that case.
        if (!kept.IsEmpty())
            host = kept.str();
    }
    return "http://" + host + ":8080" + kNoticePath;
}

void CGDNotifyDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_NOTICE_LINK, m_linkLabel);
    DDX_Control(dx, IDC_NOTICE_REMARK, m_stcRemark);
    DDX_Text(dx, IDC_NOTICE_TEXT, m_strNotice);
}

BOOL CGDNotifyDlg::OnInitDialog() {
    // The base call runs the data exchange that attaches m_stcRemark to its control; the font and
    // text calls below need that.
    CDialog::OnInitDialog();
    // The size is in tenths of a point, so 85 is 8.5 points. The font is a member because the
    // control uses it without owning it.
    m_remarkFont.CreatePointFont(85, "宋体");
    m_stcRemark.SetFont(&m_remarkFont);
    m_stcRemark.SetWindowText(kRemark);
    return TRUE;
}

void CGDNotifyDlg::OnLinkClicked() {
    ::ShellExecuteA(nullptr, "open", NoticePageUrl().c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}
