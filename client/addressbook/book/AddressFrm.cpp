/*
 * Runs the address book window: a frame with a folder tree on the left and a card list on the
 * right, started by its own thread class. The frame holds no card data. Its command handlers ask
 * the tree for the current folder path and pass it to the list, or call the tree when the command
 * concerns a folder. Handlers fetch both panes anew and do nothing when one they need is not
 * there. The update handlers enable commands by what is selected in the tree.
 */
#include "client/addressbook/book/AddressFrm.h"

#include "client/addressbook/BookWindows.h"
#include "client/addressbook/book/AddDirDlg.h"
#include "client/addressbook/book/AddrLeftView.h"
#include "client/addressbook/book/AddrListView.h"
#include "client/resources/AddressBookIds.h"
#include "client/shell/Drelo1App.h"
#include "client/shell/frame/CustomizeBars.h"

// These let MFC create the classes from their runtime class, which needs a default constructor in
// each.
IMPLEMENT_DYNCREATE(CAddressFrm, CXTPFrameWnd)
IMPLEMENT_DYNCREATE(CAddressThread, CWinThread)

// clang-format off
BEGIN_MESSAGE_MAP(CAddressFrm, CXTPFrameWnd)
    ON_WM_CREATE()
    ON_WM_CLOSE()
    ON_COMMAND(ID_ADDR_NEWCARD, OnNewCard)
    ON_COMMAND(ID_ADDR_NEWGROUP, OnNewGroup)
    ON_COMMAND(ID_ADDR_NEWFOLDER, OnNewFolder)
    ON_COMMAND(ID_ADDR_PROPERTIES, OnProperties)
    ON_COMMAND(ID_ADDR_DELETE, OnDelete)
    ON_COMMAND(ID_ADDR_FIND, OnFind)
    ON_COMMAND(ID_ADDR_CLOSE, OnFileClose)
    ON_COMMAND(ID_ADDR_SYNC, OnAddressSync)
    ON_COMMAND(XTP_ID_CUSTOMIZE, OnCustomize)
    ON_COMMAND(ID_ADDR_IMPORT_TEXT, OnImportText)
    ON_COMMAND(ID_ADDR_IMPORT_NUMBERNAME, OnImportNumberName)
    ON_COMMAND(ID_ADDR_IMPORT_XML, OnImportAddressXml)
    ON_COMMAND(ID_ADDR_IMPORT_EXCEL, OnImportExcel)
    ON_COMMAND(ID_ADDR_EXPORT_XML, OnExportAddressXml)
    ON_COMMAND(ID_ADDR_EXPORT_EXCEL, OnExportExcel)
    ON_UPDATE_COMMAND_UI(ID_ADDR_NEWCARD, OnUpdateFolderCommand)
    ON_UPDATE_COMMAND_UI(ID_ADDR_PROPERTIES, OnUpdateFolderCommand)
    ON_UPDATE_COMMAND_UI(ID_ADDR_DELETE, OnUpdateFolderCommand)
    ON_UPDATE_COMMAND_UI(ID_ADDR_IMPORT_TEXT, OnUpdateFolderCommand)
    ON_UPDATE_COMMAND_UI(ID_ADDR_IMPORT_NUMBERNAME, OnUpdateFolderCommand)
    ON_UPDATE_COMMAND_UI(ID_ADDR_IMPORT_XML, OnUpdateFolderCommand)
    ON_UPDATE_COMMAND_UI(ID_ADDR_IMPORT_EXCEL, OnUpdateFolderCommand)
    ON_UPDATE_COMMAND_UI(ID_ADDR_EXPORT_XML, OnUpdateFolderCommand)
    ON_UPDATE_COMMAND_UI(ID_ADDR_EXPORT_EXCEL, OnUpdateFolderCommand)
    ON_UPDATE_COMMAND_UI(ID_ADDR_NEWGROUP, OnUpdateNewGroup)
    ON_UPDATE_COMMAND_UI(ID_ADDR_NEWFOLDER, OnUpdateNewFolder)
    ON_UPDATE_COMMAND_UI(ID_ADDR_FIND, OnUpdateAlways)
    ON_UPDATE_COMMAND_UI(ID_ADDR_SYNC, OnUpdateAlways)
END_MESSAGE_MAP()
// clang-format on

namespace {

// Loading and saving the bar layout must use the same name; with a new one, layouts already saved
// are no longer found.
constexpr LPCSTR kLayoutProfile = "AddressBars";

}  // namespace

// The frame is made with new because an MFC frame window deletes itself once its window is
// destroyed. When the result is FALSE, MFC ends the thread without running its message loop.
BOOL CAddressThread::InitInstance() {
    return bookwindows::startFrame(*this, new CAddressFrm, IDR_ADDRESSFRM);
}

CAddressFrm::CAddressFrm() = default;
CAddressFrm::~CAddressFrm() = default;

BOOL CAddressFrm::PreCreateWindow(CREATESTRUCT& cs) {
    if (!CXTPFrameWnd::PreCreateWindow(cs))
        return FALSE;
    // Cleared after the base call, so a client edge set there is removed too.
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    return TRUE;
}

// The base call also runs OnCreateClient, so the panes exist before the status bar and the tool
// bars are made. A result of -1 makes Windows give up creating the window.
int CAddressFrm::OnCreate(LPCREATESTRUCT cs) {
    if (CXTPFrameWnd::OnCreate(cs) == -1)
        return -1;
    if (!bookwindows::createStatusBar(m_wndStatusBar, this) || !createBars())
        return -1;
    SetWindowText(vplat::mfc::findString(IDS_ADDR_TITLE));
    return 0;
}

