/*
 * Appends one line per call; binary mode keeps the line end a bare newline, and a null label or
 * text is written as an empty string.
 */
#include "printer/TambletLog.h"

#include <cstdio>

#include "platform/win32/Files.h"

namespace {

constexpr const char* kLogFile = "c:\\lorvane.log";

}  // namespace

void LogText(const char* label, const char* text) {
    if (FILE* f = vplat::openFile(kLogFile, "ab+")) {
        std::fprintf(f, "%s:%s\n", label ? label : "", text ? text : "");
        std::fclose(f);
    }
}

void LogNumber(const char* label, long number) {
    if (FILE* f = vplat::openFile(kLogFile, "ab+")) {
        std::fprintf(f, "%s:%ld\n", label ? label : "", number);
        std::fclose(f);
    }
}
