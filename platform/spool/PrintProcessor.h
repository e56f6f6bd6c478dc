// The print processor's part of a complete job: the program its
// registration names starts for the job. Layer-internal.
#pragma once

#include <functional>
#include <string>

namespace vplat::spool {

// Starts, without waiting, the program the printer's print processor names,
// with "<printer>*<document>" as its one argument and the spool path in the
// variable SPOOL_FILE. False (last error set) when there is no processor,
// no program or it cannot be started.
bool startPrintProcessor(const std::string& printer, const std::string& docName,
                         const std::string& spoolPath);

// The program a processor starts for a job: its path (system path), its
// one argument and the spool path. Replaced by tests that watch the starts;
// nullptr restores the real start.
using ProcessorLauncher = std::function<bool(
    const std::string& program, const std::string& argument, const std::string& spoolPath)>;
void setProcessorLauncherForTesting(ProcessorLauncher launcher);

}  // namespace vplat::spool
