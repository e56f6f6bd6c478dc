// The main window's splitter layout: which pane stands where, hiding and
// showing columns and rows, and swapping the web pane with the page preview.
#include <strings.h>

#include <cstring>

#include "client/resources/FrameIds.h"
#include "client/shell/SysConfig.h"
#include "client/shell/frame/AdView.h"
#include "client/shell/frame/BrowserView.h"
#include "client/shell/frame/EmptyPane.h"
#include "client/shell/frame/FrameParts.h"
#include "client/shell/frame/PaneInterfaces.h"
#include "platform/mfc/PaintManager.h"

namespace {

constexpr DWORD kPaneStyle = WS_CHILD | WS_VISIBLE;
constexpr DWORD kBorderedPaneStyle = WS_CHILD | WS_VISIBLE | WS_BORDER;

// The mailbox's class of that name, or an empty pane while it is not linked.
const CRuntimeClass* paneClass(const char* name) {
    const CRuntimeClass* cls = CRuntimeClass::FromName(name);
    // A static splitter needs a window in each of its cells, so an unknown class still has to
    // yield some pane.
    return cls ? cls : RUNTIME_CLASS(CEmptyPane);
}

bool loginModeIs(const char* mode) {
    return strcasecmp(SysConfig::getInstance()->getLoginMode().c_str(), mode) == 0;
}

// The page preview, or the empty pane standing in for it.
bool isPagePreview(const CWnd* pane) {
    return pane && (isKindOfClassName(pane, "CFaxContentView") ||
                    pane->GetRuntimeClass() == RUNTIME_CLASS(CEmptyPane));
}

}  // namespace

// Climbs from the object's own class through its bases and compares names, so a class derived from
// the named one matches too. A null object gives false, which lets the getters pass on a missing
// pane unchecked.
bool isKindOfClassName(const CObject* object, const char* className) {
    if (!object || !className)
        return false;
    for (const CRuntimeClass* cls = object->GetRuntimeClass(); cls; cls = cls->m_pBaseClass)
        if (std::strcmp(cls->m_lpszClassName, className) == 0)
            return true;
    return false;
}

// The caller owns the result. An unknown name gives null, and an object that turns out not to be a
// dialog is deleted here before null is returned.
CDialog* newDialogByName(const char* className) {
    const CRuntimeClass* cls = CRuntimeClass::FromName(className);
    CObject* object = cls ? cls->CreateObject() : nullptr;
    auto* dialog = dynamic_cast<CDialog*>(object);
    if (!dialog)
        delete object;
    return dialog;
}

BOOL CMainFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext* context) {
    // Stays 0 until the last pane exists, so getters called during creation, or after a failed
    // one, never reach into a half-built layout.
    m_panesCreated = 0;
    Parts& p = *m_parts;
    if (!p.root.CreateStatic(this, 1, 2, kPaneStyle, AFX_IDW_PANE_FIRST))
        return FALSE;
    // The outer splitter must exist first: a nested one is created as its child and takes the id
    // of the cell it fills.
    if (!p.navigation.CreateStatic(&p.root, 2, 1, kBorderedPaneStyle, p.root.IdFromRowCol(0, 0)) ||
        !p.navigation.CreateView(0, 0, paneClass("CLeftView"), CSize(0, 250), context) ||
        !p.navigation.CreateView(1, 0, RUNTIME_CLASS(CAdView), CSize(0, 0), context))
        return FALSE;
    if (!p.work.CreateStatic(&p.root, 2, 1, kBorderedPaneStyle, p.root.IdFromRowCol(0, 1)) ||
        !p.work.CreateView(0, 0, paneClass("CDrelo1View"), CSize(0, 200), context))
        return FALSE;
    if (!p.preview.CreateStatic(&p.work, 2, 1, kBorderedPaneStyle, p.work.IdFromRowCol(1, 0)) ||
        !CreateCaptionBar())
        return FALSE;
    if (!p.content.CreateStatic(&p.preview, 1, 2, kBorderedPaneStyle,
                                p.preview.IdFromRowCol(1, 0)) ||
        !p.content.CreateView(0, 0, paneClass("CFaxContentView"), CSize(800, 0), context) ||
        !p.content.CreateView(0, 1, paneClass("CAttachFileView"), CSize(100, 0), context))
        return FALSE;
    p.root.SetColumnInfo(0, 175, 0);
    for (CXTPSplitterWnd* s : {&p.content, &p.preview, &p.work, &p.navigation, &p.root})
        s->RecalcLayout();
    for (CXTPSplitterWnd* s : {&p.root, &p.navigation, &p.work, &p.content})
        s->SetSplitterStyle(XT_SPLIT_NOFULLDRAG);
    // The caption row has a set height, so this splitter shows no border and cannot be dragged.
    p.preview.SetSplitterStyle(XT_SPLIT_NOFULLDRAG | XT_SPLIT_NOBORDER | XT_SPLIT_NOSIZE);
    // Must come before the calls below: while it is 0, HideAttachPane does nothing and GetLeftView
    // returns null.
    m_panesCreated = 1;
    HideAttachPane();
    m_pLeftView = GetLeftView();
    if (loginModeIs("web")) {
        HideNavigationPanes();
        OnWebLoginPage();
    } else if (loginModeIs("webfax")) {
        HideNavigationPanes();
        ShowBrowserPane();
    }
    return TRUE;
}

