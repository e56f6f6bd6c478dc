/*
 * Fills the card list from a folder, a network group or a search, and refills it when the book
 * changes. Each listing starts with clearList, builds its columns, then adds rows through addRow,
 * which ties the control's item to an entry in m_rows; commands find the card through that entry
 * and not by its place on screen. m_content, together with m_folder or the search texts, remembers
 * what is listed so that OnBookChanged can list it again. m_listedChanges holds the file's change
 * count at the last folder or search listing and saves listing twice for one change.
 */
#include "client/addressbook/book/AddrListView.h"

#include <climits>

#include "client/addressbook/BookWindows.h"
#include "client/addressbook/book/AddrLeftView.h"
#include "client/addressbook/book/AddressFrm.h"
#include "client/resources/AddressBookIds.h"
#include "client/resources/MailboxViewIds.h"
#include "client/shell/Drelo1App.h"
#include "client/shell/PrivateMessages.h"
#include "platform/win32/Gbk.h"

IMPLEMENT_DYNCREATE(CAddrListView, CXTListView)

// clang-format off
BEGIN_MESSAGE_MAP(CAddrListView, CXTListView)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_NOTIFY(NM_RCLICK, AFX_IDW_LISTCTRL, OnRClick)
    ON_NOTIFY(NM_DBLCLK, AFX_IDW_LISTCTRL, OnDblClick)
    ON_MESSAGE(WM_ADDRESSBOOK_CHANGED, OnBookChanged)
END_MESSAGE_MAP()
// clang-format on

namespace {

constexpr int kMaxColumns = 100;
constexpr int kColumnWidth = 100;

// The order must match the cells fillGroup passes for each card: name, company, telephone, fax,
// email.
const char* const kNetColumns[] = {"名字", "公司", "联系电话", "传真号码", "邮件地址"};

// The cells of a folder's cards, read where they stand: for each card, the
// values of the column keys (names compared without regard to case; columns
// of one key share its look-up).
class FolderCells : public vplat::xml::ElementVisitor {
  public:
    // Maps each column to a slot in m_keys, so that a key used twice is looked up once. Columns
    // keyed Name, FaxNum, name give two keys and m_keyOfColumn 0, 1, 0. The keys are views, so the
    // strings behind them must outlive the visitor.
    explicit FolderCells(const std::vector<std::string_view>& columnKeys) {
        for (const std::string_view key : columnKeys) {
            size_t k = 0;
            while (k < m_keys.size() && !vplat::gbkEqualsNoCase(m_keys[k], key)) ++k;
            if (k == m_keys.size())
                m_keys.push_back(key);
            m_keyOfColumn.push_back(k);
        }
        m_values.resize(m_keys.size());
    }
    // Only elements named Address below the folder make rows, so a row's index counts cards and
    // nothing else the folder may contain. The values are views reused for the next element, hence
    // the copy into strings.
    bool visitElement(const vplat::xml::ElementView& element, int depth) override {
        if (depth == 0)
            return true;
        if (element.name() == std::string_view("Address")) {
            element.attributeValues(m_keys, m_values.data());
            std::vector<std::string>& row = rows.emplace_back();
            row.reserve(m_keyOfColumn.size());
            for (const size_t k : m_keyOfColumn) row.emplace_back(m_values[k]);
        }
        return false;
    }
    std::vector<std::vector<std::string>> rows;

  private:
    std::vector<std::string_view> m_keys;
    std::vector<size_t> m_keyOfColumn;
    std::vector<std::string_view> m_values;
};

}  // namespace

CAddrListView::CAddrListView() = default;
CAddrListView::~CAddrListView() = default;

int CAddrListView::OnCreate(LPCREATESTRUCT cs) {
    if (CXTListView::OnCreate(cs) == -1)
        return -1;
    if (!m_largeImages.Create(IDB_LIST_LARGE, 32, 1, RGB(255, 255, 255)) ||
        !m_smallImages.Create(IDB_LIST_SMALL, 16, 1, RGB(255, 0, 0)))
        return -1;
    m_list.SetImageList(&m_largeImages, LVSIL_NORMAL);
    m_list.SetImageList(&m_smallImages, LVSIL_SMALL);
    if (AddressBookFile::getInstance()->attach(m_hWnd)) {
        readHeaders();
        std::vector<std::string> titles;
        for (const auto& h : m_headers) titles.push_back(h.first);
        buildColumns(titles);
    }
    SetAutoSizeHeader(true);
    FreezeColumn(0);
    FreezeColumn(1);
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    SetMinimumColumnWidth(15);
    return 0;
}

void CAddrListView::OnDestroy() {
    AddressBookFile::getInstance()->detach(m_hWnd);
    CXTListView::OnDestroy();
}

CAddrLeftView* CAddrListView::getLeftView() const {
    auto* frame = dynamic_cast<CAddressFrm*>(GetParentFrame());
    return frame ? frame->getLeftView() : nullptr;
}

