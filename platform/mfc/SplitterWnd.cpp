// Static splitters and the toolkit's splitter with hidden rows and columns.
#include "platform/mfc/SplitterWnd.h"

#include <algorithm>

#include "platform/gdi/GdiColour.h"
#include "platform/mfc/ControlPaint.h"
#include "platform/mfc/GdiClasses.h"

IMPLEMENT_DYNAMIC(CSplitterWnd, CWnd)
IMPLEMENT_DYNAMIC(CXTPSplitterWnd, CSplitterWnd)

BEGIN_MESSAGE_MAP(CSplitterWnd, CWnd)
ON_WM_SIZE()
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

namespace {

// Pane ids leave sixteen columns to a row (IdFromRowCol), so more columns would make the ids of
// neighbouring rows overlap.
constexpr int kMaxTracks = 16;

template <class T>
bool inRange(const std::vector<T>& v, int i) {
    return i >= 0 && i < static_cast<int>(v.size());
}

}  // namespace

BOOL CSplitterWnd::CreateStatic(CWnd* parent, int rows, int columns, DWORD style, UINT id) {
    if (m_hWnd || !parent || rows < 1 || columns < 1 || rows > kMaxTracks || columns > kMaxTracks)
        return FALSE;
    // Filled before the window is made, since a WM_SIZE during its creation already lays out these
    // tracks.
    m_rows.assign(static_cast<size_t>(rows), Track{});
    m_columns.assign(static_cast<size_t>(columns), Track{});
    RECT rc{};
    parent->GetClientRect(&rc);
    if (CWnd* old = parent->GetDlgItem(static_cast<int>(id)); old && old != this) {
        // The pane is taken by the new splitter.
        CRect pane;
        // Window rectangles are in screen coordinates, while a child is placed in its parent's
        // client coordinates.
        old->GetWindowRect(&pane);
        parent->ScreenToClient(&pane);
        rc = pane;
    }
    return CreateEx(0, AfxRegisterWndClass(0, ::LoadCursorA(nullptr, IDC_ARROW)), nullptr,
                    style | WS_CHILD, rc, parent, id);
}

BOOL CSplitterWnd::CreateView(int row, int column, const CRuntimeClass* viewClass, SIZE initialSize,
                              CCreateContext* context) {
    // A cell that already holds a pane is refused; its pane has to be destroyed first.
    if (!m_hWnd || !inRange(m_rows, row) || !inRange(m_columns, column) || !viewClass ||
        GetPane(row, column))
        return FALSE;
    // The ideal sizes belong to the whole column and row, so the pane created last in a column
    // decides its width. They are set even when the creation below fails.
    m_columns[static_cast<size_t>(column)].ideal = initialSize.cx;
    m_rows[static_cast<size_t>(row)].ideal = initialSize.cy;
    CObject* obj = viewClass->CreateObject();
    auto* wnd = dynamic_cast<CWnd*>(obj);
    if (!wnd) {
        delete obj;
        return FALSE;
    }
    CCreateContext own;
    if (!context)
        context = &own;
    const RECT rc{0, 0, initialSize.cx, initialSize.cy};
    // A view that fails deletes itself; other windows are ours to delete.
    const bool isView = wnd->IsKindOf(RUNTIME_CLASS(CView));
    if (!wnd->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, rc, this,
                     static_cast<UINT>(IdFromRowCol(row, column)), context)) {
        if (!isView)
            delete wnd;
        return FALSE;
    }
    // Panes that are not views are deleted by destroyPane or, at the latest, by the destructor;
    // views delete themselves with their windows.
    if (!isView)
        m_ownedPanes.push_back(wnd);
    return TRUE;
}

CSplitterWnd::~CSplitterWnd() {
    for (CWnd* pane : m_ownedPanes) delete pane;
}

void CSplitterWnd::destroyPane(CWnd* pane) {
    // Looked up before the window goes, since afterwards the handle no longer leads to the object.
    CWnd* permanent = CWnd::FromHandlePermanent(pane->m_hWnd);
    pane->DestroyWindow();
    // A view may already have deleted itself here, so the pointer is only compared until it is
    // found among the owned panes.
    if (auto it = std::find(m_ownedPanes.begin(), m_ownedPanes.end(), permanent);
        it != m_ownedPanes.end()) {
        // Taken off the list so that the destructor does not delete it a second time.
        m_ownedPanes.erase(it);
        delete permanent;
    }
}

CWnd* CSplitterWnd::GetPane(int row, int column) const {
    if (!m_hWnd || !inRange(m_rows, row) || !inRange(m_columns, column))
        return nullptr;
    HWND child = ::GetDlgItem(m_hWnd, IdFromRowCol(row, column));
    return child ? CWnd::FromHandle(child) : nullptr;
}

