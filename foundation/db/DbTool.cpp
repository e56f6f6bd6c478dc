/*
 * Runs SQL over one connection and one record set, and reopens the connection when it is found
 * closed. Statements, queries and row reads all pass through checkConnection first, which tries
 * the main string and then the back-up. Rows are read by OpenQuery, then isEOF,
 * GetRecordItemString and AddRecord in a loop, then closeRecordset. m_lock covers a single call;
 * over such a sequence it is the busy state, set through the pool, that reserves the tool. A
 * failed open, statement or read is caught and reported by the return value.
 */
#include "foundation/db/DbTool.h"

#include <cstring>

#include "foundation/core/Log.h"
#include "platform/win32/Gbk.h"

namespace {

using vplat::db::adStateOpen;

constexpr long kCommandTimeout = 300;
constexpr long kConnectionTimeout = 90;

// Connection strings go to the log without their passwords.
std::string forLog(const std::string& connectString) {
    return vplat::db::maskedConnectionString(connectString);
}

}  // namespace

// Construction succeeds even when the database objects cannot be made; connect, Execute and
// OpenQuery try again if the connection object is missing.
DbTool::DbTool() : m_fieldText(kFieldTextSize, '\0') {
    if (!createObjects())
        cpLog(LOG_INFO, "错误　　CreateInstance exception failed");
}

DbTool::~DbTool() {
    DisconnectDB();
}

bool DbTool::createObjects() {
    try {
        // Only what is missing is made, so a call after a partial failure keeps the object that
        // already exists.
        if (!m_connect)
            m_connect = std::make_unique<vplat::db::Connection>();
        if (!m_recordSet)
            m_recordSet = std::make_unique<vplat::db::Recordset>();
        return true;
    } catch (...) {
        return false;
    }
}

// Turns a throwing open into a yes or no, so that the caller can go on to the back-up. m_connect
// must exist.
bool DbTool::tryOpen(const std::string& connectString) {
    try {
        m_connect->open(connectString, "", "");
        return true;
    } catch (...) {
        return false;
    }
}

// Only marks the tool as taken: it neither waits nor touches m_lock. Locking twice, as
// getIdleDBTool followed by SmartRes does, is harmless, and a single unlock makes the tool idle
// again.
void DbTool::lock() {
    m_state = STATE_BUSY;
}

void DbTool::unlock() {
    m_state = STATE_IDLE;
}

int DbTool::connect(const char* connectString) {
    VLock lock(m_lock);
    if (!connectString)
        return 0;
    if (!m_connect)
        createObjects();
    if (!m_connect)
        return 0;
    try {
        if (m_connect->state() == adStateOpen)
            m_connect->close();
    } catch (...) {
    }
    // Stored before the attempt, so a later connect() or checkConnection can retry a string that
    // failed now.
    m_connectString = keptConnectString(connectString);
    m_connect->setCommandTimeout(kCommandTimeout);
    m_connect->setConnectionTimeout(kConnectionTimeout);
    cpLog(LOG_DEBUG, "打开数据库连接open connect<%s>", forLog(m_connectString).c_str());
    if (tryOpen(m_connectString)) {
        m_state = STATE_IDLE;
        return 1;
    }
    cpLog(LOG_DEBUG, "open connect<%s>", forLog(m_backDsn).c_str());
    // The back-up never replaces m_connectString. With main A down and back-up B up, this opens B
    // and returns 1, and the next reconnect still tries A first.
    if (!m_backDsn.empty()) {
        cpLog(LOG_DEBUG, "open connect<%s>", forLog(m_backDsn).c_str());
        m_connect->setCommandTimeout(kCommandTimeout);
        m_connect->setConnectionTimeout(kConnectionTimeout);
        if (tryOpen(m_backDsn)) {
            m_state = STATE_IDLE;
            return 1;
        }
    }
    cpLog(LOG_ERR, "数据库初始化错误!");
    logError(0);
    return 0;
}

int DbTool::connect() {
    VLock lock(m_lock);
    // The copy keeps the argument valid while the overload assigns m_connectString.
    const std::string stored = m_connectString;
    return connect(stored.c_str());
}

void DbTool::setBackDsn(const char* connectString) {
    VLock lock(m_lock);
    m_backDsn = keptConnectString(connectString);
    cpLog(LOG_DEBUG, "setBackDsn <%s>", forLog(m_backDsn).c_str());
}

