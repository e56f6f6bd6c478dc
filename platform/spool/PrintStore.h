// The state of the print system, kept in "<data folder>/spool/printers.txt"
// and shared by every process of the user: each change runs under a file
// lock on the newest state and is saved at once (atomically). Layer-internal.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/win32/Types.h"

namespace vplat::spool {

struct PrinterRecord {
    std::string name, share, port, driver, comment, location, sepFile, processor, datatype,
        parameters;
    DWORD attributes = 0, priority = 0, defaultPriority = 0, startTime = 0, untilTime = 0,
          status = 0;
    // The device mode the printer keeps: DMORIENT_ and DMPAPER_ values.
    short orientation = 1;
    short paperSize = 9;
};

struct ProcessorRecord {
    std::string name, file;
};

struct DriverRecord {
    std::string name, package;
};

struct PrintState {
    std::vector<PrinterRecord> printers;
    std::vector<std::string> ports;
    std::vector<ProcessorRecord> processors;
    std::vector<DriverRecord> drivers;
    std::string defaultPrinter;
    bool spoolerRunning = true;
    DWORD nextJob = 1;

    PrinterRecord* printer(const std::string& name);
    const PrinterRecord* printer(const std::string& name) const;
    bool hasPort(const std::string& name) const;
    const ProcessorRecord* processor(const std::string& name) const;
    bool hasDriver(const std::string& name) const;
};

// Runs read on the newest state; false (last error set) when the state
// cannot be had.
bool readPrintState(const std::function<void(const PrintState&)>& read);
// Runs change on the newest state under the lock; when it gives
// ERROR_SUCCESS the state is saved. The result is change's error, or the
// save's; on failure nothing changes and the last error is set.
DWORD changePrintState(const std::function<DWORD(PrintState&)>& change);

}  // namespace vplat::spool
