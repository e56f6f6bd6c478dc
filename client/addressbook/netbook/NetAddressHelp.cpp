#include "client/addressbook/netbook/NetAddressHelp.h"

#include "foundation/core/Event.h"
#include "foundation/core/Log.h"
#include "foundation/db/DbTool.h"
#include "platform/win32/Clock.h"
#include "platform/win32/Folders.h"

NetAddressHelp* NetAddressHelp::getInstance() {
    static NetAddressHelp* instance = new NetAddressHelp;
    return instance;
}

NetAddressHelp::~NetAddressHelp() {
    shutdown();
    join();
    for (MCP::Event* e : m_events) MCP::Event::destroy(e);
}

void NetAddressHelp::init() {
    // The current folder is the program folder (start-up makes it so).
    const std::string file = "netaddress4.0.mdb";
    DbTool db;
    const std::string cs = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file;
    if (!db.connect(cs.c_str()) ||
        !db.OpenQuery("SELECT version, lastmodifytime FROM netaddress_ctrl") || db.isEOF()) {
        cpLog(LOG_INFO, "NetAddressHelp init: no version in <%s>", file.c_str());
        return;
    }
    std::string version, lastModify;
    db.GetRecordItemString("version", version);
    db.GetRecordItemString("lastmodifytime", lastModify);
    db.closeRecordset();
    VLock lock(m_mutex);
    m_version = version;
    m_lastModifyTime = lastModify;
}

std::string NetAddressHelp::getVersion() {
    VLock lock(m_mutex);
    return m_version;
}

std::string NetAddressHelp::getLastModifyTime() {
    VLock lock(m_mutex);
    return m_lastModifyTime;
}

void NetAddressHelp::pushEvent(MCP::Event* event) {
    if (!event)
        return;
    {
        VLock lock(m_mutex);
        m_events.push_back(event);
    }
    run();  // once: later calls find it started
}

size_t NetAddressHelp::queuedForTesting() {
    VLock lock(m_mutex);
    return m_events.size();
}

MCP::Event* NetAddressHelp::popEvent() {
    VLock lock(m_mutex);
    if (m_events.empty())
        return nullptr;
    MCP::Event* e = m_events.front();
    m_events.pop_front();
    return e;
}

void NetAddressHelp::body() {
    while (!isShutdown()) {
        if (MCP::Event* e = popEvent()) {
            cpLog(LOG_DEBUG, "netaddress event <%s> taken", e->getString("event"));
            MCP::Event::destroy(e);
        }
        Sleep(50);
    }
}