int DbTool::checkConnection() {
    VLock lock(m_lock);
    if (!m_connect || !m_recordSet)
        createObjects();
    if (!m_connect)
        return 0;
    if (m_connect->state() == adStateOpen)
        return 1;
    try {
        // The record set goes with its lost connection. Once it is closed here, readField fails on
        // its state test until OpenQuery runs again, even if the reconnect succeeds.
        if (m_recordSet && m_recordSet->state() == adStateOpen)
            m_recordSet->close();
    } catch (...) {
    }
    try {
        if (m_connect->state() == adStateOpen)
            m_connect->close();
    } catch (...) {
    }
    m_connect->setConnectionTimeout(kConnectionTimeout);
    cpLog(LOG_DEBUG, "重新打开数据库连接　open connect<%s>", forLog(m_connectString).c_str());
    if (tryOpen(m_connectString)) {
        unlock();
        return 1;
    }
    // Without a back-up the main string gets a second try; with one, the order is main, then
    // back-up.
    const std::string& again = !m_backDsn.empty() ? m_backDsn : m_connectString;
    if (!again.empty()) {
        cpLog(LOG_DEBUG, "open connect<%s>", forLog(again).c_str());
        m_connect->setConnectionTimeout(kConnectionTimeout);
        if (tryOpen(again)) {
            m_state = STATE_IDLE;
            return 1;
        }
    }
    logError(0);
    return 0;
}

int DbTool::Execute(const char* sql) {
    return Execute(sql, DbParams());
}

int DbTool::Execute(const char* sql, const DbParams& params) {
    VLock lock(m_lock);
    if (!m_connect)
        createObjects();
    try {
        // Replacing the record set discards the rows of an earlier OpenQuery, so an Execute inside
        // a reading loop ends that loop's data.
        m_recordSet = std::make_unique<vplat::db::Recordset>();
    } catch (...) {
        m_recordSet.reset();
    }
    if (!m_connect || !m_recordSet)
        return 0;
    cpLog(LOG_INFO, "Execute State=<%d>  ", static_cast<int>(m_connect->state()));
    // Reconnecting happens only before the transaction begins. A statement that fails later is not
    // repeated; the caller gets 0 and decides.
    if (!checkConnection()) {
        cpLog(LOG_DEBUG, "DBTool::Execute Reconnect failed");
        return 0;
    }
    try {
        // Each call is a transaction of its own, so two Execute calls cannot be undone together.
        m_connect->beginTrans();
        cpLog(LOG_INFO, "begin Execute....");
        m_connect->setCommandTimeout(kCommandTimeout);
        m_connect->execute(sql ? sql : "", params);
        cpLog(LOG_INFO, "begin commit....");
        m_connect->commitTrans();
        return 1;
    } catch (...) {
        // The rollback can throw too, for instance when the connection is gone; that is swallowed
        // so the caller still gets 0.
        try {
            m_connect->rollbackTrans();
        } catch (...) {
        }
        cpLog(LOG_ERR, "dbtool::execute exception");
        return 0;
    }
}

int DbTool::OpenQuery(const char* sql) {
    return OpenQuery(sql, DbParams());
}

int DbTool::OpenQuery(const char* sql, const DbParams& params) {
    VLock lock(m_lock);
    if (!m_connect) {
        cpLog(LOG_ERR, "OpenQuery 失败，m_pConnect ==0");
        createObjects();
        if (!m_connect)
            return 0;
    }
    if (!m_recordSet) {
        cpLog(LOG_ERR, "OpenQuery m_pRecordSet ==0");
        return 0;
    }
    if (!checkConnection())
        return 0;
    try {
        m_recordSet->open(sql ? sql : "", *m_connect, vplat::db::adOpenDynamic,
                          vplat::db::adLockOptimistic, vplat::db::adCmdText, params);
        return 1;
    } catch (const vplat::db::DbError&) {
        cpLog(LOG_ERR,
              "OpenQuery _com_error 访问数据库服务器时发生异常.\n请与系统管理员联系,谢谢使用.");
        logError(1);
        // A database error drops the connection and opens a new one for later calls. The query is
        // not run again, so the result is 0 even when the reconnect works.
        DisconnectDB();
        connect();
        return 0;
    } catch (...) {
        cpLog(LOG_ERR, "OpenQuery 访问数据库服务器时发生异常.\n请与系统管理员联系,谢谢使用.");
        return 0;
    }
}

int DbTool::isEOF() {
    VLock lock(m_lock);
    // Objects missing count as the end: a reading loop must not spin.
    if (!m_connect || !m_recordSet)
        return 1;
    // An unreachable database also reads as the end, so 1 does not prove that every row was seen.
    if (!checkConnection())
        return 1;
    try {
        return m_recordSet->isEOF() ? 1 : 0;
    } catch (...) {
        cpLog(LOG_ERR, "访问数据库服务器时发生异常.\n请与系统管理员联系,谢谢使用.");
        return 1;
    }
}

