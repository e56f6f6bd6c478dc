/*
 * Builds the compose window and handles its simpler commands. OnCreate makes the view, the status
 * bar and the command bars with the header bar, and only then takes the queued tasks and
 * handed-over files, because both write into the header bar. Commands on attachments ask the
 * header bar for the selected file and pass the work to the page view, which pageView() finds anew
 * each time and which may be null. The bar layout is loaded in CreateBars and saved in OnClose
 * under the same profile name.
 */
#include "client/mailbox/compose/SendFaxFrm.h"

#include "client/mailbox/compose/ComposePageView.h"
#include "client/resources/ComposeIds.h"
#include "client/resources/FrameIds.h"
#include "client/shell/Drelo1App.h"
#include "client/shell/PrivateMessages.h"
#include "foundation/core/Log.h"
#include "platform/mfc/Resources.h"

namespace {

// Used for both loading and saving; if the two differed, the user's bar layout would not come
// back.
constexpr LPCSTR kBarsProfile = "SendFaxBars";
constexpr UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM,
                                ID_INDICATOR_SCRL};

// The view in the page view's place while its class is not in the program.
class CComposeBlankView : public CView {
    DECLARE_DYNCREATE(CComposeBlankView)
};
IMPLEMENT_DYNCREATE(CComposeBlankView, CView)

}  // namespace

IMPLEMENT_DYNCREATE(CSendFaxFrm, CXTPFrameWnd)

