// One sheet of a spreadsheet as a header row plus rows of text cells: a
// workbook (.xls) through the workbook layer's driver, or a delimited text
// file read and written line by line. The whole sheet is held in memory and
// changes reach the file only when it is written back, whole.
//
// Rows count from 1; row 1 is the header row. A text file keeps each row as
// one line, every cell in double quotes and joined with the separator (the
// file's own format, with no escape for quotes or separators inside a cell);
// a workbook keeps its cells as they are.
//
// Nothing here throws: a failed open or write is a false result (IsOpen,
// the operation's result) with its reason in GetLastError. Only a workbook
// this program wrote is ever written back; another program's workbook is
// read only, so none of its formulas, formats or other content is lost.
//
// One object serves one import or one folder's export, on one thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace vplat::sheet {
class Workbook;
}

using SheetRow = std::vector<std::string>;  // GBK cells

class CSheetFile {
  public:
    // A file whose name ends in ".xls" (any case) is a workbook and the
    // second argument its sheet name; any other file is a text file and the
    // second argument its separator. Reads the sheet; with backup set and
    // the sheet there, copies it first: into the sheet "CSpreadSheetBackup"
    // of the workbook (skipped for another program's workbook, and failing
    // once that sheet exists) or into "<file>.bak".
    CSheetFile(const char* fileName, const char* sheetOrSeparator, bool backup);
    // Uncommitted changes are lost.
    ~CSheetFile();
    CSheetFile(const CSheetFile&) = delete;
    CSheetFile& operator=(const CSheetFile&) = delete;

    // Holds every change in memory until WriteBack.
    void HoldChanges();
    // Sets (replace) or extends the header row; a workbook refuses a name it
    // holds already. Without HoldChanges, the result is that of the commit.
    bool SetHeaderRow(const SheetRow& names, bool replace);
    // Row 0 appends; a row past the end is reached through empty rows;
    // otherwise the row is replaced or the values inserted before it.
    // Without HoldChanges, the result is that of the commit.
    bool PutRow(const SheetRow& values, long row, bool replace);
    // Row 0 reads the current row; the current row moves past the one read.
    bool GetRow(SheetRow& cells, long row);
    // Writes the whole sheet back (through a temporary file and a rename);
    // the old file stays whole when it fails.
    bool WriteBack();

    // 0 when the sheet was not found or is empty.
    short ColumnCount() const { return m_dTotalColumns; }
    // Header row included.
    long RowCount() const { return m_dTotalRows; }
    // The first installed driver whose name holds "Excel"; "" when none.
    void LookUpExcelDriver();

    // False when the file could not be read: no workbook, no driver, or a
    // text file that is missing (the first commit creates it).
    bool IsOpen() const { return m_bOpen; }
    // The reason of the last failure; valid until the next call.
    const char* GetLastError() const { return m_sLastError.c_str(); }
    const std::string& DriverName() const { return m_sExcelDriver; }

    static constexpr const char* kBackupSheet = "CSpreadSheetBackup";
    static constexpr const char* kWorkbookSeparator = ",;.?";

  private:
    bool Open();
    bool OpenWorkbookSheet();
    bool OpenTextFile();
    void Backup();
    bool WriteBackWorkbook();
    bool WriteBackText();
    bool OpenConnection();
    bool CheckWorkbookRow(const SheetRow& values, long row);
    bool PutRowInMemory(const SheetRow& values, long row, bool replace);
    bool Commit();
    SheetRow EmptyRow() const;
    void SplitLine(const std::string& line, SheetRow& cells) const;
    std::string JoinLine(const SheetRow& values) const;
    size_t RowsHeld() const;
    bool Fail(std::string text);

    bool m_bAppend = false;
    bool m_bBackup = false;
    bool m_bExcel = false;
    bool m_bTransaction = false;
    long m_dCurrentRow = 1;
    long m_dTotalRows = 0;
    short m_dTotalColumns = 0;
    std::string m_sConnect;
    std::string m_sSheetName;
    std::string m_sExcelDriver;
    std::string m_sFile;
    std::string m_sSeparator;
    std::string m_sLastError;
    SheetRow m_aFieldNames;
    std::vector<std::string> m_aRows;                // text file: one line a row
    std::vector<SheetRow> m_aCells;                  // workbook: the cells of each row
    std::unique_ptr<vplat::sheet::Workbook> m_book;  // the open connection
    bool m_bOwnBook = true;
    bool m_bOpen = false;
};