bool CAddressFrm::createBars() {
    CXTPToolBar* bar =
        bookwindows::createMenuAndToolBar(*this, "AddressMenu", "Address", IDR_ADDRESSFRM);
    if (!bar)
        return false;
    bar->ShowTextBelowIcons(TRUE);
    // The saved layout is applied last, because it needs the menu and tool bar to be there
    // already.
    LoadCommandBars(kLayoutProfile);
    return true;
}

// The tree class is passed first and the list class second, which gives the pane numbers 0 and 1
// that getLeftView and getListView use.
BOOL CAddressFrm::OnCreateClient(LPCREATESTRUCT, CCreateContext* context) {
    return bookwindows::createPanes(m_wndSplitter, this, RUNTIME_CLASS(CAddrLeftView),
                                    RUNTIME_CLASS(CAddrListView), context);
}

void CAddressFrm::OnClose() {
    // The layout is saved before the base handler, which can destroy the window and its bars with
    // it.
    SaveCommandBars(kLayoutProfile);
    CXTPFrameWnd::OnClose();
}

CAddrListView* CAddressFrm::getListView() const {
    return bookwindows::paneAt<CAddrListView>(m_wndSplitter, 1);
}

CAddrLeftView* CAddressFrm::getLeftView() const {
    return bookwindows::paneAt<CAddrLeftView>(m_wndSplitter, 0);
}

void CAddressFrm::refillCurrentFolder() {
    CAddrLeftView* tree = getLeftView();
    CAddrListView* list = getListView();
    if (tree && list)
        list->fillFolder(tree->getCurrentFolderPath());
}

void CAddressFrm::OnNewCard() {
    CAddrLeftView* tree = getLeftView();
    CAddrListView* list = getListView();
    if (!tree || !list)
        return;
    // The list is filled again whether or not a card was added, since newCard's outcome is not
    // looked at here.
    list->newCard(tree->getCurrentFolderPath());
    list->fillFolder(tree->getCurrentFolderPath());
}

void CAddressFrm::OnNewGroup() {}

void CAddressFrm::OnNewFolder() {
    if (CAddrLeftView* tree = getLeftView())
        tree->OnNewFolder();
}

// Selected cards come first: the folder's own properties open only when no card is selected.
// OnDelete chooses in the same way.
void CAddressFrm::OnProperties() {
    CAddrLeftView* tree = getLeftView();
    CAddrListView* list = getListView();
    if (!tree || !list)
        return;
    if (list->hasSelection()) {
        list->editCard(tree->getCurrentFolderPath());
        list->fillFolder(tree->getCurrentFolderPath());
    } else {
        tree->OnFolderProperties();
    }
}

// With a card selected the folder is left alone, so the choice between deleting cards and deleting
// the whole folder rests on hasSelection.
void CAddressFrm::OnDelete() {
    CAddrLeftView* tree = getLeftView();
    CAddrListView* list = getListView();
    if (!tree || !list)
        return;
    if (list->hasSelection())
        list->deleteCards(tree->getCurrentFolderPath());
    else
        tree->OnDeleteFolder();
}

void CAddressFrm::OnFind() {
    CAddrListView* list = getListView();
    if (!list)
        return;
    CAddressSearchDlg dlg(this);
    // The dialog object outlives its window, so its fields can still be read after DoModal
    // returns. Any result other than IDOK leaves the list as it is.
    if (dlg.DoModal() == IDOK)
        list->searchCards(dlg.m_faxNum, dlg.m_name);
}

void CAddressFrm::OnFileClose() {
    // Going through WM_CLOSE runs OnClose, so the bar layout is saved just as when the user closes
    // the window by its title bar.
    SendMessage(WM_CLOSE);
}

void CAddressFrm::OnAddressSync() {
    theApp.postNetAddressSync();
}

void CAddressFrm::OnCustomize() {
    showCustomizeSheet(*this, IDR_ADDRESSFRM);
}

// Shared by the commands that work on a folder or its cards. With a book selected, or no tree,
// they are greyed, so their handlers can count on a current folder.
void CAddressFrm::OnUpdateFolderCommand(CCmdUI* cmdUI) {
    CAddrLeftView* tree = getLeftView();
    cmdUI->Enable(tree && tree->isFolderSelected());
}

void CAddressFrm::OnUpdateNewGroup(CCmdUI* cmdUI) {
    cmdUI->Enable(FALSE);
}

void CAddressFrm::OnUpdateNewFolder(CCmdUI* cmdUI) {
    CAddrLeftView* tree = getLeftView();
    // A folder is added under a book, so the command is enabled only while a book is the current
    // node.
    cmdUI->Enable(tree && tree->currentKind() == CAddrLeftView::kBook);
}

void CAddressFrm::OnUpdateAlways(CCmdUI* cmdUI) {
    cmdUI->Enable(TRUE);
}

std::string CAddressFrm::chooseFile(bool open, const char* filter) {
    // Opening accepts only a file that exists; saving asks before it replaces one.
    const DWORD flags = OFN_HIDEREADONLY | (open ? OFN_FILEMUSTEXIST : OFN_OVERWRITEPROMPT);
    // No default extension is given, so a name typed without one is returned without one.
    CFileDialog dlg(open ? TRUE : FALSE, nullptr, nullptr, flags, filter, this);
    if (dlg.DoModal() != IDOK)
        return {};
    // GetPathName returns a temporary CString; the text is copied into the result before that
    // temporary is gone. An empty result means the user cancelled or the dialog failed.
    return static_cast<const char*>(dlg.GetPathName());
}
