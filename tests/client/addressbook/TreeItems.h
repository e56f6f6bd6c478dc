// Tree items by position, for the window tests of the address books.
#pragma once

#include <gtest/gtest.h>

#include "platform/mfc/Mfc.h"
#include "platform/testdriver/TestDriver.h"

namespace addressbooktest {

// The item by its root's position and (from 0) its child position; -1: the
// root itself.
inline HTREEITEM treeItemAt(CTreeCtrl& tree, int root, int child = -1) {
    HTREEITEM i = tree.GetRootItem();
    for (int k = 0; i && k < root; ++k) i = tree.GetNextSiblingItem(i);
    if (!i || child < 0)
        return i;
    HTREEITEM c = tree.GetChildItem(i);
    for (int k = 0; c && k < child; ++k) c = tree.GetNextSiblingItem(c);
    return c;
}

// Clicks the item as the user would and handles what that posted.
inline void pickTreeAt(vplat::TestDriver& driver, CTreeCtrl& tree, int root, int child = -1) {
    HTREEITEM item = treeItemAt(tree, root, child);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(driver.pickTreeItem(tree.GetSafeHwnd(), item));
    driver.pump();
}

}  // namespace addressbooktest
