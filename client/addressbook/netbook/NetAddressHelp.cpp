/*
 * Queues the server's address events and applies them to the local database on one thread.
 * pushEvent adds at the back from any thread, and body takes one event per turn from the front and
 * sends it to handleRow or handleOver. An event belongs to the queue until popped, then to
 * handleEvent, which destroys it or puts it back. The mutex guards the queue, the two texts and
 * the failure count, and is not held during database work. openPool has to run before the turns,
 * since it gives the pool its connection text.
 */
#include "client/addressbook/netbook/NetAddressHelp.h"

#include "client/addressbook/netbook/NetAddressTables.h"
#include "client/shell/Drelo1App.h"
#include "foundation/core/Event.h"
#include "foundation/core/Log.h"
#include "foundation/db/DbTool.h"
#include "platform/win32/Clock.h"
#include "platform/win32/Gbk.h"

NetAddressHelp* NetAddressHelp::getInstance() {
    // A static pointer is set up once even when threads race for it, and as nothing deletes the
    // object its destructor does not run at exit.
    static NetAddressHelp* instance = new NetAddressHelp(true);
    return instance;
}

NetAddressHelp* NetAddressHelp::createForTesting() {
    return new NetAddressHelp(false);
}

void NetAddressHelp::destroyForTesting(NetAddressHelp* store) {
    delete store;
}

NetAddressHelp::NetAddressHelp(bool startsOnPush) : m_startsOnPush(startsOnPush) {}

// The thread is stopped and joined first, so the remaining events can be freed without the lock.
NetAddressHelp::~NetAddressHelp() {
    shutdown();
    join();
    for (MCP::Event* e : m_events) MCP::Event::destroy(e);
}

std::string NetAddressHelp::getConnectString() {
    return std::string("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + theApp.getAppDirectory() +
           "\\netaddress4.0.mdb";
}

bool NetAddressHelp::init() {
    cpLog(LOG_INFO, "NetAddressHelp::init <%s> ", theApp.getAppDirectory());
    const std::string cs = getConnectString();
    DbTool db;
    if (!db.connect(cs.c_str())) {
        cpLog(LOG_ERR, "NetAddressHelp::init connect <%s> failed ",
              vplat::db::maskedConnectionString(cs).c_str());
        return false;
    }
    if (!db.OpenQuery("select * from netaddress_ctrl ")) {
        db.DisconnectDB();
        return false;
    }
    std::string version, lastModify;
    if (!db.isEOF()) {
        db.GetRecordItemString("version", version);
        db.GetRecordItemString("lastmodifytime", lastModify);
    }
    db.DisconnectDB();
    // Taken only after the database is closed, so the getters do not wait for it. Both texts
    // change under one lock, and a failed read leaves the old ones.
    VLock lock(m_mutex);
    m_version = version;
    m_lastModifyTime = lastModify;
    return true;
}

std::string NetAddressHelp::getVersion() {
    VLock lock(m_mutex);
    return m_version;
}

std::string NetAddressHelp::getLastModifyTime() {
    VLock lock(m_mutex);
    return m_lastModifyTime;
}

int NetAddressHelp::failedRows() {
    VLock lock(m_mutex);
    return m_failedRows;
}

// Takes ownership; null is ignored and also gives 1.
int NetAddressHelp::pushEvent(MCP::Event* event) {
    if (!event)
        return 1;
    {
        // The inner block lets go of the lock before run is called.
        VLock lock(m_mutex);
        m_events.push_back(event);
    }
    if (m_startsOnPush)
        run();  // once: later calls find it started
    return 1;
}

MCP::Event* NetAddressHelp::popEvent() {
    VLock lock(m_mutex);
    if (m_events.empty())
        return nullptr;
    MCP::Event* e = m_events.front();
    m_events.pop_front();
    return e;
}

// Goes to the front, so events pushed meanwhile do not overtake it and the server's order is kept.
void NetAddressHelp::requeue(MCP::Event* event) {
    VLock lock(m_mutex);
    m_events.push_front(event);
}

size_t NetAddressHelp::queuedForTesting() {
    VLock lock(m_mutex);
    return m_events.size();
}

bool NetAddressHelp::growPool() {
    if (!m_pool.createDbTool()) {
        cpLog(LOG_INFO, "connect db failed");
        return false;
    }
    // Counts only connections that were made, so a failed attempt is tried again by a later
    // caller.
    ++m_pooled;
    cpLog(LOG_DEBUG, "connect db ok");
    return true;
}

void NetAddressHelp::openPool() {
    m_pool.setBackConnectString(getConnectString().c_str());
    // Stops at the first failure instead of retrying; waitForConnection makes the missing
    // connections later.
    while (m_pooled < kPoolSize)
        if (!growPool())
            break;
    cpLog(LOG_INFO, " NetAddressHelp::thread() init connect pool....ok");
}

// An idle pooled connection, now busy; the pool grows back to its size when
// connections could not be made before. nullptr after kPoolWaitMs.
DbTool* NetAddressHelp::waitForConnection() {
    vplat::Clock& clock = vplat::clock();
    const int64_t until = clock.tickMs() + kPoolWaitMs;
    // Each round looks for an idle connection, then tries to grow the pool, and only then checks
    // the time, so even a late caller gets one attempt. With 50 ms sleeps the 1000 ms limit allows
    // about 20 rounds.
    for (;;) {
        if (DbTool* tool = m_pool.getIdleDBTool())
            return tool;
        if (m_pooled < kPoolSize && growPool())
            continue;
        if (clock.tickMs() >= until)
            return nullptr;
        clock.sleepMs(kTurnMs);
    }
}

void NetAddressHelp::handleEvent() {
    MCP::Event* event = popEvent();
    if (!event)
        return;
    if (vplat::gbkEqualsNoCase(event->getString("event"), "netaddress_over")) {
        handleOver();
    } else if (vplat::gbkEqualsNoCase(event->getString("event"), "netaddress")) {
        // An unknown table gives null, and the event is then destroyed unused, as is one with
        // another name.
        const netbook::TableSpec* table = netbook::tableNamed(event->getString("table"));
        if (table && !handleRow(*table, event)) {
            requeue(event);  // no connection: kept for the next turn
            return;
        }
    }
    MCP::Event::destroy(event);
}

void NetAddressHelp::body() {
    cpLogSetPriority(LAST_PRIORITY);
    openPool();
    while (!isShutdown()) {
        handleEvent();
        // The pause follows every turn, busy or not: 100 queued rows take at least 5 seconds.
        Sleep(kTurnMs);
    }
}
