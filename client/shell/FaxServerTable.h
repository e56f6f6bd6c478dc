// The process-wide table of the operator's fax servers, filled once from
// config.xml at start-up (SysConfig::loadFaxServers) before other threads
// run, and read afterwards by the application object and the account page.
#pragma once

#include <atomic>

constexpr int MaxFaxServers = 12;

struct FaxServerTable {
    // Texts of at most 255 bytes; entries are numbered from 0 in the order of
    // the servers in the file.
    char address[MaxFaxServers][256];
    char caption[MaxFaxServers][256];
    char port[MaxFaxServers][256];  // decimal text
    // Filled entries; 0 until the table is filled.
    std::atomic<int> count;
    // The entry in use, written by the server accessors of the application
    // object and by the account page. Any thread.
    std::atomic<int> currentIndex;
};

// The one table; all texts empty and both numbers 0 at first.
FaxServerTable& faxServerTable();

// Empties the table again.
void resetFaxServerTableForTesting();
