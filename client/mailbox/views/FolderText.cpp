/*
 * Converts between the tree's item texts and the store's paths: countText() builds a text,
 * nameOf() takes its count off, and the two find functions compare names node by node. The paths
 * are positions, so they hold only while the store's nodes keep their order.
 */
#include "client/mailbox/views/FolderText.h"

#include <strings.h>

#include "client/shell/AccountHelp.h"

namespace foldertext {

std::string nameOf(std::string_view itemText) {
    const size_t open = itemText.find('(');
    if (open == std::string_view::npos || open == 0)
        return std::string(itemText);
    return std::string(itemText.substr(0, open));
}

std::string findAccount(CAccountHelp& store, const std::string& name) {
    const int n = store.getNodeCount("Account");
    for (int i = 0; i < n; ++i) {
        const std::string path = "Account[" + std::to_string(i) + "]";
        std::string accountName;
        store.readAttrString(path.c_str(), "Name", accountName);
        if (strcasecmp(accountName.c_str(), name.c_str()) == 0)
            return path;
    }
    return {};
}

std::string findFolder(CAccountHelp& store, const std::string& accountPath,
                       const std::string& itemText) {
    if (accountPath.empty())
        return {};
    const int n = store.getNodeCount((accountPath + "/Folder").c_str());
    for (int j = 0; j < n; ++j) {
        const std::string path = accountPath + "/Folder[" + std::to_string(j) + "]";
        std::string folderName;
        store.readAttrString(path.c_str(), "Name", folderName);
        // The text carries a count, so the name is tested as its beginning: "Inbox(3)" matches
        // "Inbox". The first match in store order wins.
        if (itemText.compare(0, folderName.size(), folderName) == 0)
            return path;
    }
    return {};
}

std::string countText(const std::string& name, int count) {
    return name + "(" + std::to_string(count) + ")";
}

}  // namespace foldertext
