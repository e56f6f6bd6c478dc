// Printers with their level-2 fields, and the default printer.
#include <cstring>

#include "platform/spool/PrintStore.h"
#include "platform/spool/Spool.h"
#include "platform/spool/SpoolHandles.h"
#include "platform/user/User.h"
#include "platform/win32/Gbk.h"
#include "platform/win32/LastError.h"
#include "platform/win32/Registry.h"

#ifndef WM_SETTINGCHANGE
// Adds, opens, changes, lists and deletes printers and keeps the choice of the default one. The
// records live in a shared print state, which is read through readPrintState and altered through
// changePrintState. A printer handle holds just a name, so later calls look the record up again
// and report an invalid printer name once it is gone. Records leave through packRecords, which
// measures before it writes, and enter through applyFields and checkParts.
#define WM_SETTINGCHANGE 0x001A
#endif

using namespace vplat::spool;

namespace {

std::string text(LPCSTR s) {
    return s ? std::string(s) : std::string();
}

// Packs level-2 records and their texts into a caller's buffer: the
// records first, the texts and device modes behind them.
class InfoPacker {
  public:
    // The tail starts behind the whole record array, so with two records the first text lies at
    // offset 2 * sizeof(PRINTER_INFO_2A). The number of records must therefore be known before the
    // first put.
    InfoPacker(LPBYTE buffer, DWORD size, size_t records)
        : m_buffer(buffer), m_size(size), m_tail(records * sizeof(PRINTER_INFO_2A)) {}

    // Appends the texts and the device mode at the tail, then writes the record into its slot.
    // Without a buffer nothing is written but the tail still moves, which is how the needed size
    // is found. The pointers stored are addresses inside the caller's buffer and hold only while
    // it stays where it is.
    void put(size_t index, const PrinterRecord& p) {
        PRINTER_INFO_2A info{};
        info.pPrinterName = string(p.name);
        info.pShareName = string(p.share);
        info.pPortName = string(p.port);
        info.pDriverName = string(p.driver);
        info.pComment = string(p.comment);
        info.pLocation = string(p.location);
        info.pSepFile = string(p.sepFile);
        info.pPrintProcessor = string(p.processor);
        info.pDatatype = string(p.datatype);
        info.pParameters = string(p.parameters);
        info.pDevMode = devMode(p);
        // The local flag is added on the way out and removed by applyFields on the way in, so it
        // is not taken from the caller.
        info.Attributes = p.attributes | PRINTER_ATTRIBUTE_LOCAL;
        info.Priority = p.priority;
        info.DefaultPriority = p.defaultPriority;
        info.StartTime = p.startTime;
        info.UntilTime = p.untilTime;
        info.Status = p.status;
        if (fits())
            std::memcpy(m_buffer + index * sizeof info, &info, sizeof info);
    }
    DWORD needed() const { return static_cast<DWORD>(m_tail); }
    bool fits() const { return m_buffer && m_tail <= m_size; }

  private:
    LPSTR string(const std::string& s) {
        const size_t at = m_tail;
        // The tail moves before the check, so a text that does not fit still counts towards the
        // size. "Lab" takes 4 bytes with its terminator, and an empty text takes 1.
        m_tail += s.size() + 1;
        if (!fits())
            return nullptr;
        std::memcpy(m_buffer + at, s.c_str(), s.size() + 1);
        return reinterpret_cast<LPSTR>(m_buffer + at);
    }
    DEVMODEA* devMode(const PrinterRecord& p) {
        // Rounds the offset up to a multiple of 8 for the structure's alignment: 13 becomes 16,
        // and 16 stays 16. The padding is part of the needed size, and it aligns the address only
        // as far as the buffer itself is aligned.
        m_tail = (m_tail + 7) & ~size_t{7};
        const size_t at = m_tail;
        m_tail += sizeof(DEVMODEA);
        if (!fits())
            return nullptr;
        DEVMODEA dm{};
        vplat::gbkCopyCut(p.name, reinterpret_cast<char*>(dm.dmDeviceName), sizeof dm.dmDeviceName);
        dm.dmSize = sizeof dm;
        // Only the two fields filled below are flagged; the others stay zero. applyFields looks at
        // the same two flags, so this device mode can be handed back unchanged.
        dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE;
        dm.dmOrientation = p.orientation;
        dm.dmPaperSize = p.paperSize;
        std::memcpy(m_buffer + at, &dm, sizeof dm);
        return reinterpret_cast<DEVMODEA*>(m_buffer + at);
    }

