/*
 * Fills the tree from the account store and turns selections, clicks and menu commands into store
 * paths. An item carries only its kind; its path is looked up again from its text, so each text
 * must go on beginning with the name in the store. OnSelchanged() keeps the current account and
 * folder paths, which the pack commands use later, and has the fax list refilled. BuildTree() sets
 * the locked state and OnClickTree() lifts it.
 */
#include "client/mailbox/views/LeftView.h"

#include <strings.h>

#include <cstring>

#include "client/mailbox/store/PackCommands.h"
#include "client/mailbox/views/FolderText.h"
#include "client/resources/FrameIds.h"
#include "client/resources/MailboxViewIds.h"
#include "client/shell/AccountHelp.h"
#include "client/shell/Drelo1App.h"
#include "client/shell/PrivateMessages.h"
#include "client/shell/frame/CaptionTree.h"
#include "client/shell/frame/MainFrame.h"
#include "client/shell/settings/AccessPasswordDlg.h"
#include "client/shell/settings/SettingsText.h"
#include "foundation/core/Base64.h"
#include "foundation/core/Log.h"
#include "platform/mfc/Resources.h"
#include "platform/win32/Gbk.h"

IMPLEMENT_DYNCREATE(CLeftView, CView)

// clang-format off
BEGIN_MESSAGE_MAP(CLeftView, CView)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_SYSCOLORCHANGE()
    ON_NOTIFY(TVN_SELCHANGED, IDC_LEFT_TREE, OnSelchanged)
    ON_NOTIFY(NM_CLICK, IDC_LEFT_TREE, OnClickTree)
    ON_NOTIFY(NM_DBLCLK, IDC_LEFT_TREE, OnClickTree)
    ON_NOTIFY(NM_RCLICK, IDC_LEFT_TREE, OnRClickTree)
    ON_MESSAGE(WM_SETFOLDERTEXT, OnSetFolderText)
    ON_COMMAND(ID_ACCOUNT_BACKUP, OnBackup)
    ON_COMMAND(ID_ACCOUNT_RESTORE, OnRestore)
    ON_COMMAND(ID_FOLDER_IMPORT, OnImport)
    ON_COMMAND(ID_FOLDER_EXPORT, OnExport)
    ON_UPDATE_COMMAND_UI(ID_ACCOUNT_BACKUP, OnUpdateAlwaysEnabled)
    ON_UPDATE_COMMAND_UI(ID_ACCOUNT_RESTORE, OnUpdateAlwaysEnabled)
    ON_UPDATE_COMMAND_UI(ID_FOLDER_IMPORT, OnUpdateAlwaysEnabled)
    ON_UPDATE_COMMAND_UI(ID_FOLDER_EXPORT, OnUpdateAlwaysEnabled)
    ON_UPDATE_COMMAND_UI(ID_FOLDER_PROPERTIES, OnUpdateFolderProperties)
END_MESSAGE_MAP()
// clang-format on

using settings::loadText;

namespace {

// The item data holds one of these two kinds and nothing else; the handlers go by it to tell an
// account from a folder.
constexpr DWORD_PTR kAccountItem = 1;
constexpr DWORD_PTR kFolderItem = 2;

CMainFrame* mainFrame() {
    // Null when there is no main window or it is of another class, so callers test the result.
    return dynamic_cast<CMainFrame*>(AfxGetMainWnd());
}

// Taking the array by reference keeps its size, so sizeof gives 1024 and not the size of a
// pointer. Longer paths are cut.
void copyPath(char (&to)[1024], const std::string& path) {
    vplat::gbkCopyCut(path, to, sizeof to);
}

}  // namespace

CLeftView::CLeftView() = default;
CLeftView::~CLeftView() = default;

int CLeftView::OnCreate(LPCREATESTRUCT cs) {
    if (CView::OnCreate(cs) == -1)
        return -1;
    if (!captiontree::create(*this, m_caption, m_tree, loadText(IDS_ACCOUNTS_CAPTION).c_str(),
                             IDC_LEFT_CAPTION, IDC_LEFT_TREE))
        return -1;
    // The images must be there before BuildTree(), which gives its items image numbers. A return
    // of -1 makes the window's creation fail.
    if (!CreateImages())
        return -1;
    BuildTree();
    return 0;
}

