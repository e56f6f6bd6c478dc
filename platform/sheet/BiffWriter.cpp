/*
 * Turns sheets of GBK text into the bytes of a BIFF8 workbook stream, and recognises such a stream
 * by its marker. Building takes two passes: the cells of all sheets are first reduced to row,
 * column and string index while their texts go into one shared table, and only then are records
 * written, because the table comes before the sheets in the stream. Sheet positions are unknown
 * when the index is written, so they go out as zero and are patched later. Rows, columns and
 * record lengths are narrowed to 16 bits without a check, so the caller's limits must hold.
 */
#include "platform/sheet/BiffWriter.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "platform/sheet/LittleEndian.h"
#include "platform/sheet/SheetText.h"

namespace vplat::sheet {

namespace {

constexpr uint16_t kBof = 0x0809;
constexpr uint16_t kEof = 0x000A;
constexpr uint16_t kWriteAccess = 0x005C;
constexpr uint16_t kCodePage = 0x0042;
constexpr uint16_t kWindow1 = 0x003D;
constexpr uint16_t kFont = 0x0031;
constexpr uint16_t kXf = 0x00E0;
constexpr uint16_t kStyle = 0x0293;
constexpr uint16_t kBoundSheet = 0x0085;
constexpr uint16_t kSst = 0x00FC;
constexpr uint16_t kContinue = 0x003C;
constexpr uint16_t kDimensions = 0x0200;
constexpr uint16_t kWindow2 = 0x023E;
constexpr uint16_t kLabelSst = 0x00FD;

// Limit for the data of one record, without its 4-byte type and length. Only the string table can
// outgrow it, and it alone splits its data.
constexpr size_t kMaxRecordData = 8224;
constexpr size_t kWriteAccessSize = 112;
constexpr uint16_t kCellXf = 15;  // the one cell format, after the 15 style formats

void add16(std::string& out, uint16_t v) {
    out += char(v & 0xFF);
    out += char(v >> 8);
}

void add32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xFF);
}

// The length field has 16 bits: longer data would be written whole under a wrong length, and a
// reader would lose its place for the records that follow.
void record(std::string& out, uint16_t type, std::string_view data) {
    add16(out, type);
    add16(out, uint16_t(data.size()));
    out.append(data);
}

// Strings whose units all fit in a byte are stored one byte per unit, others two; bit 0 of the
// option byte tells the reader which.
bool isWide(const std::u16string& s) {
    return std::any_of(s.begin(), s.end(), [](char16_t c) { return c > 0xFF; });
}

void addUnits(std::string& out, const std::u16string& s, size_t from, size_t count, bool wide) {
    for (size_t i = from; i < from + count; ++i) {
        if (wide)
            add16(out, uint16_t(s[i]));
        else
            out += char(s[i]);
    }
}

std::string bof(uint16_t kind) {
    std::string d;
    add16(d, 0x0600);  // BIFF8
    add16(d, kind);
    add16(d, 0x0DBB);  // build
    add16(d, 0x07CC);  // year
    add32(d, 0);
    add32(d, 6);  // lowest version that saved the file
    return d;
}

// Cells name their string by index; equal texts share one entry.
class StringTable {
  public:
    // The index is the table size before the push, so it equals the text's place in m_strings.
    // Repeats count as references only: "A", "B", "A" returns 0, 1, 0 and leaves 3 references to 2
    // strings.
    uint32_t add(const std::string& gbk) {
        ++m_references;
        auto [it, inserted] = m_index.try_emplace(gbk, uint32_t(m_strings.size()));
        if (inserted)
            m_strings.push_back(utf16FromGbk(gbk));
        return it->second;
    }

