// The spooler service: its state lives with the print system's, so a stop
// in one process holds for every other.
#include "platform/spool/PrintStore.h"
#include "platform/spool/Spool.h"
#include "platform/spool/SpoolHandles.h"
#include "platform/win32/Gbk.h"
#include "platform/win32/LastError.h"

using namespace vplat::spool;

namespace {

// The manager and the service share one handle type, told apart by the flag. A service handle
// passed where the manager is wanted therefore fails like a handle of another type.
std::shared_ptr<ServiceHandle> serviceOf(SC_HANDLE h, bool manager) {
    auto s = vplat::findHandleAs<ServiceHandle>(h);
    if (!s || s->manager != manager) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return s;
}

// The comparison and the change happen in the same callback, so of two callers starting a stopped
// spooler one succeeds and the other gets alreadyError.
BOOL setRunning(bool running, DWORD alreadyError) {
    return changePrintState([&](PrintState& st) -> DWORD {
               if (st.spoolerRunning == running)
                   return alreadyError;
               st.spoolerRunning = running;
               return ERROR_SUCCESS;
           }) == ERROR_SUCCESS;
}

// Clears the whole record first, so the exit codes, check point and wait hint are 0.
void fillStatus(SERVICE_STATUS* status, bool running) {
    *status = SERVICE_STATUS{};
    status->dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    status->dwCurrentState = running ? SERVICE_RUNNING : SERVICE_STOPPED;
    status->dwControlsAccepted = running ? 1u : 0u;
}

}  // namespace

SC_HANDLE OpenSCManagerA(LPCSTR machineName, LPCSTR, DWORD) {
    // A null or empty name means this machine; any other name is answered as a server that cannot
    // be reached.
    if (machineName && *machineName) {
        SetLastError(RPC_S_SERVER_UNAVAILABLE);
        return nullptr;
    }
    return vplat::addHandle(std::make_shared<ServiceHandle>(true));
}

SC_HANDLE OpenServiceA(SC_HANDLE manager, LPCSTR serviceName, DWORD) {
    if (!serviceOf(manager, true))
        return nullptr;
    if (!serviceName || !vplat::gbkEqualsNoCase(serviceName, "spooler")) {
        SetLastError(ERROR_SERVICE_DOES_NOT_EXIST);
        return nullptr;
    }
    return vplat::addHandle(std::make_shared<ServiceHandle>(false));
}

BOOL StartServiceA(SC_HANDLE service, DWORD, LPCSTR*) {
    // The handle is checked first; when it is wrong, setRunning is not called and the error from
    // serviceOf stands.
    return serviceOf(service, false) && setRunning(true, ERROR_SERVICE_ALREADY_RUNNING);
}

BOOL ControlService(SC_HANDLE service, DWORD control, SERVICE_STATUS* status) {
    if (!serviceOf(service, false))
        return FALSE;
    if (control != SERVICE_CONTROL_STOP) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Stopping a stopped spooler fails here, and the caller's status record is left as it was.
    if (!setRunning(false, ERROR_SERVICE_NOT_ACTIVE))
        return FALSE;
    // The status is optional and needs no second read of the state, since the stop has just
    // succeeded.
    if (status)
        fillStatus(status, false);
    return TRUE;
}

BOOL QueryServiceStatus(SC_HANDLE service, SERVICE_STATUS* status) {
    if (!serviceOf(service, false) || !status) {
        // A null status replaces the handle's error, so with both arguments wrong the caller sees
        // ERROR_INVALID_PARAMETER.
        if (!status)
            SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    bool running = false;
    // The flag is copied out inside the callback and used afterwards; a failed read leaves *status
    // unchanged.
    if (!readPrintState([&](const PrintState& st) { running = st.spoolerRunning; }))
        return FALSE;
    fillStatus(status, running);
    return TRUE;
}

BOOL CloseServiceHandle(SC_HANDLE handle) {
    // Accepts manager and service handles alike, but not the print system's other handles, such as
    // a printer's, which have types of their own.
    if (!vplat::findHandleAs<ServiceHandle>(handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    vplat::removeHandle(handle);
    return TRUE;
}
