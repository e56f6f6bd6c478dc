/*
 * Drives the standard controls as a user would and checks both what they hold and what they tell
 * their parent. Each test gets a visible parent window that logs the commands and notifications it
 * receives, and creates its controls as children with an id. The parent also takes its answers
 * from a map, by which a test can refuse a change before it is made. The logs are not emptied
 * during a test, so a later count includes the earlier events. The last test uses no control and
 * compares message numbers instead.
 */
#include <gtest/gtest.h>

#include <map>

#include "platform/mfc/ListView.h"
#include "platform/mfc/Mfc.h"
#include "platform/testdriver/TestDriver.h"

namespace {

// A parent that records the notifications its controls send.
class Parent : public CWnd {
  public:
    std::vector<std::pair<int, int>> commands;   // id, code
    std::vector<std::pair<int, UINT>> notifies;  // id, code
    std::map<UINT, LRESULT> answers;             // notification code -> result
    std::vector<NMLISTVIEW> listChanges;
    BOOL make() {
        return CreateEx(0, AfxRegisterWndClass(0), "parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                        600, 400, nullptr, nullptr);
    }
    // A control passes its window handle in lParam, while menu commands and accelerators pass 0
    // and are left out of the log.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        if (lParam)
            commands.emplace_back(LOWORD(wParam), HIWORD(wParam));
        return CWnd::OnCommand(wParam, lParam);
    }
    // Logs the notification and answers from the map, or with 0 when the code has no entry. For
    // the "changing" codes a nonzero answer refuses the change. Returning TRUE marks the
    // notification as handled, so the result set here is the one the control sees.
    BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* result) override {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        notifies.emplace_back(static_cast<int>(hdr->idFrom), hdr->code);
        // The structure is copied because the pointer is good only for the duration of the call.
        if (hdr->code == LVN_ITEMCHANGED)
            listChanges.push_back(*reinterpret_cast<NMLISTVIEW*>(lParam));
        auto it = answers.find(hdr->code);
        *result = it == answers.end() ? 0 : it->second;
        return TRUE;
    }
    int count(int id, int code) const {
        int n = 0;
        for (auto& c : commands) n += c.first == id && c.second == code;
        return n;
    }
    // Unlike count, this looks at the code alone and takes in notifications from any control.
    int countNotify(UINT code) const {
        int n = 0;
        for (auto& c : notifies) n += c.second == code;
        return n;
    }
};

// The controls are locals of the test bodies, so they go out of scope before TearDown destroys the
// parent window.
class ControlsTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(parent.make()); }
    void TearDown() override { parent.DestroyWindow(); }
    vplat::TestDriver driver;
    Parent parent;
};

TEST_F(ControlsTest, SortedComboBoxesAndListBoxesPlaceEachNewEntryByItsText) {
    CComboBox sorted, plain;
    CListBox list;
    ASSERT_TRUE(sorted.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_SORT,
                              CRect(0, 0, 100, 100), &parent, 1));
    ASSERT_TRUE(
        plain.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(0, 0, 100, 100), &parent, 2));
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_SORT | LBS_NOTIFY, CRect(0, 0, 100, 100),
                            &parent, 3));
    // The index an entry gets depends on what is already there.
    EXPECT_EQ(sorted.AddString("pear"), 0);
    // Case plays no part in the order: "Apple" goes before "pear", "banana" between the two at 1,
    // and "zucchini" behind "pear", which has moved to 2.
    EXPECT_EQ(sorted.AddString("Apple"), 0);
    EXPECT_EQ(sorted.AddString("banana"), 1);
    EXPECT_EQ(sorted.AddString("zucchini"), 3);
    EXPECT_EQ(sorted.AddString("apple"), 1);  // after the equal one
    EXPECT_EQ(plain.AddString("pear"), 0);
    EXPECT_EQ(plain.AddString("Apple"), 1);
    EXPECT_EQ(list.AddString("b"), 0);
    EXPECT_EQ(list.AddString("a"), 0);
    // An explicit insert is not sorted.
    EXPECT_EQ(sorted.InsertString(0, "zz"), 0);
    EXPECT_EQ(vplat::TestDriver::info(sorted).items,
              (std::vector<std::string>{"zz", "Apple", "apple", "banana", "pear", "zucchini"}));
    // Item data follows its entry when others come before it.
    sorted.SetItemData(4, 44);
    // The new entry goes in ahead of "banana", which moves from 3 to 4, while "pear" moves from 4
    // to 5 and takes its data 44 with it.
    sorted.AddString("aaa");
    EXPECT_EQ(sorted.GetItemData(5), 44u);
    // A start of -1 searches from the first entry. The exact search compares the whole text
    // without regard to case; FindString below needs only the beginning to match.
    EXPECT_EQ(sorted.FindStringExact(-1, "PEAR"), 5);
    EXPECT_EQ(sorted.FindString(-1, "ba"), 4);
    EXPECT_EQ(sorted.FindString(-1, "x"), CB_ERR);
}

