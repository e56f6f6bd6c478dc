// Setting up and taking down the virtual printer on the print system: the
// tool's copy in the Windows folder, the print processor, the driver, the
// port, the printer with its spool folder, the default printer.
#pragma once

#include "platform/win32/Types.h"

constexpr const char* kProcessorName = "Fax Processor";
constexpr const char* kProcessorFile = "Quenby.dll";
constexpr const char* kDriverPackage = "Lorvane.inf";
constexpr const char* kSilentPort = "Lorvane Port";
constexpr const char* kConsolePort = "Fax Port";
constexpr const char* kSpoolerService = "spooler";

// "INSTALL": every step; true exactly when the printer was added.
bool InstallPrinterSilently();
// "UNINSTALL": printer, port, processor and driver, each whatever the one
// before gave.
void UninstallPrinterSilently();

// The processor file of the tool's own folder copied (replacing) into the
// print system's processor folder and registered under the name; false
// when the folder cannot be had or the registration fails.
bool InstallPrintProcessor(const char* processorName, const char* fileName);
// The model from the driver package of the tool's own folder (which
// becomes the current folder); false when it cannot be installed.
bool InstallPrinterDriver(const char* modelName, const char* packageFile);
// "AddPort" (or "DeletePort") to the local port monitor; the command's
// result.
bool ConfigureLocalPort(const char* portName, bool deletePort);
// Adds the printer with the silent or the console record; true when added
// (its handle closed). *error gets the print system's error otherwise.
bool AddVirtualPrinter(bool console, DWORD* error);
// The printer's "SpoolDirectory" value: the Windows folder, where the tool
// looks for its jobs.
bool SetSpoolDirectory();
// Opens and deletes the printer; false with *error when it cannot be
// opened or deleted.
bool DeleteVirtualPrinter(DWORD* error);
// True when the printer can be opened with full access.
bool VirtualPrinterExists();
