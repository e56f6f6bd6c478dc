/*
 * Keeps a workbook's sheets in memory between open, which loads them and settles whether the file
 * may be written back, and write, which builds the whole file anew. The methods in between find a
 * sheet by name and touch only memory, so no change reaches the disk before write. Changes pass
 * checkRows first, and failures leave through fail, which stores the reason.
 */
#include "platform/sheet/Workbook.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/sheet/BiffWriter.h"
#include "platform/sheet/CompoundFile.h"
#include "platform/sheet/SheetText.h"
#include "platform/win32/Files.h"
#include "platform/win32/Gbk.h"
#include "platform/win32/Paths.h"

namespace vplat::sheet {

namespace {

// The whole file; false with errno set.
bool readWhole(const std::string& osPath, std::string& out) {
    FILE* f = std::fopen(osPath.c_str(), "rb");
    if (!f)
        return false;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

}  // namespace

// XlsRead.cpp: every sheet of a workbook file's bytes through freexl.
bool readWorkbookSheets(std::string_view file, std::vector<std::string>& names,
                        std::vector<Rows>& sheets, std::string& error);

bool Workbook::open(std::string_view systemPath) {
    m_path = std::string(systemPath);
    m_sheets.clear();
    m_lastError.clear();
    m_own = true;
    m_exists = false;
    const std::string osPath = vplat::osPath(systemPath);
    std::string bytes;
    if (!readWhole(osPath, bytes)) {
        // Only a missing file counts as a new workbook: it stays own and empty, with exists()
        // false until the first write.
        if (errno == ENOENT)
            return true;
        return fail("cannot read the file: " + m_path);
    }
    m_exists = true;
    const std::optional<std::string> stream = workbookStreamOf(bytes);
    // The marker is looked for in the workbook stream itself; a file without such a stream is not
    // own.
    m_own = stream && hasWriterMarker(*stream);
    return readFile(bytes);
}

// Sheets are gathered in local vectors, where names[i] belongs to sheets[i], and reach m_sheets
// only after the whole file was read. A failure also takes ownership away, so that write refuses
// to replace a file that could not be understood.
bool Workbook::readFile(std::string_view bytes) {
    std::vector<std::string> names;
    std::vector<Rows> sheets;
    std::string error;
    if (!readWorkbookSheets(bytes, names, sheets, error)) {
        m_own = false;
        return fail(error + ": " + m_path);
    }
    for (size_t i = 0; i < names.size(); ++i) m_sheets.push_back({names[i], std::move(sheets[i])});
    return true;
}

std::vector<std::string> Workbook::sheetNames() const {
    std::vector<std::string> names;
    for (const Sheet& s : m_sheets) names.push_back(s.name);
    return names;
}

bool Workbook::hasSheet(std::string_view name) const {
    return find(name) != nullptr;
}

bool Workbook::readSheet(std::string_view name, Rows& out) const {
    out.clear();
    const Sheet* sheet = find(name);
    if (!sheet)
        return false;
    // The padding is done on the copy: rows of 2 and 5 cells come out as 5 and 5, while the stored
    // rows keep their own widths.
    out = sheet->rows;
    size_t width = 0;
    for (const Row& row : out) width = std::max(width, row.size());
    for (Row& row : out) row.resize(width);
    return true;
}

bool Workbook::replaceSheet(std::string_view name, Rows rows) {
    Sheet* sheet = find(name);
    if (!sheet)
        return fail("no sheet " + std::string(name));
    // The old rows go away, so the count starts at 0.
    if (!checkRows(rows, 0))
        return false;
    sheet->rows = std::move(rows);
    return true;
}

bool Workbook::addSheet(std::string_view name, const Row& columns) {
    if (find(name))
        return fail("a sheet " + std::string(name) + " already exists");
    const std::string problem = nameProblem(name);
    if (!problem.empty())
        return fail("sheet " + problem);
    if (!checkRows({columns}, 0))
        return false;
    // The column names become the sheet's first row, and count as one towards kMaxRows in later
    // appends.
    m_sheets.push_back({std::string(name), {columns}});
    return true;
}

bool Workbook::appendRows(std::string_view name, const Rows& rows) {
    Sheet* sheet = find(name);
    if (!sheet)
        return fail("no sheet " + std::string(name));
    // Rows already held count too: with 65530 in the sheet, 6 more pass and 7 are refused.
    if (!checkRows(rows, sheet->rows.size()))
        return false;
    sheet->rows.insert(sheet->rows.end(), rows.begin(), rows.end());
    return true;
}

bool Workbook::write() {
    m_lastError.clear();
    if (!m_own)
        return fail("the workbook was written by another program and is left as it is: " + m_path);
    if (m_sheets.empty())
        return fail("a workbook needs a sheet: " + m_path);
    std::vector<SheetData> data;
    data.reserve(m_sheets.size());
    for (const Sheet& s : m_sheets) data.push_back({s.name, s.rows});
    if (!vplat::atomicWriteFile(m_path, buildCompoundFile(buildWorkbookStream(data))))
        return fail("cannot write the workbook: " + m_path);
    m_exists = true;
    return true;
}

// Names match without regard to case, so "Data" and "DATA" are one sheet. The pointer holds only
// until m_sheets changes, as push_back may move the sheets.
Workbook::Sheet* Workbook::find(std::string_view name) {
    for (Sheet& s : m_sheets)
        if (vplat::gbkEqualsNoCase(s.name, name))
            return &s;
    return nullptr;
}

const Workbook::Sheet* Workbook::find(std::string_view name) const {
    // The other find changes nothing itself, and the result is const again on return.
    return const_cast<Workbook*>(this)->find(name);
}

bool Workbook::fail(std::string text) {
    m_lastError = std::move(text);
    return false;
}

// Rows beyond the format's grid, or cells longer than it holds, are refused
// before anything changes. startRows: rows the sheet holds already.
bool Workbook::checkRows(const Rows& rows, size_t startRows) {
    if (startRows + rows.size() > kMaxRows)
        return fail("a sheet holds at most 65536 rows");
    for (const Row& row : rows) {
        if (row.size() > kMaxColumns)
            return fail("a sheet holds at most 256 columns");
        // A GBK character takes at least one byte, so a cell of up to 255 bytes cannot be too long
        // and skips the conversion. 300 bytes of double-byte text are 150 characters and pass.
        for (const std::string& cell : row)
            if (cell.size() > kMaxCellChars && utf16FromGbk(cell).size() > kMaxCellChars)
                return fail("a cell holds at most 255 characters");
    }
    return true;
}

}  // namespace vplat::sheet