TEST_F(ControlsTest, AComboBoxPickTellsTheParentAndAnExplicitSelectionDoesNot) {
    CComboBox combo;
    ASSERT_TRUE(
        combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(0, 0, 100, 100), &parent, 7));
    for (const char* s : {"一", "二", "三"}) combo.AddString(s);
    combo.SetCurSel(1);
    EXPECT_EQ(parent.count(7, CBN_SELCHANGE), 0);
    EXPECT_EQ(vplat::TestDriver::info(combo).text, "二");
    // The driver goes through the whole choice as a user would, so the list drops down, the choice
    // is confirmed and the selection changes, each told once.
    driver.pick(combo, 2);
    EXPECT_EQ(combo.GetCurSel(), 2);
    EXPECT_EQ(parent.count(7, CBN_SELCHANGE), 1);
    EXPECT_EQ(parent.count(7, CBN_SELENDOK), 1);
    EXPECT_EQ(parent.count(7, CBN_DROPDOWN), 1);
    // There is no entry 9 among the three. The call fails and also clears the selection, so the
    // box does not keep "三".
    EXPECT_EQ(combo.SetCurSel(9), CB_ERR);
    EXPECT_EQ(combo.GetCurSel(), -1);
    EXPECT_EQ(vplat::TestDriver::info(combo).text, "");
}

TEST_F(ControlsTest, AnEditTellsOfChangesAndFocusKeepsItsCaretAndHoldsItsLimit) {
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 100, 20), &parent, 9));
    edit.LimitText(5);
    // Seven characters against a limit of five: five are taken, each with its own EN_CHANGE, and
    // the last two are refused with one EN_MAXTEXT each.
    driver.type(edit, "abcdefg");
    EXPECT_EQ(vplat::TestDriver::info(edit).text, "abcde");
    EXPECT_EQ(parent.count(9, EN_SETFOCUS), 1);
    EXPECT_EQ(parent.count(9, EN_CHANGE), 5);
    EXPECT_EQ(parent.count(9, EN_MAXTEXT), 2);
    int s = 0, e = 0;
    edit.GetSel(s, e);
    EXPECT_EQ(s, 5);
    EXPECT_EQ(e, 5);
    // A double-byte character is never cut in half by the limit.
    edit.SetSel(4, 5);
    // Replacing "e" leaves four bytes, and the two-byte character would make six. It is refused
    // whole, but the selected text is gone all the same.
    driver.typeMore(edit, "中");
    EXPECT_EQ(vplat::TestDriver::info(edit).text, "abcd");
    edit.SetSel(0, 1);
    // Here the selected "a" makes room: three bytes remain and two are added, exactly five.
    driver.typeMore(edit, "中");
    EXPECT_EQ(vplat::TestDriver::info(edit).text, "中bcd");
    // One press removes both bytes of the character in front of the caret.
    driver.pressKey(edit, VK_BACK);
    EXPECT_EQ(vplat::TestDriver::info(edit).text, "bcd");
    // Text set by the program is not held to the limit and tells too.
    const int before = parent.count(9, EN_CHANGE);
    edit.SetWindowText("123456789");
    EXPECT_EQ(vplat::TestDriver::info(edit).text, "123456789");
    EXPECT_EQ(parent.count(9, EN_CHANGE), before + 1);
    ::SetFocus(parent.m_hWnd);
    EXPECT_EQ(parent.count(9, EN_KILLFOCUS), 1);
}

