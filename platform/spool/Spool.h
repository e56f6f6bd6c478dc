// The print system, with the platform's spooler, port monitor and service
// names and results: printers with their level-2 fields, ports of the local
// port monitor, print processors, printer drivers from a package file, the
// default printer (a change is announced to every top-level window), each
// printer's spool folder, and the spooler service's state. Everything is
// kept in one file in the layer's data folder and changed under a file lock,
// so every process of the user sees the same print system. Failures set the
// last error. Texts are GBK. Any thread.
#pragma once

#include <string>
#include <vector>

#include "platform/spool/PrinterDc.h"
#include "platform/win32/Types.h"

#define PRINTER_ATTRIBUTE_QUEUED 0x00000001u
#define PRINTER_ATTRIBUTE_DEFAULT 0x00000004u
#define PRINTER_ATTRIBUTE_SHARED 0x00000008u
#define PRINTER_ATTRIBUTE_LOCAL 0x00000040u

#define PRINTER_ACCESS_ADMINISTER 0x00000004u
#define PRINTER_ACCESS_USE 0x00000008u
#define PRINTER_ALL_ACCESS 0x000F000Cu
#define SERVER_ACCESS_ADMINISTER 0x00000001u
#define SERVER_ALL_ACCESS 0x000F0003u

#define PRINTER_ENUM_DEFAULT 0x00000001u
#define PRINTER_ENUM_LOCAL 0x00000002u

#define ERROR_INVALID_PRINTER_NAME 1801u
#define ERROR_PRINTER_ALREADY_EXISTS 1802u
#define ERROR_UNKNOWN_PRINTER_DRIVER 1797u
#define ERROR_UNKNOWN_PORT 1796u
#define ERROR_UNKNOWN_PRINTPROCESSOR 1798u
#define ERROR_PRINT_PROCESSOR_ALREADY_INSTALLED 3003u
#define ERROR_PRINTER_DRIVER_IN_USE 3001u
#define ERROR_INVALID_PRINTER_COMMAND 1803u
#define ERROR_SPOOL_FILE_NOT_FOUND 3002u
#define ERROR_PRINTER_NOT_FOUND 3012u
#define ERROR_SERVICE_DOES_NOT_EXIST 1060u
#define ERROR_SERVICE_ALREADY_RUNNING 1056u
#define ERROR_SERVICE_NOT_ACTIVE 1062u
#define RPC_S_SERVER_UNAVAILABLE 1722u
#ifndef ERROR_INVALID_LEVEL
#define ERROR_INVALID_LEVEL 124L
#endif
#ifndef ERROR_BUSY
#define ERROR_BUSY 170L
#endif

struct PRINTER_INFO_2A {
    LPSTR pServerName;
    LPSTR pPrinterName;
    LPSTR pShareName;
    LPSTR pPortName;
    LPSTR pDriverName;
    LPSTR pComment;
    LPSTR pLocation;
    DEVMODEA* pDevMode;
    LPSTR pSepFile;
    LPSTR pPrintProcessor;
    LPSTR pDatatype;
    LPSTR pParameters;
    void* pSecurityDescriptor;
    DWORD Attributes;
    DWORD Priority;
    DWORD DefaultPriority;
    DWORD StartTime;
    DWORD UntilTime;
    DWORD Status;
    DWORD cJobs;
    DWORD AveragePPM;
};
using PRINTER_INFO_2 = PRINTER_INFO_2A;

struct PRINTER_DEFAULTSA {
    LPSTR pDatatype;
    DEVMODEA* pDevMode;
    DWORD DesiredAccess;
};

// --- printers
// Level 2 only. The printer's driver, port and print processor must be
// installed; the name must be new (ERROR_PRINTER_ALREADY_EXISTS). The
// handle is the caller's to close with ClosePrinter.
HANDLE AddPrinterA(LPSTR serverName, DWORD level, LPBYTE printer);
// A printer by name, or the local port monitor's configuration handle
// (",XcvMonitor Local Port") for XcvDataW. FALSE with
// ERROR_INVALID_PRINTER_NAME for an unknown name.
BOOL OpenPrinterA(LPSTR printerName, HANDLE* printer, PRINTER_DEFAULTSA* defaults);
BOOL ClosePrinter(HANDLE printer);
// The printer goes with its spool folder value; the handle stays open.
BOOL DeletePrinter(HANDLE printer);
// Level 2: the record and its texts into buffer (bytes of size); a short
// buffer gives ERROR_INSUFFICIENT_BUFFER with *needed set.
BOOL GetPrinterA(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed);
// Level 2 with command 0: the record's fields replace the printer's (its
// name stays).
BOOL SetPrinterA(HANDLE printer, DWORD level, LPBYTE printer2, DWORD command);
// Level 2 records of every printer (PRINTER_ENUM_LOCAL) or of the default
// one (PRINTER_ENUM_DEFAULT), in the order they were added.
BOOL EnumPrintersA(DWORD flags, LPSTR name, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
                   LPDWORD returned);

