// A tree pane's two children: a caption strip across the top and the tree
// filling the rest; shared by the mailbox's and the address books' trees.
#pragma once

#include "platform/mfc/Mfc.h"

namespace captiontree {

// Makes the caption with its text and the tree (buttons and lines) as
// children of the pane, which stops painting over them.
bool create(CWnd& pane, CXTCaption& caption, CTreeCtrl& tree, LPCSTR text, UINT captionId,
            UINT treeId);
// Lays both out over the pane's client size; a child not made yet is left.
void layout(CXTCaption& caption, CTreeCtrl& tree, int cx, int cy);

}  // namespace captiontree
