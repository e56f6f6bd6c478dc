// The server link with the pending command that callers fill key by key
// before they queue it.
#pragma once

#include <map>
#include <memory>
#include <thread>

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
    // thread and the session thread can build commands at the same time.
    // Any thread.
    bool setParam(const char* key, const char* value);
    bool setIntParam(const char* key, int value);
    int resetParams();  // 1
    // Queues a copy of the pending command, which is kept as it is; false
    // when it cannot be queued (no memory, or too long for one frame).
    bool invoke();

    // Connects to the stored server on the calling thread.
    bool connect();
    int disconnect() { return Client::disconnect(); }

  private:
    MCP::Event& pending();

    VMutex m_pendingMutex;
    std::map<std::thread::id, std::unique_ptr<MCP::Event>> m_pending;
};
