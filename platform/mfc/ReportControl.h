// The toolkit's report control as the fax search uses it: records of items
// shown as rows under columns, child records opened and closed under the
// tree column, sorting by a column through the items' comparison, bold rows,
// icon and check items and header icons. Window thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/mfc/ImageList.h"
#include "platform/mfc/OleDateTime.h"
#include "platform/mfc/Wnd.h"

class CXTPReportRecord;
class CXTPReportControl;

// What a record may change about how one of its items is drawn.
struct XTP_REPORTRECORDITEM_METRICS {
    bool bold = false;
    COLORREF textColour = RGB(0, 0, 0);
};
struct XTP_REPORTRECORDITEM_DRAWARGS {
    CXTPReportControl* control = nullptr;
    int itemIndex = 0;
};

class CXTPReportRecordItem {
  public:
    virtual ~CXTPReportRecordItem() = default;
    virtual CString GetCaption() const { return CString(); }
    // Below 0, 0 or above 0 as this item sorts before, with or after other.
    virtual int Compare(const CXTPReportRecordItem* other) const;
    virtual int GetGroupCaptionID() const { return 0; }
    void SetIconIndex(int icon) { m_icon = icon; }
    int GetIconIndex() const { return m_icon; }
    void HasCheckbox(bool has) { m_hasCheck = has; }
    bool GetHasCheckbox() const { return m_hasCheck; }
    void SetChecked(bool checked) { m_checked = checked; }
    bool IsChecked() const { return m_checked; }
    void SetGroupPriority(int p) { m_groupPriority = p; }
    int GetGroupPriority() const { return m_groupPriority; }
    void SetSortPriority(int p) { m_sortPriority = p; }
    int GetSortPriority() const { return m_sortPriority; }

  private:
    int m_icon = -1;
    bool m_hasCheck = false;
    bool m_checked = false;
    int m_groupPriority = 0;
    int m_sortPriority = 0;
};

class CXTPReportRecordItemText : public CXTPReportRecordItem {
  public:
    explicit CXTPReportRecordItemText(const char* text = "") : m_text(text ? text : "") {}
    explicit CXTPReportRecordItemText(std::string_view text) : m_text(text) {}
    CString GetCaption() const override { return CString(m_text.c_str()); }
    void SetValue(const char* text) { m_text = text ? text : ""; }

  private:
    std::string m_text;
};

// A date shown "%Y-%m-%d %H:%M:%S"; an invalid date shows nothing and sorts
// first.
class CXTPReportRecordItemDateTime : public CXTPReportRecordItem {
  public:
    explicit CXTPReportRecordItemDateTime(const COleDateTime& value) : m_value(value) {}
    CString GetCaption() const override;
    int Compare(const CXTPReportRecordItem* other) const override;
    const COleDateTime& GetValue() const { return m_value; }

  protected:
    COleDateTime m_value;
};

// The records of a control or the children of a record; owns them.
class CXTPReportRecords {
  public:
    CXTPReportRecord* Add(CXTPReportRecord* record);
    int GetCount() const { return static_cast<int>(m_records.size()); }
    CXTPReportRecord* GetAt(int i) const { return m_records[static_cast<size_t>(i)].get(); }
    void RemoveAll() { m_records.clear(); }

  private:
    std::vector<std::unique_ptr<CXTPReportRecord>> m_records;
};

// Room for one record's items: a first block inside the record, so that a
// typical row needs no allocation of its own, then heap blocks. Nothing is
// freed before the store is.
class CXTPReportItemStore {
  public:
    CXTPReportItemStore() = default;
    CXTPReportItemStore(const CXTPReportItemStore&) = delete;
    CXTPReportItemStore& operator=(const CXTPReportItemStore&) = delete;
    // Room for size bytes at the alignment (a power of two), valid until the
    // store is destroyed.
    void* Allocate(size_t size, size_t alignment) {
        const auto from = reinterpret_cast<std::uintptr_t>(m_free);
        const std::uintptr_t at = (from + alignment - 1) & ~(alignment - 1);
        const auto end = reinterpret_cast<std::uintptr_t>(m_end);
        if (at > end || end - at < size)
            return allocateInNewBlock(size, alignment);
        std::byte* room = m_free + (at - from);
        m_free = room + size;
        return room;
    }

  private:
    // Holds a row of the fax search, eleven items, with a little room.
    static constexpr size_t kFirstBlock = 576;
    static constexpr size_t kMoreBlock = 1024;
    void* allocateInNewBlock(size_t size, size_t alignment);

    alignas(std::max_align_t) std::byte m_first[kFirstBlock];
    std::byte* m_free = m_first;
    std::byte* m_end = m_first + kFirstBlock;
    std::vector<std::unique_ptr<std::byte[]>> m_more;
};

class CXTPReportRecord {
  public:
    CXTPReportRecord() = default;
    CXTPReportRecord(const CXTPReportRecord&) = delete;
    CXTPReportRecord& operator=(const CXTPReportRecord&) = delete;
    virtual ~CXTPReportRecord();
    // The record owns the item; the item is returned.
    CXTPReportRecordItem* AddItem(CXTPReportRecordItem* item);
    // Builds the item in the record's own storage and adds it; it lives as
    // long as the record.
    template <class Item, class... Args>
    Item* EmplaceItem(Args&&... args) {
        static_assert(std::is_base_of_v<CXTPReportRecordItem, Item>);
        // Room for the slot first: nothing can fail once the item exists.
        reserveSlot();
        Item* item =
            new (m_store.Allocate(sizeof(Item), alignof(Item))) Item(std::forward<Args>(args)...);
        putSlot(Slot{item, true});
        return item;
    }
    int GetItemCount() const { return m_count; }
    CXTPReportRecordItem* GetItem(int i) const;
    CXTPReportRecords* GetChilds() { return &m_children; }
    bool HasChildren() const { return m_children.GetCount() > 0; }
    virtual void GetItemMetrics(XTP_REPORTRECORDITEM_DRAWARGS* args,
                                XTP_REPORTRECORDITEM_METRICS* metrics);