int CSplitterWnd::IdFromRowCol(int row, int column) const {
    // Row 1, column 2 is the first pane id plus 18; IsChildPane takes 18 apart again into 18 / 16
    // = 1 and 18 % 16 = 2.
    return AFX_IDW_PANE_FIRST + row * 16 + column;
}

BOOL CSplitterWnd::IsChildPane(CWnd* wnd, int* row, int* column) const {
    // Only direct children count; a window inside a pane is not a pane.
    if (!wnd || !m_hWnd || ::GetParent(wnd->m_hWnd) != m_hWnd)
        return FALSE;
    const int id = wnd->GetDlgCtrlID() - AFX_IDW_PANE_FIRST;
    const int r = id / 16;
    const int c = id % 16;
    if (id < 0 || !inRange(m_rows, r) || !inRange(m_columns, c))
        return FALSE;
    if (row)
        *row = r;
    if (column)
        *column = c;
    return TRUE;
}

// Only stores the sizes; they show at the next RecalcLayout. The same holds for SetColumnInfo.
void CSplitterWnd::SetRowInfo(int row, int ideal, int minimum) {
    if (!inRange(m_rows, row))
        return;
    m_rows[static_cast<size_t>(row)].ideal = ideal;
    m_rows[static_cast<size_t>(row)].minimum = minimum;
}

void CSplitterWnd::SetColumnInfo(int column, int ideal, int minimum) {
    if (!inRange(m_columns, column))
        return;
    m_columns[static_cast<size_t>(column)].ideal = ideal;
    m_columns[static_cast<size_t>(column)].minimum = minimum;
}

void CSplitterWnd::GetRowInfo(int row, int& current, int& minimum) const {
    // The current size is the one the last layout gave, which may differ from the ideal. An index
    // out of range reads as 0.
    current = inRange(m_rows, row) ? m_rows[static_cast<size_t>(row)].current : 0;
    minimum = inRange(m_rows, row) ? m_rows[static_cast<size_t>(row)].minimum : 0;
}

void CSplitterWnd::GetColumnInfo(int column, int& current, int& minimum) const {
    current = inRange(m_columns, column) ? m_columns[static_cast<size_t>(column)].current : 0;
    minimum = inRange(m_columns, column) ? m_columns[static_cast<size_t>(column)].minimum : 0;
}

int CSplitterWnd::GetRowIdeal(int row) const {
    return inRange(m_rows, row) ? m_rows[static_cast<size_t>(row)].ideal : 0;
}

int CSplitterWnd::GetColumnIdeal(int column) const {
    return inRange(m_columns, column) ? m_columns[static_cast<size_t>(column)].ideal : 0;
}

// Shares the space out from the first track on: each shown track gets its ideal size as far as
// there is room, and the last shown one gets the rest, whatever its own ideal or minimum. Ideals
// of 100 and 50 in a space of 300 give 100 and 200 less the gap.
void CSplitterWnd::layoutTracks(std::vector<Track>& tracks, int space) {
    // The last shown track is found first, since the tracks at the end may be hidden.
    int last = -1;
    for (int i = 0; i < static_cast<int>(tracks.size()); ++i)
        if (!tracks[static_cast<size_t>(i)].hidden)
            last = i;
    int left = std::max(0, space);
    for (int i = 0; i < static_cast<int>(tracks.size()); ++i) {
        Track& t = tracks[static_cast<size_t>(i)];
        if (t.hidden) {
            t.current = 0;
            continue;
        }
        if (i == last) {
            t.current = left;
            break;
        }
        // A track below its minimum collapses rather than showing squeezed.
        int size = t.ideal < t.minimum ? 0 : std::min(t.ideal, left);
        t.current = size;
        // A collapsed track still uses up its gap. RecalcLayout and trackStart count the gaps the
        // same way, and the three must agree for the bars to be hit where they are drawn.
        left = std::max(0, left - size - kSplitterGap);
    }
}

