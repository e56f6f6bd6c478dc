// The sheet in memory: construction, the row operations and the row forms.
#include "client/addressbook/sheet/SheetFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/core/Log.h"
#include "platform/sheet/Drivers.h"
#include "platform/sheet/Workbook.h"
#include "platform/win32/Gbk.h"

// The order matters: the driver name goes into the connection string, and Open needs that string
// for a workbook. Null arguments count as empty strings. For a workbook the second argument
// becomes the sheet name and the separator is fixed.
CSheetFile::CSheetFile(const char* fileName, const char* sheetOrSeparator, bool backup)
    : m_bBackup(backup), m_sFile(fileName ? fileName : "") {
    const std::string second = sheetOrSeparator ? sheetOrSeparator : "";
    // The length test comes first because substr would throw on the wrapped-around start of a name
    // shorter than four bytes.
    m_bExcel = m_sFile.size() >= 4 &&
               vplat::gbkEqualsNoCase(std::string_view(m_sFile).substr(m_sFile.size() - 4), ".xls");
    if (m_bExcel) {
        m_sSheetName = second;
        m_sSeparator = kWorkbookSeparator;
        LookUpExcelDriver();
        m_sConnect = "DRIVER={" + m_sExcelDriver +
                     "};DSN='';FIRSTROWHASNAMES=1;READONLY=FALSE;CREATE_DB=\"" + m_sFile +
                     "\";DBQ=";
        // Braced when the name holds the pair separator, so that it stays whole.
        m_sConnect += m_sFile.find(';') == std::string::npos ? m_sFile : "{" + m_sFile + "}";
    } else {
        m_sSeparator = second;
    }
    // Open has to run first, as it sets m_bAppend when it finds a sheet with columns. A new or
    // empty file therefore gets no backup.
    if (Open() && m_bBackup && m_bAppend)
        Backup();
}

CSheetFile::~CSheetFile() = default;

void CSheetFile::LookUpExcelDriver() {
    m_sExcelDriver.clear();
    char buffer[2000];
    WORD used = 0;
    if (!SQLGetInstalledDrivers(buffer, sizeof buffer, &used))
        return;
    // The buffer holds names one after another, each ended by a zero byte, with an empty name
    // closing the list. Each step jumps over one name and its zero.
    for (const char* name = buffer; *name && name < buffer + used; name += std::strlen(name) + 1) {
        if (std::strstr(name, "Excel")) {
            m_sExcelDriver = name;
            return;
        }
    }
}

bool CSheetFile::Open() {
    return m_bExcel ? OpenWorkbookSheet() : OpenTextFile();
}

// Another program's workbook is never rewritten, so it gets no backup
// sheet; the import goes on from memory.
void CSheetFile::Backup() {
    if (m_bExcel && !m_bOwnBook) {
        cpLog(LOG_INFO, "CSheetFile backup of <%s> skipped: a workbook of another program",
              m_sFile.c_str());
        m_bBackup = false;
        return;
    }
    bool ok;
    if (m_bExcel) {
        // WriteBack takes its target from the members, so the sheet name is swapped for the
        // backup's while it runs. Clearing m_bAppend makes it add a sheet instead of replacing
        // one. Both are put back whether or not the write succeeded, so later commits go to the
        // real sheet.
        const std::string sheet = m_sSheetName;
        m_sSheetName = kBackupSheet;
        m_bAppend = false;
        ok = WriteBack();
        m_sSheetName = sheet;
        m_bAppend = true;
        m_dCurrentRow = 1;
    } else {
        // The same rows are written under the changed name, and the real name returns before any
        // other commit. A failed backup only clears m_bBackup; the sheet in memory stays usable.
        const std::string file = m_sFile;
        m_sFile += ".bak";
        ok = WriteBack();
        m_sFile = file;
    }
    if (!ok) {
        cpLog(LOG_INFO, "CSheetFile backup of <%s> failed: %s", m_sFile.c_str(),
              m_sLastError.c_str());
        m_bBackup = false;
    }
}

