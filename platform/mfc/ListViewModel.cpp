// The list view control in report mode: columns, items with sub-item texts,
// item data, states (selected, focused), sorting and the notifications of
// changes and clicks. With the icon style and a normal image list it draws
// the icon view: a grid of cells, each item's picture over its text.
#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>

#include "platform/mfc/ControlModels.h"
#include "platform/mfc/ControlPaint.h"
#include "platform/mfc/CustomDraw.h"
#include "platform/mfc/ImageList.h"
#include "platform/win32/Gbk.h"

namespace vplat::mfc::ctl {

namespace {

struct Column {
    std::string text;
    int width = 50;
    int fmt = LVCFMT_LEFT;
};

// One row of the list. The texts reach only as far as the highest sub-item set so far, so readers
// check the size first and take a missing text as empty.
struct Item {
    std::vector<std::string> texts;  // sub-item 0 is the item's own text
    LPARAM data = 0;
    // LVIS_ bits; bits 12 to 15 hold the index of the state image.
    UINT state = 0;
    int image = 0;
};

// All that one list keeps between messages. It is attached to the window in WM_NCCREATE, and
// listViewProc looks it up again for each later message.
struct ListViewState : ControlState {
    std::vector<Column> columns;
    std::vector<Item> items;
    DWORD exStyle = 0;
    // The first row that the report view paints. itemAtPoint counts from it too, so a click finds
    // the row that was drawn there.
    int top = 0;
    // The list stores the pointers it is given and deletes none of them, so an image list must
    // live as long as it is set here.
    const CImageList* images[3] = {};  // LVSIL_NORMAL, LVSIL_SMALL, LVSIL_STATE
    // When not empty it is a permutation of the column indexes. Inserting or deleting a column
    // clears it, because the stored indexes would then name other columns.
    std::vector<int> order;            // the header's order; empty: as inserted
    bool redraw = true;                // off between WM_SETREDRAW FALSE and TRUE
};

// Sizes in pixels, shared by painting and hit testing. Change them here and not at one use, or
// clicks land on other items than those drawn.
constexpr int kRowHeight = 17;
constexpr int kHeaderHeight = 20;
constexpr int kCellWidth = 75;
constexpr int kIconTop = 4;
constexpr int kTextGap = 3;

DWORD styleOf(HWND h) {
    return static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE));
}

// A list without pictures keeps the report view, whatever its style says.
bool iconView(HWND h, const ListViewState& st) {
    // LVS_ICON is zero, so the type bits are masked out and compared; testing it with a plain &
    // could not work.
    return (styleOf(h) & LVS_TYPEMASK) == LVS_ICON && st.images[LVSIL_NORMAL];
}

// Needs a normal image list: callers come here only after iconView has found one. Pictures 32
// pixels high give cells of 4 + 32 + 3 + 17 = 56.
int cellHeight(const ListViewState& st) {
    return kIconTop + st.images[LVSIL_NORMAL]->ImageHeight() + kTextGap + kRowHeight;
}

int cellsPerRow(HWND h) {
    RECT rc{};
    ::GetClientRect(h, &rc);
    // At least one cell, since iconCell divides by the result and a client area narrower than 75
    // pixels would give 0. A width of 320 gives 4 cells.
    return std::max(1, static_cast<int>(rc.right - rc.left) / kCellWidth);
}

// The cells fill a row from left to right and then go down. With 4 cells to a row and a cell
// height of 56, item 6 is in column 2 of row 1, at x 150 and y 56.
RECT iconCell(HWND h, const ListViewState& st, int item) {
    const int perRow = cellsPerRow(h);
    const int x = (item % perRow) * kCellWidth;
    const int y = (item / perRow) * cellHeight(st);
    return RECT{x, y, x + kCellWidth, y + cellHeight(st)};
}

// Grows the texts with empty ones up to sub, so sub-items can be set in any order. The reference
// holds only until the texts grow again.
std::string& textSlot(Item& it, int sub) {
    if (static_cast<int>(it.texts.size()) <= sub)
        it.texts.resize(static_cast<size_t>(sub) + 1);
    return it.texts[static_cast<size_t>(sub)];
}

// Marks the list for the next paint. While redrawing is off nothing is
// marked: a fill of thousands of rows ends with one mark at WM_SETREDRAW TRUE.
void invalidate(HWND h, const ListViewState& st) {
    if (st.redraw)
        ::InvalidateRect(h, nullptr, TRUE);
}

// Packs one NMLISTVIEW and returns the parent's answer. What a nonzero answer means depends on the
// code: it refuses an LVN_ITEMCHANGING, and after LVN_DELETEALLITEMS it spares the parent the
// notification for each item.
LRESULT sendItemNotify(HWND h, UINT code, int item, int sub, UINT newState, UINT oldState,
                       UINT changed, LPARAM data) {
    NMLISTVIEW nm{};
    nm.iItem = item;
    nm.iSubItem = sub;
    nm.uNewState = newState;
    nm.uOldState = oldState;
    nm.uChanged = changed;
    nm.lParam = data;
    return notifyParent(h, code, &nm.hdr);
}

