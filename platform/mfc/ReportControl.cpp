/*
 * Shows a tree of records as a list with columns, header sorting and expandable rows. Records hold
 * the data, and Populate flattens them into m_rows, which painting and mouse handling both index
 * by row number. Changes to the records, the sort column or the collapsed set reach the screen
 * through Populate, so it must follow them. Rows and the collapsed list hold plain record pointers
 * and have to be dropped along with the records.
 */
#include "platform/mfc/ReportControl.h"

#include <algorithm>

#include "platform/user/User.h"

IMPLEMENT_DYNAMIC(CXTPReportControl, CWnd)

// clang-format off
BEGIN_MESSAGE_MAP(CXTPReportControl, CWnd)
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()
// clang-format on

namespace {

// OnPaint and OnLButtonDown both compute positions from these, so what is drawn and what can be
// clicked stay together.
constexpr int kHeaderHeight = 20;
constexpr int kRowHeight = 17;
constexpr int kIndent = 16;

// Texts by their GBK bytes, ASCII letter case ignored.
int compareText(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Read as unsigned, so that bytes above 0x7F sort after ASCII instead of turning negative
        // where char is signed.
        int x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x += 'a' - 'A';
        if (y >= 'A' && y <= 'Z')
            y += 'a' - 'A';
        if (x != y)
            return x < y ? -1 : 1;
    }
    // When one text begins the other, the shorter comes first: "ab" before "ABC".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

// Negative, zero or positive, as sorting expects. A missing item sorts before an existing one, and
// the text matters only between equal priorities.
int CXTPReportRecordItem::Compare(const CXTPReportRecordItem* other) const {
    if (!other)
        return 1;
    if (GetSortPriority() != other->GetSortPriority())
        return GetSortPriority() < other->GetSortPriority() ? -1 : 1;
    return compareText(static_cast<const char*>(GetCaption()),
                       static_cast<const char*>(other->GetCaption()));
}

CString CXTPReportRecordItemDateTime::GetCaption() const {
    return m_value.Format("%Y-%m-%d %H:%M:%S");
}

// Two dates compare by value, not by their text. Against any other item, or null, the base rule
// decides.
int CXTPReportRecordItemDateTime::Compare(const CXTPReportRecordItem* other) const {
    const auto* date = dynamic_cast<const CXTPReportRecordItemDateTime*>(other);
    return date ? m_value.Compare(date->m_value) : CXTPReportRecordItem::Compare(other);
}

CXTPReportRecord* CXTPReportRecords::Add(CXTPReportRecord* record) {
    m_records.emplace_back(record);
    return record;
}

// Adding the alignment to the size leaves room for the worst padding: 40 bytes aligned to 16 ask
// for at least 56. The repeated Allocate then finds its space in the new block. Earlier blocks
// stay in m_more, so items already placed in them do not move.
void* CXTPReportItemStore::allocateInNewBlock(size_t size, size_t alignment) {
    const size_t blockSize = std::max(kMoreBlock, size + alignment);
    m_more.push_back(std::make_unique_for_overwrite<std::byte[]>(blockSize));
    m_free = m_more.back().get();
    m_end = m_free + blockSize;
    return Allocate(size, alignment);
}

// Items in the store are only destroyed, since their memory belongs to its blocks; items given to
// AddItem are deleted. The store's blocks must therefore still exist when a record dies.
CXTPReportRecord::~CXTPReportRecord() {
    for (int i = m_count - 1; i >= 0; --i) {
        const Slot slot = slotAt(i);
        if (slot.inStore)
            slot.item->~CXTPReportRecordItem();
        else
            delete slot.item;
    }
}

// Doubles the capacity, from 0 to 8, then 16, so that adding items one by one does not reallocate
// each time.
void CXTPReportRecord::growSlots() {
    m_moreSlots.reserve(std::max<size_t>(8, m_moreSlots.capacity() * 2));
}

// Takes ownership from the first line. The slot is reserved while owned still holds the item, so a
// failed allocation frees it instead of leaking it.
CXTPReportRecordItem* CXTPReportRecord::AddItem(CXTPReportRecordItem* item) {
    std::unique_ptr<CXTPReportRecordItem> owned(item);
    reserveSlot();
    putSlot(Slot{owned.release(), false});
    return item;
}

// Null for an index out of range, so a record may have fewer items than the control has columns.
CXTPReportRecordItem* CXTPReportRecord::GetItem(int i) const {
    return i >= 0 && i < m_count ? slotAt(i).item : nullptr;
}

// Leaves the metrics untouched, so a cell keeps the defaults that OnPaint constructed.
void CXTPReportRecord::GetItemMetrics(XTP_REPORTRECORDITEM_DRAWARGS*,
                                      XTP_REPORTRECORDITEM_METRICS*) {}

CXTPReportColumn::CXTPReportColumn(int itemIndex, const char* caption, int width, bool autoSize,
                                   int iconId, bool sortable, bool visible)
    : m_itemIndex(itemIndex),
      m_caption(caption ? caption : ""),
      m_width(width),
      m_autoSize(autoSize),
      m_icon(iconId),
      m_sortable(sortable),
      m_visible(visible) {}

CXTPReportControl::CXTPReportControl() = default;
CXTPReportControl::~CXTPReportControl() = default;

// Makes the bold font before the window, so it is ready for the first paint. The window class gets
// no background brush; OnPaint fills the whole client area itself.
BOOL CXTPReportControl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    LOGFONTA lf{};
    // A negative height asks for a character height of 12, without the internal leading.
    lf.lfHeight = -12;
    lf.lfWeight = FW_BOLD;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", "宋体");
    m_boldFont.CreateFontIndirect(&lf);
    return CWnd::CreateEx(0, AfxRegisterWndClass(0, ::LoadCursorA(nullptr, IDC_ARROW)), "",
                          style | WS_CHILD, rect, parent, id);
}

