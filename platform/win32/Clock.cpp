/*
 * Supplies time and waiting to the process through one replaceable clock, on which the platform
 * calls at the end are thin wrappers. The system clock passes waits to the operating system, while
 * the manual one keeps its own tick and wall time and lets waiters poll until a test moves them.
 * Both work in whole milliseconds, with deadlines given as absolute tick values, so a deadline
 * must be computed from the tick of the same clock that waits on it.
 */
#include "platform/win32/Clock.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <iterator>
#include <thread>

namespace vplat {

namespace {

SystemClock g_systemClock;
// The release store in setClockForTesting pairs with the acquire load in clock(), so a thread that
// sees a new clock also sees it fully constructed.
std::atomic<Clock*> g_clock{&g_systemClock};

// Days from 1970-01-01 to a Gregorian date. Years are counted from March, which puts the leap day
// last, and grouped in eras of 400 years or 146097 days. For 2024-01-01, y becomes 2023, era 5,
// yoe 23, doy 306 and doe 8706, giving 730485 + 8706 - 719468 = 19723.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

}  // namespace

// Waits on a private condition variable that nobody notifies, with a predicate that never holds,
// so only the deadline ends it. A negative time counts as zero.
void Clock::sleepMs(int64_t ms) {
    std::mutex m;
    std::condition_variable cv;
    std::unique_lock<std::mutex> lk(m);
    const int64_t deadline = tickMs() + (ms < 0 ? 0 : ms);
    waitUntil(lk, cv, deadline, [] { return false; });
}

SYSTEMTIME systemTimeFromUnixMs(int64_t ms) {
    // Rounds down rather than towards zero, so that rem stays within 0 to 86399999. For ms = -1,
    // days is -1 and rem 86399999, the last millisecond of 1969-12-31.
    int64_t days = ms >= 0 ? ms / 86400000 : -((-ms + 86399999) / 86400000);
    int64_t rem = ms - days * 86400000;
    SYSTEMTIME st{};
    // The remainder can be as low as -6, and adding 11 keeps the sum positive. Day 0 gives 4,
    // Thursday with Sunday as 0.
    st.wDayOfWeek = static_cast<WORD>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
    const int64_t z = days + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days passed so far in the era, so that dividing by 365 gives a year from
    // 0 to 399.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0, and five of them span 153 days. For doy 306, mp is 10, so m is
    // 1 and d is 1: January 1, which belongs to the next civil year.
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    st.wYear = static_cast<WORD>(static_cast<int64_t>(yoe) + era * 400 + (m <= 2));
    st.wMonth = static_cast<WORD>(m);
    st.wDay = static_cast<WORD>(d);
    st.wHour = static_cast<WORD>(rem / 3600000);
    st.wMinute = static_cast<WORD>(rem / 60000 % 60);
    st.wSecond = static_cast<WORD>(rem / 1000 % 60);
    st.wMilliseconds = static_cast<WORD>(rem % 1000);
    return st;
}

// Treats the fields as UTC and ignores wDayOfWeek.
int64_t unixMsFromSystemTime(const SYSTEMTIME& st) {
    const int64_t days = daysFromCivil(st.wYear, st.wMonth, st.wDay);
    return ((days * 24 + st.wHour) * 60 + st.wMinute) * 60000 + st.wSecond * 1000 +
           st.wMilliseconds;
}

int64_t SystemClock::tickMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t SystemClock::wallMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

SYSTEMTIME SystemClock::localTime(int64_t wall) {
    // Rounds down for times before 1970, to match the milliseconds below: a wall time of -1 gives
    // second -1 and 999 ms.
    const time_t secs = static_cast<time_t>(wall >= 0 ? wall / 1000 : (wall - 999) / 1000);
    struct tm tmv {};
    localtime_r(&secs, &tmv);
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(tmv.tm_year + 1900);
    st.wMonth = static_cast<WORD>(tmv.tm_mon + 1);
    st.wDayOfWeek = static_cast<WORD>(tmv.tm_wday);
    st.wDay = static_cast<WORD>(tmv.tm_mday);
    st.wHour = static_cast<WORD>(tmv.tm_hour);
    st.wMinute = static_cast<WORD>(tmv.tm_min);
    st.wSecond = static_cast<WORD>(tmv.tm_sec);
    st.wMilliseconds = static_cast<WORD>(((wall % 1000) + 1000) % 1000);
    return st;
}

bool SystemClock::waitUntil(std::unique_lock<std::mutex>& lk, std::condition_variable& cv,
                            int64_t deadlineTick, const std::function<bool()>& pred) {
    using namespace std::chrono;
    // tickMs counts from the steady clock's own epoch, so a tick turns straight back into a time
    // point.
    const steady_clock::time_point deadline{milliseconds(deadlineTick)};
    return cv.wait_until(lk, deadline, pred);
}

void SystemClock::sleepMs(int64_t ms) {
    // Until tickMs() reaches its value now plus ms, as waitUntil counts: the
    // deadline is a whole millisecond of CLOCK_MONOTONIC, the steady clock of
    // tickMs. Absolute, so that an interruption does not lengthen it.
    const int64_t deadlineTick = tickMs() + (ms < 0 ? 0 : ms);
    timespec deadline{};
    deadline.tv_sec = static_cast<time_t>(deadlineTick / 1000);
    deadline.tv_nsec = static_cast<long>(deadlineTick % 1000 * 1000000);
    // clock_nanosleep returns its error instead of setting errno, and the same absolute deadline
    // can be passed again after a signal.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

ManualClock::ManualClock(int64_t wall) : m_wall(wall) {}

int64_t ManualClock::tickMs() {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_tick;
}

int64_t ManualClock::wallMs() {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_wall;
}

SYSTEMTIME ManualClock::localTime(int64_t wall) {
    int offset;
    {
        std::lock_guard<std::mutex> g(m_mutex);
        offset = m_offsetMinutes;
    }
    return systemTimeFromUnixMs(wall + static_cast<int64_t>(offset) * 60000);
}

bool ManualClock::waitUntil(std::unique_lock<std::mutex>& lk, std::condition_variable& cv,
                            int64_t deadlineTick, const std::function<bool()>& pred) {
    // Polls in short real steps: the waker of cv knows nothing of this clock.
    std::multiset<int64_t>::iterator entry;
    // Iterators of these containers survive other threads' inserts and erases, so each wait
    // removes exactly its own entry even when deadlines are equal.
    std::multimap<DWORD, int64_t>::iterator parked;
    {
        std::lock_guard<std::mutex> g(m_mutex);
        entry = m_deadlines.insert(deadlineTick);
        parked = m_parked.emplace(static_cast<DWORD>(::syscall(SYS_gettid)), deadlineTick);
    }
    // Raised after the deadline is recorded, so a test that sees the count through awaitWaiters
    // also finds the entry in dueWaiters or isParked.
    ++m_waiters;
    // m_mutex is free while the predicate runs, so the predicate may read this clock. It is tested
    // once even if the deadline has already passed.
    bool done = pred();
    while (!done && tickMs() < deadlineTick) {
        cv.wait_for(lk, std::chrono::microseconds(500));
        done = pred();
    }
    --m_waiters;
    {
        std::lock_guard<std::mutex> g(m_mutex);
        m_deadlines.erase(entry);
        m_parked.erase(parked);
    }
    return done;
}

bool ManualClock::awaitWaiters(int n) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (m_waiters.load() < n) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

int ManualClock::dueWaiters() {
    std::lock_guard<std::mutex> g(m_mutex);
    // upper_bound includes deadlines equal to the tick: at tick 100, a wait until 100 is due and
    // one until 101 is not.
    return static_cast<int>(std::distance(m_deadlines.begin(), m_deadlines.upper_bound(m_tick)));
}

bool ManualClock::isParked(DWORD threadId) {
    std::lock_guard<std::mutex> g(m_mutex);
    const auto range = m_parked.equal_range(threadId);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second > m_tick)
            return true;
    return false;
}

void ManualClock::advance(int64_t ms) {
    std::lock_guard<std::mutex> g(m_mutex);
    // Nobody is notified here; waiters notice the new tick at their next poll.
    m_tick += ms;
    m_wall += ms;
}

void ManualClock::setWallMs(int64_t wall) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_wall = wall;
}

