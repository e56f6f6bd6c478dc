// The spooler service through the local service control manager. Waits go
// through the one clock and give up after kServiceWaitMs.
#pragma once

constexpr int kServiceWaitMs = 30000;

// Starts the service and waits until it runs; true when the start call
// worked and the service came up within the wait (a time-out is logged).
bool StartServiceAndWait(const char* name);
// Asks the service to stop and waits until it has; true when the request
// worked and the service stopped within the wait.
bool StopServiceAndWait(const char* name);
// Stop, then start; always true.
bool RestartService(const char* name);
