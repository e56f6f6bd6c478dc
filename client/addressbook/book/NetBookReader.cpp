/*
 * Reads groups and cards of the network address book through short-lived connections. The card
 * queries share readCards, which connects, runs the statement and copies the rows out, while the
 * group queries do the same steps themselves. No state is kept between calls, and the connection
 * text comes from NetAddressHelp.
 */
#include "client/addressbook/book/NetBookReader.h"

#include <cstdlib>

#include "client/addressbook/netbook/NetAddressHelp.h"
#include "foundation/core/Log.h"
#include "foundation/db/DbTool.h"

namespace addressbook {

namespace {

// Appends to cards without clearing, so its callers clear first. Every way out after a successful
// connect passes through DisconnectDB.
bool readCards(const char* sql, const DbParams& params, std::vector<NetCard>* cards) {
    DbTool db;
    if (!db.connect(netBookConnectString().c_str()))
        return false;
    if (!db.OpenQuery(sql, params)) {
        db.DisconnectDB();
        return false;
    }
    while (!db.isEOF()) {
        // A new card for each row, because the last one was moved into the vector.
        NetCard c;
        db.GetRecordItemString("address_name", c.name);
        db.GetRecordItemString("company", c.company);
        db.GetRecordItemString("tel_number", c.tel);
        db.GetRecordItemString("fax_number", c.fax);
        db.GetRecordItemString("email", c.email);
        cards->push_back(std::move(c));
        // Steps to the next row; without it isEOF would not change and the loop would not end.
        db.AddRecord();
    }
    db.DisconnectDB();
    return true;
}

}  // namespace

std::string netBookConnectString() {
    return NetAddressHelp::getInstance()->getConnectString();
}

// The wildcards are put around the escaped text: "5%_a" becomes "%5\%\_a%". Empty text gives "%%",
// which matches any text.
std::string likePattern(const std::string& text) {
    std::string out = "%";
    for (char c : text) {
        if (c == '%' || c == '_' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "%";
}

bool readNetGroups(bool enterprise, std::vector<std::string>* names) {
    names->clear();
    DbTool db;
    if (!db.connect(netBookConnectString().c_str()))
        return false;
    const char* sql = enterprise ? "select * from enterprise_group where status =1 "
                                 : "select * from user_group where status =1 ";
    if (!db.OpenQuery(sql)) {
        db.DisconnectDB();
        return false;
    }
    while (!db.isEOF()) {
        std::string name;
        db.GetRecordItemString("group_name", name);
        names->push_back(std::move(name));
        db.AddRecord();
    }
    db.DisconnectDB();
    return true;
}

int readNetGroupId(bool enterprise, const std::string& name) {
    DbTool db;
    if (!db.connect(netBookConnectString().c_str()))
        return -1;
    const char* sql = enterprise ? "select group_id from enterprise_group where group_name = ?"
                                 : "select group_id from user_group where group_name = ?";
    cpLog(LOG_DEBUG, "getGroupId=<%s>", sql);
    // Stays -1 when the query fails or finds no row, so one return serves both cases.
    int id = -1;
    if (db.OpenQuery(sql, DbParams{name}) && !db.isEOF()) {
        std::string text;
        db.GetRecordItemString("group_id", text);
        // The id is read as text and converted; atoi gives 0 for text that does not start with a
        // number.
        id = std::atoi(text.c_str());
    }
    db.DisconnectDB();
    return id;
}

bool readNetGroupCards(int type, int groupId, std::vector<NetCard>* cards) {
    cards->clear();
    return readCards(
        "select * from address_tbl where address_type = ? and status = 1 and group_id = ?",
        DbParams{int64_t{type}, int64_t{groupId}}, cards);
}

bool searchNetCards(const std::string& name, const std::string& fax, std::vector<NetCard>* cards) {
    cards->clear();
    // The doubled backslash is one backslash in the SQL, the same character that likePattern puts
    // before wildcards. The two must change together.
    return readCards(
        "select * from address_tbl where status = 1 and address_name like ? escape '\\' "
        "and fax_number like ? escape '\\'",
        DbParams{likePattern(name), likePattern(fax)}, cards);
}

}  // namespace addressbook
