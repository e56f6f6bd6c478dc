// The three tables the server's "netaddress" events change: their unique
// keys and the columns the store writes, and the one statement that applies
// an event's row to them.
#pragma once

#include <string>
#include <vector>

#include "foundation/db/DbTool.h"

namespace MCP {
class Event;
}

namespace netbook {

struct Column {
    const char* name;
    bool number;            // bound as a number; text otherwise
    bool optional = false;  // written only when the event carries it
};

struct TableSpec {
    const char* name;
    std::vector<Column> key;
    std::vector<Column> columns;
    const char* failure;  // the log line of a failed statement, with %s for it
};

// The table of that name (case ignored); nullptr for any other.
const TableSpec* tableNamed(const char* name);

// INSERT of the key and the columns, updating the columns of the row with
// that key when there is one; the event's values bound in order (a missing
// key gives an empty value). Names are the table's own, never the event's.
std::string upsertStatement(const TableSpec& table, MCP::Event* event, DbParams& params);

}  // namespace netbook
