/*
 * Keeps one child list control filling a view and sorts its rows by a column's text. A header
 * click arrives from the child as LVN_COLUMNCLICK, OnColumnClick picks the direction and records
 * the column, and SortList runs a CXTSortClass over ListPart(). The sort borrows every row's item
 * data while it runs and has put it back when Sort returns.
 */
#include "platform/mfc/ListView.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

IMPLEMENT_DYNAMIC(CListView, CView)
IMPLEMENT_DYNAMIC(CXTListView, CListView)

// clang-format off
BEGIN_MESSAGE_MAP(CListView, CView)
    ON_WM_CREATE()
    ON_WM_SIZE()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CXTListView, CListView)
    ON_NOTIFY(LVN_COLUMNCLICK, AFX_IDW_LISTCTRL, OnColumnClickNotify)
END_MESSAGE_MAP()
// clang-format on

int CListView::OnCreate(LPCREATESTRUCT cs) {
    if (CView::OnCreate(cs) == -1)
        return -1;
    CRect client;
    GetClientRect(&client);
    // The answer -1 to WM_CREATE makes Windows destroy the view, so no view stays behind without
    // its list.
    return m_list.Create(WS_CHILD | WS_VISIBLE | ListStyle(), client, this, AFX_IDW_LISTCTRL) ? 0
                                                                                              : -1;
}

void CListView::OnSize(UINT type, int cx, int cy) {
    CView::OnSize(type, cx, cy);
    // WM_SIZE can arrive while the list has no window yet; OnCreate gives it the client size
    // later.
    if (m_list.GetSafeHwnd())
        m_list.MoveWindow(0, 0, cx, cy, TRUE);
}

int CXTSortClass::CompareText(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Compared unsigned, so that GBK lead bytes from 0x81 up sort after ASCII; as signed chars
        // they would be negative and sort first.
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y)
            return x < y ? -1 : 1;
    }
    // One text is the start of the other here, and the shorter goes first: "ab" comes before "ABC"
    // and ties with "AB".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Must fold exactly the bytes that CompareText folds, or the two orders drift apart. Folding is
// then paid once per text, not once per comparison.
std::string CXTSortClass::TextKey(std::string_view text) {
    std::string key(text);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return key;
}

namespace {

struct SortContext {
    CListCtrl* list;
    int column;
    bool ascending;
    XTSortType type;
    std::vector<std::string> texts;  // by item data slot
};

}  // namespace

CXTSortClass::CXTSortClass(CListCtrl* list, int column) : m_list(list), m_column(column) {}

void CXTSortClass::Sort(bool ascending, XTSortType type) {
    // The control hands the comparison item data only: each row's data is
    // swapped for its index while sorting and put back afterwards.
    const int n = m_list->GetItemCount();
    SortContext ctx{m_list, m_column, ascending, type, {}};
    std::vector<DWORD_PTR> data(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        // Row i carries i from here on, which indexes both data and ctx.texts.
        data[static_cast<size_t>(i)] = m_list->GetItemData(i);
        ctx.texts.push_back(static_cast<const char*>(m_list->GetItemText(i, m_column)));
        m_list->SetItemData(i, static_cast<DWORD_PTR>(i));
    }
    m_list->SortItems(
        [](LPARAM a, LPARAM b, LPARAM c) -> int {
            auto* s = reinterpret_cast<SortContext*>(c);
            const std::string& x = s->texts[static_cast<size_t>(a)];
            const std::string& y = s->texts[static_cast<size_t>(b)];
            // As text "10" comes before "9", as numbers after it. atol gives 0 for a text that
            // does not begin with a number, so an empty cell ties with "0".
            int r = s->type == xtSortInt ? (std::atol(x.c_str()) < std::atol(y.c_str())
                                                ? -1
                                                : std::atol(x.c_str()) > std::atol(y.c_str()))
                                         : CXTSortClass::CompareText(x, y);
            return s->ascending ? r : -r;
        },
        reinterpret_cast<DWORD_PTR>(&ctx));
    for (int i = 0; i < n; ++i) {
        // The row now holds the slot it had before the sort. With data 70 and 80 and the two rows
        // swapped, row 0 holds 1 and gets data[1], 80.
        const auto slot = static_cast<size_t>(m_list->GetItemData(i));
        m_list->SetItemData(i, data[slot]);
    }
}

void CXTListBase::BuildColumns(CListCtrl& list, int count, const int* widths,
                               const char* const* titles) {
    for (int i = 0; i < count; ++i) list.InsertColumn(i, titles[i], LVCFMT_LEFT, widths[i]);
}

bool CXTListBase::SortList(int column, bool ascending) {
    CXTSortClass(&ListPart(), column).Sort(ascending, xtSortString);
    return true;
}

void CXTListBase::OnColumnClick(int column) {
    // m_sortColumn starts at -1, so the first click is ascending; clicks on columns 2, 2, 5 sort
    // ascending, descending, ascending.
    m_sortAscending = column == m_sortColumn ? !m_sortAscending : true;
    m_sortColumn = column;
    SortList(column, m_sortAscending);
}

bool CXTListBase::IsColumnFrozen(int column) const {
    return std::find(m_frozen.begin(), m_frozen.end(), column) != m_frozen.end();
}

void CXTListBase::SetHeaderBitmap(int column, UINT bitmapId) {
    m_headerBitmaps.emplace_back(column, bitmapId);
}

UINT CXTListBase::GetHeaderBitmap(int column) const {
    for (const auto& [c, id] : m_headerBitmaps)
        if (c == column)
            return id;
    return 0;
}

void CXTListView::OnColumnClickNotify(NMHDR* nm, LRESULT* result) {
    OnColumnClick(reinterpret_cast<NMLISTVIEW*>(nm)->iSubItem);
    *result = 0;
}
