/*
 * Lists the attachments of a fax and turns the selected row back into a file on disk. The two
 * column texts are the only record of an item: StoredFilePath joins them with the current
 * account's and folder's directories, and opening, playing, saving and printing all start from
 * that path. Page files go to the document through the application, voice files to the web pane.
 * Each command first checks that the folder tree exists and a row is selected.
 */
#include "client/mailbox/transfer/AttachFileView.h"

#include "client/mailbox/transfer/Drelo1Doc.h"
#include "client/mailbox/transfer/TransferIds.h"
#include "client/mailbox/transfer/TransferResources.h"
#include "client/mailbox/views/LeftView.h"
#include "client/resources/MailboxViewIds.h"
#include "client/shell/AccountHelp.h"
#include "client/shell/Drelo1App.h"
#include "client/shell/PrivateMessages.h"
#include "client/shell/frame/BrowserView.h"
#include "client/shell/frame/MainFrame.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/shell/Shell.h"
#include "platform/win32/FileSystem.h"

IMPLEMENT_DYNCREATE(CAttachFileView, CListView)

BEGIN_MESSAGE_MAP(CAttachFileView, CListView)
ON_NOTIFY(NM_CLICK, AFX_IDW_LISTCTRL, OnClick)
ON_NOTIFY(NM_RCLICK, AFX_IDW_LISTCTRL, OnRClick)
ON_COMMAND(ID_ATTACH_OPEN, OnOpen)
ON_COMMAND(ID_ATTACH_SAVE_AS, OnSaveAs)
ON_COMMAND(ID_ATTACH_PRINT, OnPrint)
END_MESSAGE_MAP()

namespace {

CMainFrame* mainFrame() {
    return dynamic_cast<CMainFrame*>(AfxGetMainWnd());
}

CLeftView* folderTree(CMainFrame* frame) {
    return frame ? dynamic_cast<CLeftView*>(frame->GetLeftView()) : nullptr;
}

// Matches anywhere in the name and with exact case, so "a.tif" holds ".tif" but "a.TIF" does not.
bool holds(const std::string& name, const char* part) {
    return name.find(part) != std::string::npos;
}

}  // namespace

CAttachFileView::CAttachFileView() = default;

CAttachFileView::~CAttachFileView() = default;

void CAttachFileView::OnInitialUpdate() {
    CListView::OnInitialUpdate();
    transfer::registerTransferResources();  // bitmap 158
    CListCtrl& list = GetListCtrl();
    // The same bitmap is cut into 16-pixel images twice, with white as the transparent colour here
    // and red for the small and state icons.
    if (m_normalImages.Create(IDB_ATTACH_ICONS, 16, 1, RGB(255, 255, 255)))
        list.SetImageList(&m_normalImages, LVSIL_NORMAL);
    if (m_smallImages.Create(IDB_ATTACH_ICONS, 16, 1, RGB(255, 0, 0))) {
        list.SetImageList(&m_smallImages, LVSIL_SMALL);
        list.SetImageList(&m_smallImages, LVSIL_STATE);
    }
    list.InsertColumn(0, "文件名称", LVCFMT_LEFT, 150);
    list.InsertColumn(1, "CreateTime", LVCFMT_LEFT, 100);
    Invalidate();
}

// The texts must be the stored name and CreateTime unchanged, because StoredFilePath rebuilds the
// path from them. A null file adds nothing; a null time becomes an empty column.
void CAttachFileView::AddAttachItem(const char* file, const char* createTime) {
    if (!file)
        return;
    CListCtrl& list = GetListCtrl();
    const int item = list.InsertItem(list.GetItemCount(), file, 0);
    list.SetItemText(item, 1, createTime ? createTime : "");
    ++m_count;
}

void CAttachFileView::ClearAttachItems() {
    GetListCtrl().DeleteAllItems();
    m_count = 0;
    // The image on show may come from an item just removed, so the document is emptied with the
    // list.
    if (auto* doc = dynamic_cast<CDrelo1Doc*>(GetDocument()))
        doc->CloseImage();
}

int CAttachFileView::SelectedItem() {
    // The list style allows a single selection, so the first selected row is the only one; -1
    // stands for none.
    POSITION pos = GetListCtrl().GetFirstSelectedItemPosition();
    return pos ? GetListCtrl().GetNextSelectedItem(pos) : -1;
}

// With account directory "acc", folder directory "in", name "p.tif" and CreateTime "T1" the result
// is the application directory followed by "\acc\in\p.tif.T1". A negative item gives an empty
// path.
std::string CAttachFileView::StoredFilePath(int item) {
    CLeftView* tree = folderTree(mainFrame());
    if (!tree || item < 0)
        return {};
    CAccountHelp* store = CAccountHelp::getInstance();
    std::string account;
    std::string folder;
    store->readAttrString(tree->GetCurAccountPath(), "Directory", account);
    store->readAttrString(tree->GetCurFolderPath(), "Directory", folder);
    std::string path = account + "\\" + folder + "\\" +
                       std::string(GetListCtrl().GetItemText(item, 0).str()) + "." +
                       std::string(GetListCtrl().GetItemText(item, 1).str());
    // A colon shows that the account directory already names a drive; otherwise it is taken as
    // relative to the application directory.
    if (account.find(':') == std::string::npos)
        path = std::string(theApp.getAppDirectory()) + "\\" + path;
    return path;
}

