/*
 * Passes calls on to the one link it owns, which does its own locking. What it adds is the fax
 * user, asked for anew at each transfer, and a list of events under a separate mutex. The user
 * source is shared by the process, not held in the object, so it can be installed before the
 * instance exists.
 */
#include "foundation/link/AgentHelp.h"

#include <algorithm>

#include "foundation/core/Event.h"

namespace {

VMutex g_userSourceMutex;
std::function<std::string()> g_userSource;

}  // namespace

AgentHelp* AgentHelp::getInstance() {
    // Held by pointer so that no destructor runs at process exit, when other threads may still be
    // calling in.
    static AgentHelp* instance = new AgentHelp;
    return instance;
}

AgentHelp::AgentHelp() = default;

AgentHelp::~AgentHelp() {
    VLock lock(m_eventsMutex);
    for (MCP::Event* e : m_events) MCP::Event::destroy(e);
}

void AgentHelp::setFaxUserSource(std::function<std::string()> source) {
    VLock lock(g_userSourceMutex);
    g_userSource = std::move(source);
}

std::string AgentHelp::faxUser() {
    std::function<std::string()> source;
    {
        // Only the copy is made under the lock. The source then runs unlocked, so it may take its
        // time or install another source, and a replacement can't destroy it in mid-call.
        VLock lock(g_userSourceMutex);
        source = g_userSource;
    }
    return source ? source() : std::string();
}

void AgentHelp::setProxy(int type, const char* host, int port, const char* user,
                         const char* password) {
    m_link.setProxy(type, host, port, user, password);
}

bool AgentHelp::connect(const char* host, int port) {
    m_link.setServer(host, port);
    return m_link.connect();
}

int AgentHelp::start() {
    m_link.run();
    return 1;
}

bool AgentHelp::isRunning() {
    return m_link.isRunning();
}

bool AgentHelp::isConnected() {
    return m_link.isConnected();
}

int AgentHelp::stop() {
    // Blocks until the worker's loop has ended, unless called on the worker itself; queued
    // commands first get a short while to go out.
    m_link.stop();
    return 1;
}

int AgentHelp::disconnect() {
    return m_link.disconnect();
}

bool AgentHelp::addEventListener(ClientEventListener* listener) {
    return m_link.addEventListener(listener);
}

bool AgentHelp::removeEventListener(ClientEventListener* listener) {
    return m_link.removeEventListener(listener);
}

void AgentHelp::removeAllEventListeners() {
    m_link.removeAllEventListeners();
}

int AgentHelp::resetParams() {
    return m_link.resetParams();
}

bool AgentHelp::setParam(const char* key, const char* value) {
    return m_link.setParam(key, value);
}

bool AgentHelp::setIntParam(const char* key, int value) {
    return m_link.setIntParam(key, value);
}

bool AgentHelp::invoke() {
    return m_link.invoke();
}

int AgentHelp::upLoadFile(int invokeId, const char* localPath) {
    // The user text is a temporary, valid only until this call returns.
    return m_link.upLoadFile(invokeId, faxUser().c_str(), localPath);
}

int AgentHelp::downLoadFile(int invokeId, const char* remoteName, const char* localTarget) {
    return m_link.downLoadFile(invokeId, faxUser().c_str(), remoteName, localTarget);
}

bool AgentHelp::removeTask(int taskId) {
    return m_link.removeTask(taskId);
}

bool AgentHelp::removeTask(int /*invokeId*/, int taskId) {
    return m_link.removeTask(taskId);
}

bool AgentHelp::cancelTask(int taskId) {
    return m_link.removeTask(taskId);
}

// On true the list owns the event and will destroy it, so the caller must neither free it nor add
// it twice.
bool AgentHelp::addEvent(MCP::Event* event) {
    if (!event)
        return false;
    VLock lock(m_eventsMutex);
    m_events.push_back(event);
    return true;
}

bool AgentHelp::removeEvent(MCP::Event* event) {
    VLock lock(m_eventsMutex);
    auto it = std::find(m_events.begin(), m_events.end(), event);
    if (it == m_events.end())
        return false;
    // The caller's pointer is dead once this returns true; an event that isn't listed is left
    // untouched.
    MCP::Event::destroy(*it);
    m_events.erase(it);
    return true;
}
