// Snapshots of the local date and time, taken by now() from the one clock.
// One thread uses each object; no lock.
#pragma once

#include "platform/win32/Types.h"

// The fields and getters both snapshot classes share.
class LocalTimeSnapshot {
  public:
    // Takes the snapshot from the platform's local time.
    void now();
    int getYear() const { return m_time.wYear; }
    int getMonth() const { return m_time.wMonth; }
    int getDay() const { return m_time.wDay; }
    int getHour() const { return m_time.wHour; }
    int getMinute() const { return m_time.wMinute; }
    int getSecond() const { return m_time.wSecond; }

  protected:
    SYSTEMTIME m_time{};
};

class CUTime : public LocalTimeSnapshot {
  public:
    CUTime() = default;  // takes no snapshot
    virtual ~CUTime() = default;
};

class gtTime : public LocalTimeSnapshot {
  public:
    // Takes the snapshot at once: the network address book writes a fresh
    // gtTime's text as its time stamp.
    gtTime() { now(); }
    virtual ~gtTime() = default;

    int getMillisecond() const { return m_time.wMilliseconds; }
    // "YYYY-MM-DD hh:mm:ss" of the snapshot, in this object's buffer: valid
    // until the next call or the object's end.
    const char* toString();
    // The current time (not the snapshot) in seconds since 1970-01-01 00:00 UTC.
    static int seconds();

  private:
    char m_text[20]{};
};
