// Applying the server's rows and the end of a synchronisation.
#include <cerrno>
#include <cstdlib>

#include "client/addressbook/netbook/NetAddressHelp.h"
#include "client/addressbook/netbook/NetAddressTables.h"
#include "foundation/core/Event.h"
#include "foundation/core/LocalTime.h"
#include "foundation/core/Log.h"
#include "platform/win32/Gbk.h"

namespace netbook {

namespace {

// Each entry holds the table name, the key columns, the other columns and the log format for a
// failed statement. The first flag of a column marks a number, the second one that an event may
// leave out. The key columns must match a unique key in the database, as they become the ON
// CONFLICT target.
const TableSpec kTables[] = {
    {"address_tbl",
     {{"address_id", true}},
     {{"address_type", true},
      {"group_id", true},
      {"address_name", false},
      {"tel_number", false},
      {"fax_number", false},
      {"enterprise_id", false},
      {"faxuser", false},
      {"status", true},
      {"company", false, true},
      {"email", false, true}},
     "int NetAddressHelp::handleAddressTbl() failed<%s>"},
    {"enterprise_group",
     {{"enterprise_id", false}, {"group_id", true}},
     {{"group_name", false}, {"status", true}},
     "int NetAddressHelp::handleEnterprise_group() failed<%s>"},
    {"user_group",
     {{"faxuser", false}, {"group_id", true}},
     {{"netfaxno", false}, {"group_name", false}, {"status", true}},
     "int NetAddressHelp::handleUser_group() failed<%s>"},
};

// A number column takes the text's number; empty gives null, and a text
// that is no whole number goes in as it is, for the column to take.
DbValue valueOf(const Column& column, const char* text) {
    // Text columns keep an empty text as it is; only number columns turn it into null.
    if (!column.number)
        return std::string(text);
    if (!*text)
        return std::monostate{};
    char* end = nullptr;
    errno = 0;
    const long long n = std::strtoll(text, &end, 10);
    // The whole text must be used up and in range: "12" binds as 12, while "12a" stops at the "a"
    // and a number too large for long long sets errno, so both go in as text.
    if (errno == 0 && end && *end == '\0')
        return int64_t(n);
    return std::string(text);
}

std::string bracketed(const char* name) {
    return std::string("[") + name + "]";
}

}  // namespace

// The result points into the static table, so it stays valid and is not to be freed. A null name
// is compared as empty text.
const TableSpec* tableNamed(const char* name) {
    for (const TableSpec& t : kTables)
        if (vplat::gbkEqualsNoCase(name ? name : "", t.name))
            return &t;
    return nullptr;
}

// Builds the statement and fills params in step with it. Table and column names come from kTables,
// and the event's texts go in only as bound values. For enterprise_group it ends in "ON CONFLICT
// ([enterprise_id], [group_id]) DO UPDATE SET [group_name] = excluded.[group_name], [status] =
// excluded.[status]".
std::string upsertStatement(const TableSpec& table, MCP::Event* event, DbParams& params) {
    params.clear();
    std::string names, marks, keys, updates;
    // Name, mark and value are added together, because the marks are matched to params by
    // position.
    auto add = [&](const Column& c) {
        names += (names.empty() ? "" : ", ") + bracketed(c.name);
        marks += marks.empty() ? "?" : ", ?";
        params.push_back(valueOf(c, event->getString(c.name)));
    };
    for (const Column& c : table.key) {
        add(c);
        keys += (keys.empty() ? "" : ", ") + bracketed(c.name);
    }
    for (const Column& c : table.columns) {
        // A column missing from the event is left out of the insert and the update alike, so an
        // existing row keeps its value instead of having it overwritten with an empty one.
        if (c.optional && !event->hasKey(c.name))
            continue;
        add(c);
        // "excluded" is the row that the insert tried to add, so the update takes the new values
        // without binding them twice. Key columns are not updated, as they are what matched.
        updates +=
            (updates.empty() ? "" : ", ") + bracketed(c.name) + " = excluded." + bracketed(c.name);
    }
    return "INSERT INTO " + bracketed(table.name) + " (" + names + ") VALUES (" + marks +
           ") ON CONFLICT (" + keys + ") DO UPDATE SET " + updates;
}

}  // namespace netbook

// False only when no pooled connection could be had: the event is kept.
bool NetAddressHelp::handleRow(const netbook::TableSpec& table, MCP::Event* event) {
    // May block the store's thread for about kPoolWaitMs.
    DbTool* tool = waitForConnection();
    if (!tool) {
        cpLog(LOG_INFO, "NetAddressHelp: no idle connection for <%s>, kept for the next turn",
              table.name);
        return false;
    }
    SmartRes hold(tool);
    DbParams params;
    const std::string sql = netbook::upsertStatement(table, event, params);
    // A failed statement still ends in true, so the event is destroyed and not tried again. The
    // count makes handleOver keep the old time, which brings the row back with a later sync.
    if (!tool->Execute(sql.c_str(), params)) {
        cpLog(LOG_ERR, table.failure, sql.c_str());
        // The lock covers only the counter, not the statement.
        VLock lock(m_mutex);
        ++m_failedRows;
    }
    return true;
}

// The new time is kept only when every row since the last sync was applied
// and it is stored: otherwise the next sync asks again from the old time.
void NetAddressHelp::handleOver() {
    gtTime now;
    const std::string stamp = now.toString();
    int failed;
    {
        // Read and reset under one lock, so that the count starts from zero for the next sync
        // whether or not this one failed.
        VLock lock(m_mutex);
        failed = m_failedRows;
        m_failedRows = 0;
    }
    if (failed) {
        cpLog(LOG_ERR, "NetAddressHelp::handleOver() %d rows failed, lastmodifytime kept", failed);
        return;
    }
    const std::string cs = getConnectString();
    DbTool db;
    // The steps stop at the first failure. On an empty table the update changes no row and the
    // insert adds one; when a row exists the insert's condition keeps it from adding a second.
    bool ok = db.connect(cs.c_str()) &&
              db.Execute("update netaddress_ctrl set lastmodifytime = ?", {stamp}) &&
              db.Execute(
                  "insert into netaddress_ctrl (version, lastmodifytime) select '', ? "
                  "where not exists (select 1 from netaddress_ctrl)",
                  {stamp});
    db.DisconnectDB();
    if (!ok) {
        cpLog(LOG_ERR, "int NetAddressHelp::handleOver() failed<%s>",
              "update netaddress_ctrl set lastmodifytime = ?");
        return;
    }
    // The copy in memory changes only after the database took the stamp, so the two do not drift
    // apart when a write fails.
    VLock lock(m_mutex);
    m_lastModifyTime = stamp;
}
