/*
 * Builds the SMS window around a splitter with a tree pane and a text pane. The thread starts the
 * frame; the base OnCreate then has OnCreateClient make the panes, and only afterwards are the
 * status bar, menu, tool bar and subject bar added. The bar layout is loaded at the end of that
 * setup and saved on close under one profile name.
 */
#include "client/addressbook/sms/SmsFrm.h"

#include "client/addressbook/BookWindows.h"
#include "client/addressbook/sms/SmsEditView.h"
#include "client/addressbook/sms/SmsLeftView.h"
#include "client/resources/AddressBookIds.h"
#include "client/resources/SmsIds.h"
#include "client/shell/frame/CustomizeBars.h"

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

// Loading and saving must use the same name, or a saved layout would not be found again.
constexpr LPCSTR kLayoutProfile = "SmsBars";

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
    return bookwindows::startFrame(*this, new CSmsFrm, IDR_ADDRESSFRM);
}

CSmsFrm::CSmsFrm() = default;
CSmsFrm::~CSmsFrm() = default;

BOOL CSmsFrm::PreCreateWindow(CREATESTRUCT& cs) {
    if (!CXTPFrameWnd::PreCreateWindow(cs))
        return FALSE;
    // Cleared after the base call, because the base class is what adds the sunken client edge.
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    return TRUE;
}

int CSmsFrm::OnCreate(LPCREATESTRUCT cs) {
    // Returning -1 from here makes the creation of the window fail, so a missing bar means no
    // window at all.
    if (CXTPFrameWnd::OnCreate(cs) == -1)
        return -1;
    if (!bookwindows::createStatusBar(m_wndStatusBar, this) || !createBars())
        return -1;
    SetWindowText(vplat::mfc::findString(IDS_SMS_TITLE));
    return 0;
}

bool CSmsFrm::createBars() {
    CXTPToolBar* bar = bookwindows::createMenuAndToolBar(*this, "SmsMenu", "Sms", IDR_SMSFRM);
    if (!bar)
        return false;
    // A button that is not on the bar is skipped, so a missing one does not stop the window from
    // opening.
    for (const ButtonText& b : kButtonTexts)
        if (CXTPControl* control = bar->GetControls()->FindControl(b.id))
            control->SetCaption(b.text);
    if (!m_wndSubjectBar.Create(this))
        return false;
    bar->ShowTextBelowIcons(TRUE);
    // Comes last, so that the saved layout is applied to bars that already exist.
    LoadCommandBars(kLayoutProfile);
    return true;
}

BOOL CSmsFrm::OnCreateClient(LPCREATESTRUCT, CCreateContext* context) {
    if (!bookwindows::createPanes(m_wndSplitter, this, RUNTIME_CLASS(CSmsLeftView),
                                  RUNTIME_CLASS(CSmsEditView), context))
        return FALSE;
    // The tree pane takes the commands, as after the user's first click in it.
    SetActiveView(getLeftView(), FALSE);
    return TRUE;
}

void CSmsFrm::OnClose() {
    // Saved before the base call, which may destroy the window and its bars.
    SaveCommandBars(kLayoutProfile);
    CXTPFrameWnd::OnClose();
}

// The pane index follows the order given to createPanes: 0 is the tree, 1 the text.
CSmsLeftView* CSmsFrm::getLeftView() const {
    return bookwindows::paneAt<CSmsLeftView>(m_wndSplitter, 0);
}

CSmsEditView* CSmsFrm::getEditView() const {
    return bookwindows::paneAt<CSmsEditView>(m_wndSplitter, 1);
}

void CSmsFrm::OnCustomize() {
    showCustomizeSheet(*this, IDR_ADDRESSFRM);
}