void CSplitterWnd::RecalcLayout() {
    if (!m_hWnd)
        return;
    CRect rc;
    GetClientRect(&rc);
    layoutTracks(m_columns, rc.Width());
    layoutTracks(m_rows, rc.Height());
    int y = 0;
    for (int r = 0; r < GetRowCount(); ++r) {
        const Track& row = m_rows[static_cast<size_t>(r)];
        int x = 0;
        for (int c = 0; c < GetColumnCount(); ++c) {
            const Track& col = m_columns[static_cast<size_t>(c)];
            CWnd* pane = GetPane(r, c);
            if (pane) {
                // A pane shows only when both its row and its column do.
                const bool shown = !row.hidden && !col.hidden;
                // Redrawn: a pane that grew has to paint what it did not
                // cover before.
                pane->MoveWindow(x, y, col.current, row.current, TRUE);
                // SW_SHOWNA shows the pane without activating it, so a new layout does not take
                // the activation.
                pane->ShowWindow(shown ? SW_SHOWNA : SW_HIDE);
            }
            // An empty cell still takes its column's width, so the panes after it keep their
            // places.
            if (!col.hidden)
                x += col.current + kSplitterGap;
        }
        if (!row.hidden)
            y += row.current + kSplitterGap;
    }
    Invalidate();
}

void CSplitterWnd::OnSize(UINT, int, int) {
    RecalcLayout();
}

BOOL CSplitterWnd::OnEraseBkgnd(CDC*) {
    // Claims the erasing as done: OnPaint fills the whole client area itself, and erasing first
    // would only add flicker.
    return TRUE;
}

COLORREF CSplitterWnd::barColour() const {
    return ::GetSysColor(COLOR_3DFACE);
}

void CSplitterWnd::OnPaint() {
    CPaintDC dc(this);
    if (!dc.m_hDC)
        return;
    CRect rc;
    GetClientRect(&rc);
    // Only the bars show between the panes.
    vplat::mfc::ctl::fillSolid(dc, rc, barColour());
}

// Adds up the laid-out sizes before the track, so it is right only after a layout. The index must
// not exceed the number of tracks.
int CSplitterWnd::trackStart(const std::vector<Track>& tracks, int index) {
    int at = 0;
    for (int i = 0; i < index; ++i)
        if (!tracks[static_cast<size_t>(i)].hidden)
            at += tracks[static_cast<size_t>(i)].current + kSplitterGap;
    return at;
}

int CSplitterWnd::barAt(const std::vector<Track>& tracks, int position) {
    // The last shown track has no bar after it.
    int last = -1;
    for (int i = 0; i < static_cast<int>(tracks.size()); ++i)
        if (!tracks[static_cast<size_t>(i)].hidden)
            last = i;
    for (int i = 0; i < last; ++i) {
        if (tracks[static_cast<size_t>(i)].hidden)
            continue;
        // The bar covers the gap just after its track: a first track of 100 has its bar from 100
        // up to, but not including, 100 + kSplitterGap. The index returned is that of the track
        // before the bar.
        const int end = trackStart(tracks, i) + tracks[static_cast<size_t>(i)].current;
        if (position >= end && position < end + kSplitterGap)
            return i;
    }
    return -1;
}

void CSplitterWnd::OnLButtonDown(UINT, CPoint point) {
    if (!canResize())
        return;
    m_dragColumn = barAt(m_columns, point.x);
    // Where two bars cross, the column's wins, so at most one of the two drag indexes is set.
    m_dragRow = m_dragColumn < 0 ? barAt(m_rows, point.y) : -1;
    // With the capture, moves and the button's release still arrive when the pointer leaves the
    // splitter.
    if (m_dragColumn >= 0 || m_dragRow >= 0)
        SetCapture();
}

void CSplitterWnd::OnMouseMove(UINT, CPoint point) {
    if (m_dragColumn >= 0) {
        Track& t = m_columns[static_cast<size_t>(m_dragColumn)];
        // The track's far edge follows the pointer: a column starting at 100 with the pointer at
        // 250 gets an ideal of 150. Dragged below its minimum it collapses in the layout, and
        // dragging back opens it again.
        t.ideal = std::max(0, point.x - trackStart(m_columns, m_dragColumn));
        RecalcLayout();
    } else if (m_dragRow >= 0) {
        Track& t = m_rows[static_cast<size_t>(m_dragRow)];
        t.ideal = std::max(0, point.y - trackStart(m_rows, m_dragRow));
        RecalcLayout();
    }
}

void CSplitterWnd::OnLButtonUp(UINT flags, CPoint point) {
    if (m_dragColumn < 0 && m_dragRow < 0)
        return;
    // Takes in the point of release while the drag indexes are still set.
    OnMouseMove(flags, point);
    m_dragColumn = -1;
    m_dragRow = -1;
    ::ReleaseCapture();
}

// --- the toolkit's splitter -------------------------------------------------

