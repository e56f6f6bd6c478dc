#include "foundation/core/Log.h"

#include <cassert>
#include <cstdarg>
#include <cstdio>
#include <string>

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
    int level = kDefaultLevel;
    const char* label = "";  // the thread label; always empty in the client
    VMutex settingsLock;
    VMutex outputLock;
};

// Created on first use and never freed: threads may still log while the
// process ends.
LoggerState& state() {
    static LoggerState* s = new LoggerState;
    return *s;
}

int currentLevel() {
    LoggerState& s = state();
    VLock lock(s.settingsLock);
    return s.level;
}

void appendFormatted(std::string& out, const char* format, va_list args) {
    va_list probe;
    va_copy(probe, args);
    const int n = std::vsnprintf(nullptr, 0, format, probe);
    va_end(probe);
    if (n <= 0)
        return;
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(n) + 1);
    std::vsnprintf(out.data() + at, static_cast<size_t>(n) + 1, format, args);
    out.resize(at + static_cast<size_t>(n));
}

void appendf(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

void appendf(std::string& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    appendFormatted(out, format, args);
    va_end(args);
}

}  // namespace

void(cpLog)(const LogLocation& location, int priority, const char* format, ...) {
    // The level is read and released before the output lock is taken.
    if (priority < 0 || priority > currentLevel() || priority > LAST_PRIORITY)
        return;
    LoggerState& s = state();
    VLock lock(s.outputLock);
    CUTime now;
    now.now();
    std::string line;
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "[%04d-%02d-%02d %02d:%02d:%02d]", now.getYear(),
                  now.getMonth(), now.getDay(), now.getHour(), now.getMinute(), now.getSecond());
    appendf(line, "%s [%5.5ld] %s %s: %s:%d ", stamp, static_cast<long>(VThread::selfId()),
            kPriorityNames[priority], s.label, location.file ? location.file : "", location.line);
    if (format) {
        va_list args;
        va_start(args, format);
        appendFormatted(line, format, args);
        va_end(args);
    }
    line += '\n';
    vplat::writeStderr(line);
}

void cpLogSetPriority(int pri) {
    assert(pri >= 0 && pri <= LAST_PRIORITY);
    if (pri < 0 || pri > LAST_PRIORITY) {
        cpLog(LOG_ERR, "pri >= 0 && pri <= LAST_PRIORITY: level %d ignored", pri);
        return;
    }
    LoggerState& s = state();
    VLock lock(s.settingsLock);
    s.level = pri;
}

void cpLogResetForTesting() {
    LoggerState& s = state();
    VLock lock(s.settingsLock);
    s.level = kDefaultLevel;
}