TEST_F(ControlsTest, AMultiLineEditCountsItsLinesAndTakesLineBreaks) {
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_WANTRETURN,
                            CRect(0, 0, 100, 60), &parent, 10));
    driver.type(edit, "ab");
    // ES_WANTRETURN lets the key reach the text, where it becomes the two bytes "\r\n". The second
    // line therefore starts at index 4.
    driver.pressKey(edit, VK_RETURN);
    driver.typeMore(edit, "cde");
    EXPECT_EQ(vplat::TestDriver::info(edit).text, "ab\r\ncde");
    EXPECT_EQ(edit.GetLineCount(), 2);
    EXPECT_EQ(edit.LineIndex(1), 4);
    // LineLength takes a character index and not a line number. Index 5 lies inside "cde", which
    // begins at 4, so the result is 3.
    EXPECT_EQ(edit.LineLength(5), 3);
    char line[16] = {};
    // GetLine returns the number of characters copied and does not promise a closing zero, so the
    // text is built with that length.
    EXPECT_EQ(edit.GetLine(1, line, sizeof line), 3);
    EXPECT_EQ(std::string(line, 3), "cde");
}

TEST_F(ControlsTest, ARichEditTellsOfChangesOnlyWhenAskedTo) {
    CRichEditCtrl rich;
    ASSERT_TRUE(
        rich.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE, CRect(0, 0, 100, 60), &parent, 11));
    driver.type(rich, "x");
    EXPECT_EQ(parent.count(11, EN_CHANGE), 0);
    // Until this mask is set a rich edit keeps its changes to itself, so typing "x" went untold
    // and only "y" is counted.
    rich.SetEventMask(ENM_CHANGE);
    driver.typeMore(rich, "y");
    EXPECT_EQ(parent.count(11, EN_CHANGE), 1);
    EXPECT_EQ(vplat::TestDriver::info(rich).text, "xy");
    long s = 0, e = 0;
    rich.GetSel(s, e);
    EXPECT_EQ(s, 2);
}

// The list hands over the data of the two items, not their indexes. The third value is the second
// argument of SortItems; nonzero turns the order round. The values are compared and not
// subtracted, so a large difference cannot overflow.
int CALLBACK_byData(LPARAM a, LPARAM b, LPARAM descending) {
    const int r = a < b ? -1 : (a > b ? 1 : 0);
    return descending ? -r : r;
}

TEST_F(ControlsTest, AReportListKeepsColumnsItemsDataSortsAndTellsOfSelection) {
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL,
                            CRect(0, 0, 300, 200), &parent, 12));
    EXPECT_EQ(list.InsertColumn(0, "名称", LVCFMT_LEFT, 100), 0);
    EXPECT_EQ(list.InsertColumn(1, "大小", LVCFMT_RIGHT, 60), 1);
    EXPECT_EQ(list.GetColumnCount(), 2);
    const char* names[] = {"c", "a", "b"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list.InsertItem(i, names[i]), i);
        list.SetItemText(i, 1, std::to_string(i * 10).c_str());
        // The data runs against the order of insertion: "c" gets 3, "a" 2 and "b" 1. Sorting
        // upwards by data must give b, a, c, which neither the insertion order nor the alphabet
        // would.
        list.SetItemData(i, static_cast<DWORD_PTR>(3 - i));
    }
    EXPECT_EQ(vplat::TestDriver::listRow(list, 1), (std::vector<std::string>{"a", "10"}));
    ASSERT_TRUE(list.SortItems(CALLBACK_byData, 0));
    EXPECT_EQ(vplat::TestDriver::info(list).items, (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(list.GetItemData(0), 1u);

    driver.pick(list, 1);
    EXPECT_EQ(list.GetSelectedCount(), 1u);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 1);
    ASSERT_FALSE(parent.listChanges.empty());
    EXPECT_EQ(parent.listChanges.back().iItem, 1);
    EXPECT_TRUE(parent.listChanges.back().uNewState & LVIS_SELECTED);
    EXPECT_EQ(parent.countNotify(NM_CLICK), 1);
    // One selected item in a single-selection list.
    driver.pick(list, 2);
    EXPECT_EQ(list.GetSelectedCount(), 1u);
    EXPECT_EQ(list.GetItemState(1, LVIS_SELECTED), 0u);
    // GetNextSelectedItem returns the item at the position and moves the position on. It becomes
    // null once no further selected item follows.
    POSITION pos = list.GetFirstSelectedItemPosition();
    EXPECT_EQ(list.GetNextSelectedItem(pos), 2);
    EXPECT_EQ(pos, nullptr);
    // A refused change is not made.
    parent.answers[LVN_ITEMCHANGING] = TRUE;
    driver.pick(list, 0);
    EXPECT_EQ(list.GetItemState(0, LVIS_SELECTED), 0u);
    // Without this the parent would go on refusing item changes for the rest of the test.
    parent.answers.clear();
    driver.clickColumn(list, 1);
    EXPECT_EQ(parent.countNotify(LVN_COLUMNCLICK), 1);
    EXPECT_TRUE(list.DeleteItem(0));
    EXPECT_EQ(list.GetItemCount(), 2);
}

