// The wait of a settings page for the answer to its one "updatefaxuser"
// command. A page sends one command at a time; the wait remembers what was
// sent and ends exactly once: by the answer (on the link's thread), which
// arms the page's report timer, or by the page's own time-out (on the
// window thread). An answer that comes when no wait runs is dropped.
#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "platform/mfc/Mfc.h"

namespace MCP {
class Event;
}

namespace settings {

inline constexpr UINT_PTR kAnswerTimeoutTimer = 1;
inline constexpr UINT kAnswerTimeoutMs = 50000;
inline constexpr UINT_PTR kAnswerReportTimer = 2;
inline constexpr UINT kAnswerReportMs = 10;

// Queues "updatefaxuser" with the type and value for the window, logging
// the outcome under the source name; true when queued.
bool sendUpdateFaxUser(HWND window, const char* type, const std::string& value,
                       const char* logSource);

class ServerWait {
  public:
    struct Result {
        bool success = false;
        std::string type;      // the type that was sent
        std::string sent;      // the value that was sent
        std::string answered;  // the answer's "value" (empty on failure)
        int operation = 0;     // the caller's note of what it waits for
    };

    // Window thread, just before the command is queued: the wait starts and
    // the time-out timer of the window is armed.
    void begin(HWND window, const char* type, std::string sent, int operation);
    // Window thread: the command could not be queued; the wait ends with no
    // result.
    void cancel(HWND window);
    // Window thread: begins the wait, then queues "updatefaxuser" (its answer
    // may come at once); false, with no wait left, when it was not queued.
    bool send(HWND window, const char* type, const std::string& value, int operation,
              const char* logSource);
    bool isWaiting();
    // Link thread: takes an "updatefaxuser" answer for the window. An answer
    // of another type than the one waited for counts as a failure. True
    // when it ended the wait (the report timer is then armed).
    bool takeAnswer(HWND window, MCP::Event* event);
    // Window thread, on the time-out timer: ends a wait that still runs as
    // a failure; the result is then ready.
    void takeTimeout(HWND window);
    // Window thread: the result of the ended wait, once.
    std::optional<Result> takeResult();
    // Window thread, on a timer of the window: the time-out ends the wait,
    // the report timer is stopped; then the ended wait's result, once.
    std::optional<Result> onTimer(HWND window, UINT_PTR id);

  private:
    std::mutex m_lock;
    bool m_waiting = false;
    Result m_pending;
    std::optional<Result> m_result;
};

}  // namespace settings