    // SST, then CONTINUE records as the strings fill each one. A string's
    // count and option byte stay together; a string cut between records
    // goes on after its option byte, repeated at the start of the next.
    void write(std::string& out) const {
        std::string data;
        add32(data, m_references);
        add32(data, uint32_t(m_strings.size()));
        uint16_t type = kSst;
        auto flush = [&] {
            record(out, type, data);
            data.clear();
            type = kContinue;
        };
        for (const std::u16string& s : m_strings) {
            const bool wide = isWide(s);
            const size_t unit = wide ? 2 : 1;
            // Room is needed for the count (2), the option byte (1) and the first unit. With 8220
            // bytes used, 4 are left: a narrow string may start here, a wide one needs 5 and moves
            // to the next record.
            if (kMaxRecordData - data.size() < 3 + (s.empty() ? 0 : unit))
                flush();
            add16(data, uint16_t(s.size()));
            data += char(wide ? 1 : 0);
            for (size_t i = 0; i < s.size();) {
                // Whole units only, so a wide character is never cut in half: 5 free bytes take 2
                // units and the odd byte stays unused.
                const size_t room = (kMaxRecordData - data.size()) / unit;
                if (room == 0) {
                    // No unit is consumed on this turn. The emptied record has 8223 bytes left
                    // after the option byte, so the next turn is sure to advance.
                    flush();
                    data += char(wide ? 1 : 0);
                    continue;
                }
                const size_t n = std::min(room, s.size() - i);
                addUnits(data, s, i, n, wide);
                i += n;
            }
        }
        // Writes what is left; for a workbook without any text this is still an SST record, with
        // both counts zero.
        flush();
    }

  private:
    std::unordered_map<std::string, uint32_t> m_index;
    std::vector<std::u16string> m_strings;
    uint32_t m_references = 0;
};

struct CellRef {
    uint16_t row;
    uint16_t column;
    uint32_t string;
};

struct SheetCells {
    std::vector<CellRef> cells;
    uint32_t rows = 0;
    uint16_t columns = 0;
};

// Cells come out row by row, left to right. Empty ones get no entry and no string but still count
// towards rows and columns, the latter being the widest row's length.
SheetCells collect(const SheetData& sheet, StringTable& strings) {
    SheetCells out;
    out.rows = uint32_t(sheet.rows.size());
    for (size_t r = 0; r < sheet.rows.size(); ++r) {
        const auto& row = sheet.rows[r];
        out.columns = std::max(out.columns, uint16_t(row.size()));
        for (size_t c = 0; c < row.size(); ++c)
            if (!row[c].empty())
                out.cells.push_back({uint16_t(r), uint16_t(c), strings.add(row[c])});
    }
    return out;
}

void writeFormats(std::string& out) {
    std::string font;
    add16(font, 200);  // 10 points
    add16(font, 0);
    add16(font, 0x7FFF);  // automatic colour
    add16(font, 400);     // normal weight
    add16(font, 0);
    font.append(4, '\0');  // underline, family, character set, reserved
    font += char(5);
    font += char(0);
    font += "Arial";
    // Font index 4 does not exist in the format: four fonts are the minimum.
    for (int i = 0; i < 4; ++i) record(out, kFont, font);

    // 15 style formats, then the one cell format every cell uses.
    for (int i = 0; i <= 15; ++i) {
        // The last format written has index 15, which kCellXf names in each cell; changing the
        // number of formats means changing both.
        std::string xf;
        add16(xf, 0);                         // font
        add16(xf, 0);                         // number format: General
        add16(xf, i < 15 ? 0xFFF5 : 0x0001);  // style (parent none) or cell (parent 0)
        xf += char(0x20);                     // bottom-aligned
        xf += char(0);
        xf += char(0);
        xf += char(i == 0 || i == 15 ? 0 : 0xF4);  // attributes of the parent
        add32(xf, 0);
        add32(xf, 0);
        add16(xf, 0x20C0);  // default pattern colours
        record(out, kXf, xf);
    }
    std::string style;
    add16(style, 0x8000);  // built-in style on format 0
    style += char(0);      // Normal
    style += char(0xFF);
    record(out, kStyle, style);
}

// The count covers the marker alone, not the padding: 3 bytes of head, 20 of marker, then 89
// spaces up to 112. hasWriterMarker relies on this to compare the exact text.
std::string writeAccess() {
    std::string d;
    add16(d, uint16_t(kWriterMarker.size()));
    d += char(0);
    d.append(kWriterMarker);
    d.resize(kWriteAccessSize, ' ');
    return d;
}

std::string window1() {
    std::string d;
    for (uint16_t v : {0, 0, 0x25BC, 0x1572, 0x0038, 0, 0, 1, 0x0258}) add16(d, v);
    return d;
}