void CXTPSplitterWnd::HideRow(int row) {
    if (!inRange(m_rows, row) || m_rows[static_cast<size_t>(row)].hidden)
        return;
    // The ideal size stays untouched, so showing the row again brings back its former height.
    m_rows[static_cast<size_t>(row)].hidden = true;
    // Kept in the order of hiding, so that ShowRow without an index brings back the latest.
    m_hiddenRows.push_back(row);
    RecalcLayout();
}

void CXTPSplitterWnd::ShowRow() {
    if (!m_hiddenRows.empty())
        ShowRow(m_hiddenRows.back());
}

void CXTPSplitterWnd::ShowRow(int row) {
    if (!inRange(m_rows, row) || !m_rows[static_cast<size_t>(row)].hidden)
        return;
    m_rows[static_cast<size_t>(row)].hidden = false;
    // The row may stand anywhere in the list, since rows can be shown in another order than they
    // were hidden.
    std::erase(m_hiddenRows, row);
    RecalcLayout();
}

void CXTPSplitterWnd::HideColumn(int column) {
    if (!inRange(m_columns, column) || m_columns[static_cast<size_t>(column)].hidden)
        return;
    m_columns[static_cast<size_t>(column)].hidden = true;
    // Columns keep their own order of hiding, apart from the rows.
    m_hiddenColumns.push_back(column);
    RecalcLayout();
}

void CXTPSplitterWnd::ShowColumn() {
    if (!m_hiddenColumns.empty())
        ShowColumn(m_hiddenColumns.back());
}

void CXTPSplitterWnd::ShowColumn(int column) {
    if (!inRange(m_columns, column) || !m_columns[static_cast<size_t>(column)].hidden)
        return;
    m_columns[static_cast<size_t>(column)].hidden = false;
    std::erase(m_hiddenColumns, column);
    RecalcLayout();
}

BOOL CXTPSplitterWnd::IsRowHidden(int row) const {
    // An index out of range counts as not hidden.
    return inRange(m_rows, row) && m_rows[static_cast<size_t>(row)].hidden;
}

BOOL CXTPSplitterWnd::IsColumnHidden(int column) const {
    return inRange(m_columns, column) && m_columns[static_cast<size_t>(column)].hidden;
}

CWnd* CXTPSplitterWnd::ReplaceView(int row, int column, const CRuntimeClass* viewClass) {
    if (!m_hWnd || !inRange(m_rows, row) || !inRange(m_columns, column) || !viewClass)
        return nullptr;
    // Handed back to CreateView, which overwrites both ideals, so the new view keeps the old one's
    // place and size.
    const int idealWidth = m_columns[static_cast<size_t>(column)].ideal;
    const int idealHeight = m_rows[static_cast<size_t>(row)].ideal;
    CFrameWnd* frame = GetParentFrame();
    CDocument* doc = nullptr;
    bool wasActive = false;
    if (CWnd* old = GetPane(row, column)) {
        if (auto* view = DYNAMIC_DOWNCAST(CView, old)) {
            // The document is carried over to the new view; a pane that is not a view leaves it
            // null.
            doc = view->GetDocument();
            wasActive = frame && frame->GetActiveView() == view;
            // The frame must let go of the view before it is destroyed, or it would keep a pointer
            // to a deleted object.
            if (wasActive)
                frame->SetActiveView(nullptr, FALSE);
        }
        // The old pane has to go first, as CreateView refuses an occupied cell. If the creation
        // then fails, the cell stays empty.
        destroyPane(old);
    }
    CCreateContext context;
    context.m_pNewViewClass = viewClass;
    context.m_pCurrentDoc = doc;
    context.m_pCurrentFrame = frame;
    if (!CreateView(row, column, viewClass, SIZE{idealWidth, idealHeight}, &context))
        return nullptr;
    CWnd* pane = GetPane(row, column);
    auto* view = DYNAMIC_DOWNCAST(CView, pane);
    // The view gets its first update before it is made active.
    if (view)
        view->OnInitialUpdate();
    // wasActive is only set when there is a frame, so the pointer needs no check of its own.
    if (view && wasActive)
        frame->SetActiveView(view, FALSE);
    // CreateView puts the pane at the client's origin; the layout moves it into its cell.
    RecalcLayout();
    return pane;
}

// Takes any number: barColour knows 1 and 2 and uses the base class's colour for the rest.
void CXTPSplitterWnd::SetTheme(int themeStyle) {
    m_theme = themeStyle;
    Invalidate();
}

COLORREF CXTPSplitterWnd::barColour() const {
    // The Office styles draw the bars in the lighter tool bar face.
    if (m_theme == 1)
        return RGB(219, 216, 209);
    if (m_theme == 2)
        return RGB(216, 231, 252);
    return CSplitterWnd::barColour();
}
