// The toolkit pieces the address book stands on: the column order of a
// list whose header can be dragged.
#include "tests/client/addressbook/book/BookFixture.h"

namespace booktest {
namespace {

using ToolkitPiecesTest = BookFixture;

TEST_F(ToolkitPiecesTest, ListColumnsKeepTheOrderTheHeaderWasDraggedTo) {
    CFrameWnd* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "list", WS_OVERLAPPEDWINDOW, RECT{0, 0, 400, 200}));
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 150), frame, 7));
    list.SetExtendedStyle(LVS_EX_HEADERDRAGDROP);
    for (int c = 0; c < 3; ++c) list.InsertColumn(c, std::to_string(c).c_str(), LVCFMT_LEFT, 100);
    const int order[] = {2, 0, 1};
    EXPECT_FALSE(list.SetColumnOrderArray(2, order));  // not every column
    const int twice[] = {0, 0, 1};
    EXPECT_FALSE(list.SetColumnOrderArray(3, twice));
    ASSERT_TRUE(list.SetColumnOrderArray(3, order));
    int read[3] = {};
    ASSERT_TRUE(list.GetColumnOrderArray(read));
    EXPECT_EQ(std::vector<int>(read, read + 3), std::vector<int>(order, order + 3));
    // A new column puts the columns back in their own order.
    list.InsertColumn(3, "3", LVCFMT_LEFT, 50);
    int four[4] = {};
    ASSERT_TRUE(list.GetColumnOrderArray(four));
    EXPECT_EQ(std::vector<int>(four, four + 4), (std::vector<int>{0, 1, 2, 3}));
    frame->DestroyWindow();
}

}  // namespace
}  // namespace booktest
