// One database connection with one record set. Every failure the database
// reports is caught, logged and turned into a result: nothing here throws.
//
// A reader walks a result with OpenQuery, then while isEOF() is 0 reads
// fields with GetRecordItemString and moves on with AddRecord, and ends with
// closeRecordset or DisconnectDB.
//
// Any thread: each operation runs under the connection's own lock, so one
// connection serves one operation at a time. Statements never carry outside
// text: values go in as bound parameters ('?' in the statement).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/core/VMutex.h"
#include "platform/db/Database.h"

// A pooled resource.
class IRes {
  public:
    virtual void lock() = 0;
    virtual void unlock() = 0;

  protected:
    ~IRes() = default;
};

enum DbToolState : int32_t {
    STATE_OUTOFSERVICE = 0,
    STATE_IDLE = 1,
    STATE_BUSY = 2,
    STATE_ERROR = 3,
};

using DbValue = vplat::db::Value;
using DbParams = vplat::db::Parameters;

class DbTool : public IRes {
  public:
    DbTool();
    DbTool(const DbTool&) = delete;
    DbTool& operator=(const DbTool&) = delete;

    // Busy and idle; the connection's lock is not taken.
    void lock() override;
    void unlock() override;
    virtual ~DbTool();

    // 1 when open, else 0 (also for nullptr).
    int connect(const char* connectString);
    int connect();
    void setBackDsn(const char* connectString);
    // 1 when the connection is open or could be opened again.
    int checkConnection();

    // Runs the statement in a transaction: 1 when committed; a failure is
    // rolled back.
    int Execute(const char* sql);
    int Execute(const char* sql, const DbParams& params);
    int OpenQuery(const char* sql);
    int OpenQuery(const char* sql, const DbParams& params);
    // 0 while the record set stands on a record; 1 at its end and after any
    // failure, so that reading loops end.
    int isEOF();
    // The current record's field as text, in the field text buffer: valid
    // until the next call; "" on failure. A value longer than the buffer is
    // cut between characters; the std::string form gives all of it.
    const char* GetRecordItemString(const char* fieldName);
    int GetRecordItemString(const char* fieldName, std::string& text);
    int AddRecord();
    int closeRecordset();
    void DisconnectDB();

    int isIdle();
    DbToolState state() const { return static_cast<DbToolState>(m_state.load()); }
    int32_t useCount() const { return m_useCount; }
    static const char* stateName(int state);
    static void logError(int code);
    static void destroy(DbTool* tool);
    // The part of a connection string that is kept (whole characters).
    static std::string keptConnectString(const char* text);

    static constexpr size_t kConnectStringSize = 1024;
    static constexpr size_t kFieldTextSize = 409600;

  private:
    friend class DBPool;

    bool createObjects();
    bool tryOpen(const std::string& connectString);
    bool readField(const char* fieldName, std::string& text);

    int32_t m_useCount = 0;
    std::unique_ptr<vplat::db::Connection> m_connect;
    std::unique_ptr<vplat::db::Recordset> m_recordSet;
    vplat::db::Field m_field;  // the field last read
    VMutex m_lock;
    std::atomic<int32_t> m_state{STATE_OUTOFSERVICE};
    std::string m_connectString;  // at most kConnectStringSize - 1 bytes
    std::string m_backDsn;        // at most kConnectStringSize - 1 bytes
    std::vector<char> m_fieldText;
};