// The hold lasts until a WriteBack succeeds, which clears the flag. After that each change is
// committed at once again, unless this is called anew.
void CSheetFile::HoldChanges() {
    m_bTransaction = true;
}

bool CSheetFile::SetHeaderRow(const SheetRow& names, bool replace) {
    if (!m_bAppend) {
        // For a new sheet the count is set before the row is placed, because CheckWorkbookRow
        // refuses a header shorter than the current count and any data row while the count is
        // zero. The replace argument plays no part here.
        m_dTotalColumns = short(names.size());
        if (!PutRowInMemory(names, 1, RowsHeld() > 0))
            return false;
        m_dTotalRows = 1;
        return Commit();
    }
    if (replace)
        return PutRowInMemory(names, 1, true) && Commit();
    // Extending works on a copy: a header of A and B extended by C is put back as A, B, C, and the
    // count becomes 3. GetRow also moves the current row to 2, so a following GetRow with row 0
    // reads the first data row.
    SheetRow header;
    GetRow(header, 1);
    if (m_bExcel) {
        for (const std::string& name : names) {
            if (std::find(header.begin(), header.end(), name) != header.end())
                return Fail("Duplicate header row field:" + name + "\n");
        }
    }
    header.insert(header.end(), names.begin(), names.end());
    if (!PutRowInMemory(header, 1, true)) {
        m_sLastError = "Problems with adding headers\n";
        return false;
    }
    m_dTotalColumns = short(header.size());
    return Commit();
}

// When the commit fails the row still stays in memory, so a later WriteBack includes it.
bool CSheetFile::PutRow(const SheetRow& values, long row, bool replace) {
    return PutRowInMemory(values, row, replace) && Commit();
}

// Row 1 defines the fields, and other rows are measured against them. With three fields, a new
// header of two names is refused and one of five raises the count to 5; a data row of four cells
// is refused while there are three fields. An accepted header updates m_aFieldNames here, before
// the row itself is stored, and WriteBackWorkbook takes the header from there.
bool CSheetFile::CheckWorkbookRow(const SheetRow& values, long row) {
    if (row != 1 && m_dTotalColumns == 0)
        return Fail("No header row. Add header row first\n");
    if (row == 1) {
        for (size_t i = 0; i < values.size(); ++i) {
            // Searching only behind position i compares each pair once and keeps a name from
            // matching itself.
            if (std::find(values.begin() + long(i) + 1, values.end(), values[i]) != values.end())
                return Fail("Duplicate header row field:" + values[i] + "\n");
        }
        if (values.size() < size_t(m_dTotalColumns))
            return Fail(
                "Number of columns in new header row cannot be less than the number of columns "
                "in previous header row");
        m_dTotalColumns = short(values.size());
        m_aFieldNames = values;
    }
    if (values.size() > m_aFieldNames.size())
        return Fail("Number of columns to be added cannot be greater than the number of fields\n");
    return true;
}

bool CSheetFile::PutRowInMemory(const SheetRow& values, long row, bool replace) {
    if (row < 0)
        return Fail("Desired row is not a row number\n");
    if (m_bExcel) {
        if (!CheckWorkbookRow(values, row))
            return false;
    } else if (values.size() > size_t(m_dTotalColumns)) {
        // The count grows to the widest row before any filler rows are made, so those fillers
        // already have the new width.
        m_dTotalColumns = short(values.size());
    }
    const size_t held = RowsHeld();
    // Inserting at the position just past the last row is an append, so this one helper serves
    // appending, inserting and replacing. Text rows are stored already joined into a line.
    auto place = [&](size_t at, bool replacing) {
        if (m_bExcel) {
            if (replacing)
                m_aCells[at] = values;
            else
                m_aCells.insert(m_aCells.begin() + long(at), values);
        } else {
            if (replacing)
                m_aRows[at] = JoinLine(values);
            else
                m_aRows.insert(m_aRows.begin() + long(at), JoinLine(values));
        }
    };
    if (row == 0) {
        place(held, false);
        m_dTotalRows = long(RowsHeld());
    } else if (row > m_dTotalRows || size_t(row) > held) {
        // With three rows held and row 6 asked for, two empty rows bring the store to five, and
        // the values then become the sixth. Row is at least 1 here, so the subtraction cannot
        // wrap.
        while (RowsHeld() < size_t(row) - 1) {
            if (m_bExcel)
                m_aCells.push_back(EmptyRow());
            else
                m_aRows.push_back(JoinLine(EmptyRow()));
        }
        place(RowsHeld(), false);
        m_dTotalRows = row;
    } else {
        // Rows count from 1 and the store from 0. An insert moves this row and those after it down
        // by one, so the total grows; a replacement leaves it alone.
        place(size_t(row) - 1, replace);
        if (!replace)
            ++m_dTotalRows;
    }
    return true;
}

