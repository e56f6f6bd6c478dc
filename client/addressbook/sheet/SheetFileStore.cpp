// The sheet's file: reading it into memory and writing it back, for
// workbooks through the workbook layer and for text files line by line.
#include <cstdio>
#include <cstring>

#include "client/addressbook/sheet/SheetFile.h"
#include "foundation/core/Log.h"
#include "platform/sheet/Drivers.h"
#include "platform/sheet/SheetText.h"
#include "platform/sheet/Workbook.h"
#include "platform/win32/Files.h"
#include "platform/win32/Paths.h"

namespace {

// The driver names a column without a name in the first row by its place.
void nameEmptyColumns(SheetRow& header) {
    for (size_t i = 0; i < header.size(); ++i)
        if (header[i].empty())
            header[i] = "F" + std::to_string(i + 1);
}

}  // namespace

// The path comes from the connection string, not from m_sFile. The old book is dropped first and
// the new one kept only once it has opened, so after a failure m_book is null. m_bOwnBook outlives
// the book, which lets Backup test it after the book has been released.
bool CSheetFile::OpenConnection() {
    std::string path, error;
    m_book.reset();
    if (!vplat::sheet::workbookOfConnection(m_sConnect, path, error))
        return Fail(error + "\n");
    auto book = std::make_unique<vplat::sheet::Workbook>();
    if (!book->open(path))
        return Fail(book->lastError() + "\n");
    m_bOwnBook = book->isOwn();
    m_book = std::move(book);
    return true;
}

bool CSheetFile::OpenWorkbookSheet() {
    if (!OpenConnection())
        return false;
    // Set before the sheet is looked for: a readable workbook without that sheet counts as open,
    // though this method returns false.
    m_bOpen = true;
    std::vector<SheetRow> rows;
    const bool found = m_book->readSheet(m_sSheetName, rows);
    m_book.reset();
    if (!found)
        return false;
    m_dCurrentRow = 1;
    // An empty sheet succeeds but leaves m_bAppend false, so the next SetHeaderRow treats it as
    // new.
    if (rows.empty() || rows[0].empty())
        return true;
    m_dTotalColumns = short(rows[0].size());
    // Must come before the copy into m_aFieldNames, so that the field names and the header row in
    // memory agree.
    nameEmptyColumns(rows[0]);
    m_aFieldNames = rows[0];
    m_aCells = std::move(rows);
    m_dTotalRows = long(m_aCells.size());
    m_bAppend = true;
    return true;
}

bool CSheetFile::OpenTextFile() {
    // Binary mode leaves the line ends to the loop below, which accepts both LF and CRLF. The line
    // is kept across reads, so a CR ending one buffer and the LF starting the next still form one
    // line end.
    FILE* f = std::fopen(vplat::osPath(m_sFile).c_str(), "rb");
    if (!f)
        return Fail("Error in opening file\n");
    m_aRows.clear();
    std::string line;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        for (size_t i = 0; i < n; ++i) {
            if (buffer[i] != '\n') {
                line += buffer[i];
                continue;
            }
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            m_aRows.push_back(std::move(line));
            // A moved-from string has no guaranteed content, so it is cleared before it collects
            // the next line.
            line.clear();
        }
    }
    std::fclose(f);
    // Keeps a last line that has no line end; a file that ends with one gains no extra empty row.
    if (!line.empty())
        m_aRows.push_back(line);
    m_bOpen = true;
    size_t columns = 0;
    SheetRow cells;
    for (const std::string& row : m_aRows) {
        SplitLine(row, cells);
        columns = std::max(columns, cells.size());
    }
    if (!m_aRows.empty())
        SplitLine(m_aRows[0], m_aFieldNames);
    m_dTotalRows = long(m_aRows.size());
    // The widest row decides: rows of 2, 5 and 3 cells give 5. The limit is the largest value a
    // short can hold.
    m_dTotalColumns = short(std::min<size_t>(columns, 0x7FFF));
    m_bAppend = m_dTotalColumns != 0;
    return true;
}

bool CSheetFile::WriteBack() {
    return m_bExcel ? WriteBackWorkbook() : WriteBackText();
}

bool CSheetFile::WriteBackText() {
    std::string bytes;
    for (const std::string& row : m_aRows) bytes += row + "\r\n";
    if (!vplat::atomicWriteFile(m_sFile, bytes))
        return Fail("Error writing file\n");
    // Cleared only after a successful write, so a failed one leaves the changes held.
    m_bTransaction = false;
    return true;
}

// Names are checked before the file is touched; the sheet then goes into
// the workbook as read from the file now, replacing the sheet of that name
// or added as a new one, and the workbook is written whole.
bool CSheetFile::WriteBackWorkbook() {
    std::string problem = vplat::sheet::nameProblem(m_sSheetName);
    if (!problem.empty())
        return Fail("Sheet " + problem + "\n");
    for (const std::string& name : m_aFieldNames) {
        problem = vplat::sheet::nameProblem(name);
        if (!problem.empty())
            return Fail("Column " + problem + "\n");
    }
    if (!OpenConnection())
        return false;
    std::vector<SheetRow> data;
    // The first row in memory is the header and is passed on from m_aFieldNames instead. The size
    // test also keeps begin() + 1 valid when no rows are held.
    if (m_aCells.size() > 1)
        data.assign(m_aCells.begin() + 1, m_aCells.end());
    bool ok;
    // Replacing takes the header as the first data row, while adding takes the names separately.
    // Backup clears m_bAppend to get the second path.
    if (m_bAppend && m_book->hasSheet(m_sSheetName)) {
        data.insert(data.begin(), m_aFieldNames);
        ok = m_book->replaceSheet(m_sSheetName, std::move(data));
    } else {
        ok =
            m_book->addSheet(m_sSheetName, m_aFieldNames) && m_book->appendRows(m_sSheetName, data);
    }
    ok = ok && m_book->write();
    // The text is copied before the reset below destroys the book that holds it.
    const std::string error = ok ? std::string() : m_book->lastError();
    m_book.reset();
    if (!ok)
        return Fail(error + "\n");
    // The sheet now exists in the file, so the next commit has to replace it instead of adding it
    // again.
    if (!m_bAppend) {
        m_dTotalColumns = short(m_aFieldNames.size());
        m_bAppend = true;
    }
    m_bTransaction = false;
    return true;
}