// One account icon, then the folder icons by the folder's position.
bool CLeftView::CreateImages() {
    // The place in this array is the image number: the account has 0 and folder j has j + 1, so
    // the third folder (j = 2) shows IDI_FOLDER_3. The order must stay in step with BuildTree().
    static const UINT kIcons[] = {IDI_ACCOUNT_ITEM, IDI_FOLDER_1, IDI_FOLDER_2,
                                  IDI_FOLDER_3,     IDI_FOLDER_4, IDI_FOLDER_5,
                                  IDI_FOLDER_6,     IDI_FOLDER_7, IDI_FOLDER_8};
    if (!m_images.Create(16, 16, ILC_COLOR24 | ILC_MASK, 2, 1))
        return false;
    for (UINT id : kIcons)
        if (m_images.Add(vplat::mfc::loadIconResource(id)) < 0)
            return false;
    // The tree only refers to the list and does not own it, so m_images has to live as long as the
    // tree shows items.
    m_tree.SetImageList(&m_images, TVSIL_NORMAL);
    return true;
}

void CLeftView::BuildTree() {
    CAccountHelp* store = CAccountHelp::getInstance();
    m_tree.DeleteAllItems();
    // The old handle died with the items. It stays null when the store has no account, which
    // OnSetFolderText() checks for.
    m_accountItem = nullptr;
    // Held to the end, so that the counts and the numbered paths made from them describe the same
    // state of the store.
    VLock lock(store->lock());
    const int accounts = store->getNodeCount("Account");
    const bool locked = store->getEnableAccess() != 0;
    for (int i = 0; i < accounts; ++i) {
        const std::string account = "Account[" + std::to_string(i) + "]";
        std::string name;
        store->readAttrString(account.c_str(), "Name", name);
        // Each round overwrites the handle, so after the loop it stands for the last account.
        m_accountItem =
            m_tree.InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM,
                              name.c_str(), 0, 0, 0, 0, kAccountItem, TVI_ROOT, TVI_LAST);
        const int folders = store->getNodeCount((account + "/Folder").c_str());
        for (int j = 0; j < folders; ++j) {
            const std::string folder = account + "/Folder[" + std::to_string(j) + "]";
            std::string folderName;
            store->readAttrString(folder.c_str(), "Name", folderName);
            const int count = store->getNodeCount((folder + "/Fax").c_str());
            // A folder named Inbox with 3 faxes is shown as "Inbox(3)", the form that
            // folderOfItem() later takes apart.
            m_tree.InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM,
                              foldertext::countText(folderName, count).c_str(), j + 1, j + 1, 0, 0,
                              kFolderItem, m_accountItem, TVI_LAST);
        }
        m_tree.Expand(m_accountItem, TVE_EXPAND);
        m_tree.SetItemState(m_accountItem, TVIS_SELECTED, TVIS_SELECTED);
        m_tree.SelectItem(m_accountItem);
        if (!locked) {
            m_tree.Expand(m_accountItem, TVE_EXPAND);
            m_unlocked = 1;
        } else {
            // The item was expanded just above, so the toggle closes it. Without that first
            // expansion the toggle would open a locked account instead.
            m_tree.Expand(m_accountItem, TVE_TOGGLE);
            m_unlocked = 0;
        }
    }
    // Whichever account the loop selected last, the current one ends up as the store's default
    // account.
    std::string defaultPath;
    store->getDefaultAccountPath(defaultPath);
    copyPath(m_szCurAccountPath, defaultPath);
    // Set before the refresh is posted, so the application already has the new path when the list
    // handles the message.
    theApp.setCurAccountPath(m_szCurAccountPath);
    postRefreshList();
}

void CLeftView::postRefreshList() {
    CMainFrame* frame = mainFrame();
    CView* list = frame ? frame->GetListView() : nullptr;
    // Posted rather than sent: the list refills from the message loop, after the caller has
    // finished and BuildTree() has released the store's lock. Without a frame or list nothing
    // happens.
    if (list)
        list->PostMessage(WM_REFRESHFAXLIST, 0, 0);
}

void CLeftView::OnSize(UINT type, int cx, int cy) {
    CView::OnSize(type, cx, cy);
    captiontree::layout(m_caption, m_tree, cx, cy);
}

void CLeftView::OnSysColorChange() {
    // The border keeps its present colour; only the face and text colours follow the system.
    m_caption.SetCaptionColors(m_caption.GetBorderColor(), ::GetSysColor(COLOR_BTNFACE),
                               ::GetSysColor(COLOR_BTNTEXT));
}

std::string CLeftView::accountOfItem(HTREEITEM accountItem) {
    const std::string text = static_cast<const char*>(m_tree.GetItemText(accountItem));
    // "Main(12345)" is looked up as "Main", since UpdateAccountItems() and OnSetFolderText() put a
    // number behind the name.
    return foldertext::findAccount(*CAccountHelp::getInstance(), foldertext::nameOf(text));
}