// --- the default printer
// The platform's way: TRUE with the name when it fits with its zero (*size
// its length plus 1 either way); a short buffer gives FALSE with
// ERROR_INSUFFICIENT_BUFFER; no default printer gives FALSE with
// ERROR_FILE_NOT_FOUND.
BOOL GetDefaultPrinterA(LPSTR buffer, LPDWORD size);
// An installed printer becomes the default and the change is announced
// (WM_SETTINGCHANGE to every top-level window); an unknown one gives FALSE
// with ERROR_INVALID_PRINTER_NAME and changes nothing.
BOOL SetDefaultPrinterA(LPCSTR printerName);

// --- ports of the local port monitor
// dataName L"AddPort" or L"DeletePort", input the port name as UTF-16 with
// its zero (inputSize its bytes). *status is ERROR_SUCCESS or the reason
// (ERROR_ALREADY_EXISTS, ERROR_UNKNOWN_PORT, ERROR_BUSY for a port a
// printer uses); the call itself fails only for a bad handle or command.
BOOL XcvDataW(HANDLE xcv, const char16_t* dataName, LPBYTE input, DWORD inputSize, LPBYTE output,
              DWORD outputSize, LPDWORD needed, LPDWORD status);
// Port names, in the order they were added (the layer's own enumeration).
namespace vplat::spool {
std::vector<std::string> portNames();
}

// --- print processors
// The folder of the processors' files (created when missing) into buffer:
// "<Windows folder>\System32\spool\prtprocs\w32x86"; level 1.
BOOL GetPrintProcessorDirectoryA(LPSTR serverName, LPSTR environment, DWORD level, LPBYTE buffer,
                                 DWORD size, LPDWORD needed);
// Registers the processor file pathName (in the processors' folder) under
// the name. The file is a profile file whose [processor] section names the
// program started for each complete job (program=, a path relative to the
// Windows folder, or absolute) and the datatypes it takes (datatypes=, ','
// between them).
BOOL AddPrintProcessorA(LPSTR serverName, LPSTR environment, LPSTR pathName, LPSTR processorName);
BOOL DeletePrintProcessorA(LPSTR serverName, LPSTR environment, LPSTR processorName);

// --- printer drivers
// Installs the model from the driver package: a profile file whose
// [models] section has a key for each model it holds. FALSE with
// ERROR_FILE_NOT_FOUND for a missing package, ERROR_UNKNOWN_PRINTER_DRIVER
// for a model it does not hold. Installing again replaces the driver.
BOOL InstallPrinterDriverFromPackageA(LPCSTR serverName, LPCSTR packagePath, LPCSTR modelName,
                                      LPCSTR environment, DWORD flags);
// A driver a printer uses gives ERROR_PRINTER_DRIVER_IN_USE.
BOOL DeletePrinterDriverA(LPSTR serverName, LPSTR environment, LPSTR driverName);

// --- the spooler service
#define SC_MANAGER_CONNECT 0x0001u
#define SC_MANAGER_ALL_ACCESS 0xF003Fu
#define SERVICE_ALL_ACCESS 0xF01FFu
#define SERVICE_QUERY_STATUS 0x0004u
#define SERVICE_CONTROL_STOP 0x00000001u
#define SERVICE_STOPPED 0x00000001u
#define SERVICE_START_PENDING 0x00000002u
#define SERVICE_STOP_PENDING 0x00000003u
#define SERVICE_RUNNING 0x00000004u
#define SERVICE_WIN32_OWN_PROCESS 0x00000010u

struct SERVICE_STATUS {
    DWORD dwServiceType;
    DWORD dwCurrentState;
    DWORD dwControlsAccepted;
    DWORD dwWin32ExitCode;
    DWORD dwServiceSpecificExitCode;
    DWORD dwCheckPoint;
    DWORD dwWaitHint;
};
using SC_HANDLE = HANDLE;

// The only service is "spooler" (any case): it runs unless stopped, and
// while it is stopped no document can be started. State changes are
// immediate (the wait hint is 0).
SC_HANDLE OpenSCManagerA(LPCSTR machineName, LPCSTR databaseName, DWORD access);
SC_HANDLE OpenServiceA(SC_HANDLE manager, LPCSTR serviceName, DWORD access);
BOOL StartServiceA(SC_HANDLE service, DWORD argc, LPCSTR* argv);
BOOL ControlService(SC_HANDLE service, DWORD control, SERVICE_STATUS* status);
BOOL QueryServiceStatus(SC_HANDLE service, SERVICE_STATUS* status);
BOOL CloseServiceHandle(SC_HANDLE handle);

namespace vplat::spool {

// The registry key of a printer, under HKEY_LOCAL_MACHINE; its string
// value "SpoolDirectory", when set, is the printer's spool folder.
std::string printerKey(const std::string& printerName);
// The spool folder of a printer (a system path without a trailing
// backslash, created when missing): its SpoolDirectory value, else the
// layer's own ("<Windows folder>\System32\spool\PRINTERS").
std::string spoolFolder(const std::string& printerName);
// The variable that tells the program a print processor starts the path
// of the job's spool file.
inline constexpr const char* kSpoolFileVariable = "SPOOL_FILE";

}  // namespace vplat::spool
