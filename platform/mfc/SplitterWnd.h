// Static splitters: a grid of panes, each a child window whose id names its
// row and column (IdFromRowCol), laid out by the ideal and minimum sizes of
// the rows and columns. Splitters nest: a splitter made with a parent
// splitter and the id of one of its panes fills that pane. The toolkit's
// splitter adds hiding and showing a row or column, replacing the view of a
// pane, its style flags and the theme style it is drawn in.
//
// Window thread only.
#pragma once

#include <vector>

#include "platform/mfc/Frame.h"

// Styles of the toolkit's splitter (SetSplitterStyle).
#define XT_SPLIT_NOFULLDRAG 0x0002
#define XT_SPLIT_NOBORDER 0x0004
#define XT_SPLIT_NOSIZE 0x0008

class CSplitterWnd : public CWnd {
    DECLARE_DYNAMIC(CSplitterWnd)
  public:
    CSplitterWnd() = default;
    // Deletes the panes it made that are not views (views delete themselves).
    ~CSplitterWnd() override;

    // A grid of rows x columns (each 1 to 16) filling the pane of the parent
    // whose id is given; FALSE when it cannot be made or was made before.
    BOOL CreateStatic(CWnd* parent, int rows, int columns, DWORD style = WS_CHILD | WS_VISIBLE,
                      UINT id = AFX_IDW_PANE_FIRST);
    // A new object of the class (a CWnd) made as the pane's window. The size
    // is the pane's initial ideal width (of its column) and height (of its
    // row). FALSE when the class cannot be made or the window fails.
    virtual BOOL CreateView(int row, int column, const CRuntimeClass* viewClass, SIZE initialSize,
                            CCreateContext* context);

    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    int GetColumnCount() const { return static_cast<int>(m_columns.size()); }
    // The window in the pane (a view, a nested splitter or any child made
    // with the pane's id); nullptr when there is none.
    CWnd* GetPane(int row, int column) const;
    int IdFromRowCol(int row, int column) const;
    BOOL IsChildPane(CWnd* wnd, int* row, int* column) const;

    void SetRowInfo(int row, int ideal, int minimum);
    void SetColumnInfo(int column, int ideal, int minimum);
    // current: the size given by the last layout.
    void GetRowInfo(int row, int& current, int& minimum) const;
    void GetColumnInfo(int column, int& current, int& minimum) const;
    int GetRowIdeal(int row) const;
    int GetColumnIdeal(int column) const;

    // Sizes and places the panes over the client area: along each direction
    // every shown row (column) but the last takes its ideal size, or none
    // when the ideal is below its minimum, as far as room is left; the last
    // takes the rest. Bars of kSplitterGap pixels stand between shown ones.
    virtual void RecalcLayout();

    static constexpr int kSplitterGap = 4;

  protected:
    struct Track {
        int ideal = 0;
        int minimum = 0;
        int current = 0;
        bool hidden = false;
    };
    std::vector<Track> m_rows;
    std::vector<Track> m_columns;
    std::vector<CWnd*> m_ownedPanes;
    // Destroys the pane's window; deletes its object when we made it.
    void destroyPane(CWnd* pane);

    // The pixel offset and size of each track along one direction.
    static void layoutTracks(std::vector<Track>& tracks, int space);
    void OnSize(UINT type, int cx, int cy);
    BOOL OnEraseBkgnd(CDC* dc);
    void OnPaint();
    // Dragging a bar moves the boundary: the track before it takes the
    // new ideal size, unless resizing is off.
    void OnLButtonDown(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    virtual BOOL canResize() const { return TRUE; }
    // The track whose bar (the gap after it) holds the position; -1 none.
    static int barAt(const std::vector<Track>& tracks, int position);
    static int trackStart(const std::vector<Track>& tracks, int index);
    int m_dragColumn = -1;
    int m_dragRow = -1;
    // The colour of the bars between panes.
    virtual COLORREF barColour() const;
    DECLARE_MESSAGE_MAP()
};

class CXTPSplitterWnd : public CSplitterWnd {
    DECLARE_DYNAMIC(CXTPSplitterWnd)
  public:
    // A hidden row or column keeps its panes (hidden) and sizes; it takes no
    // room until shown again. Showing without an index shows the row (or
    // column) hidden last.
    void HideRow(int row);
    void ShowRow();
    void ShowRow(int row);
    void HideColumn(int column);
    void ShowColumn();
    void ShowColumn(int column);
    BOOL IsRowHidden(int row) const;
    BOOL IsColumnHidden(int column) const;

    // Destroys the pane's window and makes a new object of the class in its
    // place, with the same id and sizes; the frame's active view follows
    // when it was the old one. The new window, nullptr when it cannot be
    // made (the pane is then empty).
    CWnd* ReplaceView(int row, int column, const CRuntimeClass* viewClass);

    void SetSplitterStyle(DWORD style) { m_splitterStyle = style; }
    DWORD GetSplitterStyle() const { return m_splitterStyle; }
    // The toolkit's theme style for its controls (0 default, 1 Office XP,
    // 2 Office 2003): the colour of the bars between the panes.
    void SetTheme(int themeStyle);
    int GetTheme() const { return m_theme; }

  protected:
    COLORREF barColour() const override;
    BOOL canResize() const override { return !(m_splitterStyle & XT_SPLIT_NOSIZE); }
    DWORD m_splitterStyle = 0;
    int m_theme = 0;
    std::vector<int> m_hiddenRows;
    std::vector<int> m_hiddenColumns;
};
