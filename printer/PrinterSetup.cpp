#include "printer/PrinterSetup.h"

#include <string>

#include "client/mailbox/compose/PrinterRoutines.h"
#include "platform/spool/Spool.h"
#include "platform/spool/Utf16.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Folders.h"
#include "platform/win32/LastError.h"
#include "printer/CommandWord.h"
#include "printer/RegistryKey.h"
#include "printer/ServiceControl.h"
#include "printer/TambletLog.h"

namespace {

constexpr const char* kPrinterKey = "SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\Lorvane";

HANDLE openVirtualPrinter() {
    PRINTER_DEFAULTSA defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE printer = nullptr;
    std::string name = kPrinterName;
    if (!OpenPrinterA(name.data(), &printer, &defaults))
        return nullptr;
    return printer;
}

}  // namespace

bool InstallPrintProcessor(const char* processorName, const char* fileName) {
    char folder[MAX_PATH] = {};
    DWORD needed = 0;
    if (!GetPrintProcessorDirectoryA(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder),
                                     sizeof folder, &needed))
        return false;
    // From the tool's own folder: the current folder may be anyone's.
    const std::string source = GetModuleDirectory() + fileName;
    const std::string target = std::string(folder) + "\\" + fileName;
    if (!CopyFileA(source.c_str(), target.c_str(), FALSE))
        LogText("processor file not copied", source.c_str());
    std::string path = target;
    std::string name = processorName;
    return AddPrintProcessorA(nullptr, nullptr, path.data(), name.data()) != FALSE;
}

bool InstallPrinterDriver(const char* modelName, const char* packageFile) {
    const std::string folder = GetModuleDirectory();
    SetCurrentDirectoryA(folder.c_str());
    const std::string package = folder + packageFile;
    return InstallPrinterDriverFromPackageA(nullptr, package.c_str(), modelName, nullptr, 0) !=
           FALSE;
}

bool ConfigureLocalPort(const char* portName, bool deletePort) {
    PRINTER_DEFAULTSA defaults{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
    HANDLE monitor = nullptr;
    std::string monitorName = ",XcvMonitor Local Port";
    if (!OpenPrinterA(monitorName.data(), &monitor, &defaults))
        return false;
    std::u16string wide = vplat::spool::gbkToUtf16(portName);
    wide.push_back(u'\0');
    DWORD needed = 0, status = 0;
    const BOOL sent = XcvDataW(monitor, deletePort ? u"DeletePort" : u"AddPort",
                               reinterpret_cast<LPBYTE>(wide.data()),
                               static_cast<DWORD>(wide.size() * 2), nullptr, 0, &needed, &status);
    ClosePrinter(monitor);
    return sent && status == ERROR_SUCCESS;
}

bool AddVirtualPrinter(bool console, DWORD* error) {
    std::string name = kPrinterName, share = kPrinterName,
                port = console ? kConsolePort : kSilentPort, driver = kPrinterName,
                comment = "VELMORA", empty, processor = kProcessorName, datatype = "NT EMF 1.008";
    PRINTER_INFO_2A info{};
    info.pPrinterName = name.data();
    info.pShareName = console ? nullptr : share.data();
    info.pPortName = port.data();
    info.pDriverName = driver.data();
    info.pComment = comment.data();
    info.pLocation = empty.data();
    info.pSepFile = empty.data();
    info.pPrintProcessor = processor.data();
    info.pDatatype = datatype.data();
    info.pParameters = empty.data();
    info.Attributes = PRINTER_ATTRIBUTE_QUEUED;
    HANDLE printer = AddPrinterA(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    if (!printer) {
        if (error)
            *error = GetLastError();
        return false;
    }
    ClosePrinter(printer);
    return true;
}

bool SetSpoolDirectory() {
    std::string folder = vplat::windowsFolder();
    if (folder.empty())
        folder = "C:\\WINNT";
    CRegistryKey key(HKEY_LOCAL_MACHINE);
    return key.Open(kPrinterKey) && key.SetString("SpoolDirectory", folder.c_str());
}

bool DeleteVirtualPrinter(DWORD* error) {
    HANDLE printer = openVirtualPrinter();
    if (!printer) {
        if (error)
            *error = GetLastError();
        return false;
    }
    if (!DeletePrinter(printer)) {
        if (error)
            *error = GetLastError();
        return false;
    }
    ClosePrinter(printer);
    return true;
}

bool VirtualPrinterExists() {
    HANDLE printer = openVirtualPrinter();
    if (printer)
        ClosePrinter(printer);
    return printer != nullptr;
}

bool InstallPrinterSilently() {
    CopyPrinterTool();
    StartServiceAndWait(kSpoolerService);
    InstallPrintProcessor(kProcessorName, kProcessorFile);
    InstallPrinterDriver(kPrinterName, kDriverPackage);
    ConfigureLocalPort(kSilentPort, false);
    if (!AddVirtualPrinter(false, nullptr))
        return false;
    SetDefaultPrinterName(kPrinterName);
    SetSpoolDirectory();
    RestartService(kSpoolerService);
    return true;
}

void UninstallPrinterSilently() {
    DeleteVirtualPrinter(nullptr);
    ConfigureLocalPort(kSilentPort, true);
    std::string processor = kProcessorName, driver = kPrinterName;
    DeletePrintProcessorA(nullptr, nullptr, processor.data());
    DeletePrinterDriverA(nullptr, nullptr, driver.data());
}
