#include "client/addressbook/book/AddressFrm.h"

#include "client/addressbook/book/AddDirDlg.h"
#include "client/addressbook/book/AddrLeftView.h"
#include "client/addressbook/book/AddrListView.h"
#include "client/resources/AddressBookIds.h"
#include "client/resources/ComposeIds.h"
#include "client/shell/Drelo1App.h"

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

constexpr LPCSTR kLayoutProfile = "AddressBars";
const UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
const char* const kIndicatorTexts[] = {"", "大写", "数字", "滚动"};

}  // namespace

BOOL CAddressThread::InitInstance() {
    auto* frame = new CAddressFrm;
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

CAddressFrm::CAddressFrm() = default;
CAddressFrm::~CAddressFrm() = default;

BOOL CAddressFrm::PreCreateWindow(CREATESTRUCT& cs) {
    if (!CXTPFrameWnd::PreCreateWindow(cs))
        return FALSE;
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    return TRUE;
}

int CAddressFrm::OnCreate(LPCREATESTRUCT cs) {
    if (CXTPFrameWnd::OnCreate(cs) == -1)
        return -1;
    if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(kIndicators, 4))
        return -1;
    for (int i = 1; i < 4; ++i) m_wndStatusBar.SetPaneText(i, kIndicatorTexts[i]);
    if (!createBars())
        return -1;
    SetWindowText(vplat::mfc::findString(IDS_ADDR_TITLE));
    return 0;
}

bool CAddressFrm::createBars() {
    if (!InitCommandBars())
        return false;
    CXTPCommandBars* bars = GetCommandBars();
    if (!bars->SetMenu("AddressMenu", IDR_ADDRESSFRM))
        return false;
    CXTPToolBar* bar = bars->Add("Address", xtpBarTop);
    if (!bar || !bar->LoadToolBar(IDR_ADDRESSFRM))
        return false;
    bar->ShowTextBelowIcons(TRUE);
    LoadCommandBars(kLayoutProfile);
    return true;
}

BOOL CAddressFrm::OnCreateClient(LPCREATESTRUCT, CCreateContext* context) {
    if (!m_wndSplitter.CreateStatic(this, 1, 2) ||
        !m_wndSplitter.CreateView(0, 0, RUNTIME_CLASS(CAddrLeftView), CSize(175, 0), context) ||
        !m_wndSplitter.CreateView(0, 1, RUNTIME_CLASS(CAddrListView), CSize(0, 0), context))
        return FALSE;
    m_wndSplitter.RecalcLayout();
    return TRUE;
}

void CAddressFrm::OnClose() {
    SaveCommandBars(kLayoutProfile);
    CXTPFrameWnd::OnClose();
}

CAddrListView* CAddressFrm::getListView() const {
    if (!m_wndSplitter.GetSafeHwnd())
        return nullptr;
    return dynamic_cast<CAddrListView*>(m_wndSplitter.GetPane(0, 1));
}

CAddrLeftView* CAddressFrm::getLeftView() const {
    if (!m_wndSplitter.GetSafeHwnd())
        return nullptr;
    return dynamic_cast<CAddrLeftView*>(m_wndSplitter.GetPane(0, 0));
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
    list->newCard(tree->getCurrentFolderPath());
    list->fillFolder(tree->getCurrentFolderPath());
}

void CAddressFrm::OnNewGroup() {}

void CAddressFrm::OnNewFolder() {
    if (CAddrLeftView* tree = getLeftView())
        tree->OnNewFolder();
}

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
    if (dlg.DoModal() == IDOK)
        list->searchCards(dlg.m_faxNum, dlg.m_name);
}

void CAddressFrm::OnFileClose() {
    SendMessage(WM_CLOSE);
}

void CAddressFrm::OnAddressSync() {
    theApp.postNetAddressSync();
}

void CAddressFrm::OnCustomize() {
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

void CAddressFrm::OnUpdateFolderCommand(CCmdUI* cmdUI) {
    CAddrLeftView* tree = getLeftView();
    cmdUI->Enable(tree && tree->isFolderSelected());
}

void CAddressFrm::OnUpdateNewGroup(CCmdUI* cmdUI) {
    cmdUI->Enable(FALSE);
}

void CAddressFrm::OnUpdateNewFolder(CCmdUI* cmdUI) {
    CAddrLeftView* tree = getLeftView();
    cmdUI->Enable(tree && tree->currentKind() == CAddrLeftView::kBook);
}

void CAddressFrm::OnUpdateAlways(CCmdUI* cmdUI) {
    cmdUI->Enable(TRUE);
}

std::string CAddressFrm::chooseFile(bool open, const char* filter) {
    const DWORD flags = OFN_HIDEREADONLY | (open ? OFN_FILEMUSTEXIST : OFN_OVERWRITEPROMPT);
    CFileDialog dlg(open ? TRUE : FALSE, nullptr, nullptr, flags, filter, this);
    if (dlg.DoModal() != IDOK)
        return {};
    return static_cast<const char*>(dlg.GetPathName());
}