// Changes an item's state with LVN_ITEMCHANGING (which may refuse) and
// LVN_ITEMCHANGED, as the control does for every item it changes.
bool changeState(HWND h, ListViewState& st, int i, UINT state, UINT mask) {
    Item& it = st.items[static_cast<size_t>(i)];
    // Only the bits in mask can change. An item selected and focused (3) that gets state 0 with
    // mask LVIS_SELECTED (2) keeps its focus (1).
    const UINT now = (it.state & ~mask) | (state & mask);
    // No change counts as success and sends nothing, so setting the same state twice tells the
    // parent once.
    if (now == it.state)
        return true;
    if (sendItemNotify(h, LVN_ITEMCHANGING, i, 0, now, it.state, LVIF_STATE, it.data))
        return false;
    // The old state is kept for LVN_ITEMCHANGED, which reports both. The new one is stored before
    // that notification, so a parent that asks the list from its handler gets the new state.
    const UINT old = it.state;
    it.state = now;
    invalidate(h, st);
    sendItemNotify(h, LVN_ITEMCHANGED, i, 0, now, old, LVIF_STATE, it.data);
    return true;
}

// One focused item; in a single-selection list one selected item: the
// others lose the focus or the selection that item i takes.
void releaseOthers(HWND h, ListViewState& st, int i, UINT state, UINT mask) {
    // The others lose their bit through changeState, so the parent hears of each. Only a state
    // that sets the bit does this; clearing it on item i leaves the others alone.
    if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED))
        for (int k = 0; k < static_cast<int>(st.items.size()); ++k)
            if (k != i && (st.items[static_cast<size_t>(k)].state & LVIS_FOCUSED))
                changeState(h, st, k, 0, LVIS_FOCUSED);
    if ((mask & LVIS_SELECTED) && (state & LVIS_SELECTED) && (styleOf(h) & LVS_SINGLESEL))
        for (int k = 0; k < static_cast<int>(st.items.size()); ++k)
            if (k != i && (st.items[static_cast<size_t>(k)].state & LVIS_SELECTED))
                changeState(h, st, k, 0, LVIS_SELECTED);
}

// The others let go first, so the parent hears of the losses before the gain.
void setItemState(HWND h, ListViewState& st, int i, UINT state, UINT mask) {
    releaseOthers(h, st, i, state, mask);
    changeState(h, st, i, state, mask);
}

// In a sorted list the wanted index is ignored and the place is found by a scan from the top,
// which relies on the rows being in order already.
int insertPosition(HWND h, const ListViewState& st, int wanted, const std::string& text) {
    const int n = static_cast<int>(st.items.size());
    const DWORD s = styleOf(h);
    if (s & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) {
        const bool down = (s & LVS_SORTDESCENDING) != 0;
        int at = 0;
        while (at < n) {
            const std::string& other = st.items[static_cast<size_t>(at)].texts.empty()
                                           ? std::string()
                                           : st.items[static_cast<size_t>(at)].texts[0];
            // An equal text does not stop the scan, so a new item goes after its equals in both
            // directions. Inserting "c" into "b", "d" ascending passes "b" and stops at "d", index
            // 1.
            const int c = compareItems(other, text);
            if (down ? c < 0 : c > 0)
                break;
            ++at;
        }
        return at;
    }
    // An index beyond the end appends, so a caller can pass a very large number to add at the
    // bottom.
    return std::clamp(wanted, 0, n);
}

// The fields of a column that the caller's mask names.
void setColumn(const LVCOLUMNA& c, Column* col) {
    // Fields that the mask leaves out keep their value: the defaults for a new column, the present
    // ones when an existing column is set.
    if ((c.mask & LVCF_TEXT) && c.pszText)
        col->text = c.pszText;
    if (c.mask & LVCF_WIDTH)
        col->width = c.cx;
    if (c.mask & LVCF_FMT)
        col->fmt = c.fmt;
}

// Writes just the fields that out->mask names. The sub-item matters for the text alone; data,
// state and image belong to the whole item.
void fillItem(const Item& it, LVITEMA* out) {
    if (out->mask & LVIF_TEXT) {
        const std::string t = static_cast<int>(it.texts.size()) > out->iSubItem
                                  ? it.texts[static_cast<size_t>(out->iSubItem)]
                                  : std::string();
        // Without a buffer the text is left out and the other fields are still filled.
        if (out->pszText && out->cchTextMax > 0) {
            vplat::gbkCopyCut(t, out->pszText, static_cast<size_t>(out->cchTextMax));
        }
    }
    if (out->mask & LVIF_PARAM)
        out->lParam = it.data;
    if (out->mask & LVIF_STATE)
        out->state = it.state & out->stateMask;
    if (out->mask & LVIF_IMAGE)
        out->iImage = it.image;
}

