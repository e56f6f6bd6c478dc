// Faults as signals: SIGSEGV, SIGBUS, SIGFPE and SIGILL on an alternate
// stack, made into an exception record for the top-level filter, after which
// the process ends.
#include "platform/win32/Faults.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

namespace {

std::atomic<LPTOP_LEVEL_EXCEPTION_FILTER> g_filter{nullptr};
std::atomic<bool> g_inFault{false};
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
// Faults whose address lies this close to the stack pointer are taken for
// a stack overflow.
constexpr uintptr_t kStackReach = 64 * 1024;
constexpr size_t kAltStackSize = 64 * 1024;
// The filter logs and may wait; one that hangs (a lock the fault left held)
// must not keep the process alive.
constexpr unsigned kFilterSeconds = 10;

const void* stackPointerOf(const void* context) {
#if defined(__x86_64__)
    return reinterpret_cast<const void*>(
        static_cast<const ucontext_t*>(context)->uc_mcontext.gregs[REG_RSP]);
#elif defined(__aarch64__)
    return reinterpret_cast<const void*>(static_cast<const ucontext_t*>(context)->uc_mcontext.sp);
#else
    (void)context;
    return nullptr;
#endif
}

const void* instructionOf(const void* context) {
#if defined(__x86_64__)
    return reinterpret_cast<const void*>(
        static_cast<const ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return reinterpret_cast<const void*>(static_cast<const ucontext_t*>(context)->uc_mcontext.pc);
#else
    (void)context;
    return nullptr;
#endif
}

void onFault(int signal, siginfo_t* info, void* context) {
    // A fault while handling one ends the process now.
    if (g_inFault.exchange(true))
        _exit(vplat::faultExitStatus(signal));
    alarm(kFilterSeconds);
    EXCEPTION_RECORD record{};
    CONTEXT ctx{};
    ctx.InstructionPointer = reinterpret_cast<ULONG_PTR>(instructionOf(context));
    ctx.StackPointer = reinterpret_cast<ULONG_PTR>(stackPointerOf(context));
    ctx.Signal = signal;
    record.ExceptionCode =
        vplat::faultCodeOf(signal, info ? info->si_code : 0, info ? info->si_addr : nullptr,
                           reinterpret_cast<const void*>(ctx.StackPointer));
    record.ExceptionAddress = reinterpret_cast<LPVOID>(ctx.InstructionPointer);
    if (record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION && info) {
        record.NumberParameters = 2;
        record.ExceptionInformation[1] = reinterpret_cast<ULONG_PTR>(info->si_addr);
    }
    EXCEPTION_POINTERS pointers{&record, &ctx};
    if (LPTOP_LEVEL_EXCEPTION_FILTER filter = g_filter.load())
        filter(&pointers);
    // Whatever the filter answered: never back into the fault.
    _exit(vplat::faultExitStatus(signal));
}

void installHandlers(bool on) {
    for (int s : kSignals) {
        struct sigaction sa {};
        sigemptyset(&sa.sa_mask);
        if (on) {
            sa.sa_sigaction = onFault;
            // Not deferred: a fault inside the filter comes back here and
            // ends the process instead of the kernel's default.
            sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
        } else {
            sa.sa_handler = SIG_DFL;
        }
        sigaction(s, &sa, nullptr);
    }
}

}  // namespace

DWORD vplat::faultCodeOf(int signal, int signalCode, const void* address,
                         const void* stackPointer) {
    switch (signal) {
        case SIGSEGV: {
            const auto a = reinterpret_cast<uintptr_t>(address);
            const auto sp = reinterpret_cast<uintptr_t>(stackPointer);
            // The guard page is hit by pushes below the stack pointer and by
            // writes into a new frame above it.
            if (sp && a < sp + kStackReach && a + kStackReach > sp)
                return EXCEPTION_STACK_OVERFLOW;
            return EXCEPTION_ACCESS_VIOLATION;
        }
        case SIGBUS:
            return signalCode == BUS_ADRALN ? EXCEPTION_DATATYPE_MISALIGNMENT
                                            : EXCEPTION_IN_PAGE_ERROR;
        case SIGFPE:
            switch (signalCode) {
                case FPE_INTDIV:
                    return EXCEPTION_INT_DIVIDE_BY_ZERO;
                case FPE_INTOVF:
                    return EXCEPTION_INT_OVERFLOW;
                case FPE_FLTDIV:
                    return EXCEPTION_FLT_DIVIDE_BY_ZERO;
                case FPE_FLTOVF:
                    return EXCEPTION_FLT_OVERFLOW;
                default:
                    return EXCEPTION_FLT_INVALID_OPERATION;
            }
        case SIGILL:
            return signalCode == ILL_PRVOPC ? EXCEPTION_PRIV_INSTRUCTION
                                            : EXCEPTION_ILLEGAL_INSTRUCTION;
        default:
            return 0;
    }
}

namespace {
// The alternate stack this layer gave the thread, freed when it ends.
thread_local void* t_altStack = nullptr;
}  // namespace

void vplat::prepareThreadForFaults() {
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE))
        return;
    void* memory =
        mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return;
    stack_t alt{};
    alt.ss_sp = memory;
    alt.ss_size = kAltStackSize;
    if (sigaltstack(&alt, nullptr) != 0) {
        munmap(memory, kAltStackSize);
        return;
    }
    t_altStack = memory;
}

void vplat::releaseThreadFaultStack() {
    if (!t_altStack)
        return;
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    if (sigaltstack(&off, nullptr) == 0)
        munmap(t_altStack, kAltStackSize);
    t_altStack = nullptr;
}

LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter) {
    const LPTOP_LEVEL_EXCEPTION_FILTER previous = g_filter.exchange(filter);
    if (filter)
        vplat::prepareThreadForFaults();
    installHandlers(filter != nullptr);
    return previous;
}