  private:
    // A typical row's items are listed in the record, more in m_moreSlots.
    static constexpr int kFirstSlots = 12;
    struct Slot {
        CXTPReportRecordItem* item;
        bool inStore;  // built in m_store, else from the heap
    };
    void reserveSlot() {
        if (m_count >= kFirstSlots && m_moreSlots.size() == m_moreSlots.capacity())
            growSlots();
    }
    void growSlots();
    void putSlot(Slot slot) {
        if (m_count < kFirstSlots) {
            m_firstItems[m_count] = slot.item;
            m_firstInStore |= static_cast<uint16_t>(slot.inStore ? 1u << m_count : 0u);
        } else {
            m_moreSlots.push_back(slot);
        }
        ++m_count;
    }
    Slot slotAt(int i) const {
        return i < kFirstSlots ? Slot{m_firstItems[i], (m_firstInStore >> i & 1) != 0}
                               : m_moreSlots[static_cast<size_t>(i - kFirstSlots)];
    }

    int m_count = 0;
    uint16_t m_firstInStore = 0;  // a bit per first slot: the item is in m_store
    static_assert(kFirstSlots <= 16);
    CXTPReportRecordItem* m_firstItems[kFirstSlots];
    std::vector<Slot> m_moreSlots;
    CXTPReportRecords m_children;
    CXTPReportItemStore m_store;
};

class CXTPReportColumn {
  public:
    CXTPReportColumn(int itemIndex, const char* caption, int width, bool autoSize = true,
                     int iconId = -1, bool sortable = true, bool visible = true);
    int GetItemIndex() const { return m_itemIndex; }
    CString GetCaption() const { return CString(m_caption.c_str()); }
    int GetWidth() const { return m_width; }
    bool IsAutoSize() const { return m_autoSize; }
    int GetIconID() const { return m_icon; }
    bool IsSortable() const { return m_sortable; }
    bool IsVisible() const { return m_visible; }
    void SetTreeColumn(bool tree) { m_tree = tree; }
    bool IsTreeColumn() const { return m_tree; }

  private:
    int m_itemIndex;
    std::string m_caption;
    int m_width;
    bool m_autoSize;
    int m_icon;
    bool m_sortable;
    bool m_visible;
    bool m_tree = false;
};

// One shown row: a record, its depth, and for a record with children
// whether they are shown.
struct CXTPReportRow {
    CXTPReportRecord* record = nullptr;
    int depth = 0;
    bool expanded = true;
};

class CXTPReportControl : public CWnd {
    DECLARE_DYNAMIC(CXTPReportControl)
  public:
    CXTPReportControl();
    ~CXTPReportControl() override;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // The control owns the column and the record.
    CXTPReportColumn* AddColumn(CXTPReportColumn* column);
    int GetColumnCount() const { return static_cast<int>(m_columns.size()); }
    CXTPReportColumn* GetColumn(int i) const { return m_columns[static_cast<size_t>(i)].get(); }
    CXTPReportRecord* AddRecord(CXTPReportRecord* record) { return m_records.Add(record); }
    CXTPReportRecords* GetRecords() { return &m_records; }
    // Removes every record and row; no collapsed state outlives its record.
    void ResetContent();
    void SetImageList(CImageList* images) { m_images = images; }
    CImageList* GetImageList() const { return m_images; }
    // The header lets the user remove columns (by dragging them off).
    void AllowRemoveColumns(bool allow) { m_allowRemove = allow; }
    bool IsRemoveColumnsAllowed() const { return m_allowRemove; }
    // Sorts by the column holding the item index.
    void SetSortColumn(int itemIndex, bool ascending);
    int GetSortColumn() const { return m_sortItem; }
    bool IsSortAscending() const { return m_sortAscending; }
    // Builds the rows from the records in the sort order; children below
    // their record when it is expanded.
    void Populate();
    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    const CXTPReportRow& GetRow(int i) const { return m_rows[static_cast<size_t>(i)]; }
    // Opens or closes the children of the row's record, then repopulates.
    void SetRowExpanded(int row, bool expanded);
    CFont* GetBoldFont() { return &m_boldFont; }

  protected:
    void OnPaint();
    void OnLButtonDown(UINT flags, CPoint point);
    void sortRecords(CXTPReportRecords* records, std::vector<CXTPReportRecord*>* out) const;
    void addRows(CXTPReportRecords* records, int depth);
    void addRow(CXTPReportRecord* record, int depth);
    bool isCollapsed(const CXTPReportRecord* record) const;
    DECLARE_MESSAGE_MAP()

  private:
    std::vector<std::unique_ptr<CXTPReportColumn>> m_columns;
    CXTPReportRecords m_records;
    std::vector<CXTPReportRow> m_rows;
    std::vector<CXTPReportRecord*> m_collapsed;
    CImageList* m_images = nullptr;
    bool m_allowRemove = true;
    int m_sortItem = -1;
    bool m_sortAscending = true;
    CFont m_boldFont;
};
