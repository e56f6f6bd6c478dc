// Ports of the local port monitor, configured through its XcvData commands.
#include <cstring>

#include "platform/spool/PrintStore.h"
#include "platform/spool/Spool.h"
#include "platform/spool/SpoolHandles.h"
#include "platform/spool/Utf16.h"
#include "platform/win32/Gbk.h"
#include "platform/win32/LastError.h"

using namespace vplat::spool;

namespace {

bool sameCommand(const char16_t* a, const char16_t* b) {
    return std::u16string_view(a) == std::u16string_view(b);
}

DWORD addPort(PrintState& st, const std::string& name) {
    if (st.hasPort(name))
        return ERROR_ALREADY_EXISTS;
    st.ports.push_back(name);
    return ERROR_SUCCESS;
}

DWORD deletePort(PrintState& st, const std::string& name) {
    for (const PrinterRecord& p : st.printers)
        if (vplat::gbkEqualsNoCase(p.port, name))
            return ERROR_BUSY;
    for (auto it = st.ports.begin(); it != st.ports.end(); ++it)
        if (vplat::gbkEqualsNoCase(*it, name)) {
            st.ports.erase(it);
            return ERROR_SUCCESS;
        }
    return ERROR_UNKNOWN_PORT;
}

}  // namespace

BOOL XcvDataW(HANDLE xcv, const char16_t* dataName, LPBYTE input, DWORD inputSize, LPBYTE, DWORD,
              LPDWORD needed, LPDWORD status) {
    if (!vplat::findHandleAs<XcvHandle>(xcv)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const bool add = dataName && sameCommand(dataName, u"AddPort");
    const bool del = dataName && sameCommand(dataName, u"DeletePort");
    if ((!add && !del) || !status || !input || inputSize < 2) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (needed)
        *needed = 0;
    std::u16string wide(inputSize / 2, u'\0');
    std::memcpy(wide.data(), input, wide.size() * 2);
    wide.resize(std::u16string_view(wide.c_str()).size());
    const std::string name = utf16ToGbk(wide);
    if (name.empty()) {
        *status = ERROR_INVALID_PARAMETER;
        return TRUE;
    }
    // The command ran; its own answer is the status.
    const DWORD err = changePrintState(
        [&](PrintState& st) { return add ? addPort(st, name) : deletePort(st, name); });
    *status = err;
    return TRUE;
}

std::vector<std::string> vplat::spool::portNames() {
    std::vector<std::string> out;
    readPrintState([&](const PrintState& st) { out = st.ports; });
    return out;
}
