// The network address book's store as the main window uses it: the version
// and last-modify time sent with the login, and the queue of the server's
// address events, handed to the store's own thread one every 50 ms. The
// thread starts with the first event and runs until the process ends.
//
// Until the network address book itself comes, its thread takes the events
// off the queue and frees them; the database is only read for the version.
#pragma once

#include <deque>
#include <string>

#include "foundation/core/ThreadIf.h"
#include "foundation/core/VMutex.h"

namespace MCP {
class Event;
}

class NetAddressHelp : public ThreadIf {
  public:
    // Created on the first call, never freed.
    static NetAddressHelp* getInstance();

    // Reads version and lastmodifytime of the first row of netaddress_ctrl
    // in netaddress4.0.mdb of the program folder; a failure is logged and
    // leaves the texts as they were.
    void init();
    // Copies; any thread.
    std::string getVersion();
    std::string getLastModifyTime();
    // Takes the event (a copy made by the caller) and starts the thread when
    // it does not run yet; any thread.
    void pushEvent(MCP::Event* event);
    size_t queuedForTesting();

  protected:
    void body() override;

  private:
    NetAddressHelp() = default;
    ~NetAddressHelp() override;
    MCP::Event* popEvent();

    VMutex m_mutex;
    std::string m_version;
    std::string m_lastModifyTime;
    std::deque<MCP::Event*> m_events;
};
