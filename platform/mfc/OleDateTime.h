// A calendar date and time of day, valid or not, as the class library's
// date type gives it to date pickers and report items.
#pragma once

#include "platform/mfc/String.h"
#include "platform/win32/Types.h"

class COleDateTime {
  public:
    // null: no date at all (a picker showing "no date").
    enum DateTimeStatus { valid = 0, invalid = 1, null = 2 };
    COleDateTime() = default;
    // Invalid when a part is out of its range (day against its month).
    COleDateTime(int year, int month, int day, int hour, int minute, int second);
    explicit COleDateTime(const SYSTEMTIME& time);
    static COleDateTime GetCurrentTime();
    int SetDateTime(int year, int month, int day, int hour, int minute, int second);
    DateTimeStatus GetStatus() const { return m_status; }
    void SetStatus(DateTimeStatus status) { m_status = status; }
    int GetYear() const { return m_year; }
    int GetMonth() const { return m_month; }
    int GetDay() const { return m_day; }
    int GetHour() const { return m_hour; }
    int GetMinute() const { return m_minute; }
    int GetSecond() const { return m_second; }
    bool GetAsSystemTime(SYSTEMTIME& time) const;
    // strftime's %Y %m %d %H %M %S; empty for an invalid date.
    CString Format(const char* format) const;
    // Ordered by date and time; invalid dates before every valid one.
    int Compare(const COleDateTime& other) const;
    bool operator<(const COleDateTime& o) const { return Compare(o) < 0; }
    bool operator==(const COleDateTime& o) const { return Compare(o) == 0; }

  private:
    DateTimeStatus m_status = valid;
    int m_year = 1899, m_month = 12, m_day = 30, m_hour = 0, m_minute = 0, m_second = 0;
};
