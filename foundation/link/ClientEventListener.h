// How the server link reports back. Callbacks run with the link's listener
// lock held: they return quickly, copy what they keep (the event is borrowed
// for the call), and never stop the link from inside a callback.
#pragma once

namespace MCP {
class Event;
}

class ClientEventListener {
  public:
    // The connection was closed or lost; on the thread that closed it.
    virtual int onDisconnect() = 0;
    // Answers, pushed events (not heartbeats) and transfer results; on the
    // link's worker thread (a transfer ended by a lost link: on the thread
    // that noticed the loss).
    virtual int onReceive(MCP::Event* event) = 0;
    // Transfer progress ("upload-process", "download-process"); on the
    // worker thread.
    virtual int onProcess(MCP::Event* event) = 0;

  protected:
    ~ClientEventListener() = default;
};
