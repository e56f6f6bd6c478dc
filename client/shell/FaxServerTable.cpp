/*
 * Holds the one static table and hands out a reference to it, so a change made through one
 * caller's reference is seen by all.
 */
#include "client/shell/FaxServerTable.h"

#include <cstring>

namespace {

FaxServerTable g_table{};

}  // namespace

FaxServerTable& faxServerTable() {
    return g_table;
}

void resetFaxServerTableForTesting() {
    std::memset(g_table.address, 0, sizeof g_table.address);
    std::memset(g_table.caption, 0, sizeof g_table.caption);
    std::memset(g_table.port, 0, sizeof g_table.port);
    g_table.count = 0;
    g_table.currentIndex = 0;
}
