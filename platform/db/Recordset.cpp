/*
 * Runs a query to its end when opened and copies the column names and values, so walking the rows
 * needs no live statement. A position moves forward from the first row, and the end is reached
 * when it equals the row count. The record set shares the connection's link and remembers its
 * serial, which ties its life to that one opening of the connection. Reading and moving first pass
 * checkOpen(), which also notices a source gone offline.
 */
#include <cstdio>

#include "platform/db/DatabaseLink.h"

namespace vplat::db {

std::string valueToText(const Value& v) {
    if (const std::string* s = std::get_if<std::string>(&v))
        return *s;
    if (const int64_t* n = std::get_if<int64_t>(&v))
        return std::to_string(*n);
    if (const double* d = std::get_if<double>(&v)) {
        char buf[32];
        // Fifteen significant digits turn 0.1 into "0.1" and 1e20 into "1E+20"; the longest result
        // fits the buffer.
        std::snprintf(buf, sizeof buf, "%.15G", *d);
        return buf;
    }
    throw DbError(kErrTypeMismatch, "Type mismatch.");
}

Recordset::Recordset() = default;
Recordset::~Recordset() = default;

long Recordset::state() const {
    // A connection closed and opened again has a handle but a higher serial, so record sets from
    // before stay closed.
    return m_open && m_link && m_link->db && m_link->serial == m_openSerial ? adStateOpen
                                                                            : adStateClosed;
}

void Recordset::checkOpen() const {
    if (state() != adStateOpen)
        throw DbError(kErrObjectClosed, "Operation is not allowed when the object is closed.");
    m_link->check();
}

void Recordset::open(std::string_view source, Connection& activeConnection, CursorType, LockType,
                     long, const Parameters& params) {
    if (state() == adStateOpen)
        throw DbError(kErrObjectOpen, "Operation is not allowed when the object is open.");
    // Old results go before anything can throw, so a failed open leaves the record set closed and
    // empty.
    m_open = false;
    m_names.clear();
    m_rows.clear();
    m_position = 0;
    m_link = activeConnection.m_link;
    m_link->check();
    detail::Statement st(*m_link, source, params);
    const int columns = st.columnCount();
    std::vector<std::vector<Value>> rows;
    while (st.step()) {
        std::vector<Value>& row = rows.emplace_back();
        row.reserve(static_cast<size_t>(columns));
        for (int i = 0; i < columns; ++i) row.push_back(st.column(i));
    }
    // Tested only after stepping, so that a statement without result columns, such as an UPDATE,
    // has done its work.
    if (columns == 0)
        return;  // no rows to hold: stays closed
    for (int i = 0; i < columns; ++i) m_names.push_back(st.columnName(i));
    m_rows = std::move(rows);
    m_openSerial = m_link->serial;
    m_open = true;
}

void Recordset::close() {
    // Uses state() and not checkOpen(), so closing still succeeds while the source is offline.
    if (state() != adStateOpen)
        throw DbError(kErrObjectClosed, "Operation is not allowed when the object is closed.");
    m_open = false;
    m_rows.clear();
    m_names.clear();
}

bool Recordset::isEOF() const {
    checkOpen();
    return m_position >= m_rows.size();
}

void Recordset::moveNext() {
    checkOpen();
    if (m_position >= m_rows.size())
        throw DbError(kErrNoCurrentRecord,
                      "Either BOF or EOF is True, or the current record has been deleted.");
    ++m_position;
}

long Recordset::fieldCount() const {
    checkOpen();
    return static_cast<long>(m_names.size());
}

// The name is looked up before the position is tested, so an unknown name gives kErrItemNotFound
// even at the end. Of several columns with the same name, the first is returned.
Field Recordset::field(std::string_view name) const {
    checkOpen();
    for (size_t i = 0; i < m_names.size(); ++i) {
        if (!detail::sameName(m_names[i], name))
            continue;
        if (m_position >= m_rows.size())
            throw DbError(kErrNoCurrentRecord,
                          "Either BOF or EOF is True, or the current record has been deleted.");
        return Field{m_names[i], m_rows[m_position][i]};
    }
    throw DbError(kErrItemNotFound,
                  "Item cannot be found in the collection corresponding to the requested name or "
                  "ordinal.");
}

}  // namespace vplat::db
