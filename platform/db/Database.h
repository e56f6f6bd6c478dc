// The database layer: a connection opened from a connection string, its
// transactions and statements, and record sets over query results, in the
// shape the system's database code was written against. Failures that the
// database reports are thrown as DbError with a 32-bit code.
//
// The database is an SQLite file named by the connection string's
// "Data Source" (a system path); other keys (the provider and so on) are
// accepted and not used. Texts cross this interface as GBK and are held in
// the database as UTF-8. Statement texts mark bound parameters with '?'.
//
// Thread safety: a connection and the record sets opened on it are used by
// one thread at a time; callers that share them hold their own lock.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vplat::db {

inline constexpr int32_t kErrFail = static_cast<int32_t>(0x80004005);
inline constexpr int32_t kErrTypeMismatch = static_cast<int32_t>(0x80020005);
inline constexpr int32_t kErrNoCurrentRecord = static_cast<int32_t>(0x800A0BCD);
inline constexpr int32_t kErrItemNotFound = static_cast<int32_t>(0x800A0CC1);
inline constexpr int32_t kErrObjectClosed = static_cast<int32_t>(0x800A0E78);
inline constexpr int32_t kErrObjectOpen = static_cast<int32_t>(0x800A0E79);

// Object states.
inline constexpr long adStateClosed = 0;
inline constexpr long adStateOpen = 1;

enum CursorType { adOpenForwardOnly = 0, adOpenKeyset = 1, adOpenDynamic = 2, adOpenStatic = 3 };
enum LockType { adLockReadOnly = 1, adLockPessimistic = 2, adLockOptimistic = 3 };
enum CommandType { adCmdText = 1, adCmdUnknown = 8 };

class DbError : public std::runtime_error {
  public:
    DbError(int32_t code, const std::string& description)
        : std::runtime_error(description), m_code(code) {}
    int32_t code() const { return m_code; }

  private:
    int32_t m_code;
};

// A field value or a bound parameter: null, integer, real, text (GBK), bytes.
using Blob = std::vector<unsigned char>;
using Value = std::variant<std::monostate, int64_t, double, std::string, Blob>;
// Bound to the statement's '?' marks in order.
using Parameters = std::vector<Value>;

// The layer's own conversion of a value to text: text as it is, numbers in
// decimal; null and bytes throw DbError(kErrTypeMismatch).
std::string valueToText(const Value& v);

// The "Data Source" of a connection string; "" when it names none.
std::string dataSourceOf(std::string_view connectionString);
// The connection string with the values of its password keys replaced by
// "****", for log lines.
std::string maskedConnectionString(std::string_view connectionString);

namespace detail {
struct Link;
}

class Connection {
  public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    long state() const;
    // User and password are accepted for the shape of the call; an SQLite
    // file has none.
    void open(std::string_view connectionString, std::string_view user = {},
              std::string_view password = {});
    // Closes the connection and every record set opened on it.
    void close();

    // Seconds a statement waits for a database locked by another connection;
    // 0 waits without end.
    void setCommandTimeout(long seconds);
    long commandTimeout() const { return m_commandTimeout; }
    // Kept for the shape of the interface: opening a file does not wait.
    void setConnectionTimeout(long seconds) { m_connectionTimeout = seconds; }
    long connectionTimeout() const { return m_connectionTimeout; }

    // Runs one statement; rows it returns are dropped.
    void execute(std::string_view sql, const Parameters& params = {});
    void beginTrans();
    void commitTrans();
    void rollbackTrans();

  private:
    friend class Recordset;
    std::shared_ptr<detail::Link> m_link;
    long m_commandTimeout = 30;
    long m_connectionTimeout = 15;
};

struct Field {
    std::string name;  // GBK
    Value value;
};

// The result of a query. Its rows are read when it opens, so that it holds no
// lock on the database while the caller walks it.
class Recordset {
  public:
    Recordset();
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    // Closed also after the connection it was opened on has closed.
    long state() const;
    // A statement that returns no rows runs and leaves the record set closed.
    void open(std::string_view source, Connection& activeConnection, CursorType cursor,
              LockType lock, long options, const Parameters& params = {});
    void close();
    bool isEOF() const;
    void moveNext();
    long fieldCount() const;
    // The current record's field of that name (case ignored).
    Field field(std::string_view name) const;

  private:
    void checkOpen() const;

    std::shared_ptr<detail::Link> m_link;
    uint64_t m_openSerial = 0;
    bool m_open = false;
    std::vector<std::string> m_names;  // GBK
    std::vector<std::vector<Value>> m_rows;
    size_t m_position = 0;
};

// While a data source is offline, opening it fails, and the next operation on
// a connection to it fails and closes the connection, as when the file's
// share goes away. The name is compared as written in connection strings.
void setDataSourceOfflineForTesting(std::string_view dataSource, bool offline);

}  // namespace vplat::db