int iconAtPoint(HWND h, const ListViewState& st, LPARAM lParam) {
    // The coordinates are signed 16-bit halves. Without the SHORT cast a point one pixel left of
    // the client area would read as 65535 and not as -1.
    const int x = static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam)));
    const int y = static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lParam)));
    const int perRow = cellsPerRow(h);
    // The strip to the right of the last whole cell belongs to no item: at a width of 320 the 4
    // cells end at 300, and x 310 hits nothing.
    if (x < 0 || y < 0 || x >= perRow * kCellWidth)
        return -1;
    // The reverse of iconCell. The point 160, 60 with 4 cells to a row and a cell height of 56
    // gives 1 * 4 + 2 = item 6.
    const int i = (y / cellHeight(st)) * perRow + x / kCellWidth;
    return i < static_cast<int>(st.items.size()) ? i : -1;
}

int itemAtPoint(HWND h, const ListViewState& st, LPARAM lParam) {
    if (iconView(h, st))
        return iconAtPoint(h, st, lParam);
    const int y = static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lParam)));
    // The header is not an item. Without this test the division below would round a small negative
    // number to 0 and report the top row.
    if (y < kHeaderHeight)
        return -1;
    // With top at 5, y 54 gives (54 - 20) / 17 = 2, so item 7. The space below the last row gives
    // an index past the end and so -1.
    const int i = st.top + (y - kHeaderHeight) / kRowHeight;
    return i < static_cast<int>(st.items.size()) ? i : -1;
}

// The width of a text as the sum of its characters' widths, each measured
// once (a column of thousands of rows is sized without measuring each). The
// single bytes, most of what a column holds, are looked up without hashing.
class CharWidths {
  public:
    explicit CharWidths(HDC dc) : m_dc(dc) { m_single.fill(kUnmeasured); }
    int of(const std::string& text) {
        int width = 0;
        for (size_t i = 0; i < text.size();) {
            const auto lead = static_cast<unsigned char>(text[i]);
            // A byte from 0x81 up starts a two-byte GBK character. A lead byte at the very end has
            // no partner and is measured alone, so the loop never reads past the text.
            if (lead < 0x81 || i + 1 == text.size()) {
                int& w = m_single[lead];
                if (w == kUnmeasured)
                    w = textWidth(m_dc, text.substr(i, 1));
                width += w;
                ++i;
                continue;
            }
            // Both bytes in one number: 0xB0 followed by 0xA1 becomes 0xB0A1.
            const auto key =
                static_cast<uint16_t>((lead << 8) | static_cast<unsigned char>(text[i + 1]));
            auto it = m_double.find(key);
            if (it == m_double.end())
                it = m_double.emplace(key, textWidth(m_dc, text.substr(i, 2))).first;
            width += it->second;
            i += 2;
        }
        return width;
    }

  private:
    // Negative, because 0 can be a measured width.
    static constexpr int kUnmeasured = -1;
    // Borrowed. The font must be selected before the first measurement and stay selected, since
    // the stored widths hold for that font only.
    HDC m_dc;
    std::array<int, 256> m_single;
    std::unordered_map<uint16_t, int> m_double;
};

// LVSCW_AUTOSIZE: the widest text of the column with the cell's margins;
// LVSCW_AUTOSIZE_USEHEADER: its title too.
int fittingWidth(const ListViewState& st, size_t column, bool withTitle) {
    // A memory DC is enough for measuring, so the width can be found outside painting. It starts
    // with the system font, so the list's own font has to be selected before any text is measured.
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = st.font ? ::SelectObject(dc, st.font) : nullptr;
    CharWidths widths(dc);
    int widest = withTitle ? widths.of(st.columns[column].text) : 0;
    for (const Item& it : st.items)
        if (column < it.texts.size())
            widest = std::max(widest, widths.of(it.texts[column]));
    // The font goes back out before the DC is deleted; the list still owns it and draws with it.
    if (old)
        ::SelectObject(dc, old);
    ::DeleteDC(dc);
    return widest + 12;
}

// The parent's answer to one custom-draw stage; the colours it hands back
// stay in nm.
LRESULT customDraw(HWND h, NMLVCUSTOMDRAW& nm, DWORD stage, int item, int sub) {
    nm.nmcd.dwDrawStage = stage;
    // The stage for the whole control has no item and is called with -1, which would turn into a
    // huge unsigned number, so 0 is sent.
    nm.nmcd.dwItemSpec = static_cast<DWORD_PTR>(item < 0 ? 0 : item);
    nm.iSubItem = sub;
    return notifyParent(h, NM_CUSTOMDRAW, &nm.nmcd.hdr);
}

// The state image (its 1-based index in the state bits) and the small image
// at the left of the row's first cell; the x where its text starts.
int paintItemImages(HDC dc, const ListViewState& st, const Item& it, int x, int y) {
    if (const CImageList* state = st.images[LVSIL_STATE]) {
        // A state of 0x2000 gives index 2 and draws picture 1. Index 0 draws nothing, but the
        // width is still added below, so the texts of all rows line up.
        const int index = static_cast<int>((it.state & LVIS_STATEIMAGEMASK) >> 12);
        if (index > 0)
            state->Draw(dc, index - 1, x, y + (kRowHeight - state->ImageHeight()) / 2);
        x += state->ImageWidth();
    }
    if (const CImageList* small = st.images[LVSIL_SMALL]) {
        small->Draw(dc, it.image, x, y + (kRowHeight - small->ImageHeight()) / 2);
        x += small->ImageWidth();
    }
    return x;
}

