/*
 * Opens connections, keeps them in a list and lends out the least used idle one. The recursive
 * pool lock is held for a whole call, even while a connection opens, so other callers wait for a
 * slow server. A back-up string reaches only the connections created after it was set.
 */
#include "foundation/db/DbPool.h"

#include "foundation/core/Log.h"

DBPool::DBPool() = default;

DBPool::~DBPool() {
    clear();
}

void DBPool::setBackConnectString(const char* connectString) {
    VLock lock(m_lock);
    m_backConnectString = DbTool::keptConnectString(connectString);
    cpLog(LOG_DEBUG, "setBackConnectString <%s>",
          vplat::db::maskedConnectionString(m_backConnectString).c_str());
}

DbTool* DBPool::createDbTool(const char* connectString) {
    VLock lock(m_lock);
    cpLog(LOG_DEBUG, "createDbTool ...");
    std::unique_ptr<DbTool> tool;
    try {
        tool = std::make_unique<DbTool>();
    } catch (...) {
        return nullptr;
    }
    cpLog(LOG_DEBUG, "createDbTool ...setBackDsn <%s>",
          vplat::db::maskedConnectionString(m_backConnectString).c_str());
    // Must precede connect, which falls back to this string when its own fails.
    tool->setBackDsn(m_backConnectString.c_str());
    if (!tool->connect(connectString))
        return nullptr;
    m_connectString = DbTool::keptConnectString(connectString);
    m_tools.push_back(std::move(tool));
    return m_tools.back().get();
}

DbTool* DBPool::createDbTool() {
    VLock lock(m_lock);
    const std::string connectString = m_backConnectString;
    return createDbTool(connectString.c_str());
}

DbTool* DBPool::getIdleDBTool() {
    VLock lock(m_lock);
    m_leastUse = kMaxUseCount;
    DbTool* chosen = nullptr;
    for (const std::unique_ptr<DbTool>& tool : m_tools) {
        // The strict comparison keeps the earlier of equals: idle counts 2, 1, 1 choose the second
        // tool.
        if (tool->isIdle() && tool->m_useCount < m_leastUse) {
            chosen = tool.get();
            m_leastUse = tool->m_useCount;
        }
    }
    if (chosen) {
        // Marked busy before the pool's lock is released, so no second caller can choose the same
        // tool.
        chosen->lock();
        if (++chosen->m_useCount > kMaxUseCount)
            chosen->m_useCount = 0;
        return chosen;
    }
    cpLog(LOG_DEBUG, "DBPool::getIdleDBTool not found,list all dbtool state....");
    int i = 0;
    for (const std::unique_ptr<DbTool>& tool : m_tools)
        cpLog(LOG_DEBUG, "DbTool<%d> State=<%s>", i++, DbTool::stateName(tool->state()));
    return nullptr;
}

void DBPool::clear() {
    VLock lock(m_lock);
    // Deletes the tools, so pointers handed out earlier are dead afterwards.
    m_tools.clear();
}
