/*
 * Checks how a splitter window finds, sizes, hides, replaces and drags its panes, using real
 * windows under a test driver. Each test creates the grid first, then fills its places with panes,
 * and moves or lays out the splitter before it reads sizes. The sizes asked for (ideals) are kept
 * apart from the sizes in effect, so several tests set one and measure the other. The fixture's
 * host window is the parent of the outer splitters and is destroyed after each test body.
 */
#include <gtest/gtest.h>

#include "platform/mfc/Mfc.h"
#include "platform/mfc/SplitterWnd.h"
#include "platform/testdriver/TestDriver.h"

namespace {

class PaneA : public CView {
    DECLARE_DYNCREATE(PaneA)
};
IMPLEMENT_DYNCREATE(PaneA, CView)

class PaneB : public CView {
    DECLARE_DYNCREATE(PaneB)
};
IMPLEMENT_DYNCREATE(PaneB, CView)

// A plain window class made by class, not a view.
class PlainPane : public CWnd {
    DECLARE_DYNCREATE(PlainPane)
  public:
    // Counts the living objects, so a test can tell that the C++ object was deleted and not just
    // its window.
    static int alive;
    PlainPane() { ++alive; }
    ~PlainPane() override { --alive; }
};
IMPLEMENT_DYNCREATE(PlainPane, CWnd)
int PlainPane::alive = 0;

class SplitterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_OVERLAPPEDWINDOW, 0, 0, 1000, 600, nullptr,
                                  nullptr));
        host.ShowWindow(SW_SHOW);
    }
    void TearDown() override { host.DestroyWindow(); }
    // Gives a pane's rectangle in the splitter's client coordinates, so the expected edges don't
    // depend on where the host stands. The place must hold a pane, as the result of GetPane is
    // used unchecked.
    CRect paneRect(CSplitterWnd& s, int row, int col) {
        CRect r;
        s.GetPane(row, col)->GetWindowRect(&r);
        s.ScreenToClient(&r);
        return r;
    }
    // Declared before the host, so it is built first and destroyed last.
    vplat::TestDriver driver;
    CWnd host;
};

TEST_F(SplitterTest, PanesAreFoundByTheIdOfTheirRowAndColumn) {
    CXTPSplitterWnd s;
    ASSERT_TRUE(s.CreateStatic(&host, 2, 3));
    // A splitter that already has its grid refuses a second one.
    EXPECT_FALSE(s.CreateStatic(&host, 1, 1));
    ASSERT_TRUE(s.CreateView(1, 2, RUNTIME_CLASS(PaneA), CSize(10, 20), nullptr));
    // The place is taken, so the second class is refused and PaneA stays, as the check of its
    // class below shows.
    EXPECT_FALSE(s.CreateView(1, 2, RUNTIME_CLASS(PaneB), CSize(10, 20), nullptr));
    // Two rows are numbered 0 and 1, so row 2 is outside the grid.
    EXPECT_FALSE(s.CreateView(2, 0, RUNTIME_CLASS(PaneB), CSize(10, 20), nullptr));
    // Each row spans 16 ids: row 1, column 2 gives 1 * 16 + 2 = 18.
    EXPECT_EQ(s.IdFromRowCol(1, 2), AFX_IDW_PANE_FIRST + 18);
    CWnd* pane = s.GetPane(1, 2);
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->IsKindOf(RUNTIME_CLASS(PaneA)));
    EXPECT_EQ(pane->GetDlgCtrlID(), AFX_IDW_PANE_FIRST + 18);
    EXPECT_EQ(s.GetPane(0, 0), nullptr);
    // The size given to CreateView becomes the ideals of the pane's tracks: its width 10 for
    // column 2, its height 20 for row 1.
    EXPECT_EQ(s.GetColumnIdeal(2), 10);
    EXPECT_EQ(s.GetRowIdeal(1), 20);
    int row = -1, col = -1;
    EXPECT_TRUE(s.IsChildPane(pane, &row, &col));
    EXPECT_EQ(row, 1);
    EXPECT_EQ(col, 2);
}

