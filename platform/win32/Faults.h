// Structured faults as the kernel layer gives them: the signals of a bad
// memory access, a bus error, an arithmetic fault and an illegal instruction
// reach the process's top-level filter as an exception record with the
// platform's code, on an alternate stack (so that a stack overflow still
// gets there). After the filter the process ends: a fault is never resumed,
// so one that recurs cannot loop, and a fault inside the filter ends the
// process at once.
#pragma once

#include "platform/win32/Types.h"

#define EXCEPTION_DATATYPE_MISALIGNMENT 0x80000002u
#define EXCEPTION_ACCESS_VIOLATION 0xC0000005u
#define EXCEPTION_IN_PAGE_ERROR 0xC0000006u
#define EXCEPTION_ILLEGAL_INSTRUCTION 0xC000001Du
#define EXCEPTION_FLT_DIVIDE_BY_ZERO 0xC000008Eu
#define EXCEPTION_FLT_INVALID_OPERATION 0xC0000090u
#define EXCEPTION_FLT_OVERFLOW 0xC0000091u
#define EXCEPTION_INT_DIVIDE_BY_ZERO 0xC0000094u
#define EXCEPTION_INT_OVERFLOW 0xC0000095u
#define EXCEPTION_PRIV_INSTRUCTION 0xC0000096u
#define EXCEPTION_STACK_OVERFLOW 0xC00000FDu

#define EXCEPTION_NONCONTINUABLE 0x1

#define EXCEPTION_EXECUTE_HANDLER 1
#define EXCEPTION_CONTINUE_SEARCH 0
#define EXCEPTION_CONTINUE_EXECUTION (-1)

#define EXCEPTION_MAXIMUM_PARAMETERS 15

struct EXCEPTION_RECORD {
    DWORD ExceptionCode;
    DWORD ExceptionFlags;
    EXCEPTION_RECORD* ExceptionRecord;  // a nested record; none here
    LPVOID ExceptionAddress;            // the faulting instruction
    DWORD NumberParameters;
    // Access violations: [0] 0 read, 1 write, 8 execute (0 when the
    // kernel does not tell); [1] the address that was accessed.
    ULONG_PTR ExceptionInformation[EXCEPTION_MAXIMUM_PARAMETERS];
};

// The processor state at the fault, as far as this layer keeps it.
struct CONTEXT {
    ULONG_PTR InstructionPointer;
    ULONG_PTR StackPointer;
    int Signal;  // the signal it came as
};

struct EXCEPTION_POINTERS {
    EXCEPTION_RECORD* ExceptionRecord;
    CONTEXT* ContextRecord;
};

using LPTOP_LEVEL_EXCEPTION_FILTER = LONG (*)(EXCEPTION_POINTERS* info);

// Installs the filter (nullptr removes it: faults then end the process with
// the signal's own default) and the signal handlers with an alternate stack
// for the calling thread; returns the previous filter. User-interface
// threads and the foundation's threads get an alternate stack of their own
// when they start; other threads that overflow their stack end without
// reaching the filter.
LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter);

namespace vplat {

// The platform's exception code of a signal (si_code and the addresses as
// the kernel gave them); 0 for a signal that is no fault.
DWORD faultCodeOf(int signal, int signalCode, const void* address, const void* stackPointer);

// Gives the calling thread an alternate stack for the fault handlers (the
// thread starters call it); harmless when it has one. The thread frees it
// with releaseThreadFaultStack when its work is done.
void prepareThreadForFaults();
void releaseThreadFaultStack();

// The exit status of a process that ended after a fault: 128 + the signal,
// as a shell reports a death by the signal.
inline int faultExitStatus(int signal) {
    return 128 + signal;
}

}  // namespace vplat
