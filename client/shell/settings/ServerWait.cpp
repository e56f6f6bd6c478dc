/*
 * Sends one command to the fax server and tracks the wait for its answer across two threads.
 * begin() notes what was sent and starts the time-out; then either takeAnswer() or takeTimeout()
 * ends the wait and leaves a result for the window thread to collect through onTimer(). The mutex
 * guards the waiting flag, the pending note and the result, and whoever clears the flag first
 * decides the outcome.
 */
#include "client/shell/settings/ServerWait.h"

#include "client/shell/Drelo1App.h"
#include "client/shell/SysConfig.h"
#include "client/shell/settings/SettingsText.h"
#include "foundation/core/Event.h"
#include "foundation/core/Log.h"
#include "foundation/link/AgentHelp.h"
#include "platform/win32/Gbk.h"

namespace settings {

bool sendUpdateFaxUser(HWND window, const char* type, const std::string& value,
                       const char* logSource) {
    AgentHelp* help = AgentHelp::getInstance();
    SysConfig* config = SysConfig::getInstance();
    // The AgentHelp instance is shared, so parameters left from an earlier command are dropped
    // before the new ones are set.
    help->resetParams();
    help->setParam("command", "updatefaxuser");
    help->setParam("type", type);
    help->setParam("value", value.c_str());
    help->setParam("netfaxno", theApp.getNetFaxNo().c_str());
    help->setParam("version", config->getVersion().c_str());
    help->setParam("terminal_name", config->getName().c_str());
    help->setParam("mode", config->getLoginMode().c_str());
    help->setParam("netfaxflag", theApp.getNetFaxFlag().c_str());
    // The answer is matched to the window by this number in takeAnswer(), so both sides must
    // derive it with invokeIdOf().
    help->setIntParam("invokeid", invokeIdOf(window));
    if (!help->invoke()) {
        (cpLog)(LogLocation{logSource, __LINE__}, LOG_INFO, "loginFaxServer Invoke Failed");
        return false;
    }
    (cpLog)(LogLocation{logSource, __LINE__}, LOG_INFO, "loginFaxServer Invoke Success!");
    return true;
}

void ServerWait::begin(HWND window, const char* type, std::string sent, int operation) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_waiting = true;
        // Noted as a failure from the start, so takeTimeout() can hand it over unchanged. A result
        // nobody collected from an earlier wait is dropped with it, or it would pass for the new
        // one.
        m_pending = Result{false, type, std::move(sent), {}, operation};
        m_result.reset();
    }
    ::SetTimer(window, kAnswerTimeoutTimer, kAnswerTimeoutMs, nullptr);
}

void ServerWait::cancel(HWND window) {
    ::KillTimer(window, kAnswerTimeoutTimer);
    std::lock_guard<std::mutex> guard(m_lock);
    m_waiting = false;
    m_result.reset();
}

bool ServerWait::send(HWND window, const char* type, const std::string& value, int operation,
                      const char* logSource) {
    // The wait must run before the command leaves: an answer that arrived earlier would find
    // m_waiting false and be dropped.
    begin(window, type, value, operation);
    if (sendUpdateFaxUser(window, type, value, logSource))
        return true;
    cancel(window);
    return false;
}

bool ServerWait::isWaiting() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_waiting;
}

bool ServerWait::takeAnswer(HWND window, MCP::Event* event) {
    if (event->getLong("invokeid") != invokeIdOf(window) ||
        !vplat::gbkEqualsNoCase(event->getString("event"), "updatefaxuser"))
        return false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // The time-out may have ended the wait a moment earlier. Testing and clearing the flag
        // under one lock lets just one of the two store a result.
        if (!m_waiting)
            return false;
        m_waiting = false;
        Result result = m_pending;
        // Both the result and the type must fit. A "success" for another type than the one sent is
        // stored as a failure, with an empty answered value.
        result.success = vplat::gbkEqualsNoCase(event->getString("result"), "success") &&
                         vplat::gbkEqualsNoCase(event->getString("type"), result.type);
        if (result.success)
            result.answered = event->getString("value");
        m_result = std::move(result);
    }
    ::KillTimer(window, kAnswerTimeoutTimer);
    ::SetTimer(window, kAnswerReportTimer, kAnswerReportMs, nullptr);
    return true;
}

void ServerWait::takeTimeout(HWND window) {
    ::KillTimer(window, kAnswerTimeoutTimer);
    std::lock_guard<std::mutex> guard(m_lock);
    // A time-out message may already be queued when the answer arrives. It then finds no wait and
    // leaves the stored answer alone.
    if (!m_waiting)
        return;
    m_waiting = false;
    m_result = m_pending;
}

std::optional<ServerWait::Result> ServerWait::takeResult() {
    std::lock_guard<std::mutex> guard(m_lock);
    std::optional<Result> result = std::move(m_result);
    // A moved-from optional still counts as holding a value, so without this reset a second call
    // would return an emptied result.
    m_result.reset();
    return result;
}

std::optional<ServerWait::Result> ServerWait::onTimer(HWND window, UINT_PTR id) {
    if (id == kAnswerTimeoutTimer)
        takeTimeout(window);
    else if (id == kAnswerReportTimer)
        ::KillTimer(window, kAnswerReportTimer);
    else
        return std::nullopt;
    // Reached for the page's two timers only; a foreign timer id returns earlier and so cannot use
    // up a waiting result.
    return takeResult();
}

}  // namespace settings