bool CAddrListView::isNetFaxNumber(const char* text) {
    return addressbook::isNetFaxNumber(text ? text : "");
}

HWND CAddrListView::owner() const {
    CFrameWnd* frame = GetParentFrame();
    return frame ? frame->GetSafeHwnd() : m_hWnd;
}

// Columns go as well as rows, since folders, groups and searches have different sets. m_rows must
// be emptied together with the control, because the item data indexes it.
void CAddrListView::clearList() {
    m_list.DeleteAllItems();
    while (m_list.GetColumnCount() > 0) m_list.DeleteColumn(0);
    m_columnCount = 0;
    m_rows.clear();
}

// Holds the lock for the whole read, so that the count and the headers belong to one state of the
// document. Positions in the path start at 0, and title and key are fresh for each header, so
// nothing carries over from the one before.
void CAddrListView::readHeaders() {
    m_headers.clear();
    AddressBookFile* file = AddressBookFile::getInstance();
    VLock lock(file->lock());
    XmlDocument& doc = file->document();
    const int count = std::min(doc.getCount("Headers/Header"), kMaxColumns);
    for (int i = 0; i < count; ++i) {
        const std::string path = "Headers/Header[" + std::to_string(i) + "]";
        std::string title, key;
        doc.getAttribute(path.c_str(), "Name", title);
        doc.getAttribute(path.c_str(), "Key", key);
        m_headers.emplace_back(title, key);
    }
}

void CAddrListView::buildColumns(const std::vector<std::string>& titles) {
    for (size_t i = 0; i < titles.size(); ++i)
        m_list.InsertColumn(static_cast<int>(i), titles[i].c_str(), LVCFMT_LEFT, kColumnWidth);
    m_columnCount = m_list.GetColumnCount();
}

// A position past the last row appends, as the control takes it.
void CAddrListView::addRow(const std::vector<std::string>& cells, const Row& row) {
    // Pushed first, so that size() - 1 is this row's own position: the third row stores 2. Sorting
    // the control moves the item data along with the row, so the link holds.
    m_rows.push_back(row);
    const int item = m_list.InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, INT_MAX,
                                       cells.empty() ? "" : cells[0].c_str(), 0, 0, 0,
                                       static_cast<LPARAM>(m_rows.size() - 1));
    const int columns = m_columnCount;
    // Cells beyond the last column are dropped, and empty ones are skipped because a new subitem
    // is already blank.
    for (int c = 1; c < static_cast<int>(cells.size()) && c < columns; ++c)
        if (!cells[static_cast<size_t>(c)].empty())
            m_list.SetItemText(item, c, cells[static_cast<size_t>(c)].c_str());
}

// A header whose key is no card field still gets an empty cell, otherwise the later values would
// slide under the wrong titles. place goes last, under the extra title that listSearch adds.
void CAddrListView::addCardRow(const CardValues& card, const Row& row, const std::string* place) {
    std::vector<std::string> cells;
    for (const auto& h : m_headers) {
        const int field = addressbook::cardFieldIndex(h.second);
        cells.push_back(field >= 0 ? card[field] : std::string());
    }
    if (place)
        cells.push_back(*place);
    addRow(cells, row);
}

CAddrListView::CardPos CAddrListView::rowCardForTesting(int row) const {
    const auto i = static_cast<size_t>(m_list.GetItemData(row));
    return i < m_rows.size() ? m_rows[i].pos : CardPos{};
}

void CAddrListView::fillFolder(const char* folderPath) {
    clearList();
    AddressBookFile* file = AddressBookFile::getInstance();
    // Taken before the cards are read: a change that comes in between leaves this count behind, so
    // its notice lists again.
    m_listedChanges = file->changeCount();
    if (!file->isLoaded())
        return;
    readHeaders();
    std::vector<std::string> titles;
    for (const auto& h : m_headers) titles.push_back(h.first);
    buildColumns(titles);
    int book = -1, folder = -1;
    // A path that names no folder leaves the titles without rows, and kNothing keeps OnBookChanged
    // from listing the earlier folder.
    m_content = kNothing;
    if (!addressbook::parseFolderPath(folderPath ? folderPath : "", &book, &folder))
        return;
    m_content = kFolder;
    m_folder = CardPos{book, folder, -1};
    // Views into m_headers, which must not change until visitFolder is done.
    std::vector<std::string_view> keys;
    for (const auto& h : m_headers) keys.push_back(h.second);
    FolderCells cells(keys);
    file->visitFolder(book, folder, cells);
    // Drawn once when the rows are in, not at every row.
    m_list.SetRedraw(FALSE);
    for (size_t k = 0; k < cells.rows.size(); ++k)
        addRow(cells.rows[k], Row{CardPos{book, folder, static_cast<int>(k)}, false});
    m_list.SetRedraw(TRUE);
}

void CAddrListView::fillEnterpriseGroup(const char* groupName) {
    fillGroup(true, groupName);
}

void CAddrListView::fillPersonalGroup(const char* groupName) {
    fillGroup(false, groupName);
}

