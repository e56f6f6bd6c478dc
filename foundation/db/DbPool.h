// The pool of database connections and the scoped hold of a pooled one.
//
//   DbTool* tool = pool.getIdleDBTool();   // busy now, or nullptr
//   SmartRes hold(tool);                   // idle again when the hold ends
//   if (tool) tool->Execute("UPDATE t SET name = ? WHERE id = ?", {name, id});
//
// Any thread: the pool's lock guards its list and the choice of a connection.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/core/VMutex.h"
#include "foundation/db/DbTool.h"

class DBPool {
  public:
    DBPool();
    virtual ~DBPool();
    DBPool(const DBPool&) = delete;
    DBPool& operator=(const DBPool&) = delete;

    // Given to every new connection as its back-up data source.
    void setBackConnectString(const char* connectString);
    // Valid until the next setBackConnectString.
    const char* getBackConnectString() const { return m_backConnectString.c_str(); }
    // A new connection, owned by the pool, or nullptr when it does not open.
    DbTool* createDbTool(const char* connectString);
    // The same, connected with the back-up connection string.
    DbTool* createDbTool();
    // The idle connection used least often (the earlier on a tie), now busy;
    // nullptr at once when none is idle. The pool does not grow by itself.
    DbTool* getIdleDBTool();
    void clear();

    static constexpr int32_t kMaxUseCount = 0x0FFFFFFF;

  private:
    std::vector<std::unique_ptr<DbTool>> m_tools;  // in the order they were created
    VMutex m_lock;
    std::string m_connectString;
    std::string m_backConnectString;
    int32_t m_leastUse = 0;
};

// Holds a pooled resource for a scope: lock on construction, unlock at the end.
class SmartRes {
  public:
    explicit SmartRes(IRes* res) : m_res(res) {
        if (m_res)
            m_res->lock();
    }
    virtual ~SmartRes() {
        if (m_res)
            m_res->unlock();
    }
    SmartRes(const SmartRes&) = delete;
    SmartRes& operator=(const SmartRes&) = delete;

  private:
    IRes* m_res;
};
