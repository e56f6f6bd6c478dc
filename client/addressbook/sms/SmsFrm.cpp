#include "client/addressbook/sms/SmsFrm.h"

#include "client/addressbook/sms/SmsEditView.h"
#include "client/addressbook/sms/SmsLeftView.h"
#include "client/resources/AddressBookIds.h"
#include "client/resources/ComposeIds.h"
#include "client/resources/SmsIds.h"

IMPLEMENT_DYNCREATE(CSmsFrm, CXTPFrameWnd)
IMPLEMENT_DYNCREATE(CSmsThread, CWinThread)

// clang-format off
BEGIN_MESSAGE_MAP(CSmsFrm, CXTPFrameWnd)
    ON_WM_CREATE()
    ON_WM_CLOSE()
    ON_COMMAND(XTP_ID_CUSTOMIZE, OnCustomize)
END_MESSAGE_MAP()
// clang-format on

namespace {

constexpr LPCSTR kLayoutProfile = "SmsBars";
const UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
const char* const kIndicatorTexts[] = {"", "大写", "数字", "滚动"};
constexpr int kTreeWidth = 175;

// The tool bar's button texts: the menu's, without their keys. The string
// table's entries of these ids are the card sheet's labels.
struct ButtonText {
    UINT id;
    const char* text;
};
const ButtonText kButtonTexts[] = {
    {ID_SMS_ADD_TEMPLATE, "添加模板"},
    {ID_SMS_EDIT_TEMPLATE, "编辑模板"},
    {ID_SMS_DELETE_TEMPLATE, "删除模板"},
    {ID_SMS_SEND, "发送"},
};

}  // namespace

BOOL CSmsThread::InitInstance() {
    auto* frame = new CSmsFrm;
    m_pMainWnd = frame;
    if (!frame->LoadFrame(IDR_ADDRESSFRM, WS_OVERLAPPEDWINDOW, nullptr, nullptr)) {
        // The failed creation destroyed the window, which deleted the frame.
        m_pMainWnd = nullptr;
        return FALSE;
    }
    frame->ShowWindow(SW_SHOW);
    frame->UpdateWindow();
    return TRUE;
}

CSmsFrm::CSmsFrm() = default;
CSmsFrm::~CSmsFrm() = default;

BOOL CSmsFrm::PreCreateWindow(CREATESTRUCT& cs) {
    if (!CXTPFrameWnd::PreCreateWindow(cs))
        return FALSE;
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    return TRUE;
}

int CSmsFrm::OnCreate(LPCREATESTRUCT cs) {
    if (CXTPFrameWnd::OnCreate(cs) == -1)
        return -1;
    if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(kIndicators, 4))
        return -1;
    for (int i = 1; i < 4; ++i) m_wndStatusBar.SetPaneText(i, kIndicatorTexts[i]);
    if (!createBars())
        return -1;
    SetWindowText(vplat::mfc::findString(IDS_SMS_TITLE));
    return 0;
}

bool CSmsFrm::createBars() {
    if (!InitCommandBars())
        return false;
    CXTPCommandBars* bars = GetCommandBars();
    if (!bars->SetMenu("SmsMenu", IDR_SMSFRM))
        return false;
    CXTPToolBar* bar = bars->Add("Sms", xtpBarTop);
    if (!bar || !bar->LoadToolBar(IDR_SMSFRM))
        return false;
    for (const ButtonText& b : kButtonTexts)
        if (CXTPControl* control = bar->GetControls()->FindControl(b.id))
            control->SetCaption(b.text);
    if (!m_wndSubjectBar.Create(this))
        return false;
    bar->ShowTextBelowIcons(TRUE);
    LoadCommandBars(kLayoutProfile);
    return true;
}

BOOL CSmsFrm::OnCreateClient(LPCREATESTRUCT, CCreateContext* context) {
    if (!m_wndSplitter.CreateStatic(this, 1, 2) ||
        !m_wndSplitter.CreateView(0, 0, RUNTIME_CLASS(CSmsLeftView), CSize(kTreeWidth, 0),
                                  context) ||
        !m_wndSplitter.CreateView(0, 1, RUNTIME_CLASS(CSmsEditView), CSize(0, 0), context))
        return FALSE;
    m_wndSplitter.RecalcLayout();
    // The tree pane takes the commands, as after the user's first click in it.
    SetActiveView(getLeftView(), FALSE);
    return TRUE;
}

void CSmsFrm::OnClose() {
    SaveCommandBars(kLayoutProfile);
    CXTPFrameWnd::OnClose();
}

CSmsLeftView* CSmsFrm::getLeftView() const {
    if (!m_wndSplitter.GetSafeHwnd())
        return nullptr;
    return dynamic_cast<CSmsLeftView*>(m_wndSplitter.GetPane(0, 0));
}

CSmsEditView* CSmsFrm::getEditView() const {
    if (!m_wndSplitter.GetSafeHwnd())
        return nullptr;
    return dynamic_cast<CSmsEditView*>(m_wndSplitter.GetPane(0, 1));
}

void CSmsFrm::OnCustomize() {
    CXTPCommandBars* bars = GetCommandBars();
    if (!bars)
        return;
    CXTPCustomizeSheet sheet(bars, this);
    CXTPCustomizeOptionsPage options(&sheet);
    sheet.AddPage(&options);
    CXTPCustomizeCommandsPage* commands = sheet.GetCommandsPage();
    commands->AddCategories(IDR_ADDRESSFRM);
    commands->InsertAllCommandsCategory();
    commands->InsertBuiltInMenus(IDR_ADDRESSFRM);
    commands->InsertNewMenuCategory();
    sheet.DoModal();
}
