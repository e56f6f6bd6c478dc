/*
 * Reads and sets the default printer through the Windows spooler API; install() hands
 * setPrintSystem one function-local static object that lasts until the process ends.
 */
#include "printer/SpoolPrintSystem.h"

#include "platform/spool/Spool.h"

bool SpoolPrintSystem::getDefaultPrinter(std::string* name) {
    char buffer[MAX_PATH] = {};
    DWORD size = sizeof buffer;
    if (!GetDefaultPrinterA(buffer, &size))
        return false;
    *name = buffer;
    return true;
}

bool SpoolPrintSystem::setDefaultPrinter(const std::string& name) {
    return SetDefaultPrinterA(name.c_str()) != FALSE;
}

void SpoolPrintSystem::install() {
    static SpoolPrintSystem system;
    setPrintSystem(&system);
}