// Without a transaction every change is committed at once, and its result
// is the commit's.
bool CSheetFile::Commit() {
    return m_bTransaction || WriteBack();
}

// Repeated calls with row 0 read the sheet from top to bottom. Past the last row, or on an empty
// sheet, such a call returns false without setting a new error text, which marks the end and not a
// failure.
bool CSheetFile::GetRow(SheetRow& cells, long row) {
    if (row < 0 || size_t(row) > RowsHeld())
        return Fail("Desired row is greater than total number of rows in spreadsheet\n");
    if (row == 0) {
        if (size_t(m_dCurrentRow) > RowsHeld())
            return false;
    } else {
        m_dCurrentRow = row;
    }
    cells.clear();
    const size_t at = size_t(m_dCurrentRow) - 1;
    if (m_bExcel)
        cells = m_aCells[at];
    else
        SplitLine(m_aRows[at], cells);
    ++m_dCurrentRow;
    return true;
}

// An empty cell is "" in a text file; a workbook's is one space, as the
// spreadsheet driver stored it.
SheetRow CSheetFile::EmptyRow() const {
    // A count above 32767 narrows to a negative short. Clamping it to zero keeps the cast to
    // size_t from asking for an enormous row.
    return SheetRow(size_t(std::max<short>(m_dTotalColumns, 0)), m_bExcel ? " " : "");
}

// Tries three forms in turn. With a comma as separator, "a","b" is cut at each quote-comma-quote,
// leaving one stray quote at the front of the first cell and one at the end of the last, which are
// then removed. A line without that mark is cut at bare separators. A line without separators is
// one cell, so an empty line gives one empty cell.
void CSheetFile::SplitLine(const std::string& line, SheetRow& cells) const {
    cells.clear();
    const std::string quoted = "\"" + m_sSeparator + "\"";
    auto splitAt = [&](const std::string& mark) {
        size_t from = 0;
        for (size_t at; (at = line.find(mark, from)) != std::string::npos; from = at + mark.size())
            cells.push_back(line.substr(from, at - from));
        cells.push_back(line.substr(from));
    };
    // An empty separator must not reach the bare split: it would be found at the same position
    // again and again, and the loop would never end.
    if (!m_sSeparator.empty() && line.find(quoted) != std::string::npos) {
        splitAt(quoted);
        cells.front().erase(0, 1);
        if (!cells.back().empty())
            cells.back().pop_back();
    } else if (!m_sSeparator.empty() && line.find(m_sSeparator) != std::string::npos) {
        splitAt(m_sSeparator);
    } else {
        std::string cell = line;
        // Quotes are removed only as a pair; a cell that is one single quote character stays as it
        // is.
        if (cell.size() >= 2 && cell.front() == '"' && cell.back() == '"')
            cell = cell.substr(1, cell.size() - 2);
        cells.push_back(cell);
    }
}

std::string CSheetFile::JoinLine(const SheetRow& values) const {
    std::string line;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i)
            line += m_sSeparator;
        line += "\"" + values[i] + "\"";
    }
    return line;
}

size_t CSheetFile::RowsHeld() const {
    return m_bExcel ? m_aCells.size() : m_aRows.size();
}

// Returns false so that a caller can record the reason and leave in one statement.
bool CSheetFile::Fail(std::string text) {
    m_sLastError = std::move(text);
    return false;
}