    LPBYTE m_buffer;
    DWORD m_size;
    size_t m_tail;
};

BOOL packRecords(const std::vector<PrinterRecord>& records, LPBYTE buffer, DWORD size,
                 LPDWORD needed, LPDWORD returned) {
    // The first pass has no buffer and only measures. The second must put the same records in the
    // same order, because the padding depends on everything before it.
    InfoPacker sizing(nullptr, 0, records.size());
    for (size_t i = 0; i < records.size(); ++i) sizing.put(i, records[i]);
    if (needed)
        *needed = sizing.needed();
    // Zeroed before the size check, so a caller whose buffer is too small sees no records but does
    // get the needed size.
    if (returned)
        *returned = 0;
    if (!buffer || size < sizing.needed()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    InfoPacker packer(buffer, size, records.size());
    for (size_t i = 0; i < records.size(); ++i) packer.put(i, records[i]);
    if (returned)
        *returned = static_cast<DWORD>(records.size());
    return TRUE;
}

// Replaces the texts and numbers outright: a null text clears the old value instead of keeping it.
// The name is not touched, so a printer cannot be renamed this way.
void applyFields(PrinterRecord& p, const PRINTER_INFO_2A& info) {
    p.share = text(info.pShareName);
    p.port = text(info.pPortName);
    p.driver = text(info.pDriverName);
    p.comment = text(info.pComment);
    p.location = text(info.pLocation);
    p.sepFile = text(info.pSepFile);
    p.processor = text(info.pPrintProcessor);
    p.datatype = text(info.pDatatype);
    p.parameters = text(info.pParameters);
    // Local and default are not stored as attributes; the default printer is kept by name in the
    // print state.
    p.attributes = info.Attributes & ~DWORD(PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_DEFAULT);
    p.priority = info.Priority;
    p.defaultPriority = info.DefaultPriority;
    p.startTime = info.StartTime;
    p.untilTime = info.UntilTime;
    p.status = info.Status;
    // Orientation and paper change only when the device mode flags them; otherwise the record
    // keeps what it had.
    if (info.pDevMode && (info.pDevMode->dmFields & DM_ORIENTATION))
        p.orientation = info.pDevMode->dmOrientation;
    if (info.pDevMode && (info.pDevMode->dmFields & DM_PAPERSIZE))
        p.paperSize = info.pDevMode->dmPaperSize;
}

// The parts a printer stands on must be installed.
DWORD checkParts(const PrintState& st, const PrinterRecord& p) {
    if (!st.hasDriver(p.driver))
        return ERROR_UNKNOWN_PRINTER_DRIVER;
    if (!st.hasPort(p.port))
        return ERROR_UNKNOWN_PORT;
    if (!st.processor(p.processor))
        return ERROR_UNKNOWN_PRINTPROCESSOR;
    return ERROR_SUCCESS;
}

// The shared pointer keeps the handle's object alive for the length of a call, even if the handle
// is closed meanwhile.
std::shared_ptr<PrinterHandle> printerOf(HANDLE h) {
    auto p = vplat::findHandleAs<PrinterHandle>(h);
    if (!p)
        SetLastError(ERROR_INVALID_HANDLE);
    return p;
}

}  // namespace

HANDLE AddPrinterA(LPSTR, DWORD level, LPBYTE printer) {
    const auto* info = reinterpret_cast<const PRINTER_INFO_2A*>(printer);
    // A comma or backslash in the name is refused. This also keeps a printer from taking the
    // comma-led name that OpenPrinterA reserves for the port monitor.
    if (level != 2 || !info || !info->pPrinterName || !*info->pPrinterName ||
        std::strpbrk(info->pPrinterName, ",\\")) {
        SetLastError(level != 2 || !info ? ERROR_INVALID_PARAMETER : ERROR_INVALID_PRINTER_NAME);
        return nullptr;
    }
    PrinterRecord record;
    record.name = info->pPrinterName;
    applyFields(record, *info);
    const DWORD err = changePrintState([&](PrintState& st) -> DWORD {
        // Both checks come before the push, so a refused printer leaves the list as it was.
        if (st.printer(record.name))
            return ERROR_PRINTER_ALREADY_EXISTS;
        if (const DWORD bad = checkParts(st, record))
            return bad;
        st.printers.push_back(record);
        return ERROR_SUCCESS;
    });
    if (err != ERROR_SUCCESS)
        return nullptr;
    return vplat::addHandle(std::make_shared<PrinterHandle>(record.name));
}

BOOL OpenPrinterA(LPSTR printerName, HANDLE* printer, PRINTER_DEFAULTSA*) {
    if (!printer || !printerName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *printer = nullptr;
    // Tested before the printers are searched, and it yields a different kind of handle, which
    // printer calls such as GetPrinterA do not take.
    if (vplat::gbkEqualsNoCase(printerName, ",XcvMonitor Local Port")) {
        *printer = vplat::addHandle(std::make_shared<XcvHandle>());
        return TRUE;
    }
    std::string name;
    if (!readPrintState([&](const PrintState& st) {
            for (const PrinterRecord& p : st.printers)
                if (vplat::gbkEqualsNoCase(p.name, printerName))
                    name = p.name;
        }))
        return FALSE;
    // An empty name means no match, since AddPrinterA refuses empty names.
    if (name.empty()) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return FALSE;
    }
    *printer = vplat::addHandle(std::make_shared<PrinterHandle>(name));
    return TRUE;
}

BOOL ClosePrinter(HANDLE printer) {
    // Both kinds of handle that OpenPrinterA gives out are closed here; another kind is refused
    // and left in place.
    if (!vplat::findHandleAs<PrinterHandle>(printer) && !vplat::findHandleAs<XcvHandle>(printer)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    vplat::removeHandle(printer);
    return TRUE;
}

BOOL DeletePrinter(HANDLE printer) {
    auto h = printerOf(printer);
    if (!h)
        return FALSE;
    const DWORD err = changePrintState([&](PrintState& st) -> DWORD {
        for (auto it = st.printers.begin(); it != st.printers.end(); ++it)
            if (vplat::gbkEqualsNoCase(it->name, h->name)) {
                st.printers.erase(it);
                // The handle's name is compared, because the record is already erased and its
                // iterator invalid. No other printer becomes the default, so GetDefaultPrinterA
                // fails until one is set.
                if (vplat::gbkEqualsNoCase(st.defaultPrinter, h->name))
                    st.defaultPrinter.clear();
                return ERROR_SUCCESS;
            }
        return ERROR_INVALID_PRINTER_NAME;
    });
    if (err != ERROR_SUCCESS)
        return FALSE;
    // The key goes only after the state change has succeeded. The result is not looked at, so the
    // deletion stands either way. The handle itself remains until ClosePrinter.
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, printerKey(h->name).c_str());
    return TRUE;
}

BOOL GetPrinterA(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
    auto h = printerOf(printer);
    if (!h)
        return FALSE;
    if (level != 2) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    // The record is copied out, so packing into the caller's buffer happens after the state has
    // been read.
    std::vector<PrinterRecord> found;
    if (!readPrintState([&](const PrintState& st) {
            for (const PrinterRecord& p : st.printers)
                if (vplat::gbkEqualsNoCase(p.name, h->name))
                    found.push_back(p);
        }))
        return FALSE;
    if (found.empty()) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return FALSE;
    }
    return packRecords(found, buffer, size, needed, nullptr);
}