void ManualClock::setLocal(int year, int month, int day, int hour, int minute, int second, int ms) {
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(year);
    st.wMonth = static_cast<WORD>(month);
    st.wDay = static_cast<WORD>(day);
    st.wHour = static_cast<WORD>(hour);
    st.wMinute = static_cast<WORD>(minute);
    st.wSecond = static_cast<WORD>(second);
    st.wMilliseconds = static_cast<WORD>(ms);
    std::lock_guard<std::mutex> g(m_mutex);
    // The reverse of localTime: with an offset of 480 minutes, 08:00 local is stored as 00:00 UTC.
    m_wall = unixMsFromSystemTime(st) - static_cast<int64_t>(m_offsetMinutes) * 60000;
}

void ManualClock::setLocalOffsetMinutes(int minutes) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_offsetMinutes = minutes;
}

Clock& clock() {
    return *g_clock.load(std::memory_order_acquire);
}

void setClockForTesting(Clock* c) {
    g_clock.store(c ? c : &g_systemClock, std::memory_order_release);
}

}  // namespace vplat

DWORD GetTickCount() {
    // Keeps the low 32 bits, so the value wraps about every 49.7 days; an unsigned difference of
    // two readings stays right across one wrap.
    return static_cast<DWORD>(vplat::clock().tickMs());
}

ULONGLONG GetTickCount64() {
    return static_cast<ULONGLONG>(vplat::clock().tickMs());
}

void GetLocalTime(SYSTEMTIME* st) {
    if (!st)
        return;
    vplat::Clock& c = vplat::clock();
    *st = c.localTime(c.wallMs());
}

void GetSystemTime(SYSTEMTIME* st) {
    if (!st)
        return;
    *st = vplat::systemTimeFromUnixMs(vplat::clock().wallMs());
}

void Sleep(DWORD ms) {
    vplat::clock().sleepMs(ms);
}
