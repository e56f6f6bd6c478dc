/*
 * Fills and runs the tree pane of the address book. insert appends a Node to m_nodes and stores
 * its position plus one as the item's data; nodeOf turns that back into the kind, book and folder
 * that the menu and the commands act on. loadBooks keeps a snapshot of the books in m_shown, and
 * OnBookChanged rebuilds the local items when the file no longer equals it. A new selection goes
 * through OnSelchanged to the list pane, which is given a folder path or the name of a network
 * group.
 */
#include "client/addressbook/book/AddrLeftView.h"

#include "client/addressbook/AddressIndex.h"
#include "client/addressbook/BookWindows.h"
#include "client/addressbook/book/AddDirDlg.h"
#include "client/addressbook/book/AddrListView.h"
#include "client/addressbook/book/AddressFrm.h"
#include "client/addressbook/book/NetBookReader.h"
#include "client/resources/AddressBookIds.h"
#include "client/resources/MailboxViewIds.h"
#include "client/shell/frame/CaptionTree.h"
#include "foundation/core/Log.h"
#include "platform/win32/Gbk.h"

IMPLEMENT_DYNCREATE(CAddrLeftView, CView)

// clang-format off
BEGIN_MESSAGE_MAP(CAddrLeftView, CView)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_SIZE()
    ON_WM_SYSCOLORCHANGE()
    ON_WM_RBUTTONDOWN()
    ON_NOTIFY(TVN_SELCHANGED, IDC_LEFT_TREE, OnSelchanged)
    ON_NOTIFY(NM_RCLICK, IDC_LEFT_TREE, OnRClickTree)
    ON_MESSAGE(WM_ADDRESSBOOK_CHANGED, OnBookChanged)
END_MESSAGE_MAP()
// clang-format on

namespace {

constexpr UINT kItemMask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;

std::string loadText(UINT id) {
    const char* text = vplat::mfc::findString(id);
    return text ? text : "";
}

}  // namespace

CAddrLeftView::CAddrLeftView() = default;
CAddrLeftView::~CAddrLeftView() = default;

// Returning -1 makes Windows destroy the window, so the caption, tree and icons must exist before
// loading starts. A missing book file is no failure: the pane then shows one placeholder item and
// no network roots.
int CAddrLeftView::OnCreate(LPCREATESTRUCT cs) {
    if (CView::OnCreate(cs) == -1)
        return -1;
    if (!captiontree::create(*this, m_caption, m_tree, loadText(IDS_ADDR_TREE_CAPTION).c_str(),
                             IDC_LEFT_CAPTION, IDC_LEFT_TREE))
        return -1;
    if (!bookwindows::createBookIcons(m_images))
        return -1;
    m_tree.SetImageList(&m_images, TVSIL_NORMAL);
    loadBooks();
    if (m_loaded)
        loadNetworkGroups();
    return 0;
}

void CAddrLeftView::OnDestroy() {
    AddressBookFile::getInstance()->detach(m_hWnd);
    CView::OnDestroy();
}

void CAddrLeftView::OnSize(UINT type, int cx, int cy) {
    CView::OnSize(type, cx, cy);
    captiontree::layout(m_caption, m_tree, cx, cy);
}

void CAddrLeftView::OnSysColorChange() {
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    m_caption.SetCaptionColors(face, face, ::GetSysColor(COLOR_BTNTEXT));
}

// Takes the size after the push, so the first item carries 1 and reads m_nodes[0]; 0 stays free to
// mean no node. Nodes of deleted items are left in place, because removing them would shift the
// positions held by the surviving network items.
HTREEITEM CAddrLeftView::insert(const std::string& text, int image, const Node& node,
                                HTREEITEM parent, HTREEITEM after) {
    m_nodes.push_back(node);
    return m_tree.InsertItem(kItemMask, text.c_str(), image, image, 0, 0,
                             static_cast<LPARAM>(m_nodes.size()), parent, after);
}

// The pointer leads into m_nodes and must not be kept across an insert, which may move the
// vector's storage. Data of 0 or past the end gives null.
const CAddrLeftView::Node* CAddrLeftView::nodeOf(HTREEITEM item) const {
    if (!item)
        return nullptr;
    const auto i = static_cast<size_t>(m_tree.GetItemData(item));
    return i >= 1 && i <= m_nodes.size() ? &m_nodes[i - 1] : nullptr;
}

