// Print processors and printer drivers.
#include <cstring>

#include "platform/spool/PrintStore.h"
#include "platform/spool/Spool.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Folders.h"
#include "platform/win32/Gbk.h"
#include "platform/win32/LastError.h"
#include "platform/win32/Paths.h"
#include "platform/win32/Profile.h"

using namespace vplat::spool;

namespace {

// Builds the path one folder at a time because CreateDirectoryA makes only the last part of a
// path. A folder that already exists makes the call fail, which is ignored, so calling this
// repeatedly is harmless. The result has no trailing backslash; callers add their own.
std::string processorFolder() {
    std::string folder = vplat::windowsFolder();
    for (const char* part : {"System32", "spool", "prtprocs", "w32x86"}) {
        folder += std::string("\\") + part;
        CreateDirectoryA(folder.c_str(), nullptr);
    }
    return folder;
}

// A missing path and a folder both give false.
bool fileExists(const std::string& path) {
    const DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// The file name part of a path.
std::string baseName(const std::string& path) {
    // Index just past the last separator seen. It stays 0 for a bare name, and a path ending in a
    // separator gives an empty result.
    size_t cut = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        // The second byte of a GBK character can be 0x5C, the code of a backslash, so both bytes
        // are stepped over together. Otherwise such a character would cut the name in half.
        if (vplat::isGbkLeadByte(static_cast<unsigned char>(path[i])) && i + 1 < path.size())
            ++i;
        else if (path[i] == '\\' || path[i] == '/')
            cut = i + 1;
    }
    // For "C:\drv\proc.ini" the last backslash is at index 6, so cut is 7 and the result is
    // "proc.ini".
    return path.substr(cut);
}

}  // namespace

BOOL GetPrintProcessorDirectoryA(LPSTR, LPSTR, DWORD level, LPBYTE buffer, DWORD size,
                                 LPDWORD needed) {
    if (level != 1 || !needed) {
        SetLastError(level != 1 ? ERROR_INVALID_LEVEL : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The folder is created before the buffer is looked at, so a call that merely asks for the
    // size creates it too.
    const std::string folder = processorFolder();
    *needed = static_cast<DWORD>(folder.size() + 1);
    // The needed size, terminating zero included, is already stored here, so a caller can pass a
    // null buffer first and then call again with enough room.
    if (!buffer || size < *needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(buffer, folder.c_str(), folder.size() + 1);
    return TRUE;
}

BOOL AddPrintProcessorA(LPSTR, LPSTR, LPSTR pathName, LPSTR processorName) {
    if (!pathName || !processorName || !*processorName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Whatever folder pathName names is dropped: the file must already lie in the processors'
    // folder, and nothing is copied there.
    const std::string file = baseName(pathName);
    if (!fileExists(processorFolder() + "\\" + file)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    // The lambda looks for the name and adds it within one change of the state. Its result code
    // becomes the BOOL: anything but ERROR_SUCCESS gives FALSE.
    return changePrintState([&](PrintState& st) -> DWORD {
               if (st.processor(processorName))
                   return ERROR_PRINT_PROCESSOR_ALREADY_INSTALLED;
               st.processors.push_back({processorName, file});
               return ERROR_SUCCESS;
           }) == ERROR_SUCCESS;
}

BOOL DeletePrintProcessorA(LPSTR, LPSTR, LPSTR processorName) {
    if (!processorName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return changePrintState([&](PrintState& st) -> DWORD {
               for (auto it = st.processors.begin(); it != st.processors.end(); ++it)
                   if (vplat::gbkEqualsNoCase(it->name, processorName)) {
                       // Erasing invalidates the iterator, so the loop must be left at once.
                       st.processors.erase(it);
                       return ERROR_SUCCESS;
                   }
               return ERROR_UNKNOWN_PRINTPROCESSOR;
           }) == ERROR_SUCCESS;
}

BOOL InstallPrinterDriverFromPackageA(LPCSTR, LPCSTR packagePath, LPCSTR modelName, LPCSTR, DWORD) {
    if (!packagePath || !modelName || !*modelName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A package named without a folder is taken from the current folder, as
    // the installer does, not from the Windows folder of the profile calls.
    std::string package = packagePath;
    // The package path is stored in the driver record, so it is made absolute first; a relative
    // one would change its meaning with the current folder.
    if (!vplat::isAbsolutePath(package)) {
        char cwd[MAX_PATH] = {};
        GetCurrentDirectoryA(sizeof cwd, cwd);
        package = std::string(cwd) + "\\" + package;
    }
    if (!fileExists(package)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    // A model the package holds has a key of its own in [models].
    char probe[8] = {};
    // The default "\x01" comes back only when the key is missing, which tells a missing model from
    // one with an empty value: that returns length 0 and counts as held. A longer value is cut to
    // 7 characters, which is enough for this test.
    if (GetPrivateProfileStringA("models", modelName, "\x01", probe, sizeof probe,
                                 package.c_str()) == 1 &&
        probe[0] == '\x01') {
        SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
        return FALSE;
    }
    return changePrintState([&](PrintState& st) -> DWORD {
               for (DriverRecord& d : st.drivers)
                   if (vplat::gbkEqualsNoCase(d.name, modelName)) {
                       // A known driver keeps its place and the spelling of its name; just the
                       // package changes.
                       d.package = package;
                       return ERROR_SUCCESS;
                   }
               st.drivers.push_back({modelName, package});
               return ERROR_SUCCESS;
           }) == ERROR_SUCCESS;
}

BOOL DeletePrinterDriverA(LPSTR, LPSTR, LPSTR driverName) {
    if (!driverName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return changePrintState([&](PrintState& st) -> DWORD {
               // Printers refer to their driver by name, so they are searched before anything is
               // erased; one match in any case leaves the driver list untouched.
               for (const PrinterRecord& p : st.printers)
                   if (vplat::gbkEqualsNoCase(p.driver, driverName))
                       return ERROR_PRINTER_DRIVER_IN_USE;
               for (auto it = st.drivers.begin(); it != st.drivers.end(); ++it)
                   if (vplat::gbkEqualsNoCase(it->name, driverName)) {
                       st.drivers.erase(it);
                       return ERROR_SUCCESS;
                   }
               return ERROR_UNKNOWN_PRINTER_DRIVER;
           }) == ERROR_SUCCESS;
}