TEST_F(SplitterTest, EachTrackButTheLastTakesItsIdealSizeAndTheLastTheRest) {
    CXTPSplitterWnd s;
    ASSERT_TRUE(s.CreateStatic(&host, 1, 3));
    // The columns ask for 100, 200 and 300 pixels.
    for (int c = 0; c < 3; ++c)
        ASSERT_TRUE(s.CreateView(0, c, RUNTIME_CLASS(PaneA), CSize(100 * (c + 1), 0), nullptr));
    s.MoveWindow(0, 0, 1000, 400);
    // Replaces the ideal of 200 with 300 and sets a minimum of 250. The new sizes are read only
    // after RecalcLayout.
    s.SetColumnInfo(1, 300, 250);
    s.RecalcLayout();
    int cur = 0, min = 0;
    s.GetColumnInfo(0, cur, min);
    EXPECT_EQ(cur, 100);
    s.GetColumnInfo(1, cur, min);
    EXPECT_EQ(cur, 300);
    EXPECT_EQ(min, 250);
    s.GetColumnInfo(2, cur, min);
    // The last column's own ideal of 300 plays no part: it gets what the other two and the two
    // gaps leave.
    EXPECT_EQ(cur, 1000 - 100 - 300 - 2 * CSplitterWnd::kSplitterGap);
    EXPECT_EQ(paneRect(s, 0, 2).left, 100 + 300 + 2 * CSplitterWnd::kSplitterGap);
    // The only row is also the last one, so it fills the height although its ideal is 0.
    EXPECT_EQ(paneRect(s, 0, 0).Height(), 400);
    // An ideal below its minimum collapses the column.
    s.SetColumnInfo(1, 200, 250);
    s.RecalcLayout();
    s.GetColumnInfo(1, cur, min);
    EXPECT_EQ(cur, 0);
}

TEST_F(SplitterTest, AHiddenColumnTakesNoRoomAndComesBackWithItsSizes) {
    CXTPSplitterWnd s;
    ASSERT_TRUE(s.CreateStatic(&host, 1, 2));
    ASSERT_TRUE(s.CreateView(0, 0, RUNTIME_CLASS(PaneA), CSize(700, 0), nullptr));
    ASSERT_TRUE(s.CreateView(0, 1, RUNTIME_CLASS(PaneB), CSize(100, 0), nullptr));
    s.MoveWindow(0, 0, 1000, 400);
    s.HideColumn(1);
    EXPECT_TRUE(s.IsColumnHidden(1));
    EXPECT_FALSE(s.GetPane(0, 1)->IsWindowVisible());
    int cur = 0, min = 0;
    s.GetColumnInfo(0, cur, min);
    // With column 1 hidden, column 0 is the last one showing and takes the full width, with no gap
    // kept for the hidden neighbour.
    EXPECT_EQ(cur, 1000);
    s.ShowColumn();
    EXPECT_FALSE(s.IsColumnHidden(1));
    EXPECT_TRUE(s.GetPane(0, 1)->IsWindowVisible());
    s.GetColumnInfo(0, cur, min);
    // The ideal of 700 outlived the time at 1000, so showing the column again restores the old
    // split.
    EXPECT_EQ(cur, 700);
    s.HideRow(0);
    EXPECT_FALSE(s.GetPane(0, 0)->IsWindowVisible());
    s.ShowRow();
    EXPECT_TRUE(s.GetPane(0, 0)->IsWindowVisible());
}

TEST_F(SplitterTest, NestedSplittersFillThePaneOfTheirParent) {
    CXTPSplitterWnd root, inner;
    ASSERT_TRUE(root.CreateStatic(&host, 1, 2));
    ASSERT_TRUE(root.CreateView(0, 0, RUNTIME_CLASS(PaneA), CSize(175, 0), nullptr));
    // The inner splitter is a child of the root and carries the id of place (0, 1). That id alone
    // makes it the root's pane; no CreateView is called for the place.
    ASSERT_TRUE(inner.CreateStatic(&root, 2, 1, WS_CHILD | WS_VISIBLE, root.IdFromRowCol(0, 1)));
    ASSERT_TRUE(inner.CreateView(0, 0, RUNTIME_CLASS(PaneA), CSize(0, 200), nullptr));
    ASSERT_TRUE(inner.CreateView(1, 0, RUNTIME_CLASS(PaneB), CSize(0, 0), nullptr));
    EXPECT_EQ(root.GetPane(0, 1), &inner);
    // Only the root is moved. The inner splitter and its panes must follow from that one call.
    root.MoveWindow(0, 0, 1000, 600);
    const CRect r = paneRect(root, 0, 1);
    EXPECT_EQ(r.left, 175 + CSplitterWnd::kSplitterGap);
    EXPECT_EQ(r.Width(), 1000 - 175 - CSplitterWnd::kSplitterGap);
    // Measured in the inner splitter's coordinates, so the root's left column doesn't enter into
    // it.
    CRect lower = paneRect(inner, 1, 0);
    EXPECT_EQ(lower.top, 200 + CSplitterWnd::kSplitterGap);
    EXPECT_EQ(lower.Height(), 600 - 200 - CSplitterWnd::kSplitterGap);
}

