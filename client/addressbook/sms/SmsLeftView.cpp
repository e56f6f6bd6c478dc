/*
 * Fills a captioned tree from a template file, with books at the top level and their folders
 * below. Each row carries its kind as item data; a selection change copies that kind into
 * m_curKind, and the New Folder command's state is decided from it.
 */
#include "client/addressbook/sms/SmsLeftView.h"

#include <cstdio>

#include "client/addressbook/BookWindows.h"
#include "client/resources/AddressBookIds.h"
#include "client/resources/SmsIds.h"
#include "client/shell/frame/CaptionTree.h"

IMPLEMENT_DYNCREATE(CSmsLeftView, CView)

// clang-format off
BEGIN_MESSAGE_MAP(CSmsLeftView, CView)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_SYSCOLORCHANGE()
    ON_NOTIFY(TVN_SELCHANGED, IDC_SMS_TREE, OnSelchanged)
    ON_COMMAND(ID_ADDR_NEWFOLDER, OnNewFolder)
    ON_UPDATE_COMMAND_UI(ID_ADDR_NEWFOLDER, OnUpdateNewFolder)
END_MESSAGE_MAP()
// clang-format on

namespace {

// The tree takes only the fields flagged here. Without TVIF_PARAM the kind would not be stored,
// and OnSelchanged could not read it back.
constexpr UINT kItemMask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
// Names are read into a buffer of this size.
constexpr size_t kNameSize = 260;

}  // namespace

CSmsLeftView::CSmsLeftView() = default;
CSmsLeftView::~CSmsLeftView() = default;

int CSmsLeftView::OnCreate(LPCREATESTRUCT cs) {
    if (CView::OnCreate(cs) == -1)
        return -1;
    const char* caption = vplat::mfc::findString(IDS_SMS_TREE_CAPTION);
    if (!captiontree::create(*this, m_caption, m_tree, caption ? caption : "", IDC_SMS_CAPTION,
                             IDC_SMS_TREE))
        return -1;
    // The icons must exist before loadTemplates, which attaches the image list and inserts rows
    // that refer to it.
    if (!bookwindows::createBookIcons(m_images))
        return -1;
    loadTemplates();
    return 0;
}

void CSmsLeftView::OnSize(UINT type, int cx, int cy) {
    CView::OnSize(type, cx, cy);
    captiontree::layout(m_caption, m_tree, cx, cy);
}

// The caption was given fixed colour values, so they are fetched again whenever the system colours
// change.
void CSmsLeftView::OnSysColorChange() {
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    m_caption.SetCaptionColors(face, face, ::GetSysColor(COLOR_BTNTEXT));
}

// One image serves the normal and the selected state, and TVI_LAST keeps the rows in file order.
// The returned handle is the parent for a book's folders.
HTREEITEM CSmsLeftView::insert(const char* text, int image, int kind, HTREEITEM parent) {
    return m_tree.InsertItem(kItemMask, text, image, image, 0, 0, static_cast<LPARAM>(kind), parent,
                             TVI_LAST);
}

void CSmsLeftView::loadTemplates() {
    m_tree.SetImageList(&m_images, TVSIL_NORMAL);
    if (!m_doc.load("sms.xml")) {
        // Without the file the tree shows this one row; its kind is not kBook, so selecting it
        // does not enable New Folder.
        insert("短信模板文件找不到", 0, kNotice, TVI_ROOT);
        return;
    }
    // Each successful load rewrites the copy, so it holds the file as last loaded.
    m_doc.saveAs("sms-bak.xml");
    // Indexes count from 0: AddressBook[0]/Folder[2] is the third folder of the first book. Even
    // with two ten-digit indexes the path is 42 characters, so it fits.
    char path[64];
    char name[kNameSize];
    const int books = m_doc.getCount("AddressBook");
    for (int i = 0; i < books; ++i) {
        std::snprintf(path, sizeof path, "AddressBook[%d]", i);
        m_doc.getAttribute(path, "Name", name, sizeof name);
        HTREEITEM book = insert(name, 0, kBook, TVI_ROOT);
        std::snprintf(path, sizeof path, "AddressBook[%d]/Folder", i);
        const int folders = m_doc.getCount(path);
        for (int j = 0; j < folders; ++j) {
            std::snprintf(path, sizeof path, "AddressBook[%d]/Folder[%d]", i, j);
            m_doc.getAttribute(path, "Name", name, sizeof name);
            insert(name, 1, kFolder, book);
        }
        // Follows the folder loop because a row without children cannot be expanded.
        m_tree.Expand(book, TVE_EXPAND);
        m_tree.SetItemState(book, TVIS_SELECTED, TVIS_SELECTED);
    }
}

void CSmsLeftView::OnSelchanged(NMHDR* nm, LRESULT* result) {
    const auto* tv = reinterpret_cast<const NMTREEVIEWA*>(nm);
    // When the selection is cleared there is no new item, and the last kind is kept.
    if (tv->itemNew.hItem)
        m_curKind = static_cast<int>(m_tree.GetItemData(tv->itemNew.hItem));
    *result = 0;
}

// The command has no effect: the window defines no template folders.
void CSmsLeftView::OnNewFolder() {}

void CSmsLeftView::OnUpdateNewFolder(CCmdUI* cmdUI) {
    cmdUI->Enable(m_curKind == kBook);
}