CXTPReportColumn* CXTPReportControl::AddColumn(CXTPReportColumn* column) {
    m_columns.emplace_back(column);
    return column;
}

void CXTPReportControl::ResetContent() {
    // A new record may take a freed one's address: it must not start collapsed.
    m_collapsed.clear();
    // The rows point at records, so they go before the records do.
    m_rows.clear();
    m_records.RemoveAll();
}

// Only stores the choice; the rows keep their order until Populate. A negative index turns sorting
// off and shows the records in the order they were added.
void CXTPReportControl::SetSortColumn(int itemIndex, bool ascending) {
    m_sortItem = itemIndex;
    m_sortAscending = ascending;
}

void CXTPReportControl::sortRecords(CXTPReportRecords* records,
                                    std::vector<CXTPReportRecord*>* out) const {
    out->reserve(static_cast<size_t>(records->GetCount()));
    for (int i = 0; i < records->GetCount(); ++i) out->push_back(records->GetAt(i));
    // The stable sort keeps records with equal items in the order they were added, in both
    // directions.
    std::stable_sort(out->begin(), out->end(), [&](CXTPReportRecord* a, CXTPReportRecord* b) {
        const CXTPReportRecordItem* x = a->GetItem(m_sortItem);
        const CXTPReportRecordItem* y = b->GetItem(m_sortItem);
        // A record without the item sorts before those that have it, and two such records are
        // equal. Descending order turns this round and puts them last.
        const int c = x ? x->Compare(y) : (y ? -1 : 0);
        return m_sortAscending ? c < 0 : c > 0;
    });
}

bool CXTPReportControl::isCollapsed(const CXTPReportRecord* record) const {
    return std::find(m_collapsed.begin(), m_collapsed.end(), record) != m_collapsed.end();
}

// Sorts one level of siblings at a time, so children stay below their parent whatever the sort
// column. Calls addRow, which comes back here for the next level.
void CXTPReportControl::addRows(CXTPReportRecords* records, int depth) {
    if (m_sortItem < 0) {
        for (int i = 0; i < records->GetCount(); ++i) addRow(records->GetAt(i), depth);
        return;
    }
    std::vector<CXTPReportRecord*> sorted;
    sortRecords(records, &sorted);
    for (CXTPReportRecord* record : sorted) addRow(record, depth);
}

void CXTPReportControl::addRow(CXTPReportRecord* record, int depth) {
    const bool expanded = !isCollapsed(record);
    // The parent's row goes in before its children's, which gives the top-down order of the
    // screen. Under a collapsed record nothing is added.
    m_rows.push_back(CXTPReportRow{record, depth, expanded});
    if (expanded && record->HasChildren())
        addRows(record->GetChilds(), depth + 1);
}

// Rebuilds the whole row list, so row numbers and references into m_rows from before the call are
// no longer valid.
void CXTPReportControl::Populate() {
    m_rows.clear();
    // Collapsed records that are gone are forgotten.
    if (!m_collapsed.empty()) {
        std::vector<CXTPReportRecord*> keep;
        for (int i = 0; i < m_records.GetCount(); ++i)
            if (isCollapsed(m_records.GetAt(i)))
                keep.push_back(m_records.GetAt(i));
        m_collapsed.swap(keep);
    }
    addRows(&m_records, 0);
    if (m_hWnd)
        Invalidate();
}

