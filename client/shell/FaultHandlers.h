// What the client does with a fault of its own code (a bad memory access, a
// division by zero, ...): the log line naming the fault, then the end of
// the process. A fault is never resumed, so one that recurs cannot loop.
#pragma once

#include "platform/win32/Types.h"

// The texts the log line gives the fault's code and flags.
const char* exceptionCodeName(DWORD code);
const char* exceptionFlagsName(DWORD flags);

// Logs "MyUnhandledExceptionFilter ExceptionCode=<...> ..." for the fault.
void logUnhandledException(DWORD code, const void* address, DWORD flags, const void* nested,
                           DWORD parameterCount);

// Installs the process's handlers; start-up's second step.
void installFaultHandlers();