void CAddrLeftView::loadBooks() {
    AddressBookFile* file = AddressBookFile::getInstance();
    m_loaded = file->attach(m_hWnd);
    if (!m_loaded) {
        m_missingItem = insert("配置文件找不到", 0, Node{}, TVI_ROOT, TVI_FIRST);
        return;
    }
    m_shown = file->books();
    // The first book goes in front of everything at the root and each later one behind the book
    // before it, so on a rebuild the local books land above the network roots that stayed in the
    // tree.
    HTREEITEM after = TVI_FIRST;
    for (size_t i = 0; i < m_shown.size(); ++i) {
        const int book = static_cast<int>(i);
        HTREEITEM item = insert(m_shown[i].name, 0, Node{kBook, book, -1}, TVI_ROOT, after);
        for (size_t j = 0; j < m_shown[i].folders.size(); ++j)
            insert(m_shown[i].folders[j], 1, Node{kFolder, book, static_cast<int>(j)}, item,
                   TVI_LAST);
        m_tree.Expand(item, TVE_EXPAND);
        after = item;
    }
}

// Runs from OnCreate, and OnBookChanged leaves these items alone. addGroups only appends, so a
// repeated call would add the groups a second time.
void CAddrLeftView::loadNetworkGroups() {
    if (!m_enterpriseRoot)
        m_enterpriseRoot = insert("企业网络地址薄", 0, Node{kNetRoot}, TVI_ROOT, TVI_LAST);
    if (!m_personalRoot)
        m_personalRoot = insert("个人网络地址薄", 0, Node{kNetRoot}, TVI_ROOT, TVI_LAST);
    addGroups(true, m_enterpriseRoot);
    addGroups(false, m_personalRoot);
    m_tree.Expand(m_enterpriseRoot, TVE_EXPAND);
    m_tree.Expand(m_personalRoot, TVE_EXPAND);
}

void CAddrLeftView::addGroups(bool enterprise, HTREEITEM root) {
    std::vector<std::string> names;
    addressbook::readNetGroups(enterprise, &names);
    for (const std::string& name : names)
        insert(name, 1, Node{enterprise ? kEnterprise : kPersonal}, root, TVI_LAST);
}

// After a change of the books' structure the local items are made again
// from the file; the item at the same positions stays selected.
LRESULT CAddrLeftView::OnBookChanged(WPARAM, LPARAM) {
    AddressBookFile* file = AddressBookFile::getInstance();
    if (!m_loaded || file->books() == m_shown)
        return 0;
    const Node* sel = nodeOf(m_tree.GetSelectedItem());
    // A copy, not the pointer: loadBooks adds nodes and may move the storage that sel points into.
    const Node keep = sel ? *sel : Node{};
    for (HTREEITEM item = m_tree.GetRootItem(); item;) {
        // The sibling is fetched first, because a deleted handle can no longer be asked for its
        // neighbour. Deleting a book takes its folder items with it.
        HTREEITEM next = m_tree.GetNextSiblingItem(item);
        const Node* n = nodeOf(item);
        if (n && n->kind == kBook)
            m_tree.DeleteItem(item);
        item = next;
    }
    loadBooks();
    if (keep.kind != kBook && keep.kind != kFolder)
        return 0;
    // Falls back to the book when the folder position is gone. With folders 0 to 2, deleting the
    // selected folder 1 selects the former folder 2, now at 1; deleting the selected folder 2
    // selects the book. If the book is gone too, the null handle clears the selection.
    HTREEITEM bookItem = nullptr;
    for (HTREEITEM item = m_tree.GetRootItem(); item; item = m_tree.GetNextSiblingItem(item)) {
        const Node* n = nodeOf(item);
        if (!n || n->kind != kBook || n->book != keep.book)
            continue;
        bookItem = item;
        for (HTREEITEM child = m_tree.GetChildItem(item); child && keep.kind == kFolder;
             child = m_tree.GetNextSiblingItem(child))
            if (nodeOf(child)->folder == keep.folder) {
                m_tree.SelectItem(child);
                return 0;
            }
    }
    m_tree.SelectItem(bookItem);
    return 0;
}

// A book, a network item or no selection gives an empty path, which the list pane and the folder
// commands take as no folder.
const char* CAddrLeftView::getCurrentFolderPath() {
    m_folderPath.clear();
    const Node* n = m_tree.GetSafeHwnd() ? nodeOf(m_tree.GetSelectedItem()) : nullptr;
    if (m_loaded && n && n->kind == kFolder) {
        const auto& books = m_shown;
        if (n->book < static_cast<int>(books.size()) &&
            n->folder < static_cast<int>(books[static_cast<size_t>(n->book)].folders.size()))
            m_folderPath = addressbook::folderPath(n->book, n->folder);
    }
    return m_folderPath.c_str();
}

bool CAddrLeftView::isFolderSelected() const {
    const Node* n = m_tree.GetSafeHwnd() ? nodeOf(m_tree.GetSelectedItem()) : nullptr;
    return n && n->kind == kFolder;
}

int CAddrLeftView::selectedBook() const {
    const Node* n = m_tree.GetSafeHwnd() ? nodeOf(m_tree.GetSelectedItem()) : nullptr;
    return n && (n->kind == kBook || n->kind == kFolder) ? n->book : -1;
}