void CXTPReportControl::SetRowExpanded(int row, bool expanded) {
    if (row < 0 || row >= GetRowCount())
        return;
    // Fetched before Populate below clears the rows.
    CXTPReportRecord* record = m_rows[static_cast<size_t>(row)].record;
    // Removed first in either case, so a record is listed at most once even when it is collapsed
    // twice.
    m_collapsed.erase(std::remove(m_collapsed.begin(), m_collapsed.end(), record),
                      m_collapsed.end());
    if (!expanded)
        m_collapsed.push_back(record);
    Populate();
}

// Walks the columns from the left until one contains the point. A header click sorts; below the
// header only the tree column reacts, and only on the sign of a row with children.
void CXTPReportControl::OnLButtonDown(UINT, CPoint point) {
    int left = 0;
    for (const auto& column : m_columns) {
        const bool inside = point.x >= left && point.x < left + column->GetWidth();
        if (inside && point.y < kHeaderHeight) {
            // The header: sort by the column, toggling when it is sorted.
            if (column->IsSortable()) {
                const int item = column->GetItemIndex();
                // A click on the sorted column reverses the order; a newly chosen column starts
                // ascending.
                SetSortColumn(item, item == m_sortItem ? !m_sortAscending : true);
                Populate();
            }
            return;
        }
        if (inside && column->IsTreeColumn()) {
            // The header was dealt with above, so the difference is not negative here: y = 60
            // gives (60 - 20) / 17, row 2.
            const int row = (point.y - kHeaderHeight) / kRowHeight;
            if (row >= 0 && row < GetRowCount()) {
                // SetRowExpanded rebuilds m_rows and leaves this reference dangling. It is read
                // only to form the arguments and not used after the call.
                const CXTPReportRow& r = m_rows[static_cast<size_t>(row)];
                // The sign's clickable strip is one indent wide: at depth 2 in a column starting
                // at 0 it runs from 32 to 48.
                const int glyph = left + r.depth * kIndent;
                if (r.record->HasChildren() && point.x >= glyph && point.x < glyph + kIndent)
                    SetRowExpanded(row, !r.expanded);
            }
            return;
        }
        left += column->GetWidth();
    }
}

void CXTPReportControl::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, RGB(255, 255, 255));
    dc.SetBkMode(TRANSPARENT);
    CFont* normal = GetFont();
    int left = 0;
    for (const auto& column : m_columns) {
        dc.FillSolidRect(left, 0, column->GetWidth(), kHeaderHeight, ::GetSysColor(COLOR_BTNFACE));
        if (m_images && column->GetIconID() >= 0)
            m_images->Draw(&dc, column->GetIconID(), POINT{left + 1, 2}, ILD_TRANSPARENT);
        dc.TextOut(left + 4, 3, column->GetCaption());
        left += column->GetWidth();
    }
    for (int i = 0; i < GetRowCount(); ++i) {
        const CXTPReportRow& row = m_rows[static_cast<size_t>(i)];
        // The inverse of the row calculation in OnLButtonDown: row 2 starts at 20 + 2 * 17 = 54.
        const int y = kHeaderHeight + i * kRowHeight;
        int x = 0;
        for (const auto& column : m_columns) {
            XTP_REPORTRECORDITEM_DRAWARGS args{this, column->GetItemIndex()};
            // Made anew for each cell, so one cell's bold face or colour does not carry over to
            // the next.
            XTP_REPORTRECORDITEM_METRICS metrics;
            row.record->GetItemMetrics(&args, &metrics);
            dc.SelectObject(metrics.bold ? &m_boldFont : normal);
            dc.SetTextColor(metrics.textColour);
            const CXTPReportRecordItem* item = row.record->GetItem(column->GetItemIndex());
            int textX = x + 4;
            if (column->IsTreeColumn()) {
                textX += row.depth * kIndent;
                if (row.record->HasChildren())
                    dc.TextOut(textX - 2, y + 2, row.expanded ? "-" : "+", 1);
                // The text starts one indent beyond the sign even without children, so siblings
                // line up. At depth 1 the sign is at x + 18 and the text at x + 36.
                textX += kIndent;
            }
            if (item && m_images && item->GetIconIndex() >= 0)
                m_images->Draw(&dc, item->GetIconIndex(), POINT{x + 1, y}, ILD_TRANSPARENT);
            if (item && item->GetHasCheckbox())
                dc.Draw3dRect(x + 3, y + 3, 11, 11, RGB(0, 0, 0), RGB(0, 0, 0));
            // The mark is 5 wide in a box of 11, which leaves 3 pixels on each side.
            if (item && item->GetHasCheckbox() && item->IsChecked())
                dc.FillSolidRect(x + 6, y + 6, 5, 5, RGB(0, 0, 0));
            if (item)
                dc.TextOut(textX, y + 2, item->GetCaption());
            x += column->GetWidth();
        }
    }
    // The last cell may have selected the bold font, so the normal one is put back before the
    // context is released.
    dc.SelectObject(normal);
}
