// Inside the database layer: the open SQLite handle a connection and its
// record sets share, and one prepared statement.
#pragma once

#include <sqlite3.h>

#include <string>
#include <string_view>

#include "platform/db/Database.h"

namespace vplat::db::detail {

struct Link {
    sqlite3* db = nullptr;
    std::string dataSource;  // as written in the connection string
    uint64_t serial = 0;     // bumped by each close; record sets of before are closed
    int64_t busyTimeoutMs = 0;
    int64_t busySince = 0;

    void closeDb();
    // Throws when closed, or when the data source has gone away (and closes).
    void check();
    [[noreturn]] void fail();
};

class Statement {
  public:
    // One statement with its '?' marks bound; throws DbError.
    Statement(Link& link, std::string_view sqlGbk, const Parameters& params);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // True when a row is ready.
    bool step();
    int columnCount() const;
    std::string columnName(int i) const;
    Value column(int i) const;

  private:
    void prepare(std::string_view sqlGbk, const Parameters& params);

    Link& m_link;
    sqlite3_stmt* m_stmt = nullptr;
};

// ASCII letters compared without regard to case.
bool sameName(std::string_view a, std::string_view b);
bool isAscii(std::string_view s);
std::string toUtf8(std::string_view gbk);
std::string toGbk(std::string_view utf8);
std::string errorText(sqlite3* db);

}  // namespace vplat::db::detail
