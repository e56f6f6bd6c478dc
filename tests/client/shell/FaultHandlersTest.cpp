/*
 * Lets a child process write through a null pointer and checks that the installed handler logs the
 * fault and ends the process with the expected status.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include "client/shell/FaultHandlers.h"
#include "foundation/core/Log.h"
#include "platform/win32/Faults.h"

namespace {

// The fault is the point: the undefined-behaviour checks must let the signal happen.
__attribute__((no_sanitize("undefined"))) void faultOnPurpose() {
    cpLogSetPriority(LAST_PRIORITY);
    installFaultHandlers();
    volatile int* nowhere = nullptr;
    *nowhere = 7;
}

TEST(FaultHandlersDeathTest, AProcessThatFaultsLogsTheCodeLineAndEnds) {
    // c0000005 is the Windows access violation code, whose two parameters are the access kind and
    // the address.
    EXPECT_EXIT(faultOnPurpose(), ::testing::ExitedWithCode(vplat::faultExitStatus(SIGSEGV)),
                "MyUnhandledExceptionFilter ExceptionCode=<c0000005> Name=<.*> "
                "ExceptionAddress=<[0-9a-f]+> ExceptionFlags=<0> Name=<.*> ExceptionRecord=<0> "
                "NumberParameters=<2>");
}

}  // namespace
