// The toolkit's report control as the fax search uses it: records of items
// shown as rows under columns, child records opened and closed under the
// tree column, sorting by a column through the items' comparison, bold rows,
// icon and check items and header icons. Window thread.
#pragma once

#include <memory>
#include <string>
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

class CXTPReportRecord {
  public:
    virtual ~CXTPReportRecord() = default;
    // The record owns the item; the item is returned.
    CXTPReportRecordItem* AddItem(CXTPReportRecordItem* item);
    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    CXTPReportRecordItem* GetItem(int i) const;
    CXTPReportRecords* GetChilds() { return &m_children; }
    bool HasChildren() const { return m_children.GetCount() > 0; }
    virtual void GetItemMetrics(XTP_REPORTRECORDITEM_DRAWARGS* args,
                                XTP_REPORTRECORDITEM_METRICS* metrics);

  private:
    std::vector<std::unique_ptr<CXTPReportRecordItem>> m_items;
    CXTPReportRecords m_children;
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
    void ResetContent() { m_records.RemoveAll(), m_rows.clear(); }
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
    void addRows(CXTPReportRecord* record, int depth);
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
