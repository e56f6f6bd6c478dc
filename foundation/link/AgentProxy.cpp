#include "foundation/link/AgentProxy.h"

#include <new>

#include "foundation/core/Event.h"

AgentProxy::AgentProxy() = default;

AgentProxy::~AgentProxy() = default;

MCP::Event& AgentProxy::pending() {
    VLock lock(m_pendingMutex);
    std::unique_ptr<MCP::Event>& slot = m_pending[std::this_thread::get_id()];
    if (!slot)
        slot = std::make_unique<MCP::Event>();
    return *slot;  // stays put: only this thread uses it, and entries are never removed
}

bool AgentProxy::setParam(const char* key, const char* value) {
    return pending().setString(key, value);
}

bool AgentProxy::setIntParam(const char* key, int value) {
    return pending().setInt(key, value);
}

int AgentProxy::resetParams() {
    pending().clear();
    return 1;
}

bool AgentProxy::invoke() {
    MCP::Event* copy = new (std::nothrow) MCP::Event;
    if (!copy)
        return false;
    pending().copyTo(copy);
    if (!queueEvent(copy)) {
        MCP::Event::destroy(copy);
        return false;
    }
    return true;
}

bool AgentProxy::connect() {
    return connectToServer() == 0;
}
