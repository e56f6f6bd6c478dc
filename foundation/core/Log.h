// The client's diagnostic log: one line a call on the standard error stream,
// flushed at once, with the source file and line of the call, a priority and
// a printf-style message. Any thread.
#pragma once

// Priorities, most urgent first; a line is written when 0 <= priority <= level.
#define LOG_EMERG 0
#define LOG_ALERT 1
#define LOG_CRIT 2
#define LOG_ERR 3
#define LOG_WARNING 4
#define LOG_NOTICE 5
#define LOG_INFO 6
#define LOG_DEBUG 7
#define LOG_DEBUG_STACK 8
#define LOG_DEBUG_OPER 9
#define LOG_DEBUG_HB 10
#define LAST_PRIORITY 10

struct LogLocation {
    const char* file;  // the base name of the source file
    int line;
};

// Writes one line when 0 <= priority <= the level; nothing otherwise.
void(cpLog)(const LogLocation& location, int priority, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Sets the one process-wide level (3 until first set; the last setter wins).
// A level outside 0..LAST_PRIORITY is a programming error: it asserts, and in
// a build without asserts it is logged and ignored.
void cpLogSetPriority(int level);

// Puts the level back to its state before the first cpLogSetPriority.
void cpLogResetForTesting();

// The call site's form: cpLog(LOG_INFO, "connected to %s:%d", host, port);
#define cpLog(priority, ...) (cpLog)(LogLocation{__FILE_NAME__, __LINE__}, priority, __VA_ARGS__)