BEGIN_MESSAGE_MAP(CSendFaxFrm, CXTPFrameWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_WM_KEYDOWN()
ON_MESSAGE(WM_ADDPRINTEDFILES, OnPrintedFiles)
ON_COMMAND(ID_SENDFAX_NOW, OnSendFax)
ON_COMMAND(ID_SENDFAX_EXPRESS, OnSendFax)
ON_COMMAND(ID_SENDFAX_SAVE, OnFaxSave)
ON_COMMAND(ID_SENDFAX_DRAFT, OnFaxSave)
ON_COMMAND(ID_SENDFAX_CLOSE, OnCloseCommand)
ON_UPDATE_COMMAND_UI(ID_SENDFAX_NOW, OnUpdateModified)
ON_UPDATE_COMMAND_UI(ID_SENDFAX_EXPRESS, OnUpdateModified)
ON_UPDATE_COMMAND_UI(ID_SENDFAX_SAVE, OnUpdateModified)
ON_UPDATE_COMMAND_UI(ID_SENDFAX_DRAFT, OnUpdateModified)
ON_COMMAND(IDC_LABEL_SENDTO, OnSelectAddr)
ON_COMMAND(IDC_LABEL_COPYTO, OnSelectAddr)
ON_COMMAND(IDC_SELECT_ADDR, OnSelectAddr)
ON_COMMAND(IDC_LABEL_TIMER, OnTimerButton)
ON_EN_CHANGE(IDC_SENDTO, OnChangeSendTo)
ON_EN_CHANGE(IDC_COPYTO, OnChangeCopyTo)
ON_EN_SETFOCUS(IDC_SENDTO, OnSetFocusSendTo)
ON_NOTIFY(NM_RCLICK, IDC_ATTACH_LIST, OnRClickAttachList)
ON_COMMAND(XTP_ID_CUSTOMIZE, OnCustomize)
ON_COMMAND(ID_SENDFAX_ADD_ATTACH, OnAddAttachFile)
ON_COMMAND(ID_ATTACH_OPEN, OnOpenAttach)
ON_COMMAND(ID_ATTACH_DELETE, OnDeleteAttach)
END_MESSAGE_MAP()

CSendFaxFrm::CSendFaxFrm() {
    // Without the script the window works; a document print then goes to
    // the shell's print verb alone.
    const std::string script = std::string(theApp.getAppDirectory()) + "\\printfile.tcl";
    if (!m_ScriptObj.LoadScript(script.c_str()))
        cpLog(LOG_WARNING, "no script %s", script.c_str());
}
CSendFaxFrm::~CSendFaxFrm() = default;

int CSendFaxFrm::OnCreate(LPCREATESTRUCT cs) {
    if (CFrameWnd::OnCreate(cs) == -1)
        return -1;
    // Looked up by name at run time, so this code needs no reference to the class; when the name
    // is not registered the blank view takes its place and the window still opens.
    const CRuntimeClass* viewClass = CRuntimeClass::FromName("CFaxView");
    CCreateContext context;
    context.m_pNewViewClass = viewClass ? viewClass : RUNTIME_CLASS(CComposeBlankView);
    context.m_pCurrentFrame = this;
    // The cast also gives null when CreateView fails, so one test covers both cases.
    // AFX_IDW_PANE_FIRST is the id by which the frame's layout finds the view to fill its client
    // area.
    auto* view = dynamic_cast<CView*>(CreateView(&context, AFX_IDW_PANE_FIRST));
    if (!view)
        return -1;
    SetActiveView(view);
    view->ModifyStyleEx(WS_EX_CLIENTEDGE, 0);
    if (!m_statusBar.Create(this) || !m_statusBar.SetIndicators(kIndicators, 4))
        return -1;
    // Returning -1 makes the creation of the window fail, so a frame without its bars is never
    // shown.
    if (!CreateBars())
        return -1;
    SetTitleString(IDS_COMPOSE_TITLE);
    // Has to follow CreateBars: the tasks fill the fields and the attachment list of m_subjectBar,
    // which is created there.
    TakeTasks();
    // Sent, not posted: OnPrintedFiles runs to its end before OnCreate returns, so files already
    // waiting are attached from the start, after those of the tasks.
    SendMessage(WM_ADDPRINTEDFILES, 0, 0);
    return 0;
}

int CSendFaxFrm::CreateBars() {
    if (!InitCommandBars())
        return 0;
    CXTPCommandBars* bars = GetCommandBars();
    bars->SetMenu("SendFaxMenu", IDR_SENDFAX);
    CXTPToolBar* toolBar = bars->Add("SendFax", xtpBarTop);
    if (!toolBar || !toolBar->LoadToolBar(IDR_SENDFAX))
        return 0;
    toolBar->ShowTextBelowIcons(TRUE);
    if (!m_subjectBar.Create(this))
        return 0;
    // The tip window is optional: if it cannot be created, the bars still count as made.
    if (m_tip.Create(this)) {
        m_tip.SetMargins(CSize(1, 1));
        m_tip.SetLineSpace(1);
    }
    // The saved layout is applied once the menu and toolbar exist, and the layout is then
    // recalculated to place the view among them.
    LoadCommandBars(kBarsProfile);
    RecalcLayout();
    return 1;
}

ComposePageView* CSendFaxFrm::pageView() {
    // Null when there is no active view or it is the blank one, so callers must test the result.
    return dynamic_cast<ComposePageView*>(GetActiveView());
}

void CSendFaxFrm::SetTitleString(UINT id) {
    const char* title = vplat::mfc::findString(id);
    SetWindowText(title ? title : "");
}

void CSendFaxFrm::OnClose() {
    // Both the layout and the open file are dealt with before the base OnClose, which by default
    // destroys the window and its bars.
    SaveCommandBars(kBarsProfile);
    if (ComposePageView* view = pageView())
        view->CloseFile();
    cpLog(LOG_INFO, "CSendFaxFrm::OnClose()");
    CXTPFrameWnd::OnClose();
}

void CSendFaxFrm::OnUpdateModified(CCmdUI* cmdUI) {
    // The send and save commands share this handler: they stay disabled while m_modified has its
    // initial 0, and only the value 1 enables them.
    cmdUI->Enable(m_modified == 1);
}

void CSendFaxFrm::OnTimerButton() {
    m_subjectBar.EnableTimeFields(m_subjectBar.ToggleTimerFlag() == 1);
}

void CSendFaxFrm::OnOpenAttach() {
    std::string path;
    if (m_subjectBar.GetSelectedAttachFile(&path))
        if (ComposePageView* view = pageView())
            view->OpenFile(path.c_str());
}

void CSendFaxFrm::OnDeleteAttach() {
    std::string path;
    // The path serves only as a test that something is selected; the deletion below works on the
    // selection itself.
    if (!m_subjectBar.GetSelectedAttachFile(&path))
        return;
    // The view closes whatever file it has open, whether or not that is the one being deleted.
    if (ComposePageView* view = pageView())
        view->CloseFile();
    m_subjectBar.DeleteSelectedAttachFiles();
    Invalidate();
}

void CSendFaxFrm::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    if (key == VK_DELETE)
        OnDeleteAttach();
    CXTPFrameWnd::OnKeyDown(key, repeat, flags);
}
