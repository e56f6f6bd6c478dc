/*
 * Opens an SQLite file named by a connection string, runs statements on it and throws DbError when
 * SQLite reports a failure. The handle sits in a Link that the connection shares with its record
 * sets. Closing therefore clears the handle and raises the link's serial but leaves the Link
 * itself alive. A statement runs in a fixed order: check() wants an open handle and an online
 * source, then Statement prepares and binds in its constructor, then step() is called until no row
 * is left. Text goes to SQLite as UTF-8 and comes back as GBK.
 */
#include <sqlite3.h>

#include <algorithm>
#include <mutex>
#include <set>

#include "platform/db/DatabaseLink.h"
#include "platform/win32/Clock.h"
#include "platform/win32/Gbk.h"
#include "platform/win32/Paths.h"

namespace vplat::db {

namespace {

std::mutex g_offlineMutex;
// The transparent comparator lets find() take a string_view without building a string.
std::set<std::string, std::less<>> g_offline;

bool isOffline(std::string_view dataSource) {
    std::lock_guard<std::mutex> g(g_offlineMutex);
    return g_offline.find(dataSource) != g_offline.end();
}

// Waits for a database locked by another connection on the one clock.
int onBusy(void* arg, int count) {
    auto* link = static_cast<detail::Link*>(arg);
    const int64_t now = vplat::clock().tickMs();
    // SQLite counts the calls made for one and the same lock, so 0 marks a new wait and restarts
    // the clock.
    if (count == 0)
        link->busySince = now;
    // A limit of 0 or less never gives up. With 30 seconds the limit is 30000 ms: a wait begun at
    // tick 1000 ends at the first call at tick 31000 or later, and returning 0 makes SQLite report
    // the database as busy.
    if (link->busyTimeoutMs > 0 && now - link->busySince >= link->busyTimeoutMs)
        return 0;
    vplat::clock().sleepMs(5);
    return 1;
}

}  // namespace

namespace detail {

bool sameName(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

// ASCII bytes are the same in GBK and UTF-8, so toUtf8() and toGbk() copy such text and skip the
// conversion.
bool isAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string toUtf8(std::string_view gbk) {
    return isAscii(gbk) ? std::string(gbk) : gbkToUtf8(gbk);
}

std::string toGbk(std::string_view utf8) {
    return isAscii(utf8) ? std::string(utf8) : utf8ToGbk(utf8);
}

void Link::closeDb() {
    if (db) {
        // This form of close accepts a handle whose statements are not yet finalized and frees it
        // once the last of them is.
        sqlite3_close_v2(db);
        db = nullptr;
    }
    // Raised even when no handle was open; a record set compares it with the serial it saw when it
    // opened.
    ++serial;
}

void Link::check() {
    if (!db)
        throw DbError(kErrObjectClosed, "Operation is not allowed when the object is closed.");
    // The handle is closed before the throw, so the first call after the source goes away gets
    // kErrFail and later ones get kErrObjectClosed.
    if (isOffline(dataSource)) {
        closeDb();
        throw DbError(kErrFail, "Disk or network error.");
    }
}

std::string errorText(sqlite3* db) {
    // SQLite leaves the handle null when it cannot allocate one, and then there is no handle to
    // ask for a message.
    return toGbk(db ? sqlite3_errmsg(db) : "out of memory");
}

[[noreturn]] void Link::fail() {
    throw DbError(kErrFail, errorText(db));
}

Statement::Statement(Link& link, std::string_view sqlGbk, const Parameters& params) : m_link(link) {
    try {
        prepare(sqlGbk, params);
    } catch (...) {
        // A constructor that throws gets no destructor call, so the statement is released here.
        // Finalizing null does nothing, which covers a failed prepare, and the error text is
        // already copied into the exception.
        sqlite3_finalize(m_stmt);
        throw;
    }
}

void Statement::prepare(std::string_view sqlGbk, const Parameters& params) {
    Link& link = m_link;
    const std::string sql = toUtf8(sqlGbk);
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(link.db, sql.c_str(), static_cast<int>(sql.size()), &m_stmt, &tail) !=
        SQLITE_OK)
        link.fail();
    // SQLite prepares blank or comment-only text successfully but hands back no statement.
    if (!m_stmt)
        throw DbError(kErrFail, "The statement is empty.");
    // SQLite compiles only the first statement and points tail behind it. "SELECT 1; ;" passes,
    // while "SELECT 1; SELECT 2" throws at the second S instead of silently dropping the rest.
    for (; tail && *tail; ++tail) {
        if (*tail != ' ' && *tail != '\t' && *tail != '\r' && *tail != '\n' && *tail != ';')
            throw DbError(kErrFail, "Characters found after end of SQL statement.");
    }
    // Checked before binding, because SQLite would run a mark left unbound as NULL.
    if (sqlite3_bind_parameter_count(m_stmt) != static_cast<int>(params.size()))
        throw DbError(kErrFail, "The number of parameters does not match the statement.");
    for (size_t i = 0; i < params.size(); ++i) {
        // SQLite numbers parameters from 1, so params[0] goes to mark 1.
        const int at = static_cast<int>(i + 1);
        const Value& v = params[i];
        int rc = SQLITE_OK;
        if (std::holds_alternative<std::monostate>(v)) {
            rc = sqlite3_bind_null(m_stmt, at);
        } else if (const int64_t* n = std::get_if<int64_t>(&v)) {
            rc = sqlite3_bind_int64(m_stmt, at, *n);
        } else if (const double* d = std::get_if<double>(&v)) {
            rc = sqlite3_bind_double(m_stmt, at, *d);
        } else if (const std::string* s = std::get_if<std::string>(&v)) {
            const std::string u = toUtf8(*s);
            // The converted text dies at the end of this branch, before the statement is stepped,
            // so SQLite must take its own copy.
            rc = sqlite3_bind_text(m_stmt, at, u.data(), static_cast<int>(u.size()),
                                   SQLITE_TRANSIENT);
        } else {
            const Blob& b = std::get<Blob>(v);
            rc = sqlite3_bind_blob(m_stmt, at, b.data(), static_cast<int>(b.size()),
                                   SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK)
            link.fail();
    }
}

Statement::~Statement() {
    sqlite3_finalize(m_stmt);
}

// Anything but a row or a normal end throws with the connection's current error text.
bool Statement::step() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    m_link.fail();
}

int Statement::columnCount() const {
    return sqlite3_column_count(m_stmt);
}

std::string Statement::columnName(int i) const {
    const char* n = sqlite3_column_name(m_stmt, i);
    return toGbk(n ? n : "");
}

Value Statement::column(int i) const {
    switch (sqlite3_column_type(m_stmt, i)) {
        case SQLITE_INTEGER:
            return static_cast<int64_t>(sqlite3_column_int64(m_stmt, i));
        case SQLITE_FLOAT:
            return sqlite3_column_double(m_stmt, i);
        case SQLITE_TEXT: {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
            // The byte count is asked for after the text, so it measures the UTF-8 form just
            // fetched. Using it instead of a terminator keeps zero bytes inside the text.
            return toGbk(std::string_view(t, static_cast<size_t>(sqlite3_column_bytes(m_stmt, i))));
        }
        case SQLITE_BLOB: {
            const auto* b = static_cast<const unsigned char*>(sqlite3_column_blob(m_stmt, i));
            return Blob(b, b + sqlite3_column_bytes(m_stmt, i));
        }
        default:
            return std::monostate{};
    }
}

}  // namespace detail

void setDataSourceOfflineForTesting(std::string_view dataSource, bool offline) {
    std::lock_guard<std::mutex> g(g_offlineMutex);
    // Taking a name offline twice is the same as once, and bringing back an unknown name does
    // nothing.
    if (offline)
        g_offline.emplace(dataSource);
    else if (auto it = g_offline.find(dataSource); it != g_offline.end())
        g_offline.erase(it);
}

Connection::Connection() : m_link(std::make_shared<detail::Link>()) {}

// Record sets may keep the Link alive longer, so the handle is closed explicitly. The busy handler
// holds a raw pointer to the Link, which must outlive the handle.
Connection::~Connection() {
    m_link->closeDb();
}

long Connection::state() const {
    return m_link->db ? adStateOpen : adStateClosed;
}

// The link receives the new handle only after the schema read has worked, so a failed open leaves
// the connection closed and ready for another try.
void Connection::open(std::string_view connectionString, std::string_view, std::string_view) {
    if (m_link->db)
        throw DbError(kErrObjectOpen, "Operation is not allowed when the object is open.");
    const std::string source = dataSourceOf(connectionString);
    if (source.empty())
        throw DbError(kErrFail, "The connection string names no data source.");
    if (isOffline(source))
        throw DbError(kErrFail, "Disk or network error.");
    sqlite3* db = nullptr;
    // The schema read below may already have to wait, so the link needs its time limit first.
    setCommandTimeout(m_commandTimeout);
    // Without the create flag a missing file is an error and no empty database appears in its
    // place.
    const int rc = sqlite3_open_v2(osPath(source).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // Before the schema read: it too waits while another connection writes.
    if (rc == SQLITE_OK)
        sqlite3_busy_handler(db, onBusy, m_link.get());
    // Opening is lazy: read the schema now, so that a file that is not a
    // database fails here and not in the first statement.
    if (rc != SQLITE_OK || sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr,
                                        nullptr) != SQLITE_OK) {
        // The message belongs to the handle and must be copied before the close. A failed open
        // usually still yields a handle, which has to be closed too.
        const std::string why = detail::errorText(db);
        sqlite3_close_v2(db);
        throw DbError(kErrFail, "Could not open " + source + ": " + why);
    }
    m_link->db = db;
    // check() looks this name up among the offline sources.
    m_link->dataSource = source;
    setCommandTimeout(m_commandTimeout);
}

void Connection::close() {
    if (!m_link->db)
        throw DbError(kErrObjectClosed, "Operation is not allowed when the object is closed.");
    m_link->closeDb();
}

// Works on a closed connection as well. On an open one the busy handler reads the new limit at its
// next call; 2 seconds become 2000 ms.
void Connection::setCommandTimeout(long seconds) {
    m_commandTimeout = seconds;
    m_link->busyTimeoutMs = static_cast<int64_t>(seconds) * 1000;
}

void Connection::execute(std::string_view sql, const Parameters& params) {
    m_link->check();
    detail::Statement st(*m_link, sql, params);
    // SQLite does the work while stepping, so the loop must reach the end even though the rows are
    // dropped.
    while (st.step()) {
    }
}

// Transactions are plain SQL and no state is kept here. SQLite itself refuses a BEGIN inside a
// transaction or a COMMIT without one, and that arrives as DbError.
void Connection::beginTrans() {
    execute("BEGIN");
}

void Connection::commitTrans() {
    execute("COMMIT");
}

void Connection::rollbackTrans() {
    execute("ROLLBACK");
}

}  // namespace vplat::db