// The columns in the order the header shows them.
std::vector<size_t> displayOrder(const ListViewState& st) {
    std::vector<size_t> shown;
    // An order of another length than the columns, the empty one included, is not used. Painting,
    // header clicks and LVM_GETCOLUMNORDERARRAY all take the order from here, so they agree.
    if (st.order.size() == st.columns.size())
        for (int c : st.order) shown.push_back(static_cast<size_t>(c));
    else
        for (size_t c = 0; c < st.columns.size(); ++c) shown.push_back(c);
    return shown;
}

// True if each index from 0 to n - 1 occurs once: {2, 0, 1} passes, {0, 0, 1} repeats and {0, 3,
// 1} is out of range. Painting indexes the columns with these numbers unchecked, so an order has
// to pass here before it is stored.
bool isPermutation(const int* order, size_t n) {
    std::vector<bool> seen(n, false);
    for (size_t i = 0; i < n; ++i) {
        const auto c = static_cast<size_t>(order[i]);
        // The range tests come first, so that seen is never read outside its n entries.
        if (order[i] < 0 || c >= n || seen[c])
            return false;
        seen[c] = true;
    }
    return true;
}

// Draws the header, then the rows from top down to the lower edge of the client area. The parent
// can take part through custom draw, and its colours are picked up from nm after each stage.
void paintList(HWND h, const ListViewState& st) {
    ControlPainter p(h, WM_CTLCOLORLISTBOX, st.font);
    HDC dc = p.dc();
    if (!dc)
        return;
    const std::vector<size_t> shown = displayOrder(st);
    // Runs along the titles; after the loop it is the total width of the columns, which the row
    // rectangles use.
    int x = 0;
    for (size_t ci : shown) {
        const Column& c = st.columns[ci];
        fillSolid(dc, RECT{x, 0, x + c.width, kHeaderHeight}, kFaceColour);
        frame(dc, RECT{x, 0, x + c.width, kHeaderHeight}, kShadowColour);
        textLine(dc, x + 4, 3, c.text, kTextColour);
        x += c.width;
    }
    NMLVCUSTOMDRAW nm{};
    nm.nmcd.hdc = dc;
    nm.nmcd.rc = p.client();
    // The parent opts in step by step: this answer asks for a call per row, and the row's answer
    // asks for a call per cell. A parent that does not care gets a single notification for each
    // paint.
    const bool perItem = (customDraw(h, nm, CDDS_PREPAINT, -1, 0) & CDRF_NOTIFYITEMDRAW) != 0;
    int y = kHeaderHeight;
    for (int i = st.top; i < static_cast<int>(st.items.size()) && y < p.client().bottom; ++i) {
        const Item& it = st.items[static_cast<size_t>(i)];
        const bool sel = (it.state & LVIS_SELECTED) != 0;
        nm.clrText = p.textColour();
        // Means no background of its own; the cell is filled only if the parent replaces it.
        nm.clrTextBk = CLR_DEFAULT;
        nm.nmcd.lItemlParam = it.data;
        nm.nmcd.uItemState = it.state;
        nm.nmcd.rc = RECT{0, y, std::max(x, 1), y + kRowHeight};
        const bool perCell =
            perItem && (customDraw(h, nm, CDDS_ITEMPREPAINT, i, 0) & CDRF_NOTIFYSUBITEMDRAW);
        // The colours the parent chose for the row are where each cell starts, so a colour set for
        // one cell does not run on into the next.
        const COLORREF rowText = nm.clrText, rowBack = nm.clrTextBk;
        if (sel)
            fillSolid(dc, RECT{0, y, std::max(x, 1), y + kRowHeight}, kHighlightColour);
        int cx = 0;
        for (size_t c : shown) {
            const int w = st.columns[c].width;
            nm.clrText = rowText;
            nm.clrTextBk = rowBack;
            // Set before the cell's notification, so the parent is told the area of this cell and
            // not of the whole row.
            nm.nmcd.rc = RECT{cx, y, cx + w, y + kRowHeight};
            if (perCell)
                customDraw(h, nm, CDDS_ITEMPREPAINT | CDDS_SUBITEM, i, static_cast<int>(c));
            // A selected row keeps the highlight and its text colour whatever colours the parent
            // chose.
            if (!sel && nm.clrTextBk != CLR_DEFAULT)
                fillSolid(dc, nm.nmcd.rc, nm.clrTextBk);
            // The pictures go with column 0 wherever the header shows it, not with the leftmost
            // cell. Without image lists its text starts at cx + 4 as in the other cells.
            const int textX = c == 0 ? paintItemImages(dc, st, it, cx + 2, y) + 2 : cx + 4;
            if (c < it.texts.size())
                textLine(dc, textX, y + 2, it.texts[c], sel ? kWindowColour : nm.clrText);
            cx += w;
        }
        y += kRowHeight;
    }
}

