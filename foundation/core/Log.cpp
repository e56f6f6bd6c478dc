#include "foundation/core/Log.h"

#include <pthread.h>

#include <atomic>
#include <cassert>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "foundation/core/LocalTime.h"
#include "foundation/core/ThreadIf.h"
#include "foundation/core/VMutex.h"
#include "platform/win32/Console.h"

namespace {

constexpr int kDefaultLevel = LOG_ERR;

const char* const kPriorityNames[LAST_PRIORITY + 1] = {
    "EMRG", "ALRT", "CRIT", "ERR ", "WARN", "NOTC", "INFO", "DBUG", "DSTK", "DOP ", "DHB ",
};

struct LoggerState {
    // Atomic, not locked: every call reads it, most to write nothing.
    std::atomic<int> level{kDefaultLevel};
    const char* label = "";  // the thread label; always empty in the client
    VMutex outputLock;
};

// The calling thread's id, asked of the system once per thread (a system
// call costs more than the rest of a line); a child of fork asks again.
thread_local DWORD t_threadId = 0;

DWORD threadId() {
    if (t_threadId == 0)
        t_threadId = VThread::selfId();
    return t_threadId;
}

// Created on first use and never freed: threads may still log while the
// process ends.
LoggerState& state() {
    static LoggerState* s = [] {
        pthread_atfork(nullptr, nullptr, [] { t_threadId = 0; });
        return new LoggerState;
    }();
    return *s;
}

int currentLevel() {
    return state().level.load(std::memory_order_relaxed);
}

// Decimal digits of u, at least minDigits of them (leading zeros), as
// printf's %0<n>d and %.<n>ld write a value that is not negative; the end of
// what was written.
char* putNumber(char* p, unsigned long u, int minDigits) {
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0);
    while (n < minDigits) digits[n++] = '0';
    while (n > 0) *p++ = digits[--n];
    return p;
}

char* putText(char* p, const char* text) {
    const size_t n = std::strlen(text);
    std::memcpy(p, text, n);
    return p + n;
}

// A line names its source without the extension ("Client:42").
std::string_view sourceStem(const char* file) {
    if (!file)
        return {};
    std::string_view name(file);
    const size_t dot = name.rfind('.');
    return dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
}

// The head of a line into out, as "[%04d-%02d-%02d %02d:%02d:%02d] [%5.5ld]
// %s %s: %s:%d " formats it; by hand, as every line needs one, unless it
// might not fit. Its length as snprintf counts it (cut to fit size).
int formatHead(char* out, size_t size, int priority, const char* label,
               const LogLocation& location) {
    CUTime now;
    now.now();
    const std::string_view file = sourceStem(location.file);
    // Numbers of at most 20 characters each, the texts, the punctuation.
    const size_t need = 9 * 20 + std::strlen(label) + file.size() + 32;
    if (need >= size)
        return std::snprintf(out, size, "[%04d-%02d-%02d %02d:%02d:%02d] [%5.5ld] %s %s: %.*s:%d ",
                             now.getYear(), now.getMonth(), now.getDay(), now.getHour(),
                             now.getMinute(), now.getSecond(), static_cast<long>(threadId()),
                             kPriorityNames[priority], label, static_cast<int>(file.size()),
                             file.data(), location.line);
    char* p = out;
    *p++ = '[';
    p = putNumber(p, now.getYear(), 4);
    *p++ = '-';
    p = putNumber(p, now.getMonth(), 2);
    *p++ = '-';
    p = putNumber(p, now.getDay(), 2);
    *p++ = ' ';
    p = putNumber(p, now.getHour(), 2);
    *p++ = ':';
    p = putNumber(p, now.getMinute(), 2);
    *p++ = ':';
    p = putNumber(p, now.getSecond(), 2);
    p = putText(p, "] [");
    p = putNumber(p, threadId(), 5);
    p = putText(p, "] ");
    p = putText(p, kPriorityNames[priority]);
    *p++ = ' ';
    p = putText(p, label);
    p = putText(p, ": ");
    std::memcpy(p, file.data(), file.size());
    p += file.size();
    *p++ = ':';
    if (location.line < 0)
        *p++ = '-';
    p = putNumber(p,
                  location.line < 0 ? 0UL - static_cast<unsigned long>(location.line)
                                    : static_cast<unsigned long>(location.line),
                  1);
    *p++ = ' ';
    *p = '\0';
    return static_cast<int>(p - out);
}

}  // namespace

void(cpLog)(const LogLocation& location, int priority, const char* format, ...) {
    // The level is read and released before the output lock is taken.
    if (priority < 0 || priority > currentLevel() || priority > LAST_PRIORITY)
        return;
    LoggerState& s = state();
    VLock lock(s.outputLock);
    // One formatting pass into a buffer on the stack when the line fits (the
    // server link writes several lines every turn); longer lines are
    // formatted again at their size.
    char buf[1024];
    int head = formatHead(buf, sizeof buf, priority, s.label, location);
    if (head < 0)
        head = 0;
    va_list args;
    va_start(args, format);
    if (static_cast<size_t>(head) < sizeof buf) {
        va_list probe;
        va_copy(probe, args);
        const size_t room = sizeof buf - static_cast<size_t>(head);
        const int n = format ? std::vsnprintf(buf + head, room, format, probe) : 0;
        va_end(probe);
        const size_t body = n > 0 ? static_cast<size_t>(n) : 0;
        if (body < room) {
            buf[static_cast<size_t>(head) + body] = '\n';
            vplat::writeStderr(std::string_view(buf, static_cast<size_t>(head) + body + 1));
            va_end(args);
            return;
        }
    }
    std::string line;
    if (static_cast<size_t>(head) < sizeof buf) {
        line.assign(buf, static_cast<size_t>(head));
    } else {
        line.resize(static_cast<size_t>(head) + 1);
        formatHead(line.data(), line.size(), priority, s.label, location);
        line.resize(static_cast<size_t>(head));
    }
    if (format) {
        va_list probe;
        va_copy(probe, args);
        const int n = std::vsnprintf(nullptr, 0, format, probe);
        va_end(probe);
        if (n > 0) {
            line.resize(static_cast<size_t>(head) + static_cast<size_t>(n) + 1);
            std::vsnprintf(line.data() + head, static_cast<size_t>(n) + 1, format, args);
            line.resize(static_cast<size_t>(head) + static_cast<size_t>(n));
        }
    }
    va_end(args);
    line += '\n';
    vplat::writeStderr(line);
}

void cpLogSetPriority(int pri) {
    assert(pri >= 0 && pri <= LAST_PRIORITY);
    if (pri < 0 || pri > LAST_PRIORITY) {
        cpLog(LOG_ERR, "pri >= 0 && pri <= LAST_PRIORITY: level %d ignored", pri);
        return;
    }
    state().level.store(pri, std::memory_order_relaxed);
}

void cpLogResetForTesting() {
    state().level.store(kDefaultLevel, std::memory_order_relaxed);
}
