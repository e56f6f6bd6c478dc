// The network address book's store: netaddress4.0.mdb in the program folder,
// kept current from the server's "netaddress" events on a thread of its own
// (one event every 50 ms) while the address windows and the picker read the
// same database on connections of their own. It also keeps the version and
// the last-modify time that the login and "netaddresssync" carry.
//
// Each row of an event is applied with one statement against the table's
// unique key (insert, or update on conflict), its values bound. A row that
// fails is logged and counted, and "netaddress_over" then keeps the old
// last-modify time, so the next sync asks again from it; the repeated rows
// apply harmlessly.
#pragma once

#include <deque>
#include <string>

#include "foundation/core/ThreadIf.h"
#include "foundation/core/VMutex.h"
#include "foundation/db/DbPool.h"

namespace MCP {
class Event;
}
namespace netbook {
struct TableSpec;
}

class NetAddressHelp : public ThreadIf {
  public:
    // The process's store: created on the first call, never freed. Its
    // thread starts with the first event pushed (the session hands events
    // only once logged in) and runs until the process ends.
    static NetAddressHelp* getInstance();

    // Reads version and lastmodifytime of the first row of netaddress_ctrl
    // on a connection of its own; an empty table leaves both empty. False,
    // logged, when the database cannot be opened or read.
    bool init();
    // Copies; any thread.
    std::string getVersion();
    std::string getLastModifyTime();
    // Takes the event (a copy the caller made; the store frees it); 1. Any
    // thread.
    int pushEvent(MCP::Event* event);
    // The oldest event, now the caller's; nullptr when none. Any thread.
    MCP::Event* popEvent();
    // The database in the program folder (CDrelo1App::getAppDirectory).
    std::string getConnectString();
    // The store's pool, for reads of other windows (hold one with SmartRes).
    DBPool& getPool() { return m_pool; }

    // The thread's set-up: the connection text as the pool's back-up and
    // three pooled connections, each logged.
    void openPool();
    // One turn of the thread: the oldest event applied. An event that finds
    // no idle pooled connection within a bounded wait goes back to the
    // front of the queue for the next turn.
    void handleEvent();
    // Rows that failed since the last "netaddress_over".
    int failedRows();

    size_t queuedForTesting();
    // A store of its own that starts no thread by itself.
    static NetAddressHelp* createForTesting();
    static void destroyForTesting(NetAddressHelp* store);

    static constexpr int kPoolSize = 3;
    static constexpr int kTurnMs = 50;
    static constexpr int kPoolWaitMs = 1000;

  protected:
    void body() override;

  private:
    explicit NetAddressHelp(bool startsOnPush);
    ~NetAddressHelp() override;
    void requeue(MCP::Event* event);
    bool growPool();
    DbTool* waitForConnection();
    // NetAddressRows.cpp
    bool handleRow(const netbook::TableSpec& table, MCP::Event* event);
    void handleOver();

    VMutex m_mutex;  // the queue, the texts and the counters
    std::string m_version;
    std::string m_lastModifyTime;
    std::deque<MCP::Event*> m_events;
    DBPool m_pool;
    int m_pooled = 0;  // store thread only
    int m_failedRows = 0;
    const bool m_startsOnPush;
};