void paintIcons(HWND h, const ListViewState& st) {
    ControlPainter p(h, WM_CTLCOLORLISTBOX, st.font);
    HDC dc = p.dc();
    if (!dc)
        return;
    const CImageList& images = *st.images[LVSIL_NORMAL];
    for (int i = 0; i < static_cast<int>(st.items.size()); ++i) {
        const RECT cell = iconCell(h, st, i);
        // Tops only grow with the index, so the first cell below the client area ends the loop.
        if (cell.top >= p.client().bottom)
            break;
        const Item& it = st.items[static_cast<size_t>(i)];
        // Centred in the cell: a picture 32 pixels wide starts (75 - 32) / 2 = 21 pixels in.
        const POINT at{cell.left + (kCellWidth - images.ImageWidth()) / 2, cell.top + kIconTop};
        images.Draw(dc, it.image, at.x, at.y);
        const std::string text = it.texts.empty() ? std::string() : it.texts[0];
        const int width = textWidth(dc, text);
        // A text wider than the cell would get a negative offset; it starts one pixel inside the
        // left edge.
        const int x = cell.left + std::max(1, (kCellWidth - width) / 2);
        const int y = at.y + images.ImageHeight() + kTextGap;
        const bool sel = (it.state & LVIS_SELECTED) != 0;
        // The highlight covers the text with a margin of one pixel and leaves the picture as it
        // is.
        if (sel)
            fillSolid(dc, RECT{x - 1, y - 1, x + width + 1, y + lineHeight(dc) + 1},
                      kHighlightColour);
        textLine(dc, x, y, text, sel ? kWindowColour : p.textColour());
    }
}

}  // namespace

