#include "client/addressbook/sms/SmsLeftView.h"

#include <cstdio>

#include "client/resources/AddressBookIds.h"
#include "client/resources/SmsIds.h"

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

constexpr int kCaptionHeight = 19;
constexpr UINT kItemMask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
// Names are read into a buffer of this size.
constexpr size_t kNameSize = 260;

}  // namespace

CSmsLeftView::CSmsLeftView() = default;
CSmsLeftView::~CSmsLeftView() = default;

int CSmsLeftView::OnCreate(LPCREATESTRUCT cs) {
    if (CView::OnCreate(cs) == -1)
        return -1;
    ModifyStyle(0, WS_CLIPCHILDREN | WS_CLIPSIBLINGS);
    const CRect none(0, 0, 0, 0);
    const char* caption = vplat::mfc::findString(IDS_SMS_TREE_CAPTION);
    if (!m_caption.Create(this, caption ? caption : "", WS_CHILD | WS_VISIBLE | SS_CENTERIMAGE,
                          none, IDC_SMS_CAPTION) ||
        !m_tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT,
                       none, this, IDC_SMS_TREE))
        return -1;
    if (!m_images.Create(16, 16, ILC_COLOR24 | ILC_MASK, 2, 1))
        return -1;
    m_images.Add(vplat::mfc::loadIconResource(IDI_ADDR_BOOK));
    m_images.Add(vplat::mfc::loadIconResource(IDI_ADDR_FOLDER));
    loadTemplates();
    return 0;
}

void CSmsLeftView::OnSize(UINT type, int cx, int cy) {
    CView::OnSize(type, cx, cy);
    if (m_caption.GetSafeHwnd())
        m_caption.SetWindowPos(nullptr, 0, 0, cx, kCaptionHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    if (m_tree.GetSafeHwnd())
        m_tree.SetWindowPos(nullptr, 0, kCaptionHeight, cx, cy - kCaptionHeight,
                            SWP_NOZORDER | SWP_NOACTIVATE);
}

void CSmsLeftView::OnSysColorChange() {
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    m_caption.SetCaptionColors(face, face, ::GetSysColor(COLOR_BTNTEXT));
}

HTREEITEM CSmsLeftView::insert(const char* text, int image, int kind, HTREEITEM parent) {
    return m_tree.InsertItem(kItemMask, text, image, image, 0, 0, static_cast<LPARAM>(kind), parent,
                             TVI_LAST);
}

void CSmsLeftView::loadTemplates() {
    m_tree.SetImageList(&m_images, TVSIL_NORMAL);
    if (!m_doc.load("sms.xml")) {
        insert("短信模板文件找不到", 0, kNotice, TVI_ROOT);
        return;
    }
    m_doc.saveAs("sms-bak.xml");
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
        m_tree.Expand(book, TVE_EXPAND);
        m_tree.SetItemState(book, TVIS_SELECTED, TVIS_SELECTED);
    }
}

void CSmsLeftView::OnSelchanged(NMHDR* nm, LRESULT* result) {
    const auto* tv = reinterpret_cast<const NMTREEVIEWA*>(nm);
    if (tv->itemNew.hItem)
        m_curKind = static_cast<int>(m_tree.GetItemData(tv->itemNew.hItem));
    *result = 0;
}

// The command has no effect: the window defines no template folders.
void CSmsLeftView::OnNewFolder() {}

void CSmsLeftView::OnUpdateNewFolder(CCmdUI* cmdUI) {
    cmdUI->Enable(m_curKind == kBook);
}
