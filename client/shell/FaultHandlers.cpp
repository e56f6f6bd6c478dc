/*
 * Turns an unhandled fault of the process into one log line, after which the process ends. Once
 * installFaultHandlers has registered the filter, the filter passes the fields of the exception
 * record to logUnhandledException, which adds a readable text for the code and for the flags. Both
 * lookups return constant strings and allocate nothing.
 */
#include "client/shell/FaultHandlers.h"

#include "foundation/core/Log.h"
#include "platform/win32/Faults.h"

namespace {

struct CodeName {
    DWORD code;
    const char* name;
};

constexpr CodeName kCodeNames[] = {
    {0x80000001u, "由Virtual Alloc建立起来的属性页冲突"},
    {0x80000003u, "调试时中断（INT 3）"},
    {0x80000004u, "单步调试状态(INT 1)"},
    {0xC0000005u, "读写内存冲突"},
    {0xC0000025u, "不可持续异常,程序无法恢复执行,异常处理例程不应处理这个异常"},
    {0xC0000026u, "在异常处理过程中系统使用的代码"},
    {0xC0000094u, "除0错误"},
    {0xC00000FDu, "堆栈溢出或者越界"},
};

}  // namespace

// Searches kCodeNames in order: 0xC0000094 gives the text for a division by zero. A code outside
// the table gets the text for an unknown exception, so the result is never null.
const char* exceptionCodeName(DWORD code) {
    for (const CodeName& entry : kCodeNames)
        if (entry.code == code)
            return entry.name;
    return "未知异常";
}

// The text only describes the flag; the filter returns the same answer for 0 and 1.
const char* exceptionFlagsName(DWORD flags) {
    switch (flags) {
        case 0:
            return "可修复异常";
        case 1:
            return "不可修复异常";
        default:
            return "未知";
    }
}

void logUnhandledException(DWORD code, const void* address, DWORD flags, const void* nested,
                           DWORD parameterCount) {
    // The casts give each argument the type its format letter expects; the address is logged with
    // its low 32 bits only.
    cpLog(LOG_DEBUG,
          "MyUnhandledExceptionFilter ExceptionCode=<%x> Name=<%s> ExceptionAddress=<%x> "
          "ExceptionFlags=<%ld> Name=<%s> ExceptionRecord=<%ld> NumberParameters=<%ld>\n",
          static_cast<unsigned>(code), exceptionCodeName(code),
          static_cast<unsigned>(reinterpret_cast<uintptr_t>(address)), static_cast<long>(flags),
          exceptionFlagsName(flags), static_cast<long>(reinterpret_cast<intptr_t>(nested)),
          static_cast<long>(parameterCount));
}

namespace {

LONG MyUnhandledExceptionFilter(EXCEPTION_POINTERS* info) {
    const EXCEPTION_RECORD* r = info->ExceptionRecord;
    logUnhandledException(r->ExceptionCode, r->ExceptionAddress, r->ExceptionFlags,
                          r->ExceptionRecord, r->NumberParameters);
    // The log flushes each line, so there is nothing left to wait for; the
    // kernel layer then ends the process (a fault is never resumed).
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

void installFaultHandlers() {
    SetUnhandledExceptionFilter(MyUnhandledExceptionFilter);
}
