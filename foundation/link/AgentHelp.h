// The client's one door to the fax server: a process-wide object that owns
// the server link and offers it to every window and thread.
//
// A command: resetParams, then setParam / setIntParam for each pair ("command"
// names it, "invokeid" is the sender's window handle), then invoke. The
// pending command is the calling thread's own.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "foundation/core/VMutex.h"
#include "foundation/link/AgentProxy.h"

namespace MCP {
class Event;
}
class ClientEventListener;

class AgentHelp {
  public:
    // Created on first use, never freed. The first call must not race
    // another first call.
    static AgentHelp* getInstance();
    virtual ~AgentHelp();

    void setProxy(int type, const char* host, int port, const char* user, const char* password);
    // Stores the server (host cut at 127 characters) and connects at once on
    // the calling thread; true when connected.
    bool connect(const char* host, int port);
    // Starts the worker; 1 also when it was not started (it runs once).
    int start();
    bool isRunning();
    // The link holds a connection; false also after the server ended it.
    bool isConnected();
    int stop();        // 1
    int disconnect();  // 1

    bool addEventListener(ClientEventListener* listener);
    bool removeEventListener(ClientEventListener* listener);
    void removeAllEventListeners();

    int resetParams();
    bool setParam(const char* key, const char* value);
    bool setIntParam(const char* key, int value);
    bool invoke();

    // Transfers for the current account's fax user; the task id, or 0.
    int upLoadFile(int invokeId, const char* localPath);
    int downLoadFile(int invokeId, const char* remoteName, const char* localTarget);
    bool removeTask(int taskId);
    // The form the mailbox windows call; the invoke id names the caller only.
    bool removeTask(int invokeId, int taskId);
    bool cancelTask(int taskId);

    // A list of events kept for callers; nothing in the client uses it.
    bool addEvent(MCP::Event* event);
    bool removeEvent(MCP::Event* event);

    // Where the current account's fax user comes from. The account store
    // lives above this layer, so the shell installs the source at start-up;
    // without one the user is empty. Any thread.
    static void setFaxUserSource(std::function<std::string()> source);

    AgentProxy& linkForTesting() { return m_link; }

  private:
    AgentHelp();
    std::string faxUser();

    AgentProxy m_link;
    VMutex m_eventsMutex;
    std::vector<MCP::Event*> m_events;
};