// Fills the upper cell of the preview splitter, which must therefore exist already. A result of 0
// makes OnCreateClient fail.
int CMainFrame::CreateCaptionBar() {
    Parts& p = *m_parts;
    if (!p.caption.Create(&p.preview, "", WS_CHILD | WS_VISIBLE | SS_CENTER | SS_CENTERIMAGE,
                          CRect(0, 0, 0, 0), p.preview.IdFromRowCol(0, 0)))
        return 0;
    p.caption.SetCaptionColors(GetXtremeColor(15), GetXtremeColor(15), GetXtremeColor(18));
    p.caption.ModifyCaptionStyle(0, CXTPPaintManager::current()->GetRegularBoldFont(), nullptr,
                                 AfxGetApp() ? AfxGetApp()->LoadIcon(IDR_MAINFRAME) : nullptr);
    p.preview.SetRowInfo(0, 11, 0);
    return 1;
}

// The index follows the nesting order, so 3 gives the preview splitter. SetTheme walks from
// kRootSplitter to kContentSplitter through this table, so its order and those constants must
// agree. An index outside 0 to 4 gives null.
CXTPSplitterWnd* CMainFrame::GetSplitter(int which) {
    Parts& p = *m_parts;
    CXTPSplitterWnd* all[] = {&p.root, &p.navigation, &p.work, &p.preview, &p.content};
    return which >= 0 && which < 5 ? all[which] : nullptr;
}

CXTCaption* CMainFrame::GetCaptionBar() {
    return &m_parts->caption;
}

CView* CMainFrame::GetListView() {
    CWnd* pane = m_panesCreated ? m_parts->work.GetPane(0, 0) : nullptr;
    // The name check is what makes the static cast valid. A CEmptyPane in the cell gives null
    // instead.
    return isKindOfClassName(pane, "CDrelo1View") ? static_cast<CView*>(pane) : nullptr;
}

FolderTreePane* CMainFrame::GetLeftView() {
    CWnd* pane = m_panesCreated ? m_parts->navigation.GetPane(0, 0) : nullptr;
    // The dynamic cast moves from the window to the tree interface and gives null if the class
    // does not implement it.
    return isKindOfClassName(pane, "CLeftView") ? dynamic_cast<FolderTreePane*>(pane) : nullptr;
}

CView* CMainFrame::GetAttachFileView() {
    // A hidden attachment column counts as no view, and this is tested before the pane is asked
    // for.
    if (!m_panesCreated || m_parts->content.IsColumnHidden(1))
        return nullptr;
    CWnd* pane = m_parts->content.GetPane(0, 1);
    return isKindOfClassName(pane, "CAttachFileView") ? static_cast<CView*>(pane) : nullptr;
}

// Looks at the same cell as GetPreviewPlace, so null can also mean that the fax page is standing
// there.
CBrowserView* CMainFrame::GetBrowserView() {
    return m_panesCreated ? DYNAMIC_DOWNCAST(CBrowserView, m_parts->content.GetPane(0, 0))
                          : nullptr;
}

CWnd* CMainFrame::GetPreviewPlace() {
    return m_panesCreated ? m_parts->content.GetPane(0, 0) : nullptr;
}

CWnd* CMainFrame::GetPortalPane() {
    return m_panesCreated ? m_parts->navigation.GetPane(1, 0) : nullptr;
}

void CMainFrame::HideAttachPane() {
    if (m_panesCreated)
        m_parts->content.HideColumn(1);
}

void CMainFrame::ShowAttachPane() {
    if (!m_panesCreated)
        return;
    Parts& p = *m_parts;
    p.content.ShowColumn(1);
    CRect client;
    GetClientRect(&client);
    // Leaves 235 for the rest of the window: a client width of 1000 gives the page column an ideal
    // width of 765 and a minimum of 665.
    const int ideal = client.Width() - 235;
    p.content.SetColumnInfo(0, ideal, ideal - 100);
    for (CXTPSplitterWnd* s : {&p.root, &p.navigation, &p.work, &p.preview, &p.content})
        s->RecalcLayout();
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
}

int CMainFrame::ShowBrowserPane() {
    if (m_panesCreated && isPagePreview(GetPreviewPlace()))
        m_parts->content.ReplaceView(0, 0, RUNTIME_CLASS(CBrowserView));
    // The picture bar goes with the fax page, so it is hidden even when no view had to be swapped.
    if (m_pictureToolBar)
        m_pictureToolBar->SetVisible(FALSE);
    return 1;
}

int CMainFrame::ShowFaxContentPane() {
    if (m_panesCreated && !isPagePreview(GetPreviewPlace()))
        m_parts->content.ReplaceView(0, 0, paneClass("CFaxContentView"));
    if (m_pictureToolBar)
        m_pictureToolBar->SetVisible(TRUE);
    return 1;
}

void CMainFrame::SetCaptionText(LPCSTR text, HICON icon) {
    m_parts->caption.UpdateCaption(text, icon);
}

// Hides the list, the caption, the lower navigation pane and the whole left column, which leaves
// the content splitter to fill the window. RestoreNavigationPanes shows the same four again.
void CMainFrame::HideNavigationPanes() {
    Parts& p = *m_parts;
    p.work.HideRow(0);
    p.preview.HideRow(0);
    p.navigation.HideRow(1);
    p.root.HideColumn(0);
}

void CMainFrame::RestoreNavigationPanes() {
    Parts& p = *m_parts;
    p.work.ShowRow(0);
    p.preview.ShowRow(0);
    p.navigation.ShowRow(1);
    p.root.ShowColumn(0);
    // Sizes are set anew after the panes are shown. The list row comes back with an ideal height
    // of 250, against the 200 it was created with.
    p.root.SetColumnInfo(0, 175, 0);
    p.navigation.SetRowInfo(0, 250, 0);
    p.work.SetRowInfo(0, 250, 0);
    for (CXTPSplitterWnd* s : {&p.root, &p.navigation, &p.work, &p.preview, &p.content})
        s->RecalcLayout();
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
}
