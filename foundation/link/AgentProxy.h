// The server link with the pending command that callers fill key by key
// before they queue it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "foundation/core/VMutex.h"
#include "foundation/link/Client.h"

namespace MCP {
class Event;
}

class AgentProxy : public Client {
  public:
    AgentProxy();
    ~AgentProxy() override;

    // The pending command is the calling thread's own, so that the window
    // thread and the session thread can build commands at the same time. It
    // lives until the thread ends; a later thread (even one that gets the
    // same thread id) starts with an empty one. Any thread.
    bool setParam(const char* key, const char* value);
    bool setIntParam(const char* key, int value);
    int resetParams();  // 1
    // Queues a copy of the pending command, which is kept as it is; false
    // when it cannot be queued (no memory, or too long for one frame).
    bool invoke();

    // Threads that hold a pending command.
    size_t pendingCountForTesting();

    // Connects to the stored server on the calling thread.
    bool connect();
    int disconnect() { return Client::disconnect(); }

  private:
    friend struct PendingThread;

    MCP::Event& pending();
    // Called as a thread ends, for every live link.
    void dropPending(uint64_t thread);

    VMutex m_pendingMutex;
    // By a number each thread draws once; numbers are never reused.
    std::map<uint64_t, std::unique_ptr<MCP::Event>> m_pending;
};
