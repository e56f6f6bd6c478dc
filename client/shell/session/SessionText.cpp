#include "client/shell/session/SessionText.h"

#include <cstdarg>
#include <cstdio>

#include "platform/mfc/Resources.h"
#include "platform/win32/Gbk.h"

namespace session {
namespace {

std::string bounded(const char* buffer, int written) {
    if (written < 0)
        return {};
    std::string text(buffer);
    return text.substr(0, vplat::gbkSafeCut(text, kMaxNoticeBytes));
}

}  // namespace

std::string loadText(UINT id) {
    const char* text = vplat::mfc::findString(id);
    return text ? text : "";
}

std::string formatText(const char* format, ...) {
    // One byte more than kept, so a cut can see the whole last character.
    char buffer[kMaxNoticeBytes + 2];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return bounded(buffer, n);
}

// The formats below are the string table's own, with the argument types
// they are called with here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
std::string formatLoaded(UINT id, const char* text) {
    const std::string format = loadText(id);
    char buffer[kMaxNoticeBytes + 2];
    return bounded(buffer, std::snprintf(buffer, sizeof buffer, format.c_str(), text));
}

std::string formatLoaded(UINT id, const char* text, int number) {
    const std::string format = loadText(id);
    char buffer[kMaxNoticeBytes + 2];
    return bounded(buffer, std::snprintf(buffer, sizeof buffer, format.c_str(), text, number));
}
#pragma GCC diagnostic pop

}  // namespace session
