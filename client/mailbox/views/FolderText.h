// The texts of the folder tree's items and how an item finds its account and
// folder again: the account's Name, or a folder's Name, before a "(" count.
#pragma once

#include <string>
#include <string_view>

class CAccountHelp;

namespace foldertext {

// The text before the first "(" (the whole text when it has none or begins
// with it).
std::string nameOf(std::string_view itemText);
// "Account[%d]" of the first account whose Name equals the name ignoring
// case; "" when none.
std::string findAccount(CAccountHelp& store, const std::string& name);
// "Account[%d]/Folder[%d]" of the first folder of the account whose Name
// begins the item's whole text (letter case counts); "" when none.
std::string findFolder(CAccountHelp& store, const std::string& accountPath,
                       const std::string& itemText);
// "%s(%d)".
std::string countText(const std::string& name, int count);

}  // namespace foldertext
