/*
 * Makes both child windows with empty rectangles; they get a visible size only from a later layout
 * call.
 */
#include "client/shell/frame/CaptionTree.h"

namespace captiontree {

namespace {

constexpr int kCaptionHeight = 19;

}  // namespace

bool create(CWnd& pane, CXTCaption& caption, CTreeCtrl& tree, LPCSTR text, UINT captionId,
            UINT treeId) {
    pane.ModifyStyle(0, WS_CLIPCHILDREN | WS_CLIPSIBLINGS);
    const CRect none(0, 0, 0, 0);
    // The tree is tried only after the caption succeeded, so false can leave a caption without a
    // tree.
    return caption.Create(&pane, text, WS_CHILD | WS_VISIBLE | SS_CENTERIMAGE, none, captionId) &&
           tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT,
                       none, &pane, treeId);
}

void layout(CXTCaption& caption, CTreeCtrl& tree, int cx, int cy) {
    if (caption.GetSafeHwnd())
        caption.SetWindowPos(nullptr, 0, 0, cx, kCaptionHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    // A client height of 300 leaves the tree 281 pixels below the caption's 19.
    if (tree.GetSafeHwnd())
        tree.SetWindowPos(nullptr, 0, kCaptionHeight, cx, cy - kCaptionHeight,
                          SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace captiontree