std::string CLeftView::folderOfItem(const std::string& accountPath, HTREEITEM folderItem) {
    const std::string text = static_cast<const char*>(m_tree.GetItemText(folderItem));
    // The whole text goes in, count included, because findFolder() compares only its beginning.
    return foldertext::findFolder(*CAccountHelp::getInstance(), accountPath, text);
}

void CLeftView::OnSelchanged(NMHDR*, LRESULT* result) {
    cpLog(LOG_DEBUG, "OnSelchanged");
    *result = 0;
    HTREEITEM item = m_tree.GetSelectedItem();
    if (!item)
        return;
    const bool isFolder = m_tree.GetItemData(item) == kFolderItem;
    // Accounts are the root items and folders their direct children, so one step up is enough.
    HTREEITEM accountItem = isFolder ? m_tree.GetParentItem(item) : item;
    const std::string account = accountOfItem(accountItem);
    copyPath(m_szCurAccountPath, account);
    cpLog(LOG_DEBUG, "m_szCurAccountPath=<%s>", m_szCurAccountPath);
    // Selecting an account changes only this view's account path. The folder path keeps the last
    // folder selected, and neither the application's path nor the list is touched.
    if (!isFolder)
        return;
    copyPath(m_szCurPath, folderOfItem(account, item));
    cpLog(LOG_DEBUG, "curPath=<%s>", m_szCurPath);
    cpLog(LOG_DEBUG, "CurAcctounPath=<%s>", m_szCurAccountPath);
    // The path is empty when the account's name is no longer found in the store; the application
    // then keeps its previous account and the list is left as it is.
    if (m_szCurAccountPath[0]) {
        theApp.setCurAccountPath(m_szCurAccountPath);
        cpLog(LOG_DEBUG, "pView->PostMessage(WM_REFRESHFAXLIST , 0 , 0 )");
        postRefreshList();
    }
}

BOOL CLeftView::IsCurFolderType(const char* type) {
    // May be asked before the tree window exists, when there is no selection to read.
    HTREEITEM item = m_tree.GetSafeHwnd() ? m_tree.GetSelectedItem() : nullptr;
    if (!item || m_tree.GetItemData(item) != kFolderItem)
        return FALSE;
    CAccountHelp* store = CAccountHelp::getInstance();
    // Covers both the search and the read: the path holds positions, and a change in between could
    // make it name another folder.
    VLock lock(store->lock());
    const std::string folder = folderOfItem(accountOfItem(m_tree.GetParentItem(item)), item);
    if (folder.empty())
        return FALSE;
    std::string folderType;
    store->readAttrString(folder.c_str(), "Type", folderType);
    return strcasecmp(folderType.c_str(), type) == 0;
}

void CLeftView::UpdateAccountItems() {
    CAccountHelp* store = CAccountHelp::getInstance();
    VLock lock(store->lock());
    // Walks the root items and stops at the first that is not an account.
    for (HTREEITEM item = m_tree.GetRootItem(); item && m_tree.GetItemData(item) == kAccountItem;
         item = m_tree.GetNextSiblingItem(item)) {
        const std::string name =
            foldertext::nameOf(static_cast<const char*>(m_tree.GetItemText(item)));
        // The old bracket is taken off first, so repeated updates replace the number instead of
        // adding another. All accounts show the same number, the application's.
        m_tree.SetItemText(item, (name + "(" + theApp.getNetFaxNo() + ")").c_str());
        const std::string account = foldertext::findAccount(*store, name);
        for (HTREEITEM child = m_tree.GetChildItem(item); child;
             child = m_tree.GetNextSiblingItem(child)) {
            if (m_tree.GetItemData(child) != kFolderItem)
                continue;
            const std::string text = static_cast<const char*>(m_tree.GetItemText(child));
            const std::string folder = foldertext::findFolder(*store, account, text);
            // A folder no longer found in the store is shown with 0. Otherwise "Inbox(3)" becomes
            // "Inbox(5)" once it holds five faxes.
            const int count = folder.empty() ? 0 : store->getNodeCount((folder + "/Fax").c_str());
            m_tree.SetItemText(child,
                               foldertext::countText(foldertext::nameOf(text), count).c_str());
        }
    }
}

void CLeftView::SetTheme(int theme) {
    // Themes other than 2 and 4 leave the caption as it is.
    if (theme == 2 || theme == 4)
        m_caption.SetTheme(1);
}

