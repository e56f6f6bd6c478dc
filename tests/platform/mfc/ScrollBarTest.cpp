// The scroll bar control: range, page and position kept as the platform
// keeps them, and the bar reaching its parent's scroll handlers.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "platform/mfc/Mfc.h"
#include "platform/testdriver/TestDriver.h"

namespace {

// A parent noting each scroll message with the bar its handler was given.
class ScrollParent : public CWnd {
  public:
    struct Step {
        bool vertical;
        UINT code;
        UINT pos;
        CScrollBar* bar;
    };
    BOOL make() {
        return CreateEx(0, AfxRegisterWndClass(0), "scrolling", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200,
                        nullptr, nullptr);
    }
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
        steps.push_back({false, code, pos, bar});
    }
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
        steps.push_back({true, code, pos, bar});
    }
    std::vector<Step> steps;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ScrollParent, CWnd)
ON_WM_HSCROLL()
ON_WM_VSCROLL()
END_MESSAGE_MAP()

class ScrollBarTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(parent.make());
        ASSERT_TRUE(bar.Create(WS_CHILD | SBS_HORZ, CRect(0, 0, 100, 16), &parent, 100));
    }
    void TearDown() override { parent.DestroyWindow(); }
    SCROLLINFO info() {
        SCROLLINFO si{sizeof(SCROLLINFO), 0, -1, -1, 99, -1, -1};
        EXPECT_TRUE(bar.GetScrollInfo(&si, SIF_ALL));
        return si;
    }
    vplat::TestDriver driver;
    ScrollParent parent;
    CScrollBar bar;
};

TEST_F(ScrollBarTest, AFreshBarHasAnEmptyRangeAndStaysAtZero) {
    int lo = -1, hi = -1;
    bar.GetScrollRange(&lo, &hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 0);
    EXPECT_EQ(bar.SetScrollPos(INT_MAX), 0);
    EXPECT_EQ(bar.GetScrollPos(), 0);
    EXPECT_FALSE(::IsWindowVisible(bar.m_hWnd));
}

TEST_F(ScrollBarTest, PositionIsKeptWithinTheRangeLessThePage) {
    bar.SetScrollRange(10, 110);
    EXPECT_EQ(bar.SetScrollPos(500), 10);  // the old position
    EXPECT_EQ(bar.GetScrollPos(), 110);
    SCROLLINFO page{sizeof(SCROLLINFO), SIF_PAGE, 0, 0, 21, 0, 0};
    EXPECT_TRUE(bar.SetScrollInfo(&page));
    EXPECT_EQ(bar.GetScrollPos(), 90);
    EXPECT_EQ(bar.GetScrollLimit(), 90);
    EXPECT_EQ(bar.SetScrollPos(-5), 90);
    EXPECT_EQ(bar.GetScrollPos(), 10);
    const SCROLLINFO si = info();
    EXPECT_EQ(si.nMin, 10);
    EXPECT_EQ(si.nMax, 110);
    EXPECT_EQ(si.nPage, 21u);
    EXPECT_EQ(si.nPos, 10);

    // A page larger than the range is cut to it; a narrower range moves the
    // position in.
    SCROLLINFO all{sizeof(SCROLLINFO), SIF_ALL, 0, 1000, 5000, 700, 0};
    bar.SetScrollInfo(&all);
    EXPECT_EQ(info().nPage, 1001u);
    EXPECT_EQ(bar.GetScrollPos(), 0);
    SCROLLINFO back{sizeof(SCROLLINFO), SIF_PAGE | SIF_POS, 0, 0, 0, 700, 0};
    bar.SetScrollInfo(&back);
    bar.SetScrollRange(0, 300);
    EXPECT_EQ(bar.GetScrollPos(), 300);
}

TEST_F(ScrollBarTest, TheWholeIntRangeWithAFullPageDoesNotOverflow) {
    // 2^32 positions and a page of one less: one step of travel.
    SCROLLINFO all{sizeof(SCROLLINFO), SIF_ALL, INT_MIN, INT_MAX, UINT_MAX, INT_MAX, 0};
    bar.SetScrollInfo(&all);
    EXPECT_EQ(bar.GetScrollLimit(), INT_MIN + 1);
    EXPECT_EQ(bar.GetScrollPos(), INT_MIN + 1);
    bar.ShowWindow(SW_SHOW);
    bar.UpdateWindow();  // paints its thumb with the same numbers
}

TEST_F(ScrollBarTest, ScrollMessagesHandTheSendingBarToTheParent) {
    CScrollBar vertical;
    ASSERT_TRUE(vertical.Create(WS_CHILD | SBS_VERT, CRect(0, 0, 16, 100), &parent, 101));
    parent.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 40),
                       reinterpret_cast<LPARAM>(bar.m_hWnd));
    parent.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0),
                       reinterpret_cast<LPARAM>(vertical.m_hWnd));
    // A window's own bar: no control.
    parent.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
    ASSERT_EQ(parent.steps.size(), 3u);
    EXPECT_FALSE(parent.steps[0].vertical);
    EXPECT_EQ(parent.steps[0].code, UINT(SB_THUMBTRACK));
    EXPECT_EQ(parent.steps[0].pos, 40u);
    EXPECT_EQ(parent.steps[0].bar, &bar);
    EXPECT_TRUE(parent.steps[1].vertical);
    EXPECT_EQ(parent.steps[1].code, UINT(SB_BOTTOM));
    EXPECT_EQ(parent.steps[1].bar, &vertical);
    EXPECT_EQ(parent.steps[2].bar, nullptr);
}

}  // namespace
