/*
 * Runs the printer console as a modal dialog. OnInitDialog adds the about entry to the system
 * menu, attaches the links, resets the bar and places the bottom texts; the test and properties
 * buttons first ask IsPrinterInstalled. Status texts go through m_strStatus and UpdateData to
 * their control, and m_progress carries the bar's position from one RunProgress call to the next.
 * LayoutBottomTexts has to run with mode 3 before the other modes, which work from the rectangles
 * it saves in m_bottom.
 */
#include "printer/TambletDlg.h"

#include "platform/mfc/DataExchange.h"
#include "platform/spool/Spool.h"
#include "platform/win32/Clock.h"
#include "platform/win32/Folders.h"
#include "platform/win32/Process.h"
#include "printer/CommandWord.h"
#include "printer/LorvaneSettings.h"
#include "printer/PrinterPreferences.h"
#include "printer/StaticLink.h"
#include "printer/TambletAboutDlg.h"
#include "printer/TambletResources.h"
#include "printer/TestPage.h"

IMPLEMENT_DYNAMIC(CTambletDlg, CDialog)

BEGIN_MESSAGE_MAP(CTambletDlg, CDialog)
ON_WM_SYSCOMMAND()
ON_WM_PAINT()
AFX_WM_ENTRY(WM_QUERYDRAGICON, return reinterpret_cast<LRESULT>(self->OnQueryDragIcon());)
ON_BN_CLICKED(IDC_INSTALL_PRINTER, OnInstallPrinter)
ON_BN_CLICKED(IDC_UNINSTALL_PRINTER, OnUninstallPrinter)
ON_BN_CLICKED(IDC_TEST_PRINTER, OnTestPrinter)
ON_BN_CLICKED(IDC_PRINTER_PROPERTIES, OnPrinterProperties)
ON_BN_CLICKED(IDC_HELP_BUTTON, OnHelpButton)
END_MESSAGE_MAP()

namespace {

// The order gives each text its index in m_bottom and its row in the stack; the row gap is
// measured between the first two.
constexpr int kBottomTexts[4] = {IDC_PRODUCT_TEXT, IDC_RIGHTS_TEXT, IDC_WEB_LINK, IDC_MAIL_LINK};

}  // namespace

CTambletDlg::CTambletDlg(CWnd* parent) : CDialog(IDD_TAMBLET_CONSOLE, parent) {
    m_hIcon = vplat::mfc::loadIconResource(IDI_TAMBLET);
}

void CTambletDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_STATUS_TEXT, m_strStatus);
}

BOOL CTambletDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (HMENU menu = ::GetSystemMenu(m_hWnd, FALSE)) {
        const char* about = vplat::mfc::findString(IDS_ABOUTBOX);
        if (about && *about) {
            ::AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
            ::AppendMenuA(menu, MF_STRING, IDM_ABOUTBOX, about);
        }
    }
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);
    CStaticLink::Attach(this, IDC_WEB_LINK, lorvane::makerWebAddress());
    CStaticLink::Attach(this, IDC_MAIL_LINK, lorvane::makerMailAddress());
    SetWindowText("虚拟打印机控制台");
    SendDlgItemMessage(IDC_INSTALL_PROGRESS, PBM_SETRANGE, 0, MAKELPARAM(1, 100));
    SendDlgItemMessage(IDC_INSTALL_PROGRESS, PBM_SETPOS, 1);
    m_progress = 1;
    LayoutBottomTexts(3);
    LayoutBottomTexts(0);
    return TRUE;
}

void CTambletDlg::OnSysCommand(UINT id, LPARAM lParam) {
    // Windows uses the low four bits of a system command id itself, so they are masked off: 0x12
    // still matches IDM_ABOUTBOX, which is 0x10. A menu id with any of those bits set would not
    // match.
    if ((id & 0xFFF0) == IDM_ABOUTBOX) {
        CTambletAboutDlg about(this);
        about.DoModal();
        return;
    }
    CDialog::OnSysCommand(id, lParam);
}