TEST_F(ControlsTest, AnInsertedItemTakesItsStateUntoldAndOnlyTheItemLosingTheFocusIsTold) {
    CListCtrl list;
    ASSERT_TRUE(
        list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 200), &parent, 12));
    list.InsertColumn(0, "名称", LVCFMT_LEFT, 100);
    // Inserts an item that brings its state along in the same call, as opposed to SetItemState
    // afterwards. The mask says which state bits are meant.
    const auto insert = [&](int at, UINT state, UINT mask) {
        LVITEMA item{};
        item.mask = LVIF_TEXT | LVIF_STATE;
        item.iItem = at;
        item.pszText = const_cast<char*>("传真");
        item.state = state;
        item.stateMask = mask;
        return list.InsertItem(&item);
    };
    // A refusing parent has no say over a new item's state.
    parent.answers[LVN_ITEMCHANGING] = TRUE;
    EXPECT_EQ(insert(0, INDEXTOSTATEIMAGEMASK(1), LVIS_STATEIMAGEMASK), 0);
    EXPECT_EQ(insert(1, LVIS_FOCUSED, LVIS_FOCUSED), 1);
    parent.answers.clear();
    EXPECT_EQ(list.GetItemState(0, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(1));
    EXPECT_EQ(list.GetItemState(1, LVIS_FOCUSED), static_cast<UINT>(LVIS_FOCUSED));
    EXPECT_EQ(parent.countNotify(LVN_INSERTITEM), 2);
    EXPECT_EQ(parent.countNotify(LVN_ITEMCHANGING), 0);
    EXPECT_EQ(parent.countNotify(LVN_ITEMCHANGED), 0);
    // The focus moves to a new focused item: the item that had it is told.
    EXPECT_EQ(insert(2, LVIS_FOCUSED, LVIS_FOCUSED), 2);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), 2);
    EXPECT_EQ(list.GetItemState(1, LVIS_FOCUSED), 0u);
    // The one notification belongs to item 1, which lost the focus. Item 2 gained it by being
    // inserted and causes none.
    EXPECT_EQ(parent.countNotify(LVN_ITEMCHANGING), 1);
    ASSERT_EQ(parent.listChanges.size(), 1u);
    EXPECT_EQ(parent.listChanges[0].iItem, 1);
    EXPECT_EQ(parent.listChanges[0].uOldState & LVIS_FOCUSED, static_cast<UINT>(LVIS_FOCUSED));
    EXPECT_EQ(parent.listChanges[0].uNewState & LVIS_FOCUSED, 0u);
    // A state set later is told as before.
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    // One change from the focus that moved and one from this selection make two.
    EXPECT_EQ(parent.countNotify(LVN_ITEMCHANGED), 2);
    EXPECT_EQ(parent.listChanges.back().iItem, 0);
}

