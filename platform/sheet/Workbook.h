// A workbook in the .xls format, held whole in memory as sheets of text
// cells. Other programs' workbooks are read (over freexl) and never
// rewritten: only a workbook this layer wrote, or a new one, may be written
// back, so that no formula, format or other content is ever dropped.
//
// Texts are GBK at this interface. One thread uses a workbook at a time.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vplat::sheet {

using Row = std::vector<std::string>;
using Rows = std::vector<Row>;

// The format's limits.
inline constexpr size_t kMaxRows = 65536;
inline constexpr size_t kMaxColumns = 256;
// A cell is a text column of 255 characters, as the spreadsheet driver made
// them; this also keeps every string within two records of the string
// table, past which freexl cannot read it.
inline constexpr size_t kMaxCellChars = 255;

class Workbook {
  public:
    // Reads the file at the system path. A missing file gives an empty
    // workbook, created by the first write (a file without sheets is no
    // workbook to other programs). False, with lastError, for a file that
    // cannot be read or is no workbook.
    bool open(std::string_view systemPath);

    // True for a workbook this layer wrote (its marker) or a new one.
    bool isOwn() const { return m_own; }
    bool exists() const { return m_exists; }
    std::vector<std::string> sheetNames() const;
    bool hasSheet(std::string_view name) const;
    // The sheet's cells: every row as wide as the widest, numbers as digits
    // (plain for integral ones), dates as "%Y-%m-%d". False when no such sheet.
    bool readSheet(std::string_view name, Rows& out) const;

    // Changes in memory; each checks names, columns and rows first and
    // fails with lastError before anything changes.
    bool replaceSheet(std::string_view name, Rows rows);
    bool addSheet(std::string_view name, const Row& columns);
    bool appendRows(std::string_view name, const Rows& rows);

    // Writes the whole workbook through a temporary file and a rename; the
    // old file stays whole when any step fails. Refused for another
    // program's workbook.
    bool write();

    // The reason of the last failure; "" after a success.
    const std::string& lastError() const { return m_lastError; }

  private:
    struct Sheet {
        std::string name;
        Rows rows;
    };
    Sheet* find(std::string_view name);
    const Sheet* find(std::string_view name) const;
    bool fail(std::string text);
    bool checkRows(const Rows& rows, size_t startRows);
    bool readFile(std::string_view bytes);

    std::string m_path;
    std::vector<Sheet> m_sheets;
    std::string m_lastError;
    bool m_own = true;
    bool m_exists = false;
};

}  // namespace vplat::sheet
