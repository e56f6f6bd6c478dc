#include "foundation/link/AgentProxy.h"

#include <atomic>
#include <mutex>
#include <new>
#include <set>

#include "foundation/core/Event.h"

namespace {

// The live links, so that a thread that ends can drop its pending commands.
struct LinkRegistry {
    std::mutex mutex;
    std::set<AgentProxy*> links;
};

LinkRegistry& registry() {
    static LinkRegistry* const links = new LinkRegistry;  // outlives every thread
    return *links;
}

}  // namespace

// The calling thread's number; its end drops what it left in every link.
struct PendingThread {
    const uint64_t number = next.fetch_add(1);
    ~PendingThread() {
        LinkRegistry& r = registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        for (AgentProxy* link : r.links) link->dropPending(number);
    }
    static inline std::atomic<uint64_t> next{1};
};

namespace {

thread_local PendingThread t_thread;

}  // namespace

AgentProxy::AgentProxy() {
    LinkRegistry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.links.insert(this);
}

AgentProxy::~AgentProxy() {
    LinkRegistry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.links.erase(this);
}

MCP::Event& AgentProxy::pending() {
    const uint64_t thread = t_thread.number;
    VLock lock(m_pendingMutex);
    std::unique_ptr<MCP::Event>& slot = m_pending[thread];
    if (!slot)
        slot = std::make_unique<MCP::Event>();
    return *slot;  // stays put: only this thread uses it, and only its end removes it
}

void AgentProxy::dropPending(uint64_t thread) {
    VLock lock(m_pendingMutex);
    m_pending.erase(thread);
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

size_t AgentProxy::pendingCountForTesting() {
    VLock lock(m_pendingMutex);
    return m_pending.size();
}

bool AgentProxy::connect() {
    return connectToServer() == 0;
}