// Takes no lock itself: both callers hold m_lock. text is emptied first, so a failure leaves no
// old value in it.
bool DbTool::readField(const char* fieldName, std::string& text) {
    text.clear();
    // The record set's state is tested after checkConnection, because a reconnect may have closed
    // it.
    if (!m_connect || !m_recordSet || !checkConnection() || m_recordSet->state() != adStateOpen)
        return false;
    try {
        m_field = m_recordSet->field(fieldName ? fieldName : "");
        text = vplat::db::valueToText(m_field.value);
        return true;
    } catch (...) {
        cpLog(LOG_ERR, "GetRecordItemString (%s) recordset failed", fieldName ? fieldName : "");
        return false;
    }
}

const char* DbTool::GetRecordItemString(const char* fieldName) {
    VLock lock(m_lock);
    std::string text;
    if (!readField(fieldName, text))
        return "";
    // Every call writes the same buffer, so a caller copies one field before reading the next. The
    // other overload returns the text without this size limit.
    vplat::gbkCopyCut(text, m_fieldText.data(), kFieldTextSize);
    return m_fieldText.data();
}

int DbTool::GetRecordItemString(const char* fieldName, std::string& text) {
    VLock lock(m_lock);
    return readField(fieldName, text) ? 1 : 0;
}

int DbTool::AddRecord() {
    VLock lock(m_lock);
    if (!m_connect || !m_recordSet || !checkConnection())
        return 0;
    try {
        // Moves to the next row and inserts nothing. On two rows the calls return 1, 1 and 0: the
        // second steps past the last row, which isEOF then reports.
        if (m_recordSet->state() != adStateOpen || m_recordSet->isEOF())
            return 0;
        m_recordSet->moveNext();
        return 1;
    } catch (...) {
        cpLog(LOG_ERR, "AddRecord recordset failed");
        return 0;
    }
}

int DbTool::closeRecordset() {
    VLock lock(m_lock);
    if (!m_connect || !m_recordSet)
        return 0;
    try {
        if (checkConnection())
            m_recordSet->close();
        return 1;
    } catch (...) {
        cpLog(LOG_ERR, "close recordset failed");
        return 0;
    }
}

void DbTool::DisconnectDB() {
    VLock lock(m_lock);
    cpLog(LOG_DEBUG, "DbTool::DisconnectDB");
    try {
        // The record set closes before the connection it reads through. Separate try blocks let
        // the connection close even if the record set fails. The stored strings remain, so
        // connect() can reopen.
        if (m_recordSet && m_recordSet->state() == adStateOpen)
            m_recordSet->close();
    } catch (...) {
        cpLog(LOG_DEBUG, "DbTool::DisconnectDB m_pRecordSet exception");
    }
    try {
        if (m_connect && m_connect->state() == adStateOpen) {
            cpLog(LOG_DEBUG, "关闭数据库连接");
            m_connect->close();
        }
    } catch (...) {
    }
}

int DbTool::isIdle() {
    VLock lock(m_lock);
    return m_state == STATE_IDLE ? 1 : 0;
}

const char* DbTool::stateName(int state) {
    switch (state) {
        case STATE_OUTOFSERVICE:
            return "STATE_OUTOFSERVICE";
        case STATE_IDLE:
            return "STATE_IDLE";
        case STATE_BUSY:
            return "STATE_BUSY";
        case STATE_ERROR:
            return "STATE_ERROR";
        default:
            return "STATE_UNKNOWN";
    }
}

void DbTool::logError(int code) {
    switch (code) {
        case 0:
            cpLog(LOG_ERR, "连接数据失败，请检查网络和数据库设置是否正确");
            break;
        case 1:
            cpLog(LOG_ERR, "打开数据库失败,请检查网络，并尝试重新连接数据库！");
            break;
        case 3:
            cpLog(LOG_ERR, "数据库执行任务失败,请检查数据库。");
            break;
        default:
            break;
    }
}

std::string DbTool::keptConnectString(const char* text) {
    // Null becomes an empty text. DBPool uses the same cut, so both keep a string in the same
    // form.
    const std::string_view s = text ? text : "";
    return std::string(s.substr(0, vplat::gbkSafeCut(s, kConnectStringSize - 1)));
}

// Not for tools from a DBPool, which deletes its own.
void DbTool::destroy(DbTool* tool) {
    delete tool;
}
