#include "printer/ServiceControl.h"

#include "platform/spool/Spool.h"
#include "platform/win32/Clock.h"
#include "printer/TambletLog.h"

namespace {

// Polls the status until it reaches the state, the query fails or the wait
// is over (false, logged): first after firstWaitMs, then after the wait hint and stepMs. A
// service already in the state is not waited for.
bool awaitState(SC_HANDLE service, DWORD state, int firstWaitMs, int stepMs, const char* name) {
    SERVICE_STATUS status{};
    if (!QueryServiceStatus(service, &status) || status.dwCurrentState == state)
        return true;
    int waited = 0;
    for (int next = firstWaitMs;; next = static_cast<int>(status.dwWaitHint) + stepMs) {
        if (waited + next > kServiceWaitMs) {
            LogText("service wait timed out", name);
            return false;
        }
        ::Sleep(static_cast<DWORD>(next));
        waited += next;
        if (!QueryServiceStatus(service, &status) || status.dwCurrentState == state)
            return true;
    }
}

}  // namespace

bool StartServiceAndWait(const char* name) {
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
    if (!manager)
        return false;
    SC_HANDLE service = OpenServiceA(manager, name, SERVICE_ALL_ACCESS);
    bool started = false;
    if (service) {
        started = StartServiceA(service, 0, nullptr) != FALSE;
        SERVICE_STATUS status{};
        const int hint = QueryServiceStatus(service, &status) ? int(status.dwWaitHint) : 0;
        started = awaitState(service, SERVICE_RUNNING, hint + 500, 500, name) && started;
        CloseServiceHandle(service);
    }
    CloseServiceHandle(manager);
    return started;
}

bool StopServiceAndWait(const char* name) {
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
    if (!manager)
        return false;
    SC_HANDLE service = OpenServiceA(manager, name, SERVICE_ALL_ACCESS);
    bool stopped = false;
    if (service) {
        SERVICE_STATUS status{};
        stopped = ControlService(service, SERVICE_CONTROL_STOP, &status) != FALSE;
        stopped = stopped && awaitState(service, SERVICE_STOPPED, 1000, 500, name);
        CloseServiceHandle(service);
    }
    CloseServiceHandle(manager);
    return stopped;
}

bool RestartService(const char* name) {
    StopServiceAndWait(name);
    StartServiceAndWait(name);
    return true;
}
