/*
 * Checks, stores, converts and compares calendar dates with a time of day. The constructors that
 * take parts or a SYSTEMTIME, and with them the current local time, go through SetDateTime, which
 * sets the status that the conversions and Compare look at first. Parts that fail its check are
 * not stored, so the status has to be read before the fields mean anything.
 */
#include "platform/mfc/OleDateTime.h"

#include <cstdio>
#include <ctime>

#include "platform/win32/Clock.h"

namespace {

bool leap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// The month indexes the table and must be 1 to 12; SetDateTime tests it first, and && stops there
// for a bad one. February has 28 days in 1900 and 29 in 2000.
int daysIn(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leap(year) ? 29 : days[month - 1];
}

}  // namespace

COleDateTime::COleDateTime(int year, int month, int day, int hour, int minute, int second) {
    SetDateTime(year, month, day, hour, minute, second);
}

COleDateTime::COleDateTime(const SYSTEMTIME& t)
    : COleDateTime(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond) {}

COleDateTime COleDateTime::GetCurrentTime() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return COleDateTime(now);
}

// Answers 0 for success and 1 for failure. A refused date, say 31 April, leaves the earlier fields
// in place under the status invalid.
int COleDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second) {
    const bool ok = year >= 100 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
                    day <= daysIn(year, month) && hour >= 0 && hour < 24 && minute >= 0 &&
                    minute < 60 && second >= 0 && second < 60;
    m_status = ok ? valid : invalid;
    if (ok) {
        m_year = year, m_month = month, m_day = day;
        m_hour = hour, m_minute = minute, m_second = second;
    }
    return ok ? 0 : 1;
}

bool COleDateTime::GetAsSystemTime(SYSTEMTIME& t) const {
    if (m_status != valid)
        return false;
    t = SYSTEMTIME{};
    t.wYear = static_cast<WORD>(m_year);
    t.wMonth = static_cast<WORD>(m_month);
    t.wDay = static_cast<WORD>(m_day);
    t.wHour = static_cast<WORD>(m_hour);
    t.wMinute = static_cast<WORD>(m_minute);
    t.wSecond = static_cast<WORD>(m_second);
    return true;
}

CString COleDateTime::Format(const char* format) const {
    if (m_status != valid || !format)
        return CString();
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0.
    tm.tm_year = m_year - 1900;
    tm.tm_mon = m_month - 1;
    tm.tm_mday = m_day;
    tm.tm_hour = m_hour;
    tm.tm_min = m_minute;
    tm.tm_sec = m_second;
    char text[128] = {};
    std::strftime(text, sizeof text, format, &tm);
    return CString(text);
}

int COleDateTime::Compare(const COleDateTime& o) const {
    if (m_status != o.m_status)
        return m_status == invalid ? -1 : 1;
    // Two invalid values are equal, whatever their fields still hold.
    if (m_status == invalid)
        return 0;
    const int a[] = {m_year, m_month, m_day, m_hour, m_minute, m_second};
    const int b[] = {o.m_year, o.m_month, o.m_day, o.m_hour, o.m_minute, o.m_second};
    for (int i = 0; i < 6; ++i)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    return 0;
}