BOOL SetPrinterA(HANDLE printer, DWORD level, LPBYTE printer2, DWORD command) {
    auto h = printerOf(printer);
    if (!h)
        return FALSE;
    const auto* info = reinterpret_cast<const PRINTER_INFO_2A*>(printer2);
    if (level != 2 || !info || command != 0) {
        SetLastError(level != 2 ? ERROR_INVALID_LEVEL : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return changePrintState([&](PrintState& st) -> DWORD {
               PrinterRecord* p = st.printer(h->name);
               if (!p)
                   return ERROR_INVALID_PRINTER_NAME;
               // The changes are made and checked on a copy. A missing driver, port or processor
               // then leaves the stored record whole.
               PrinterRecord changed = *p;
               applyFields(changed, *info);
               if (const DWORD bad = checkParts(st, changed))
                   return bad;
               *p = changed;
               return ERROR_SUCCESS;
           }) == ERROR_SUCCESS;
}

BOOL EnumPrintersA(DWORD flags, LPSTR, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
                   LPDWORD returned) {
    if (level != 2) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    std::vector<PrinterRecord> found;
    if (!readPrintState([&](const PrintState& st) {
            for (const PrinterRecord& p : st.printers)
                if (!(flags & PRINTER_ENUM_DEFAULT) ||
                    vplat::gbkEqualsNoCase(p.name, st.defaultPrinter))
                    found.push_back(p);
        }))
        return FALSE;
    return packRecords(found, buffer, size, needed, returned);
}

BOOL GetDefaultPrinterA(LPSTR buffer, LPDWORD size) {
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string name;
    if (!readPrintState([&](const PrintState& st) { name = st.defaultPrinter; }))
        return FALSE;
    if (name.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    const DWORD want = static_cast<DWORD>(name.size() + 1);
    // The capacity is compared before *size is overwritten with the need. "Office" needs 7 bytes,
    // and a caller that passed too few reads 7 and can try again.
    const bool fits = buffer && *size >= want;
    *size = want;
    if (!fits) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(buffer, name.c_str(), want);
    return TRUE;
}

BOOL SetDefaultPrinterA(LPCSTR printerName) {
    if (!printerName) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return FALSE;
    }
    const DWORD err = changePrintState([&](PrintState& st) -> DWORD {
        const PrinterRecord* p = st.printer(printerName);
        if (!p)
            return ERROR_INVALID_PRINTER_NAME;
        // Stores the record's own spelling rather than the caller's. The windows are told below
        // only once the change has succeeded, by a posted message that does not wait for them.
        st.defaultPrinter = p->name;
        return ERROR_SUCCESS;
    });
    if (err != ERROR_SUCCESS)
        return FALSE;
    ::PostMessageA(HWND_BROADCAST, WM_SETTINGCHANGE, 0, 0);
    return TRUE;
}