TEST_F(SplitterTest, ReplacingAViewMakesTheNewClassInThePlaceWithTheSameSizes) {
    CXTPSplitterWnd s;
    ASSERT_TRUE(s.CreateStatic(&host, 1, 2));
    ASSERT_TRUE(s.CreateView(0, 0, RUNTIME_CLASS(PaneA), CSize(800, 0), nullptr));
    ASSERT_TRUE(s.CreateView(0, 1, RUNTIME_CLASS(PlainPane), CSize(100, 0), nullptr));
    EXPECT_EQ(PlainPane::alive, 1);
    s.MoveWindow(0, 0, 1000, 400);
    // The handle is kept rather than the pane pointer, since the old pane may be gone after the
    // replacement.
    HWND old = s.GetPane(0, 0)->m_hWnd;
    CWnd* made = s.ReplaceView(0, 0, RUNTIME_CLASS(PaneB));
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(::IsWindow(old));
    EXPECT_TRUE(s.GetPane(0, 0)->IsKindOf(RUNTIME_CLASS(PaneB)));
    // ReplaceView takes no size, so the 800 must come from the column itself.
    EXPECT_EQ(s.GetColumnIdeal(0), 800);
    EXPECT_EQ(paneRect(s, 0, 0).Width(), 800);
    // A pane that is not a view is the splitter's to delete.
    s.ReplaceView(0, 1, RUNTIME_CLASS(PaneA));
    EXPECT_EQ(PlainPane::alive, 0);
}

}  // namespace

namespace {

TEST_F(SplitterTest, DraggingABarMovesTheBoundaryUnlessResizingIsOff) {
    CXTPSplitterWnd s;
    ASSERT_TRUE(s.CreateStatic(&host, 2, 1));
    ASSERT_TRUE(s.CreateView(0, 0, RUNTIME_CLASS(PaneA), CSize(0, 100), nullptr));
    ASSERT_TRUE(s.CreateView(1, 0, RUNTIME_CLASS(PaneB), CSize(0, 0), nullptr));
    s.MoveWindow(0, 0, 400, 400);
    // The middle of the bar, which begins where the first row ends at 100.
    const int bar = 100 + CSplitterWnd::kSplitterGap / 2;
    ::SendMessageA(s.m_hWnd, WM_LBUTTONDOWN, 0, MAKELPARAM(50, bar));
    ::SendMessageA(s.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(50, 250));
    // The y of the release becomes the upper row's ideal, and the lower row begins one gap further
    // down.
    EXPECT_EQ(s.GetRowIdeal(0), 250);
    EXPECT_EQ(paneRect(s, 1, 0).top, 250 + CSplitterWnd::kSplitterGap);
    // A press inside a pane's own area is no drag.
    ::SendMessageA(s.m_hWnd, WM_LBUTTONDOWN, 0, MAKELPARAM(50, 10));
    ::SendMessageA(s.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(50, 40));
    EXPECT_EQ(s.GetRowIdeal(0), 250);
    s.SetSplitterStyle(XT_SPLIT_NOFULLDRAG | XT_SPLIT_NOBORDER | XT_SPLIT_NOSIZE);
    ::SendMessageA(s.m_hWnd, WM_LBUTTONDOWN, 0, MAKELPARAM(50, 250 + 1));
    ::SendMessageA(s.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(50, 50));
    // The press just below the boundary at 250 would start a drag to 50, but XT_SPLIT_NOSIZE keeps
    // the row as it was.
    EXPECT_EQ(s.GetRowIdeal(0), 250);
}

}  // namespace