void CLeftView::OnClickTree(NMHDR*, LRESULT* result) {
    *result = 0;
    HTREEITEM item = m_tree.GetSelectedItem();
    CAccountHelp* store = CAccountHelp::getInstance();
    // The password is asked for only on an account item, while the tree is locked and access
    // control is on. Once accepted it holds for every account until BuildTree() runs again.
    if (!item || m_tree.GetItemData(item) != kAccountItem || m_unlocked ||
        !store->getEnableAccess())
        return;
    CAccessPasswordDlg dlg(this);
    const auto answer = dlg.DoModal();
    // The nonzero result tells the tree to skip its own handling of the click, which could
    // otherwise expand the account.
    if (answer != IDOK) {
        *result = -1;
        return;
    }
    std::string stored;
    store->getAccessPassword(stored);
    // Bounded: a stored text longer than the buffer is refused, not overrun.
    char decoded[256] = {};
    // One byte less than the buffer is offered, so a zero always remains at its end.
    const int n = Base64Decode(stored.c_str(), stored.size(), decoded, sizeof decoded - 1);
    const std::string typed = static_cast<const char*>(dlg.m_strTypedPassword);
    // A negative length is refused even when nothing was typed. A length of 0 matches only an
    // empty entry, and otherwise exactly n bytes are compared.
    if (n < 0 || typed != std::string(decoded, n > 0 ? static_cast<size_t>(n) : 0)) {
        AfxMessageBox(loadText(IDS_WRONG_PASSWORD).c_str());
        *result = -1;
        return;
    }
    m_unlocked = 1;
    // The account clicked, which need not be the last one built.
    m_tree.Expand(item, TVE_EXPAND);
}

void CLeftView::OnRClickTree(NMHDR*, LRESULT* result) {
    *result = 0;
    HTREEITEM item = m_tree.GetSelectedItem();
    if (!item)
        return;
    m_rightClickedKind = static_cast<int>(m_tree.GetItemData(item));
    CMenu menu;
    if (!menu.LoadMenu(IDR_MAILBOX_POPUPS))
        return;
    // The popups are taken by position in the menu resource, 8 for an account and 9 for a folder;
    // moving them there means changing these numbers.
    CMenu* popup = menu.GetSubMenu(m_rightClickedKind == kAccountItem ? 8 : 9);
    CMainFrame* frame = mainFrame();
    if (popup && frame && frame->GetCommandBars()) {
        // The chosen command goes through the main window to the active view.
        frame->SetActiveView(this);
        popup->SetDefaultItem(0, TRUE);
        // The window must be in front before the menu opens and get a message after it closes, or
        // a click elsewhere may fail to dismiss the menu.
        frame->SetForegroundWindow();
        POINT pt{};
        ::GetCursorPos(&pt);
        frame->GetCommandBars()->TrackPopupMenu(popup, TPM_RIGHTBUTTON, pt.x, pt.y, frame);
        frame->PostMessage(WM_NULL, 0, 0);
    }
    // The popup is part of this menu and is destroyed with it, so this has to follow the tracking.
    menu.DestroyMenu();
}

LRESULT CLeftView::OnSetFolderText(WPARAM, LPARAM lParam) {
    // lParam points to zero-terminated text that must stay valid until this returns. Only the last
    // account built is relabelled, unlike in UpdateAccountItems().
    if (lParam && m_accountItem) {
        const std::string name =
            foldertext::nameOf(static_cast<const char*>(m_tree.GetItemText(m_accountItem)));
        m_tree.SetItemText(m_accountItem,
                           (name + "(" + reinterpret_cast<const char*>(lParam) + ")").c_str());
    }
    return 1;
}

void CLeftView::OnBackup() {
    // Backup and restore work on the selected account, or on the default one after a rebuild.
    PackCommands(*CAccountHelp::getInstance()).OnBackup(m_szCurAccountPath);
}

void CLeftView::OnRestore() {
    PackCommands(*CAccountHelp::getInstance()).OnRestore(m_szCurAccountPath);
}

void CLeftView::OnImport() {
    // Import and export work on the folder last selected; the path is empty if there was none yet.
    PackCommands(*CAccountHelp::getInstance()).OnImport(m_szCurPath);
}

void CLeftView::OnExport() {
    PackCommands(*CAccountHelp::getInstance()).OnExport(m_szCurPath);
}

void CLeftView::OnUpdateAlwaysEnabled(CCmdUI* cmdUI) {
    cmdUI->Enable(TRUE);
}

void CLeftView::OnUpdateFolderProperties(CCmdUI* cmdUI) {
    cmdUI->Enable(FALSE);
}
