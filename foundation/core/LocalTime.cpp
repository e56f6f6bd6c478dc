#include "foundation/core/LocalTime.h"

#include <cstdio>

#include "platform/win32/Clock.h"

void LocalTimeSnapshot::now() {
    GetLocalTime(&m_time);
}

const char* gtTime::toString() {
    // Formatted wide first: a field out of its usual range is cut, not overrun.
    char wide[48];
    std::snprintf(wide, sizeof wide, "%04d-%02d-%02d %02d:%02d:%02d", getYear(), getMonth(),
                  getDay(), getHour(), getMinute(), getSecond());
    std::snprintf(m_text, sizeof m_text, "%.19s", wide);
    return m_text;
}

int gtTime::seconds() {
    const int64_t ms = vplat::clock().wallMs();
    return static_cast<int>(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
}