void CAddrLeftView::reloadDocument() {
    OnBookChanged(0, 0);
}

void CAddrLeftView::exportTo(const char* path) {
    if (m_loaded)
        AddressBookFile::getInstance()->saveCopy(path);
}

CAddrListView* CAddrLeftView::getListView() const {
    auto* frame = dynamic_cast<CAddressFrm*>(GetParentFrame());
    return frame ? frame->getListView() : nullptr;
}

// m_curKind is set before the list is looked for, so currentKind is right even when there is no
// list pane to fill. Books and network roots reach fillFolder with an empty path, which leaves no
// rows.
void CAddrLeftView::OnSelchanged(NMHDR*, LRESULT* result) {
    *result = 0;
    HTREEITEM item = m_tree.GetSelectedItem();
    const Node* n = nodeOf(item);
    m_curKind = n ? n->kind : kNone;
    CAddrListView* list = getListView();
    if (!list)
        return;
    const std::string text = item ? static_cast<const char*>(m_tree.GetItemText(item)) : "";
    if (m_curKind == kEnterprise)
        list->fillEnterpriseGroup(text.c_str());
    else if (m_curKind == kPersonal)
        list->fillPersonalGroup(text.c_str());
    else
        list->fillFolder(getCurrentFolderPath());
}

void CAddrLeftView::OnRClickTree(NMHDR*, LRESULT* result) {
    *result = 0;
    showMenu();
}

void CAddrLeftView::OnRButtonDown(UINT flags, CPoint point) {
    showMenu();
    CView::OnRButtonDown(flags, point);
}

// Acts on the selected item, whichever handler called it; with nothing selected no menu opens.
void CAddrLeftView::showMenu() {
    const Node* n = nodeOf(m_tree.GetSelectedItem());
    if (!n)
        return;
    m_curKind = n->kind;
    bookwindows::trackPopup(GetParentFrame(), 7);
}

void CAddrLeftView::OnNewFolder() {
    CAddDirDlg dlg(this);
    if (dlg.DoModal() != IDOK || dlg.m_name.IsEmpty())
        return;
    // Looked up after the dialog, whose message loop can let a book change renew the items and
    // their nodes. Only a book item takes a new folder.
    const Node* n = nodeOf(m_tree.GetSelectedItem());
    if (!m_loaded || !n || n->kind != kBook)
        return;
    AddressBookFile* file = AddressBookFile::getInstance();
    if (file->appendFolder(n->book, static_cast<const char*>(dlg.m_name)))
        file->save(GetParentFrame()->GetSafeHwnd());
}

void CAddrLeftView::OnFolderProperties() {
    HTREEITEM item = m_tree.GetSelectedItem();
    // Copied before the dialog runs, since the returned pointer leads into m_folderPath, which a
    // selection change rewrites.
    const std::string path = getCurrentFolderPath();
    if (!item)
        return;
    CAddDirDlg dlg(this);
    dlg.m_name = m_tree.GetItemText(item);
    const std::string old = static_cast<const char*>(dlg.m_name);
    if (dlg.DoModal() != IDOK)
        return;
    const std::string name = static_cast<const char*>(dlg.m_name);
    // Names that differ only in case count as unchanged: going from "Sales" to "SALES" saves
    // nothing.
    if (vplat::gbkEqualsNoCase(name, old))
        return;
    m_tree.SetItemText(item, name.c_str());
    int book = -1, folder = -1;
    if (!addressbook::parseFolderPath(path, &book, &folder))
        return;
    AddressBookFile* file = AddressBookFile::getInstance();
    if (file->renameFolder(book, folder, name))
        file->save(GetParentFrame()->GetSafeHwnd());
}

void CAddrLeftView::OnDeleteFolder() {
    int book = -1, folder = -1;
    if (!addressbook::parseFolderPath(getCurrentFolderPath(), &book, &folder))
        return;
    if (::MessageBoxA(GetParentFrame()->GetSafeHwnd(), "真的要删除该地址薄吗？", "地址薄",
                      MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (!m_loaded)
        return;
    AddressBookFile* file = AddressBookFile::getInstance();
    // The cards are read before the folder goes, under the same lock, so the list matches what is
    // removed; the index needs their names and numbers afterwards.
    std::vector<AddressBookFile::CardValues> cards;
    {
        VLock lock(file->lock());
        file->folderCards(book, folder, &cards);
        if (!file->removeFolder(book, folder))
            return;
    }
    // The index drops the cards only once the file is saved, so a failed save leaves it untouched.
    if (file->save(GetParentFrame()->GetSafeHwnd()))
        for (const auto& c : cards)
            AddressIndex::getInstance()->removeItem(c[addressbook::kFieldName].c_str(),
                                                    c[addressbook::kFieldFaxNum].c_str());
}
