/*
 * Checks that hardware faults reach the program's exception filter with the platform's codes, and
 * that the process then ends with the status for the signal. Each death test runs a small function
 * in a child process; it installs a filter, causes one fault, and the parent compares exit status
 * and the text the filter wrote to standard error. The remaining tests call the mapping and the
 * per-thread fault stack directly, without a fault.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>

#include "platform/win32/Faults.h"
#include "tests/support/TempFolder.h"

// The fault is the point: the undefined-behaviour checks must let the signal happen.
#define FAULTS_ON_PURPOSE __attribute__((no_sanitize("undefined")))

namespace {

// Writes the record's code and the access parameters, as a filter of the
// program would log them.
LONG reportingFilter(EXCEPTION_POINTERS* info) {
    char line[160];
    const int n = std::snprintf(line, sizeof line, "filter code=%x params=%u signal=%d\n",
                                static_cast<unsigned>(info->ExceptionRecord->ExceptionCode),
                                static_cast<unsigned>(info->ExceptionRecord->NumberParameters),
                                info->ContextRecord->Signal);
    // A plain write to descriptor 2 avoids the buffers of stdio, whose state is unknown after a
    // fault.
    if (n > 0)
        (void)!::write(2, line, static_cast<size_t>(n));
    return EXCEPTION_CONTINUE_EXECUTION;  // asks to resume: the process ends anyway
}

// Faults a second time while the first fault is being handled. The text written before it proves
// that the filter was entered; the return is not reached.
FAULTS_ON_PURPOSE LONG faultingFilter(EXCEPTION_POINTERS*) {
    (void)!::write(2, "filter entered\n", 15);
    volatile int* nowhere = nullptr;
    *nowhere = 2;
    return EXCEPTION_EXECUTE_HANDLER;
}

// Volatile: a result nobody reads would let the fault be optimised away.
volatile int g_sink = 0;

FAULTS_ON_PURPOSE void writeNull() {
    SetUnhandledExceptionFilter(reportingFilter);
    volatile int* p = nullptr;
    *p = 1;
}

FAULTS_ON_PURPOSE void divideByZero() {
    SetUnhandledExceptionFilter(reportingFilter);
    // Volatile operands keep the compiler from working out the division beforehand, so that it
    // happens at run time.
    volatile int ten = 10;
    volatile int zero = 0;
    g_sink = ten / zero;
}

void illegalInstruction() {
    SetUnhandledExceptionFilter(reportingFilter);
    __builtin_trap();
}

void busError(const std::string& path) {
    SetUnhandledExceptionFilter(reportingFilter);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    // A mapping beyond the end of an empty file: touching it is a bus error.
    auto* p = static_cast<volatile char*>(
        ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    g_sink = p[0];
}

// Recursing without end is the point here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winfinite-recursion"
int deeper(int n) {
    // Each call takes at least 1 KB of stack, so the end comes soon. Reading pad after the inner
    // call keeps that call from becoming a jump that reuses the frame.
    volatile char pad[1024];
    pad[0] = static_cast<char>(n);
    return deeper(n + 1) + pad[0];
}
#pragma GCC diagnostic pop

void overflowStack() {
    SetUnhandledExceptionFilter(reportingFilter);
    g_sink = deeper(0);
}

FAULTS_ON_PURPOSE void faultInTheFilter() {
    SetUnhandledExceptionFilter(faultingFilter);
    volatile int* p = nullptr;
    *p = 1;
}

TEST(FaultsDeathTest, ABadWriteReachesTheFilterAsAnAccessViolationAndEndsTheProcess) {
    // The two parameters are those of an access violation, the kind of access and the address;
    // signal 11 is SIGSEGV.
    EXPECT_EXIT(writeNull(), ::testing::ExitedWithCode(vplat::faultExitStatus(SIGSEGV)),
                "filter code=c0000005 params=2 signal=11");
}

TEST(FaultsDeathTest, AnIntegerDivisionByZeroHasItsCode) {
    EXPECT_EXIT(divideByZero(), ::testing::ExitedWithCode(vplat::faultExitStatus(SIGFPE)),
                "filter code=c0000094");
}

TEST(FaultsDeathTest, AnIllegalInstructionHasItsCode) {
    EXPECT_EXIT(illegalInstruction(), ::testing::ExitedWithCode(vplat::faultExitStatus(SIGILL)),
                "filter code=c000001d");
}

// A page that cannot be brought in from its file is SIGBUS here and an in-page error to the
// filter.
TEST(FaultsDeathTest, ABusErrorIsAnInPageError) {
    testsupport::TempFolder temp;
    EXPECT_EXIT(busError(temp.path() + "/empty"),
                ::testing::ExitedWithCode(vplat::faultExitStatus(SIGBUS)), "filter code=c0000006");
}

// The faulting stack has no room left for a handler, so this passes only if the handler runs on a
// separate stack. The signal is SIGSEGV as for a bad write; the code in the text is what tells the
// two apart.
TEST(FaultsDeathTest, AStackOverflowStillReachesTheFilterOnItsOwnStack) {
    EXPECT_EXIT(overflowStack(), ::testing::ExitedWithCode(vplat::faultExitStatus(SIGSEGV)),
                "filter code=c00000fd");
}

// The expected status is still that of SIGSEGV. Were the second fault led into the filter again,
// the process could loop instead of ending.
TEST(FaultsDeathTest, AFaultInsideTheFilterEndsTheProcessAtOnce) {
    EXPECT_EXIT(faultInTheFilter(), ::testing::ExitedWithCode(vplat::faultExitStatus(SIGSEGV)),
                "filter entered");
}

TEST(FaultsTest, SignalsMapToThePlatformsCodes) {
    // Addresses around a stack pointer, never read.
    char stack[16] = {};
    const void* sp = stack;
    const auto at = reinterpret_cast<uintptr_t>(stack);
    // An address 100 bytes below the stack pointer or 4096 above it counts as a stack overflow,
    // while null, far from the stack, is an ordinary access violation under the same signal.
    const auto* below = reinterpret_cast<const char*>(at - 100);
    const auto* above = reinterpret_cast<const char*>(at + 4096);
    EXPECT_EQ(vplat::faultCodeOf(SIGSEGV, SEGV_MAPERR, nullptr, sp), EXCEPTION_ACCESS_VIOLATION);
    EXPECT_EQ(vplat::faultCodeOf(SIGSEGV, SEGV_MAPERR, below, sp), EXCEPTION_STACK_OVERFLOW);
    EXPECT_EQ(vplat::faultCodeOf(SIGSEGV, SEGV_MAPERR, above, sp), EXCEPTION_STACK_OVERFLOW);
    EXPECT_EQ(vplat::faultCodeOf(SIGBUS, BUS_ADRALN, nullptr, sp), EXCEPTION_DATATYPE_MISALIGNMENT);
    EXPECT_EQ(vplat::faultCodeOf(SIGFPE, FPE_INTDIV, nullptr, sp), EXCEPTION_INT_DIVIDE_BY_ZERO);
    EXPECT_EQ(vplat::faultCodeOf(SIGFPE, FPE_FLTDIV, nullptr, sp), EXCEPTION_FLT_DIVIDE_BY_ZERO);
    EXPECT_EQ(vplat::faultCodeOf(SIGILL, ILL_PRVOPC, nullptr, sp), EXCEPTION_PRIV_INSTRUCTION);
    // A signal that is no fault maps to zero.
    EXPECT_EQ(vplat::faultCodeOf(SIGTERM, 0, nullptr, sp), 0u);
}

}  // namespace

namespace {

void overflowOnAThreadPreparedForFaults() {
    SetUnhandledExceptionFilter(reportingFilter);
    pthread_t t;
    pthread_create(
        &t, nullptr,
        [](void*) -> void* {
            // An alternate signal stack belongs to one thread, so the one of the main thread does
            // not help here; without this call the overflow would leave the handler nowhere to
            // run.
            vplat::prepareThreadForFaults();
            g_sink = deeper(0);
            return nullptr;
        },
        nullptr);
    // Not expected to return, as the overflow ends the whole process.
    pthread_join(t, nullptr);
}

TEST(FaultsDeathTest, AThreadWithItsOwnFaultStackReportsItsOverflow) {
    EXPECT_EXIT(overflowOnAThreadPreparedForFaults(),
                ::testing::ExitedWithCode(vplat::faultExitStatus(SIGSEGV)), "filter code=c00000fd");
}

TEST(FaultsTest, AThreadsFaultStackIsFreedWhenItsWorkIsDone) {
    // Runs on a thread of its own, so that the signal stack of the test's main thread stays as it
    // was.
    std::thread([] {
        // A sanitizer may have given the thread a stack already; that one stays.
        stack_t before{};
        sigaltstack(nullptr, &before);
        vplat::prepareThreadForFaults();
        stack_t now{};
        sigaltstack(nullptr, &now);
        EXPECT_FALSE(now.ss_flags & SS_DISABLE);
        vplat::releaseThreadFaultStack();
        sigaltstack(nullptr, &now);
        // Compares with the state before: normally disabled again, but still enabled if a
        // sanitizer's stack was there first.
        EXPECT_EQ(now.ss_flags & SS_DISABLE, before.ss_flags & SS_DISABLE);
    }).join();
}

}  // namespace