TEST_F(ControlsTest, AListFilledWithRedrawingOffIsMarkedForPaintingOnceItIsBackOn) {
    CListCtrl list;
    ASSERT_TRUE(
        list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 200), &parent, 12));
    list.InsertColumn(0, "名称", LVCFMT_LEFT, 100);
    list.InsertColumn(1, "大小", LVCFMT_LEFT, 60);
    // Paints what is due now, so that the list starts with nothing marked for painting.
    // NM_CUSTOMDRAW is sent while drawing, and its count serves below as proof of whether the list
    // was drawn.
    list.UpdateWindow();
    const int paints = parent.countNotify(NM_CUSTOMDRAW);
    ASSERT_GT(paints, 0);
    ASSERT_FALSE(::GetUpdateRect(list.m_hWnd, nullptr, FALSE));
    // While redrawing is off, inserting, text, selection, column width and deletion all have to
    // leave the update area empty.
    list.SetRedraw(FALSE);
    for (int i = 0; i < 3; ++i) {
        list.InsertItem(i, "甲");
        list.SetItemText(i, 1, "10");
        list.SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
    }
    list.SetColumnWidth(1, LVSCW_AUTOSIZE);
    list.DeleteItem(2);
    EXPECT_FALSE(::GetUpdateRect(list.m_hWnd, nullptr, FALSE));
    // Uncovered meanwhile, it is not drawn, and the area counts as painted.
    ::InvalidateRect(list.m_hWnd, nullptr, TRUE);
    list.UpdateWindow();
    EXPECT_EQ(parent.countNotify(NM_CUSTOMDRAW), paints);
    EXPECT_FALSE(::GetUpdateRect(list.m_hWnd, nullptr, FALSE));
    list.SetRedraw(TRUE);
    // The content changed while nothing was marked, so switching redrawing on must itself mark the
    // list, or the old picture would stay.
    EXPECT_TRUE(::GetUpdateRect(list.m_hWnd, nullptr, FALSE));
    list.UpdateWindow();
    EXPECT_GT(parent.countNotify(NM_CUSTOMDRAW), paints);
    EXPECT_EQ(vplat::TestDriver::listRow(list, 1), (std::vector<std::string>{"甲", "10"}));
    // Back on, each change is marked again.
    list.SetItemText(0, 1, "20");
    EXPECT_TRUE(::GetUpdateRect(list.m_hWnd, nullptr, FALSE));
}

// The widest text of a column as the drawing layer measures it whole.
int widestMeasured(HFONT font, const std::vector<std::string>& texts) {
    HDC dc = ::CreateCompatibleDC(nullptr);
    // The font that was in the device context is kept and put back before the context is deleted,
    // so that the caller's font is no longer in use there.
    HGDIOBJ old = ::SelectObject(dc, font);
    int widest = 0;
    for (const std::string& t : texts) {
        SIZE size{};
        ::GetTextExtentPoint32A(dc, t.data(), static_cast<int>(t.size()), &size);
        widest = std::max(widest, static_cast<int>(size.cx));
    }
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    return widest;
}

TEST_F(ControlsTest, AColumnSizedToItsTextsIsAsWideAsTheWidestTextMeasuredWhole) {
    // Declared before the list, so that it is destroyed after it: the control uses the font but
    // does not own it.
    CFont font;
    ASSERT_TRUE(font.CreatePointFont(90, "宋体"));
    CListCtrl list;
    ASSERT_TRUE(
        list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 200), &parent, 12));
    list.SetFont(&font);
    const std::string title = "很长很长的传真主题标题";
    list.InsertColumn(0, "", LVCFMT_LEFT, 20);
    list.InsertColumn(1, title.c_str(), LVCFMT_LEFT, 20);
    // ASCII, double-byte, mixed and a lone lead byte at the end.
    const std::vector<std::string> cases[] = {
        {"1", "22", "333"},
        {"2026-12-19 14:42:07", "2010-01-01 00:00:00", "WWW mmm iii"},
        {"主题1", "主题12345", "公司名称"},
        {"Zhang Wei 张伟", "名字96 (0898)", "a\xb0"},
        {"", "一"},
    };
    for (const auto& texts : cases) {
        // Rows of the previous case would otherwise still count towards the width.
        list.DeleteAllItems();
        for (size_t i = 0; i < texts.size(); ++i) {
            list.InsertItem(static_cast<int>(i), "");
            list.SetItemText(static_cast<int>(i), 1, texts[i].c_str());
        }
        ASSERT_TRUE(list.SetColumnWidth(1, LVSCW_AUTOSIZE));
        // The column is the widest text plus 12 pixels of margin, whatever the width was before.
        EXPECT_EQ(list.GetColumnWidth(1), widestMeasured(font, texts) + 12) << texts[1];
        // This mode takes the column's title into account as well, so the title is added to the
        // texts to be measured.
        ASSERT_TRUE(list.SetColumnWidth(1, LVSCW_AUTOSIZE_USEHEADER));
        std::vector<std::string> withTitle = texts;
        withTitle.push_back(title);
        EXPECT_EQ(list.GetColumnWidth(1), widestMeasured(font, withTitle) + 12) << texts[1];
    }
}