void CTambletDlg::OnPaint() {
    if (!IsIconic()) {
        // Default() has to come before any CPaintDC is made: that would validate the window and
        // leave the default painting nothing to draw.
        Default();
        return;
    }
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    // Half the spare width, rounded up: 37 pixels with a 32-pixel icon leave 5, and (5 + 1) / 2
    // puts the icon at 3.
    const int x = (rc.Width() - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (rc.Height() - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
    dc.DrawIcon(x, y, m_hIcon);
}

HCURSOR CTambletDlg::OnQueryDragIcon() {
    return reinterpret_cast<HCURSOR>(m_hIcon);
}

bool CTambletDlg::IsPrinterInstalled() {
    PRINTER_DEFAULTSA defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE printer = nullptr;
    std::string name = kPrinterName;
    if (OpenPrinterA(name.data(), &printer, &defaults)) {
        ClosePrinter(printer);
        return true;
    }
    LayoutBottomTexts(1);
    SetStatus(" 打印机未安装");
    return false;
}

void CTambletDlg::LayoutBottomTexts(int mode) {
    if (mode == 3) {
        for (int i = 0; i < 4; ++i)
            if (CWnd* text = GetDlgItem(kBottomTexts[i])) {
                text->GetWindowRect(&m_bottom[i]);
                ScreenToClient(&m_bottom[i]);
            }
        return;
    }
    CRect client;
    GetClientRect(&client);
    // Both divisions drop the remainder. A client height of 300 gives 30 + 100 = 130; with a gap
    // of 14 the four tops are 130, 144, 158 and 172.
    const int top = client.Height() / 10 + client.Height() / 3;
    const int gap = m_bottom[1].top - m_bottom[0].top;
    for (int i = 0; i < 4; ++i) {
        CWnd* text = GetDlgItem(kBottomTexts[i]);
        if (!text)
            continue;
        CRect r = m_bottom[i];
        if (mode == 0)
            r.OffsetRect(0, top + i * gap - r.top);
        text->MoveWindow(&r);
    }
}

void CTambletDlg::SetStatus(const char* text) {
    m_strStatus = text;
    // FALSE copies the member to the control. UpdateWindow then paints it at once, since the setup
    // steps keep the message loop from running.
    UpdateData(FALSE);
    if (CWnd* line = GetDlgItem(IDC_STATUS_TEXT))
        line->UpdateWindow();
}

void CTambletDlg::RunProgress(int to, int stepMs) {
    CWnd* bar = GetDlgItem(IDC_INSTALL_PROGRESS);
    // Starts at the position already reached and includes the last: 19 to 44 at 10 ms sets 26
    // positions and blocks the thread for at least about 260 ms.
    for (int pos = m_progress; pos <= to; ++pos) {
        if (bar) {
            bar->SendMessage(PBM_SETPOS, static_cast<WPARAM>(pos));
            bar->UpdateWindow();
        }
        ::Sleep(static_cast<DWORD>(stepMs));
    }
    m_progress = to;
}

void CTambletDlg::ShowProgress() {
    m_progress = 0;
    if (CWnd* bar = GetDlgItem(IDC_INSTALL_PROGRESS))
        bar->ShowWindow(SW_SHOW);
}

void CTambletDlg::OnTestPrinter() {
    if (IsPrinterInstalled())
        PrintTestPage();
}

void CTambletDlg::OnPrinterProperties() {
    if (IsPrinterInstalled())
        ShowPrinterPreferences(m_hWnd);
}

void CTambletDlg::OnHelpButton() {
    vplat::startProcess("hh", {vplat::windowsFolder() + "\\Morvidel.chm"}, false);
}

void RunConsoleDialog(CWinApp* app) {
    CTambletDlg console;
    if (app)
        app->m_pMainWnd = &console;
    console.DoModal();
    if (app)
        app->m_pMainWnd = nullptr;
}