// Network rows carry a default position and the network flag, which makes editCard refuse them and
// deleteCards stop at them. OnBookChanged does not list a group again.
void CAddrListView::fillGroup(bool enterprise, const char* groupName) {
    clearList();
    m_content = kGroup;
    buildColumns(std::vector<std::string>(std::begin(kNetColumns), std::end(kNetColumns)));
    const int id = addressbook::readNetGroupId(enterprise, groupName ? groupName : "");
    std::vector<addressbook::NetCard> cards;
    addressbook::readNetGroupCards(enterprise ? 1 : 2, id, &cards);
    for (const auto& c : cards) addRow({c.name, c.company, c.tel, c.fax, c.email}, Row{{}, true});
}

// Null counts as empty. The texts are kept because OnBookChanged repeats the search with them.
void CAddrListView::searchCards(const char* faxNum, const char* name) {
    m_searchFax = faxNum ? faxNum : "";
    m_searchName = name ? name : "";
    m_content = kSearch;
    listSearch();
}

void CAddrListView::listSearch() {
    clearList();
    AddressBookFile* file = AddressBookFile::getInstance();
    m_listedChanges = file->changeCount();
    if (!file->isLoaded())
        return;
    readHeaders();
    std::vector<std::string> titles;
    for (const auto& h : m_headers) titles.push_back(h.first);
    titles.push_back("位置");
    buildColumns(titles);
    const std::vector<AddressBookFile::Book> books = file->books();
    for (size_t i = 0; i < books.size(); ++i)
        for (size_t j = 0; j < books[i].folders.size(); ++j) {
            std::vector<CardValues> cards;
            file->folderCards(static_cast<int>(i), static_cast<int>(j), &cards);
            // k counts the cards that fail the match too, so the position fits the file: if only
            // the third card matches, its row holds card 2.
            for (size_t k = 0; k < cards.size(); ++k) {
                const CardValues& c = cards[k];
                if (!addressbook::containsText(c[addressbook::kFieldFaxNum], m_searchFax) ||
                    !addressbook::containsText(c[addressbook::kFieldName], m_searchName))
                    continue;
                // Gives a text such as AddressBook[0]/Folder[1]/Address[@FaxNum='123'] for the
                // last column; edits go by the row's CardPos instead.
                const std::string place =
                    addressbook::folderPath(static_cast<int>(i), static_cast<int>(j)) +
                    "/Address[@FaxNum='" + c[addressbook::kFieldFaxNum] + "']";
                addCardRow(
                    c,
                    Row{CardPos{static_cast<int>(i), static_cast<int>(j), static_cast<int>(k)},
                        false},
                    &place);
            }
        }
    std::vector<addressbook::NetCard> net;
    addressbook::searchNetCards(m_searchName, m_searchFax, &net);
    for (const auto& c : net) {
        // One cell fewer than the titles, so the place column stays blank for network cards. The
        // target columns are fixed, and a value whose column does not exist is left out: with six
        // headers, name, fax and email fit at 0, 2 and 5, while company and telephone at 7 and 8
        // are dropped.
        std::vector<std::string> cells(titles.size() - 1);
        const std::pair<size_t, const std::string*> placed[] = {
            {0, &c.name}, {2, &c.fax}, {5, &c.email}, {7, &c.company}, {8, &c.tel}};
        for (const auto& [column, text] : placed)
            if (column < cells.size())
                cells[column] = *text;
        addRow(cells, Row{{}, true});
    }
}

// Goes through the same check of the change count, so rows already up to date stay as they are.
void CAddrListView::reloadDocument() {
    OnBookChanged(0, 0);
}

// Rows listed since the last change show what the file holds (the window
// lists again right after its own imports and edits, before their notice).
LRESULT CAddrListView::OnBookChanged(WPARAM, LPARAM) {
    if (AddressBookFile::getInstance()->changeCount() == m_listedChanges)
        return 0;
    if (m_content == kFolder)
        fillFolder(addressbook::folderPath(m_folder.book, m_folder.folder).c_str());
    else if (m_content == kSearch)
        listSearch();
    return 0;
}

bool CAddrListView::hasSelection() const {
    return m_list.GetSafeHwnd() && m_list.GetSelectedCount() > 0;
}

void CAddrListView::OnRClick(NMHDR*, LRESULT* result) {
    *result = 0;
    CFrameWnd* frame = GetParentFrame();
    if (!getLeftView() || !frame)
        return;
    if (!hasSelection()) {
        if (HWND main = theApp.getMainWindow())
            ::SendMessageA(main, WM_SHOWNOTICE,
                           reinterpret_cast<WPARAM>(vplat::mfc::findString(IDS_ADDR_SELECT_CARD)),
                           0);
        return;
    }
    bookwindows::trackPopup(frame, 6);
}

void CAddrListView::OnDblClick(NMHDR*, LRESULT* result) {
    *result = 0;
    if (CAddrLeftView* tree = getLeftView())
        editCard(tree->getCurrentFolderPath());
}
