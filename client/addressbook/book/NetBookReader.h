// Reads of the network address book (netaddress4.0.mdb) for the address
// book window and the picker: each on a connection of its own, opened, used
// and closed within the call; outside texts go in as bound parameters. The
// store's own thread writes the database.
#pragma once

#include <string>
#include <vector>

namespace addressbook {

// The store's connection text for the database in the program folder.
std::string netBookConnectString();

struct NetCard {
    std::string name;
    std::string company;
    std::string tel;
    std::string fax;
    std::string email;
};

// group_name of every live row of enterprise_group (enterprise) or
// user_group, in the database's order; false when the database cannot be
// opened or queried (out then holds what was read).
bool readNetGroups(bool enterprise, std::vector<std::string>* names);
// group_id of the first row of the group table whose group_name is the
// name; -1 when none or on failure.
int readNetGroupId(bool enterprise, const std::string& name);
// The live cards of address_type type (1 enterprise, 2 personal) in group.
bool readNetGroupCards(int type, int groupId, std::vector<NetCard>* cards);
// The live cards whose name and fax number hold the texts (empty texts
// match all); "%" and "_" typed in the texts match only themselves.
bool searchNetCards(const std::string& name, const std::string& fax, std::vector<NetCard>* cards);

// "%text%" for LIKE ... ESCAPE '\': "%", "_" and "\" in text escaped.
std::string likePattern(const std::string& text);

}  // namespace addressbook
