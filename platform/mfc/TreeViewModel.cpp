// The tree view control: items in a tree (handles never reused while the
// control lives), texts, data, images, expanded and selected states, and
// the notifications of selection, expansion and deletion.
#include <algorithm>
#include <cstring>
#include <map>

#include "platform/mfc/ControlModels.h"
#include "platform/mfc/ControlPaint.h"
#include "platform/mfc/ImageList.h"
#include "platform/win32/Gbk.h"

namespace vplat::mfc::ctl {

namespace {

// One item. The parent field and the parent's children list describe the same link from both ends
// and must change together.
struct Node {
    uintptr_t handle = 0;
    uintptr_t parent = 0;  // 0: a root item
    // Handles in display order.
    std::vector<uintptr_t> children;
    std::string text;
    LPARAM data = 0;
    int image = 0;
    int selectedImage = 0;
    UINT state = 0;
    // The count the caller gave; fillItem reports it only while the item has no real children.
    int cChildren = 0;
};

// The control's whole tree. nodes owns the items, and each handle also stands in one ordered list,
// either roots or its parent's children. A std::map keeps references to a node valid while others
// are added or erased, which deleteNode relies on.
struct TreeState : ControlState {
    std::map<uintptr_t, Node> nodes;
    std::vector<uintptr_t> roots;
    // Only counts up and starts above 0, because 0 stands for "no item" in parent and selected.
    uintptr_t next = 0x100;
    uintptr_t selected = 0;
    // Borrowed from the caller of TVM_SETIMAGELIST and not freed here.
    const CImageList* images = nullptr;
};

// Pixels per row. Painting, mouse hits and TVM_GETITEMRECT all derive positions from it, so they
// agree on where a row lies.
constexpr int kRowHeight = 16;

HTREEITEM asItem(uintptr_t h) {
    return reinterpret_cast<HTREEITEM>(h);
}
uintptr_t asHandle(HTREEITEM h) {
    return reinterpret_cast<uintptr_t>(h);
}

// The parent must be 0 or a live handle: the map's [] would add a blank node for an unknown one.
// Callers check handles from outside with find first.
std::vector<uintptr_t>& siblingsOf(TreeState& st, uintptr_t parent) {
    return parent ? st.nodes[parent].children : st.roots;
}

// Looks up without adding, so a handle that was deleted or never given out yields null.
Node* find(TreeState& st, HTREEITEM item) {
    auto it = st.nodes.find(asHandle(item));
    return it == st.nodes.end() ? nullptr : &it->second;
}

// Writes the fields that out->mask asks for, and the handle in any case.
void fillItem(const Node& n, TVITEMA* out) {
    out->hItem = asItem(n.handle);
    if ((out->mask & TVIF_TEXT) && out->pszText && out->cchTextMax > 0) {
        vplat::gbkCopyCut(n.text, out->pszText, static_cast<size_t>(out->cchTextMax));
    }
    if (out->mask & TVIF_PARAM)
        out->lParam = n.data;
    if (out->mask & TVIF_IMAGE)
        out->iImage = n.image;
    if (out->mask & TVIF_SELECTEDIMAGE)
        out->iSelectedImage = n.selectedImage;
    // A stateMask of 0 is taken as a wish for all bits.
    if (out->mask & TVIF_STATE)
        out->state = n.state & (out->stateMask ? out->stateMask : 0xFFFFFFFFu);
    // Real children outrank the stored count: with at least one the answer is 1, even if cChildren
    // was set to 0.
    if (out->mask & TVIF_CHILDREN)
        out->cChildren = n.children.empty() ? n.cChildren : 1;
}

// The reverse of fillItem, shared by insertion and TVM_SETITEMA; fields not in the mask keep their
// values.
void applyItem(Node& n, const TVITEMA& in) {
    // LPSTR_TEXTCALLBACKA is a marker, not an address of text, and must not be read as a string.
    if ((in.mask & TVIF_TEXT) && in.pszText && in.pszText != LPSTR_TEXTCALLBACKA)
        n.text = in.pszText;
    if (in.mask & TVIF_PARAM)
        n.data = in.lParam;
    if (in.mask & TVIF_IMAGE)
        n.image = in.iImage;
    if (in.mask & TVIF_SELECTEDIMAGE)
        n.selectedImage = in.iSelectedImage;
    // Bits outside stateMask survive: state 0x20 with mask 0x02 and new state 0x02 becomes 0x22.
    if (in.mask & TVIF_STATE)
        n.state = (n.state & ~in.stateMask) | (in.state & in.stateMask);
    if (in.mask & TVIF_CHILDREN)
        n.cChildren = in.cChildren;
}

// A null node leaves its half of the structure zero, apart from the mask. The result is the
// parent's answer, which select and expand read as a refusal when it is not 0.
LRESULT notifyTree(HWND h, UINT code, UINT action, const Node* oldNode, const Node* newNode) {
    NMTREEVIEWA nm{};
    nm.action = action;
    nm.itemOld.mask = nm.itemNew.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE;
    if (oldNode) {
        nm.itemOld.hItem = asItem(oldNode->handle);
        nm.itemOld.lParam = oldNode->data;
        nm.itemOld.state = oldNode->state;
    }
    if (newNode) {
        nm.itemNew.hItem = asItem(newNode->handle);
        nm.itemNew.lParam = newNode->data;
        nm.itemNew.state = newNode->state;
    }
    return notifyParent(h, code, &nm.hdr);
}

// TVN_SELCHANGING may refuse; TVN_SELCHANGED follows the change.
bool select(HWND h, TreeState& st, uintptr_t item, UINT action) {
    // Choosing the present item again counts as success and sends nothing.
    if (item == st.selected)
        return true;
    // A nonzero item must exist, since [] would otherwise create it; 0 clears the selection.
    Node* oldNode = st.selected ? &st.nodes[st.selected] : nullptr;
    Node* newNode = item ? &st.nodes[item] : nullptr;
    // Asked before anything changes, so a refusal leaves states and selection as they were.
    if (notifyTree(h, TVN_SELCHANGING, action, oldNode, newNode))
        return false;
    if (oldNode)
        oldNode->state &= ~static_cast<UINT>(TVIS_SELECTED);
    if (newNode) {
        newNode->state |= TVIS_SELECTED;
        // The parents of the selected item open to show it.
        for (uintptr_t p = newNode->parent; p; p = st.nodes[p].parent)
            st.nodes[p].state |= TVIS_EXPANDED;
    }
    // Set before TVN_SELCHANGED goes out, so a handler that asks for TVGN_CARET gets the new item.
    st.selected = item;
    ::InvalidateRect(h, nullptr, TRUE);
    notifyTree(h, TVN_SELCHANGED, action, oldNode, newNode);
    return true;
}

// Removes an item and all below it, children first: for A with child B the parent hears
// TVN_DELETEITEM for B, then for A. The item must exist.
void deleteNode(HWND h, TreeState& st, uintptr_t item) {
    Node& n = st.nodes[item];
    // Loops over a copy, because each nested call erases its handle from n.children.
    for (uintptr_t c : std::vector<uintptr_t>(n.children)) deleteNode(h, st, c);
    // The selection is cleared before the parent is told, so it does not name an item on its way
    // out.
    if (st.selected == item) {
        st.selected = 0;
        notifyTree(h, TVN_SELCHANGED, TVC_UNKNOWN, &n, nullptr);
    }
    // Sent while the node is still in the map, so the parent gets its data value and can release
    // what belongs to it.
    notifyTree(h, TVN_DELETEITEM, 0, &n, nullptr);
    std::erase(siblingsOf(st, n.parent), item);
    // Comes last, as n refers into the map and its parent is needed for the line above.
    st.nodes.erase(item);
}

bool expand(HWND h, Node& n, UINT code) {
    const bool open = (n.state & TVIS_EXPANDED) != 0;
    bool want = open;
    // Only the low two bits choose the action. TVE_COLLAPSE with TVE_COLLAPSERESET therefore just
    // collapses and deletes no children, and an action of 0 is refused.
    switch (code & 0x3) {
        case TVE_COLLAPSE:
            want = false;
            break;
        case TVE_EXPAND:
            want = true;
            break;
        case TVE_TOGGLE:
            want = !open;
            break;
        default:
            return false;
    }
    // An item already in the wanted state is a success without notifications.
    if (want == open)
        return true;
    // The parent may refuse with a nonzero answer, before the state changes.
    if (notifyTree(h, TVN_ITEMEXPANDING, want ? TVE_EXPAND : TVE_COLLAPSE, nullptr, &n))
        return false;
    n.state = want ? (n.state | TVIS_EXPANDED) : (n.state & ~static_cast<UINT>(TVIS_EXPANDED));
    ::InvalidateRect(h, nullptr, TRUE);
    notifyTree(h, TVN_ITEMEXPANDED, want ? TVE_EXPAND : TVE_COLLAPSE, nullptr, &n);
    return true;
}

// The items shown, top to bottom, with their depth.
void visibleRows(TreeState& st, const std::vector<uintptr_t>& level, int depth,
                 std::vector<std::pair<uintptr_t, int>>& out) {
    // An item comes directly before its open children, so a position in out is a row number. With
    // roots A and C, and B below an expanded A, the result is (A,0), (B,1), (C,0), and C is drawn
    // at y = 2 * 16 = 32. A collapsed item hides all below it, even items that are themselves
    // expanded.
    for (uintptr_t h : level) {
        out.emplace_back(h, depth);
        Node& n = st.nodes[h];
        if (n.state & TVIS_EXPANDED)
            visibleRows(st, n.children, depth + 1, out);
    }
}

}  // namespace

// Window procedure of the control. commonMessage gets the first chance at each message; what it
// leaves is answered here from the TreeState or passed to DefWindowProcA.
LRESULT treeViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    bool handled = false;
    const LRESULT common = commonMessage(hwnd, msg, wParam, lParam, &handled);
    if (handled)
        return common;
    auto* st = stateOf<TreeState>(hwnd);
    // Messages can arrive before WM_NCCREATE has stored a state, and the cases below use st
    // unchecked.
    if (!st && msg != WM_NCCREATE)
        return ::DefWindowProcA(hwnd, msg, wParam, lParam);
    switch (msg) {
        case WM_NCCREATE:
            putState(hwnd, std::make_unique<TreeState>());
            return ::DefWindowProcA(hwnd, msg, wParam, lParam);
        case WM_DESTROY:
            // Deletes item by item, so the parent gets TVN_DELETEITEM for each and can free its
            // data. The copy is needed because deleteNode erases from roots.
            for (uintptr_t r : std::vector<uintptr_t>(st->roots)) deleteNode(hwnd, *st, r);
            return 0;
        case TVM_INSERTITEMA: {
            const auto* in = reinterpret_cast<const TVINSERTSTRUCTA*>(lParam);
            if (!in)
                return 0;
            uintptr_t parent = 0;
            // Null and TVI_ROOT both mean the top level; an unknown parent makes the insertion
            // fail with 0.
            if (in->hParent && in->hParent != TVI_ROOT) {
                if (!find(*st, in->hParent))
                    return 0;
                parent = asHandle(in->hParent);
            }
            Node n;
            n.handle = st->next++;
            n.parent = parent;
            applyItem(n, in->item);
            auto& sibs = siblingsOf(*st, parent);
            // The end is the default place, used for TVI_LAST and for a null hInsertAfter.
            size_t at = sibs.size();
            if (in->hInsertAfter == TVI_FIRST) {
                at = 0;
            } else if (in->hInsertAfter == TVI_SORT) {
                at = 0;
                // Passes siblings that compare equal, so a new item lands behind older ones with
                // the same text. The place is right only if the siblings are already in order.
                while (at < sibs.size() && compareItems(st->nodes[sibs[at]].text, n.text) <= 0)
                    ++at;
            } else if (in->hInsertAfter && in->hInsertAfter != TVI_LAST) {
                // Goes right behind the named sibling, or to the end when that handle is not among
                // them.
                auto it = std::find(sibs.begin(), sibs.end(), asHandle(in->hInsertAfter));
                at = it == sibs.end() ? sibs.size() : static_cast<size_t>(it - sibs.begin()) + 1;
            }
            // The handle must enter both the sibling list and the map, since drawing and
            // navigation follow the lists and look nodes up in the map.
            sibs.insert(sibs.begin() + static_cast<long>(at), n.handle);
            st->nodes[n.handle] = n;
            ::InvalidateRect(hwnd, nullptr, TRUE);
            return reinterpret_cast<LRESULT>(asItem(n.handle));
        }
        case TVM_DELETEITEM: {
            auto item = reinterpret_cast<HTREEITEM>(lParam);
            // Null or TVI_ROOT clears the whole tree.
            if (!item || item == TVI_ROOT) {
                for (uintptr_t r : std::vector<uintptr_t>(st->roots)) deleteNode(hwnd, *st, r);
                ::InvalidateRect(hwnd, nullptr, TRUE);
                return TRUE;
            }
            if (!find(*st, item))
                return FALSE;
            deleteNode(hwnd, *st, asHandle(item));
            ::InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        }
        case TVM_EXPAND: {
            Node* n = find(*st, reinterpret_cast<HTREEITEM>(lParam));
            return n && expand(hwnd, *n, static_cast<UINT>(wParam));
        }
        case TVM_GETCOUNT:
            return static_cast<LRESULT>(st->nodes.size());
        case TVM_GETNEXTITEM: {
            // May be null; the root and caret queries do not use it, and the others test it.
            Node* n = find(*st, reinterpret_cast<HTREEITEM>(lParam));
            switch (wParam) {
                case TVGN_ROOT:
                    return st->roots.empty() ? 0 : reinterpret_cast<LRESULT>(asItem(st->roots[0]));
                case TVGN_CARET:
                    return reinterpret_cast<LRESULT>(asItem(st->selected));
                case TVGN_CHILD:
                    // The children of "no item" or of TVI_ROOT are the top-level items.
                    if (!lParam || reinterpret_cast<HTREEITEM>(lParam) == TVI_ROOT)
                        return st->roots.empty() ? 0
                                                 : reinterpret_cast<LRESULT>(asItem(st->roots[0]));
                    return n && !n->children.empty()
                               ? reinterpret_cast<LRESULT>(asItem(n->children[0]))
                               : 0;
                case TVGN_PARENT:
                    // A top-level item has parent 0, which goes back as a null handle.
                    return n ? reinterpret_cast<LRESULT>(asItem(n->parent)) : 0;
                case TVGN_NEXT:
                case TVGN_PREVIOUS: {
                    if (!n)
                        return 0;
                    auto& sibs = siblingsOf(*st, n->parent);
                    // The item is in its own sibling list, so it points at a real element and only
                    // the two ends need a check.
                    auto it = std::find(sibs.begin(), sibs.end(), n->handle);
                    if (wParam == TVGN_NEXT)
                        return it + 1 < sibs.end() ? reinterpret_cast<LRESULT>(asItem(*(it + 1)))
                                                   : 0;
                    return it > sibs.begin() ? reinterpret_cast<LRESULT>(asItem(*(it - 1))) : 0;
                }
                default:
                    return 0;
            }
        }
        case TVM_SELECTITEM: {
            // Only the caret can be set; drop highlight and first-visible requests are refused.
            if (wParam != TVGN_CARET)
                return FALSE;
            auto item = reinterpret_cast<HTREEITEM>(lParam);
            // Null is let through and clears the selection. Other handles must exist, as select
            // does not check them.
            if (item && !find(*st, item))
                return FALSE;
            return select(hwnd, *st, asHandle(item), TVC_UNKNOWN);
        }
        case TVM_GETITEMA: {
            auto* out = reinterpret_cast<TVITEMA*>(lParam);
            // hItem is input: it names the item whose fields are wanted.
            Node* n = out ? find(*st, out->hItem) : nullptr;
            if (!n)
                return FALSE;
            fillItem(*n, out);
            return TRUE;
        }
        case TVM_SETITEMA: {
            const auto* in = reinterpret_cast<const TVITEMA*>(lParam);
            Node* n = in ? find(*st, in->hItem) : nullptr;
            if (!n)
                return FALSE;
            applyItem(*n, *in);
            ::InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        }
        // Sorts the direct children of one item, or the top level for null and TVI_ROOT, and
        // leaves deeper levels alone. Items that compare equal keep their order.
        case TVM_SORTCHILDREN: {
            auto item = reinterpret_cast<HTREEITEM>(lParam);
            const uintptr_t parent = (!item || item == TVI_ROOT) ? 0 : asHandle(item);
            if (parent && !find(*st, item))
                return FALSE;
            auto& sibs = siblingsOf(*st, parent);
            std::stable_sort(sibs.begin(), sibs.end(), [&](uintptr_t a, uintptr_t b) {
                return compareItems(st->nodes[a].text, st->nodes[b].text) < 0;
            });
            ::InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        }
        case TVM_ENSUREVISIBLE: {
            Node* n = find(*st, reinterpret_cast<HTREEITEM>(lParam));
            if (!n)
                return FALSE;
            // Climbs until it meets a parent of 0, so each level above the item is open.
            for (uintptr_t p = n->parent; p; p = st->nodes[p].parent)
                st->nodes[p].state |= TVIS_EXPANDED;
            return TRUE;
        }
        case TVM_SETIMAGELIST: {
            // State image lists are not kept. For the normal list lParam is a CImageList pointer,
            // null to show no images, and the former pointer goes back to the caller.
            if (wParam != TVSIL_NORMAL)
                return 0;
            const CImageList* old = st->images;
            st->images = reinterpret_cast<const CImageList*>(lParam);
            ::InvalidateRect(hwnd, nullptr, TRUE);
            return reinterpret_cast<LRESULT>(old);
        }
        case TVM_GETITEMRECT: {
            // lParam holds the item on entry and its row's rectangle on
            // return; FALSE for an item not shown.
            auto* r = reinterpret_cast<RECT*>(lParam);
            if (!r)
                return FALSE;
            uintptr_t item = 0;
            // The handle lies in the first bytes of the caller's RECT, so it is copied out before
            // the rectangle is written over it.
            std::memcpy(&item, r, sizeof item);
            std::vector<std::pair<uintptr_t, int>> rows;
            visibleRows(*st, st->roots, 0, rows);
            RECT client{};
            ::GetClientRect(hwnd, &client);
            for (size_t i = 0; i < rows.size(); ++i)
                if (rows[i].first == item) {
                    // The row number gives the height: the third row (i = 2) at depth 1 spans y 32
                    // to 48. With a nonzero wParam the left edge is 4 + 16 = 20, otherwise 0.
                    const int y = static_cast<int>(i) * kRowHeight;
                    *r =
                        RECT{wParam ? 4 + rows[i].second * 16 : 0, y, client.right, y + kRowHeight};
                    return TRUE;
                }
            return FALSE;
        }
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            ::SetFocus(hwnd);
            std::vector<std::pair<uintptr_t, int>> rows;
            visibleRows(*st, st->roots, 0, rows);
            const int y = static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lParam)));
            const int row = y / kRowHeight;
            // A click below the last row gives 0, no item. Across a row the x position does not
            // matter.
            const uintptr_t item = row >= 0 && row < static_cast<int>(rows.size())
                                       ? rows[static_cast<size_t>(row)].first
                                       : 0;
            NMHDR hdr{};
            // The left button selects before NM_CLICK is sent, so a handler can read the clicked
            // item as the caret. The right button leaves the selection alone. Both report clicks
            // on empty space too.
            if (msg == WM_LBUTTONDOWN) {
                if (item)
                    select(hwnd, *st, item, TVC_BYMOUSE);
                notifyParent(hwnd, NM_CLICK, &hdr);
            } else if (msg == WM_RBUTTONDOWN) {
                notifyParent(hwnd, NM_RCLICK, &hdr);
            } else {
                // A double click that nobody takes opens or closes the item.
                if (!notifyParent(hwnd, NM_DBLCLK, &hdr) && item)
                    expand(hwnd, st->nodes[item], TVE_TOGGLE);
            }
            return 0;
        }
        case WM_GETDLGCODE:
            // Asks a dialog to pass arrow keys and characters to the control instead of using them
            // for navigation.
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_PAINT: {
            ControlPainter p(hwnd, WM_CTLCOLOREDIT, st->font);
            if (!p.dc())
                return 0;
            std::vector<std::pair<uintptr_t, int>> rows;
            // The same list as for mouse hits, so the row drawn at a height is the one a click
            // there finds.
            visibleRows(*st, st->roots, 0, rows);
            int y = 0;
            for (auto [h, depth] : rows) {
                const Node& n = st->nodes[h];
                const bool sel = h == st->selected;
                int x = 4 + depth * 16;
                if (st->images) {
                    // Centred in the row: an image 12 high starts (16 - 12) / 2 = 2 pixels down.
                    // The selected item shows its own second image.
                    st->images->Draw(p.dc(), sel ? n.selectedImage : n.image, x,
                                     y + (kRowHeight - st->images->ImageHeight()) / 2);
                    x += st->images->ImageWidth() + 3;
                }
                // The highlight hugs the text with 2 pixels on each side and is filled first, so
                // the text lies on top.
                if (sel)
                    fillSolid(p.dc(),
                              RECT{x - 2, y, x + 2 + textWidth(p.dc(), n.text), y + kRowHeight},
                              kHighlightColour);
                textLine(p.dc(), x, y + 1, n.text, sel ? kWindowColour : p.textColour());
                y += kRowHeight;
            }
            return 0;
        }
        default:
            return ::DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

}  // namespace vplat::mfc::ctl