// The window procedure of the list. commonMessage sees every message first and may end it; what is
// left works on the ListViewState and reports to the parent through notifyParent. After the state
// check, st is null only for WM_NCCREATE.
LRESULT listViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    bool handled = false;
    const LRESULT common = commonMessage(hwnd, msg, wParam, lParam, &handled);
    if (handled)
        return common;
    auto* st = stateOf<ListViewState>(hwnd);
    if (!st && msg != WM_NCCREATE)
        return ::DefWindowProcA(hwnd, msg, wParam, lParam);
    // Taken once, before the message changes anything. A case that adds or removes items must not
    // rely on count or valid afterwards.
    const int count = st ? static_cast<int>(st->items.size()) : 0;
    const auto valid = [&](int i) { return i >= 0 && i < count; };
    switch (msg) {
        case WM_NCCREATE:
            putState(hwnd, std::make_unique<ListViewState>());
            return ::DefWindowProcA(hwnd, msg, wParam, lParam);
        case LVM_INSERTCOLUMNA: {
            const auto* c = reinterpret_cast<const LVCOLUMNA*>(lParam);
            if (!c)
                return -1;
            Column col;
            setColumn(*c, &col);
            // An index past the end appends. The caller gets the index really used, which may
            // differ from the one it asked for.
            const int at =
                std::clamp(static_cast<int>(wParam), 0, static_cast<int>(st->columns.size()));
            st->columns.insert(st->columns.begin() + at, col);
            st->order.clear();
            invalidate(hwnd, *st);
            return at;
        }
        case LVM_DELETECOLUMN: {
            const int i = static_cast<int>(wParam);
            if (i < 0 || i >= static_cast<int>(st->columns.size()))
                return FALSE;
            st->columns.erase(st->columns.begin() + i);
            st->order.clear();
            // The texts behind the column move down with their columns: deleting column 1 of "a",
            // "b", "c" leaves "a", "c". Text 0 stays, as it is the item's own.
            for (Item& it : st->items)
                if (static_cast<int>(it.texts.size()) > i && i > 0)
                    it.texts.erase(it.texts.begin() + i);
            return TRUE;
        }
        case LVM_GETCOLUMNA:
        case LVM_SETCOLUMNA: {
            const int i = static_cast<int>(wParam);
            auto* c = reinterpret_cast<LVCOLUMNA*>(lParam);
            if (!c || i < 0 || i >= static_cast<int>(st->columns.size()))
                return FALSE;
            Column& col = st->columns[static_cast<size_t>(i)];
            if (msg == LVM_SETCOLUMNA) {
                setColumn(*c, &col);
                invalidate(hwnd, *st);
                return TRUE;
            }
            if ((c->mask & LVCF_TEXT) && c->pszText && c->cchTextMax > 0) {
                // One byte of the caller's buffer is kept back for the zero written at n.
                const size_t n =
                    vplat::gbkSafeCut(col.text, static_cast<size_t>(c->cchTextMax - 1));
                std::memcpy(c->pszText, col.text.data(), n);
                c->pszText[n] = 0;
            }
            if (c->mask & LVCF_WIDTH)
                c->cx = col.width;
            if (c->mask & LVCF_FMT)
                c->fmt = col.fmt;
            return TRUE;
        }
        case LVM_GETCOLUMNWIDTH: {
            const int i = static_cast<int>(wParam);
            return i >= 0 && i < static_cast<int>(st->columns.size())
                       ? st->columns[static_cast<size_t>(i)].width
                       : 0;
        }
        case LVM_SETCOLUMNWIDTH: {
            const int i = static_cast<int>(wParam);
            if (i < 0 || i >= static_cast<int>(st->columns.size()))
                return FALSE;
            // LVSCW_AUTOSIZE is -1 and LVSCW_AUTOSIZE_USEHEADER is -2. They come as 0xFFFF and
            // 0xFFFE in the low word and are recognised only after the cast to SHORT.
            const int cx = static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam)));
            st->columns[static_cast<size_t>(i)].width =
                cx == LVSCW_AUTOSIZE || cx == LVSCW_AUTOSIZE_USEHEADER
                    ? fittingWidth(*st, static_cast<size_t>(i), cx == LVSCW_AUTOSIZE_USEHEADER)
                    : cx;
            invalidate(hwnd, *st);
            return TRUE;
        }
        case LVM_GETCOLUMNCOUNT:
            return static_cast<LRESULT>(st->columns.size());
        case LVM_INSERTITEMA: {
            const auto* in = reinterpret_cast<const LVITEMA*>(lParam);
            // Only whole items can be inserted; the texts of the other columns are set afterwards
            // by LVM_SETITEM or LVM_SETITEMTEXT.
            if (!in || in->iSubItem != 0)
                return -1;
            Item it;
            // Room for every column's text at once: filling a row sets them
            // one after the other.
            it.texts.reserve(std::max<size_t>(st->columns.size(), 1));
            // LPSTR_TEXTCALLBACKA is a marker and not the address of a text, so it has to be
            // sorted out before the copy.
            if ((in->mask & LVIF_TEXT) && in->pszText && in->pszText != LPSTR_TEXTCALLBACKA)
                textSlot(it, 0) = in->pszText;
            if (in->mask & LVIF_PARAM)
                it.data = in->lParam;
            if (in->mask & LVIF_IMAGE)
                it.image = in->iImage;
            // The new item's own state comes without LVN_ITEMCHANGING and
            // LVN_ITEMCHANGED, as the control inserts it; only items that
            // lose the focus or the single selection to it are told.
            if (in->mask & LVIF_STATE)
                it.state = in->state & in->stateMask;
            // State and data are copied out because the item is moved into the list below, while
            // the notifications still need them.
            const UINT state = it.state;
            const int at =
                insertPosition(hwnd, *st, in->iItem, it.texts.empty() ? "" : it.texts[0]);
            const LPARAM data = it.data;
            // Moved, so that the room reserved for the texts stays.
            st->items.insert(st->items.begin() + at, std::move(it));
            // Comes after the insertion, so that at is the new item's index and releaseOthers
            // passes over it.
            if (state)
                releaseOthers(hwnd, *st, at, state, in->stateMask);
            invalidate(hwnd, *st);
            // Sent once the item is in place, so the parent can already ask for it by its index.
            sendItemNotify(hwnd, LVN_INSERTITEM, at, 0, 0, 0, 0, data);
            return at;
        }
        case LVM_SETITEMA: {
            const auto* in = reinterpret_cast<const LVITEMA*>(lParam);
            if (!in || !valid(in->iItem))
                return FALSE;
            Item& it = st->items[static_cast<size_t>(in->iItem)];
            if ((in->mask & LVIF_TEXT) && in->pszText)
                textSlot(it, in->iSubItem) = in->pszText;
            // Data, image and state belong to the row, so a call for another sub-item changes its
            // text only.
            if (in->iSubItem == 0) {
                if (in->mask & LVIF_PARAM)
                    it.data = in->lParam;
                if (in->mask & LVIF_IMAGE)
                    it.image = in->iImage;
                // The state comes last, so its notifications carry the data set just above.
                if (in->mask & LVIF_STATE)
                    setItemState(hwnd, *st, in->iItem, in->state, in->stateMask);
            }
            invalidate(hwnd, *st);
            return TRUE;
        }
        case LVM_GETITEMA: {
            auto* out = reinterpret_cast<LVITEMA*>(lParam);
            if (!out || !valid(out->iItem))
                return FALSE;
            fillItem(st->items[static_cast<size_t>(out->iItem)], out);
            return TRUE;
        }
        case LVM_SETITEMTEXTA: {
            const auto* in = reinterpret_cast<const LVITEMA*>(lParam);
            const int i = static_cast<int>(wParam);
            if (!in || !valid(i))
                return FALSE;
            // A null text empties the cell.
            textSlot(st->items[static_cast<size_t>(i)], in->iSubItem) =
                in->pszText ? in->pszText : "";
            invalidate(hwnd, *st);
            return TRUE;
        }
        case LVM_GETITEMTEXTA: {
            auto* out = reinterpret_cast<LVITEMA*>(lParam);
            const int i = static_cast<int>(wParam);
            if (!out || !valid(i))
                return 0;
            // This message is about the text alone, so whatever mask the caller left is replaced;
            // iSubItem picks the column. The length returned is that of the text in the buffer,
            // after any cut.
            out->mask = LVIF_TEXT;
            fillItem(st->items[static_cast<size_t>(i)], out);
            return out->pszText ? static_cast<LRESULT>(std::strlen(out->pszText)) : 0;
        }
        case LVM_SETITEMSTATE: {
            const auto* in = reinterpret_cast<const LVITEMA*>(lParam);
            if (!in)
                return FALSE;
            const int i = static_cast<int>(wParam);
            // The index -1 means every item. In a single-selection list each item takes the
            // selection from the one before, so selecting all ends with the last one selected
            // unless the parent refuses a change.
            if (i == -1) {
                for (int k = 0; k < count; ++k)
                    setItemState(hwnd, *st, k, in->state, in->stateMask);
                return TRUE;
            }
            if (!valid(i))
                return FALSE;
            setItemState(hwnd, *st, i, in->state, in->stateMask);
            return TRUE;
        }
        case LVM_GETITEMSTATE: {
            const int i = static_cast<int>(wParam);
            return valid(i) ? static_cast<LRESULT>(st->items[static_cast<size_t>(i)].state &
                                                   static_cast<UINT>(lParam))
                            : 0;
        }
        case LVM_GETITEMCOUNT:
            return count;
        case LVM_GETSELECTEDCOUNT:
            return std::count_if(st->items.begin(), st->items.end(),
                                 [](const Item& it) { return (it.state & LVIS_SELECTED) != 0; });
        case LVM_GETNEXTITEM: {
            const UINT flags = static_cast<UINT>(LOWORD(static_cast<DWORD_PTR>(lParam)));
            // The search starts behind wParam: -1 begins at item 0, and passing the last result
            // goes on to the next match. With both flags set an item must be selected and focused.
            for (int i = static_cast<int>(wParam) + 1; i < count; ++i) {
                const UINT s = st->items[static_cast<size_t>(i)].state;
                if ((flags & LVNI_SELECTED) && !(s & LVIS_SELECTED))
                    continue;
                if ((flags & LVNI_FOCUSED) && !(s & LVIS_FOCUSED))
                    continue;
                return i;
            }
            return -1;
        }
        case LVM_DELETEITEM: {
            const int i = static_cast<int>(wParam);
            if (!valid(i))
                return FALSE;
            // Sent while the item is still there, so the index is valid in the handler and the
            // parent gets the data to free what belongs to it.
            sendItemNotify(hwnd, LVN_DELETEITEM, i, 0, 0, 0, 0,
                           st->items[static_cast<size_t>(i)].data);
            st->items.erase(st->items.begin() + i);
            invalidate(hwnd, *st);
            return TRUE;
        }
        case LVM_DELETEALLITEMS: {
            // Without a refusal from LVN_DELETEALLITEMS each item is told.
            const bool quiet = sendItemNotify(hwnd, LVN_DELETEALLITEMS, -1, 0, 0, 0, 0, 0) != 0;
            if (!quiet)
                for (int i = 0; i < count; ++i)
                    sendItemNotify(hwnd, LVN_DELETEITEM, i, 0, 0, 0, 0,
                                   st->items[static_cast<size_t>(i)].data);
            // Emptied only after the parent has heard of each item, for it may still ask for them
            // while it handles the notifications.
            st->items.clear();
            st->top = 0;
            invalidate(hwnd, *st);
            return TRUE;
        }
        case LVM_FINDITEMA: {
            const auto* f = reinterpret_cast<const LVFINDINFOA*>(lParam);
            if (!f)
                return -1;
            for (int i = static_cast<int>(wParam) + 1; i < count; ++i) {
                const Item& it = st->items[static_cast<size_t>(i)];
                // With LVFI_PARAM and LVFI_STRING both set, either match is enough.
                if ((f->flags & LVFI_PARAM) && it.data == f->lParam)
                    return i;
                if ((f->flags & LVFI_STRING) && f->psz) {
                    const std::string t = it.texts.empty() ? "" : it.texts[0];
                    // For a partial match findItem gets a list of just this text, so the answer 0
                    // means that this item matches.
                    if ((f->flags & LVFI_PARTIAL) ? findItem({t}, -1, f->psz, false) == 0
                                                  : vplat::gbkEqualsNoCase(t, f->psz))
                        return i;
                }
            }
            return -1;
        }
        case LVM_SORTITEMS: {
            auto compare = reinterpret_cast<PFNLVCOMPARE>(lParam);
            if (!compare)
                return FALSE;
            const LPARAM sortData = static_cast<LPARAM>(wParam);
            // Rows that compare equal keep their order, so sorting by one column and then by
            // another leaves the first as the order among ties. The callback sees item data only,
            // which is why CXTSortClass::Sort puts row numbers there. Selection and focus move
            // with their items.
            std::stable_sort(st->items.begin(), st->items.end(), [&](const Item& a, const Item& b) {
                return compare(a.data, b.data, sortData) < 0;
            });
            invalidate(hwnd, *st);
            return TRUE;
        }
        case LVM_SETEXTENDEDLISTVIEWSTYLE: {
            const DWORD old = st->exStyle;
            // A mask of 0 means all bits, so the style is replaced as a whole; otherwise only the
            // bits in the mask change.
            const DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFFu;
            st->exStyle = (st->exStyle & ~mask) | (static_cast<DWORD>(lParam) & mask);
            return static_cast<LRESULT>(old);
        }
        case LVM_GETEXTENDEDLISTVIEWSTYLE:
            return static_cast<LRESULT>(st->exStyle);
        case LVM_ENSUREVISIBLE:
            if (!valid(static_cast<int>(wParam)))
                return FALSE;
            if (static_cast<int>(wParam) < st->top)
                st->top = static_cast<int>(wParam);
            return TRUE;
        case LVM_GETTOPINDEX:
            return st->top;
        case LVM_SETCOLUMNORDERARRAY: {
            const auto* order = reinterpret_cast<const int*>(lParam);
            // The order is taken whole or not at all: a wrong count, a repeated index or one out
            // of range leaves the present order in place.
            if (!order || wParam != st->columns.size() || !isPermutation(order, wParam))
                return FALSE;
            st->order.assign(order, order + wParam);
            invalidate(hwnd, *st);
            return TRUE;
        }
        case LVM_GETCOLUMNORDERARRAY: {
            auto* order = reinterpret_cast<int*>(lParam);
            const std::vector<size_t> shown = displayOrder(*st);
            if (!order || wParam != shown.size())
                return FALSE;
            for (size_t i = 0; i < shown.size(); ++i) order[i] = static_cast<int>(shown[i]);
            return TRUE;
        }
        case LVM_SETIMAGELIST:
        case LVM_GETIMAGELIST: {
            // wParam is unsigned, so this one test keeps it within the three entries of images.
            if (wParam > LVSIL_STATE)
                return 0;
            // Setting answers with the list that was there before, getting with the present one.
            const CImageList* old = st->images[wParam];
            if (msg == LVM_SETIMAGELIST) {
                st->images[wParam] = reinterpret_cast<const CImageList*>(lParam);
                invalidate(hwnd, *st);
            }
            return reinterpret_cast<LRESULT>(old);
        }
        case LVM_SETBKCOLOR:
        case LVM_SETTEXTCOLOR:
        case LVM_SETTEXTBKCOLOR:
            return 0;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            ::SetFocus(hwnd);
            const int y = static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lParam)));
            // The icon view has no header, so there the top 20 pixels belong to the items.
            if (y < kHeaderHeight && !iconView(hwnd, *st)) {
                // Right presses and double clicks on the header end here without a notification,
                // as does any press under LVS_NOSORTHEADER.
                if (msg != WM_LBUTTONDOWN || (styleOf(hwnd) & LVS_NOSORTHEADER))
                    return 0;
                const int x = static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam)));
                int left = 0;
                for (size_t c : displayOrder(*st)) {
                    if (x >= left && x < left + st->columns[c].width) {
                        // The parent gets the column's own index, not its place on the screen,
                        // because sorting reads the texts by that index. With the order {2, 0, 1}
                        // a click on the leftmost title reports 2.
                        sendItemNotify(hwnd, LVN_COLUMNCLICK, -1, static_cast<int>(c), 0, 0, 0, 0);
                        break;
                    }
                    left += st->columns[c].width;
                }
                return 0;
            }
            const int i = itemAtPoint(hwnd, *st, lParam);
            // A double click on empty space leaves the selection as it is.
            if (msg != WM_LBUTTONDBLCLK || i >= 0) {
                // A click on an item makes it the one selected (and focused);
                // on empty space it clears the selection.
                for (int k = 0; k < count; ++k)
                    if (k != i && (st->items[static_cast<size_t>(k)].state & LVIS_SELECTED))
                        changeState(hwnd, *st, k, 0, LVIS_SELECTED);
                if (i >= 0)
                    setItemState(hwnd, *st, i, LVIS_SELECTED | LVIS_FOCUSED,
                                 LVIS_SELECTED | LVIS_FOCUSED);
            }
            // Sent after the selection has changed, so a click handler that asks for the selected
            // item gets the one just clicked. A click on empty space reports item -1.
            NMITEMACTIVATE nm{};
            nm.iItem = i;
            nm.ptAction = POINT{static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam))),
                                static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lParam)))};
            notifyParent(
                hwnd,
                msg == WM_LBUTTONDOWN ? NM_CLICK : (msg == WM_RBUTTONDOWN ? NM_RCLICK : NM_DBLCLK),
                &nm.hdr);
            return 0;
        }
        case WM_KEYDOWN: {
            NMLVKEYDOWN nm{};
            nm.wVKey = static_cast<WORD>(wParam);
            notifyParent(hwnd, LVN_KEYDOWN, &nm.hdr);
            return 0;
        }
        case WM_GETDLGCODE:
            // In a dialog the arrow keys would otherwise move between the controls and not reach
            // the list.
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_SETREDRAW:
            // Back on, the list is marked once for all that changed.
            if ((wParam != 0) != st->redraw) {
                // Stored first, since invalidate reads it: switching on marks the list, switching
                // off marks nothing.
                st->redraw = wParam != 0;
                invalidate(hwnd, *st);
            }
            return 0;
        // An area left invalid would bring WM_PAINT again and again, so even the undrawn case has
        // to validate it, which DefWindowProcA does.
        case WM_PAINT:
            // Not drawn while redrawing is off; the area is validated.
            if (!st->redraw)
                return ::DefWindowProcA(hwnd, msg, wParam, lParam);
            if (iconView(hwnd, *st))
                paintIcons(hwnd, *st);
            else
                paintList(hwnd, *st);
            return 0;
        default:
            return ::DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

}  // namespace vplat::mfc::ctl