TEST_F(ControlsTest, ATreeKeepsItsItemsAndTellsOfSelectionAndExpansion) {
    CTreeCtrl tree;
    ASSERT_TRUE(
        tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS, CRect(0, 0, 200, 200), &parent, 13));
    HTREEITEM root = tree.InsertItem("收件箱");
    HTREEITEM b = tree.InsertItem("乙", root);
    // Inserted last but placed at the front, so the first child is this item and "乙" follows it.
    HTREEITEM a = tree.InsertItem("甲", root, TVI_FIRST);
    tree.SetItemData(b, 7);
    EXPECT_EQ(tree.GetCount(), 3u);
    EXPECT_EQ(tree.GetRootItem(), root);
    EXPECT_EQ(tree.GetChildItem(root), a);
    EXPECT_EQ(tree.GetNextSiblingItem(a), b);
    EXPECT_EQ(tree.GetParentItem(b), root);
    EXPECT_EQ(tree.GetItemData(b), 7u);
    EXPECT_TRUE(tree.ItemHasChildren(root));
    EXPECT_TRUE(tree.Expand(root, TVE_EXPAND));
    EXPECT_EQ(parent.countNotify(TVN_ITEMEXPANDED), 1);
    driver.pickTreeItem(tree, b);
    EXPECT_EQ(tree.GetSelectedItem(), b);
    EXPECT_EQ(parent.countNotify(TVN_SELCHANGED), 1);
    // Deleting the root takes its two children along, and each of the three items is told
    // separately.
    EXPECT_TRUE(tree.DeleteItem(root));
    EXPECT_EQ(tree.GetCount(), 0u);
    EXPECT_EQ(parent.countNotify(TVN_DELETEITEM), 3);
}

TEST_F(ControlsTest, ATabSwitchByTheUserCanBeRefused) {
    CTabCtrl tab;
    ASSERT_TRUE(tab.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &parent, 14));
    tab.InsertItem(0, "常规");
    tab.InsertItem(1, "高级");
    EXPECT_EQ(tab.GetCurSel(), 0);
    driver.switchTab(tab, 1);
    EXPECT_EQ(tab.GetCurSel(), 1);
    EXPECT_EQ(parent.countNotify(TCN_SELCHANGE), 1);
    // TRUE for TCN_SELCHANGING refuses the switch. The tab stays at 1, and no TCN_SELCHANGE
    // follows, so the count is still 1.
    parent.answers[TCN_SELCHANGING] = TRUE;
    driver.switchTab(tab, 0);
    EXPECT_EQ(tab.GetCurSel(), 1);
    EXPECT_EQ(parent.countNotify(TCN_SELCHANGE), 1);
    // Set by the program: no notification.
    tab.SetCurSel(0);
    EXPECT_EQ(parent.countNotify(TCN_SELCHANGE), 1);
}

TEST_F(ControlsTest, AProgressBarKeepsItsPositionInRangeAndStartsOverPastTheEnd) {
    CProgressCtrl bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 10), &parent, 15));
    bar.SetRange(0, 50);
    // SetPos returns the position before the call, here 0, and holds the new one to the range, so
    // 70 becomes 50.
    EXPECT_EQ(bar.SetPos(70), 0);
    EXPECT_EQ(bar.GetPos(), 50);
    bar.SetStep(20);
    bar.SetPos(40);
    // A step from 40 by 20 would reach 60, which is 10 past the end, and the bar starts over at
    // 10. SetPos stops at the end in the same case.
    bar.StepIt();
    EXPECT_EQ(bar.GetPos(), 10);
    int lo = 0, hi = 0;
    bar.GetRange(lo, hi);
    EXPECT_EQ(hi, 50);
}

TEST_F(ControlsTest, ADatePickerKeepsItsValueAndTellsOfTheUsersChange) {
    CDateTimeCtrl picker;
    ASSERT_TRUE(
        picker.Create(WS_CHILD | WS_VISIBLE | DTS_SHOWNONE, CRect(0, 0, 100, 20), &parent, 16));
    SYSTEMTIME t{};
    ASSERT_EQ(picker.GetTime(&t), static_cast<DWORD>(GDT_VALID));
    EXPECT_EQ(t.wYear, 2024);  // the driver's clock
    // The third field is the day of the week and the fourth the day of the month, so this is
    // Wednesday, 1 October 2008.
    SYSTEMTIME day{2008, 10, 3, 1, 8, 30, 0, 0};
    driver.setDate(picker, day);
    EXPECT_EQ(parent.countNotify(DTN_DATETIMECHANGE), 1);
    ASSERT_EQ(picker.GetTime(&t), static_cast<DWORD>(GDT_VALID));
    EXPECT_EQ(t.wMonth, 10);
    EXPECT_EQ(vplat::TestDriver::info(picker).text, "2008-10-01");
    // A null time means no date, which the control accepts because it was created with
    // DTS_SHOWNONE. GetTime then answers GDT_NONE.
    EXPECT_TRUE(picker.SetTime(nullptr));
    EXPECT_EQ(picker.GetTime(&t), static_cast<DWORD>(GDT_NONE));
}

