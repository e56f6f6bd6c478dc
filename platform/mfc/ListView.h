// A view that is a list: CListView holds one report-mode list control that
// fills its client area, and the toolkit's list view CXTListView adds the
// list part CXTListBase (columns built from tables, a header click that sorts
// by the column's text and toggles the direction, frozen columns, a smallest
// column width). Window thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/mfc/Controls.h"
#include "platform/mfc/Frame.h"

// The list control's id inside its view.
#define AFX_IDW_LISTCTRL 0xE900

class CListView : public CView {
    DECLARE_DYNAMIC(CListView)
  public:
    CListCtrl& GetListCtrl() { return m_list; }
    const CListCtrl& GetListCtrl() const { return m_list; }

  protected:
    int OnCreate(LPCREATESTRUCT cs);
    void OnSize(UINT type, int cx, int cy);
    // The list's style bits beyond child and visible; report mode by default.
    virtual DWORD ListStyle() const { return LVS_REPORT | LVS_SHOWSELALWAYS; }

    CListCtrl m_list;

    DECLARE_MESSAGE_MAP()
};

// How the sort class compares two texts.
enum XTSortType { xtSortString = 0, xtSortInt = 1 };

// Sorts a list's rows by one column: texts compared by their GBK bytes with
// ASCII letter case ignored, or as numbers.
class CXTSortClass {
  public:
    CXTSortClass(CListCtrl* list, int column);
    void Sort(bool ascending, XTSortType type);
    // The text comparison of xtSortString (<0, 0, >0): GBK bytes, ASCII case
    // ignored; for ordering rows before they are inserted.
    static int CompareText(const std::string& a, const std::string& b);
    // A key whose byte order (std::string::compare) is CompareText's order,
    // for sorting many rows by one text.
    static std::string TextKey(std::string_view text);

  private:
    CListCtrl* m_list;
    int m_column;
};

class CXTListBase {
  public:
    virtual ~CXTListBase() = default;
    // Inserts the columns: titles and widths, one each.
    void BuildColumns(CListCtrl& list, int count, const int* widths, const char* const* titles);
    // Sorts by the column; the base sorts as text (the list views override it).
    virtual bool SortList(int column, bool ascending);
    // The header's click: sorts by the column, the direction toggled when it
    // is the column sorted last, ascending for a new one.
    void OnColumnClick(int column);
    void FreezeColumn(int column) { m_frozen.push_back(column); }
    bool IsColumnFrozen(int column) const;
    void SetMinimumColumnWidth(int width) { m_minWidth = width; }
    int GetMinimumColumnWidth() const { return m_minWidth; }
    void SetHeaderBitmap(int column, UINT bitmapId);
    UINT GetHeaderBitmap(int column) const;
    void SetAutoSizeHeader(bool autoSize) { m_autoSizeHeader = autoSize; }
    int GetSortColumn() const { return m_sortColumn; }
    bool IsSortAscending() const { return m_sortAscending; }

  protected:
    virtual CListCtrl& ListPart() = 0;
    int m_sortColumn = -1;
    bool m_sortAscending = true;

  private:
    std::vector<int> m_frozen;
    std::vector<std::pair<int, UINT>> m_headerBitmaps;
    int m_minWidth = 0;
    bool m_autoSizeHeader = false;
};

class CXTListView : public CListView, public CXTListBase {
    DECLARE_DYNAMIC(CXTListView)
  protected:
    CListCtrl& ListPart() override { return m_list; }
    void OnColumnClickNotify(NMHDR* nm, LRESULT* result);
    DECLARE_MESSAGE_MAP()
};

#ifndef INDEXTOSTATEIMAGEMASK
#define INDEXTOSTATEIMAGEMASK(i) (static_cast<UINT>(i) << 12)
#endif