// The frame is used unchecked here: callers must have found the folder tree first, which also
// proves that the frame exists.
void CAttachFileView::OpenAsDocument(const std::string& path) {
    CMainFrame* frame = mainFrame();
    frame->ShowFaxContentPane();
    theApp.OpenDocumentFile(path.c_str());
}

void CAttachFileView::OnClick(NMHDR*, LRESULT* result) {
    *result = 0;
    CMainFrame* frame = mainFrame();
    const int item = SelectedItem();
    if (!folderTree(frame) || item < 0)
        return;
    const std::string name = GetListCtrl().GetItemText(item, 0).str();
    const std::string path = StoredFilePath(item);
    if (holds(name, ".tif")) {
        OpenAsDocument(path);
        return;
    }
    frame->ShowBrowserPane();
    CBrowserView* web = frame->GetBrowserView();
    if (!holds(name, ".wav")) {
        if (web)
            web->Navigate("about:blank");  // nothing the web pane could show
        return;
    }
    // Stored names end in the CreateTime, so the web pane gets a copy with a sound extension:
    // "v.wav.T1" is played as "v.wav.T1.wav". An earlier copy is overwritten.
    const std::string copy = path + ".wav";
    ::CopyFileA(path.c_str(), copy.c_str(), FALSE);
    if (web)
        web->Navigate(copy.c_str());
}

// Unlike a click, this opens the item as an image document whatever its name; the document reports
// a file it cannot read.
void CAttachFileView::OnOpen() {
    const int item = SelectedItem();
    if (folderTree(mainFrame()) && item >= 0)
        OpenAsDocument(StoredFilePath(item));
}

void CAttachFileView::OnSaveAs() {
    CMainFrame* frame = mainFrame();
    const int item = SelectedItem();
    if (!folderTree(frame) || item < 0)
        return;
    const std::string name = GetListCtrl().GetItemText(item, 0).str();
    const bool page = holds(name, ".tif");
    if (page)
        frame->ShowFaxContentPane();
    else
        frame->ShowBrowserPane();
    // Proposes the listed name, without the CreateTime. The overwrite prompt asks about an
    // existing file, so the later copy may replace it.
    CFileDialog dialog(FALSE, nullptr, name.c_str(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       page ? "TIFF(*.TIF)|*.TIF||" : "WAV File(*.wav)|*.wav||");
    if (dialog.DoModal() != IDOK)
        return;
    const std::string target = dialog.GetPathName().str();
    if (!target.empty())
        ::CopyFileA(StoredFilePath(item).c_str(), target.c_str(), FALSE);
}

void CAttachFileView::OnPrint() {
    CMainFrame* frame = mainFrame();
    const int item = SelectedItem();
    if (!folderTree(frame) || item < 0)
        return;
    frame->ShowFaxContentPane();
    const std::string stored = StoredFilePath(item);
    // Cuts the CreateTime off, "p.tif.T1" becoming "p.tif", because the shell picks the program
    // for "print" by the extension.
    const std::string plain = stored.substr(0, stored.rfind('.'));
    ::CopyFileA(stored.c_str(), plain.c_str(), FALSE);
    const auto result = reinterpret_cast<intptr_t>(
        ::ShellExecuteA(m_hWnd, "print", plain.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecute reports success with a value above 32; anything up to 32 is an error code.
    if (result <= 32) {
        const std::string text = "打印失败，可能文件" + stored + "不存在!";
        AfxMessageBox(text.c_str());
    }
}

void CAttachFileView::OnRClick(NMHDR*, LRESULT* result) {
    *result = 0;
    CMainFrame* frame = mainFrame();
    if (!frame)
        return;
    if (SelectedItem() < 0) {
        frame->SendMessage(WM_SHOWNOTICE, reinterpret_cast<WPARAM>("请选择附件"), 0);
        return;
    }
    CMenu menu;
    if (!frame->GetCommandBars() || !menu.LoadMenu(IDR_MAILBOX_POPUPS))
        return;
    if (CMenu* popup = menu.GetSubMenu(1)) {
        popup->SetDefaultItem(0, TRUE);
        POINT pt{};
        ::GetCursorPos(&pt);
        // The window must be in front while the menu is up, and the empty message posted
        // afterwards lets it close properly when the user clicks elsewhere.
        SetForegroundWindow();
        // The menu sends its commands to the frame, which routes them to the active view, so this
        // view must be active for its own handlers to run.
        frame->SetActiveView(this);
        frame->GetCommandBars()->TrackPopupMenu(popup, TPM_RIGHTBUTTON, pt.x, pt.y, frame);
        PostMessage(WM_NULL, 0, 0);
    }
    menu.DestroyMenu();
}