TEST_F(ControlsTest, AToolTipShowsItsToolsTextAfterTheDelayAndGoesAgain) {
    CButton button;
    ASSERT_TRUE(button.Create("确定", WS_CHILD | WS_VISIBLE, CRect(10, 10, 80, 30), &parent, 17));
    CToolTipCtrl tip;
    ASSERT_TRUE(tip.Create(&parent));
    ASSERT_TRUE(tip.AddTool(&button, "保存设置"));
    EXPECT_EQ(tip.GetToolCount(), 1);
    CString text;
    tip.GetText(text, &button);
    EXPECT_EQ(text, "保存设置");
    MSG move{button.m_hWnd, WM_MOUSEMOVE, 0, MakePointLParam(5, 5), 0, {0, 0}};
    // The tip does not see the button's mouse messages by itself, so the move is passed to it, and
    // the delay begins here.
    tip.RelayEvent(&move);
    // The driver's clock is moved by hand, in milliseconds. After 400 the tip is still hidden, at
    // 500 it shows, and another 5000 later it is gone.
    driver.advance(400);
    EXPECT_FALSE(::IsWindowVisible(tip.m_hWnd));
    driver.advance(100);
    EXPECT_TRUE(::IsWindowVisible(tip.m_hWnd));
    EXPECT_EQ(vplat::TestDriver::info(tip).text, "保存设置");
    driver.advance(5000);
    EXPECT_FALSE(::IsWindowVisible(tip.m_hWnd));
    tip.DestroyWindow();
}

TEST_F(ControlsTest, NoMessageOfTheLayerTakesAClientsPrivateValue) {
    // Messages outside the runs checked below are listed one by one. A number shared with one of
    // the client's private messages would make a window take one for the other.
    const UINT layer[] = {
        WM_NEXTDLGCTL,        WM_DRAWITEM,        WM_MEASUREITEM, WM_SETFONT,
        WM_GETFONT,           WM_NOTIFY,          WM_GETDLGCODE,  WM_INITDIALOG,
        WM_HSCROLL,           WM_VSCROLL,         WM_ENTERIDLE,   WM_CTLCOLORMSGBOX,
        WM_CTLCOLOREDIT,      WM_CTLCOLORLISTBOX, WM_CTLCOLORBTN, WM_CTLCOLORDLG,
        WM_CTLCOLORSCROLLBAR, WM_CTLCOLORSTATIC,  WM_MOUSELEAVE,  WM_IDLEUPDATECMDUI,
        WM_KICKIDLE,          DM_GETDEFID,        DM_SETDEFID,    STM_SETICON,
        STM_GETICON,          STM_SETIMAGE,       STM_GETIMAGE,   CB_USERSELECT};
    for (UINT m : layer)
        for (UINT c : vplat::kClientPrivate) EXPECT_NE(m, c);
    for (UINT m = BM_GETCHECK; m <= BM_SETIMAGE; ++m)
        for (UINT c : vplat::kClientPrivate) EXPECT_NE(m, c);
    for (UINT m = EM_GETSEL; m <= EM_GETLIMITTEXT; ++m)
        for (UINT c : vplat::kClientPrivate) EXPECT_NE(m, c);
    // This run spans the combo box messages and goes on through those of the list box.
    for (UINT m = CB_GETEDITSEL; m <= LB_FINDSTRINGEXACT; ++m)
        for (UINT c : vplat::kClientPrivate) EXPECT_NE(m, c);
    // From the first list view message to the tab control's, with the tree view's in between.
    for (UINT m = LVM_FIRST; m <= TCM_ADJUSTRECT; ++m)
        for (UINT c : vplat::kClientPrivate) EXPECT_NE(m, c);
}

}  // namespace