// Returns where each BOUNDSHEET's stream position is to be filled in.
std::vector<size_t> writeSheetIndex(std::string& out, const std::vector<SheetData>& sheets) {
    std::vector<size_t> positions;
    for (const SheetData& sheet : sheets) {
        const std::u16string name = utf16FromGbk(sheet.name);
        const bool wide = isWide(name);
        std::string d;
        add32(d, 0);
        d += char(0);  // visible
        d += char(0);  // worksheet
        // The name length has a single byte, so a name of more than 255 units would be written
        // under a wrong length.
        d += char(name.size());
        d += char(wide ? 1 : 0);
        addUnits(d, name, 0, name.size(), wide);
        // Taken before the record is appended: skipping its 4-byte header gives the offset of the
        // zero position field, the first in the data.
        positions.push_back(out.size() + 4);
        record(out, kBoundSheet, d);
    }
    return positions;
}

void writeSheet(std::string& out, const SheetCells& sheet, bool first) {
    record(out, kBof, bof(0x0010));
    std::string dim;
    // Bounds are first row, one past the last row, then the same for columns: 3 rows of 2 cells
    // give 0, 3, 0, 2.
    add32(dim, 0);
    add32(dim, sheet.rows);
    add16(dim, 0);
    add16(dim, sheet.columns);
    add16(dim, 0);
    record(out, kDimensions, dim);
    std::string w2;
    add16(w2, first ? 0x06B6 : 0x04B6);  // grid, headers, zeros; the first selected
    add16(w2, 0);
    add16(w2, 0);
    add32(w2, 64);  // header colour
    add32(w2, 0);
    add16(w2, 0);
    add16(w2, 0);
    record(out, kWindow2, w2);
    std::string cell;
    for (const CellRef& c : sheet.cells) {
        cell.clear();
        add16(cell, c.row);
        add16(cell, c.column);
        add16(cell, kCellXf);
        add32(cell, c.string);
        record(out, kLabelSst, cell);
    }
    record(out, kEof, {});
}

}  // namespace

std::string buildWorkbookStream(const std::vector<SheetData>& sheets) {
    StringTable strings;
    std::vector<SheetCells> cells;
    cells.reserve(sheets.size());
    // Every sheet must be collected before strings.write, or the table would lack texts that cells
    // refer to.
    for (const SheetData& sheet : sheets) cells.push_back(collect(sheet, strings));

    std::string out;
    record(out, kBof, bof(0x0005));
    record(out, kWriteAccess, writeAccess());
    std::string cp;
    add16(cp, 1200);  // UTF-16
    record(out, kCodePage, cp);
    record(out, kWindow1, window1());
    writeFormats(out);
    const std::vector<size_t> positions = writeSheetIndex(out, sheets);
    strings.write(out);
    record(out, kEof, {});
    for (size_t i = 0; i < cells.size(); ++i) {
        // The stream's length at this moment is where the sheet's BOF will start. positions and
        // cells both follow the order of sheets, so one index serves both.
        put32(out, positions[i], uint32_t(out.size()));
        writeSheet(out, cells[i], i == 0);
    }
    return out;
}

// Walks the records by their lengths and gives up at a record running past the end, a first record
// that is not BOF, or the EOF of the globals; a marker inside a sheet therefore does not count.
bool hasWriterMarker(std::string_view stream) {
    for (size_t at = 0; at + 4 <= stream.size();) {
        const uint16_t type = get16(stream, at);
        const uint16_t size = get16(stream, at + 2);
        if (at + 4 + size > stream.size() || (at == 0 && type != kBof) || type == kEof)
            return false;
        const std::string_view data = stream.substr(at + 4, size);
        if (type == kWriteAccess && size >= 3) {
            const uint16_t count = get16(data, 0);
            // The first WRITEACCESS of 3 bytes or more decides. substr starts within the data
            // thanks to the size check, and a count beyond the record is cut at its end.
            return data[2] == 0 && data.substr(3, count) == kWriterMarker;
        }
        at += 4 + size;
    }
    return false;
}

}  // namespace vplat::sheet
