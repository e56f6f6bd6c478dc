/*
 * Gathers three texts in member strings while the dialog opens, then moves them to the controls in
 * one data exchange. The edition text is preset by the constructor and replaced only for one
 * configured name. Two mouse handlers share one click counter, which starts again at zero each
 * time the dialog is initialised.
 */
#include "client/shell/AboutDlg.h"

#include <cstdio>
#include <cstring>

#include "client/shell/SysConfig.h"
#include "platform/win32/Gbk.h"
#include "platform/win32/Paths.h"

IMPLEMENT_DYNAMIC(CAboutDlg, CXTResizeDialog)

BEGIN_MESSAGE_MAP(CAboutDlg, CXTResizeDialog)
ON_STN_CLICKED(IDC_ABOUT_PICTURE, OnPictureClicked)
ON_WM_RBUTTONDBLCLK()
END_MESSAGE_MAP()

namespace {

// Text mode as the platform reads files: a line end "\r\n" comes in as "\n".
void dropCarriageReturn(char* line) {
    // The length check keeps line[n - 2] inside the text for an empty or one-character piece. A
    // bare "\n" passes unchanged.
    const size_t n = std::strlen(line);
    if (n >= 2 && line[n - 2] == '\r' && line[n - 1] == '\n') {
        line[n - 2] = '\n';
        line[n - 1] = 0;
    }
}

}  // namespace

const char* CAboutDlg::CreditsText() {
    return "Velmora 网络传真客户端\r\n\r\n由 Lumivex "
           "网络传真开发组设计与编写。\r\n感谢每一位测试和使用"
           "本软件的朋友！";
}

CAboutDlg::CAboutDlg() : CXTResizeDialog(IDD_ABOUTBOX), m_strEdition(kDefaultEdition) {}

void CAboutDlg::DoDataExchange(CDataExchange* dx) {
    CXTResizeDialog::DoDataExchange(dx);
    DDX_Control(dx, IDOK, m_btnOK);
    DDX_Control(dx, IDC_ABOUT_TEXT, m_editText);
    DDX_Text(dx, IDC_ABOUT_TEXT, m_strAbout);
    DDX_Text(dx, IDC_ABOUT_LOGO, m_strLogo);
    DDX_Text(dx, IDC_ABOUT_EDITION, m_strEdition);
}

BOOL CAboutDlg::OnInitDialog() {
    CXTResizeDialog::OnInitDialog();
    m_nClickCount = 0;

    // about.txt from the current folder, which start-up makes the program
    // folder; without it the text box stays empty.
    if (FILE* f = std::fopen(vplat::osPath("about.txt").c_str(), "rb")) {
        char line[1024];
        while (std::fgets(line, sizeof line, f)) {
            dropCarriageReturn(line);
            m_strAbout += line;
            // fgets keeps the line end, so "abc\r\n" in the file is added as "abc\n\r\n".
            m_strAbout += "\r\n";
        }
        std::fclose(f);
    }

    SetFlag(4);
    AutoLoadPlacement(kPlacementName);

    // The logo goes in as an argument, not as the format, so a percent sign in it is plain text.
    m_strLogo.Format("%s", SysConfig::getInstance()->getLogo().c_str());
    if (vplat::gbkEqualsNoCase(SysConfig::getInstance()->getName(), "vesk"))
        m_strEdition = kVeskEdition;

    // Must follow all the assignments above, as it copies the members into the controls.
    UpdateData(FALSE);
    Invalidate();
    UpdateWindow();
    return TRUE;
}

void CAboutDlg::OnPictureClicked() {
    ++m_nClickCount;
    // The count is raised first, so ten clicks show nothing and the eleventh, like each one after
    // it, opens the credits.
    if (m_nClickCount > 10)
        MessageBox(CreditsText(), "Velmora", MB_OK | MB_ICONINFORMATION);
}

void CAboutDlg::OnRButtonDblClk(UINT flags, CPoint point) {
    ++m_nClickCount;
    if (m_nClickCount > 10)
        MessageBox(CreditsText(), "Velmora", MB_OK | MB_ICONINFORMATION);
    CXTResizeDialog::OnRButtonDblClk(flags, point);
}
