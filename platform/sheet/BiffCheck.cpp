/*
 * Decides whether freexl can read a workbook stream, by walking the records as that reader would
 * and stopping with a reason at the first one it could not take. The stream is cut into records,
 * and a first pass collects sheets, formats, shared strings and cell positions. If the last sheet
 * read has no stated size, settle() derives it from the cells and a second pass checks that
 * sheet's cells. A final check looks for cells given twice. Cell values are tested but not kept.
 */
#include "platform/sheet/BiffCheck.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/sheet/LittleEndian.h"
#include "platform/sheet/SstCheck.h"
#include "platform/sheet/Workbook.h"

namespace vplat::sheet {

namespace {

constexpr uint16_t kBof = 0x0809;
constexpr uint16_t kEof = 0x000A;
constexpr uint16_t kContinue = 0x003C;
constexpr uint16_t kSst = 0x00FC;
constexpr uint16_t kCodePage = 0x0042;
constexpr uint16_t kDateMode = 0x0022;
constexpr uint16_t kFilePass = 0x002F;
constexpr uint16_t kBoundSheet = 0x0085;
constexpr uint16_t kDimensions = 0x0200;
constexpr uint16_t kFormat = 0x041E;
constexpr uint16_t kXf = 0x00E0;
constexpr uint16_t kNumber = 0x0203;
constexpr uint16_t kBoolErr = 0x0205;
constexpr uint16_t kRk = 0x027E;
constexpr uint16_t kMulRk = 0x00BD;
constexpr uint16_t kLabel = 0x0204;
constexpr uint16_t kLabelSst = 0x00FD;

// freexl's record buffer; a longer record ends its reading.
constexpr size_t kRecordBuffer = 8224;
// freexl's tables: cell formats past this are read outside it, number
// formats past this are dropped.
constexpr size_t kMostXf = 8192;
constexpr size_t kMostDateFormats = 2048;
// freexl counts a date out day by day: serials stop at 10000-01-01, past
// the last date the spreadsheet program shows.
constexpr double kPastLastDate = 2958466.0;
// Marks "no current sheet" in m_active, which otherwise is an index into m_sheets.
constexpr uint32_t kNone = UINT32_MAX;

// Joins two 32-bit halves, the low one first. The caller must have checked that eight bytes are
// present at this position.
double getDouble(std::string_view in, size_t at) {
    const uint64_t bits = uint64_t(get32(in, at)) | (uint64_t(get32(in, at + 4)) << 32);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// The number an RK value stands for, decoded as freexl decodes it.
double rkValue(uint32_t rk) {
    // Bit 1 marks an integer and bit 0 a value to be divided by 100. The signed shift keeps
    // negative numbers negative. For example, 4939 is 1234 shifted left by two with both bits set,
    // and gives 12.34.
    const int32_t shifted = int32_t(rk) >> 2;
    if ((rk & 0x02) && !(rk & 0x01))
        return shifted;
    if (rk & 0x02)
        return shifted / 100.0;
    // Without the integer bit, the upper 30 bits are the top of a double whose remaining bits are
    // zero: 0x3FF00000 gives 1.0, and 0x3FF00001 gives 0.01.
    const uint64_t bits = uint64_t(rk & 0xFFFFFFFC) << 32;
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return rk & 0x01 ? v / 100.0 : v;
}

// These format numbers mean dates or times without any FORMAT record, so number() asks here as
// well as in m_dateFormats.
bool isBuiltInDateFormat(uint16_t format) {
    return (format >= 14 && format <= 22) || (format >= 45 && format <= 47);
}

// freexl's test of a format text: letters of years, months, days, hours and
// seconds, counted up to the first NUL. units: 1 or 2 bytes a character.
bool looksLikeDate(std::string_view chars, size_t units) {
    int y = 0, m = 0, d = 0, h = 0, s = 0;
    for (size_t i = 0; i + units <= chars.size(); i += units) {
        const unsigned c = units == 2 ? get16(chars, i) : uint8_t(chars[i]);
        if (c == 0)
            break;
        // Setting bit 0x20 folds capital letters onto small ones, so YYYY counts like yyyy.
        switch (c | 0x20) {
            case 'y':
                ++y;
                break;
            case 'm':
                ++m;
                break;
            case 'd':
                ++d;
                break;
            case 'h':
                ++h;
                break;
            case 's':
                ++s;
                break;
            default:
                break;
        }
    }
    // A single kind of letter is not enough: yyyy-mm-dd passes through y and m, while [Red]0.00
    // has just a d and does not.
    return (y && m && d && h) || (y && m) || (m && d) || (h && m) || (m && s);
}

// One record without its four-byte header. The data is a view into the stream, which must outlive
// it; offset is where the header starts, the position a sheet's entry refers to.
struct Record {
    uint16_t type;
    std::string_view data;
    uint32_t offset;
};

// The records freexl reads: up to the stream's end, an empty record of
// type 0, or one longer than its buffer.
std::vector<Record> recordsOf(std::string_view stream) {
    std::vector<Record> out;
    size_t at = 0;
    while (at + 4 <= stream.size()) {
        const uint16_t type = get16(stream, at);
        const uint16_t size = get16(stream, at + 2);
        // Stopping here is not a failure in itself: the records before this point are still
        // judged, and a last record cut short by the stream's end is left out.
        if ((type == 0 && size == 0) || size > kRecordBuffer || at + 4 + size > stream.size())
            break;
        out.push_back({type, stream.substr(at + 4, size), uint32_t(at)});
        at += 4 + size;
    }
    return out;
}

// One entry of the sheet list. Until sized is set by a record or by settle(), rows and columns
// hold the highest indexes seen; afterwards they are counts.
struct Sheet {
    uint32_t offset = 0;
    uint32_t rows = 0;
    uint16_t columns = 0;
    bool sized = false;  // freexl's valid dimension
    bool done = false;   // read in the first pass
    std::vector<uint32_t> cells;
};

class Walk {
  public:
    bool run(std::string_view stream, std::string& why) {
        m_records = recordsOf(stream);
        // The order matters: settle() needs the sheets and the last active one from the first
        // pass, and the duplicate check needs the cells of both passes.
        bool ok = pass(1) && settle() && (!m_secondPass || pass(2)) && noCellTwice();
        why = m_why;
        return ok;
    }

  private:
    // Resets just the position in the stream. Sheets, formats and shared strings stay, because the
    // second pass checks cells against what the first one gathered.
    bool pass(int number) {
        m_pass = number;
        m_bof = -1;
        m_active = kNone;
        for (const Record& r : m_records)
            if (!record(r))
                return false;
        return true;
    }

    bool record(const Record& r) {
        // Handled before m_prev is updated, so a whole run of CONTINUE records after an SST
        // reaches m_sst. After other records they are skipped.
        if (r.type == kContinue)
            return m_prev != kSst || m_pass == 2 || m_sst.next(r.data, m_why);
        m_prev = r.type;
        if (m_bof == -1)
            return mainBof(r.data, r.type);
        if (m_bof == 0) {
            if (r.type != kBof || r.data.size() < 4)
                return fail("a record outside any part of the workbook");
            m_bof = 1;
            // A part whose offset is not in the sheet list leaves no active sheet, and a cell
            // inside it is then refused. The end of a part keeps m_active, which settle() relies
            // on.
            m_active = sheetAt(r.offset);
            return true;
        }
        switch (r.type) {
            case kEof:
                m_bof = 0;
                return true;
            case kSst:
                return m_pass == 2 || m_sst.first(r.data, m_why);
            case kCodePage:
            case kDateMode:
                return r.data.size() >= 2 || fail("a cut record");
            case kFilePass:
                return fail("an encrypted workbook");
            case kBoundSheet:
                return m_pass == 2 ? nextSheet() : boundSheet(r.data);
            case kDimensions:
                return m_pass == 2 || dimensions(r.data);
            case kFormat:
                return m_pass == 2 || format(r.data);
            case kXf:
                return m_pass == 2 || xf(r.data);
            case kLabelSst:
                // Shared-string cells count just in version 0x0600; in the older one they are
                // passed over like unlisted record types.
                return m_biff8 ? cell(r.type, r.data) : true;
            case kNumber:
            case kBoolErr:
            case kRk:
            case kMulRk:
            case kLabel:
                return cell(r.type, r.data);
            default:
                return true;
        }
    }

    bool mainBof(std::string_view d, uint16_t type) {
        if (type != kBof || d.size() < 4)
            return fail("no workbook at the stream's start");
        const uint16_t version = get16(d, 0);
        if (version != 0x0500 && version != 0x0600)
            return fail("a workbook version the layer cannot read");
        m_biff8 = version == 0x0600;
        m_bof = 1;
        return true;
    }

    uint32_t sheetAt(uint32_t offset) const {
        for (size_t i = 0; i < m_sheets.size(); ++i)
            if (m_sheets[i].offset == offset)
                return uint32_t(i);
        return kNone;
    }

    // The second pass steps through the sheet list as it meets BOUNDSHEETs.
    bool nextSheet() {
        if (m_active == kNone)
            m_active = m_sheets.empty() ? kNone : 0;
        else
            m_active = m_active + 1 < m_sheets.size() ? m_active + 1 : kNone;
        return true;
    }

    bool boundSheet(std::string_view d) {
        if (d.size() < 8)
            return fail("a cut sheet record");
        const size_t length = uint8_t(d[6]);
        if (length == 0)
            return fail("a sheet without a name");
        // The newer layout has a width byte before the name. A six-character name ends at 14 with
        // one-byte characters and at 20 with two-byte ones; in the older layout it ends at 13.
        const size_t end = m_biff8 ? 8 + length * (d[7] == 0 ? 1 : 2) : 7 + length;
        if (end > d.size())
            return fail("a sheet name past its record");
        Sheet sheet;
        sheet.offset = get32(d, 0);
        m_sheets.push_back(std::move(sheet));
        return true;
    }

    bool dimensions(std::string_view d) {
        if (d.size() < (m_biff8 ? 12u : 8u))
            return fail("a cut sheet size");
        // The newer layout has a 32-bit row bound at 4 and the column bound at 10, the older one
        // 16-bit bounds at 2 and 6. The minimum sizes above cover exactly these reads.
        const uint32_t rows = m_biff8 ? get32(d, 4) : get16(d, 2);
        const uint16_t columns = get16(d, m_biff8 ? 10 : 6);
        if (m_active == kNone)
            return true;
        Sheet& sheet = m_sheets[m_active];
        if (sheet.sized)
            return fail("a sheet given its size twice");
        if (rows > kMaxRows || columns > kMaxColumns)
            return fail("a sheet past 65536 rows or 256 columns");
        sheet.rows = rows;
        sheet.columns = columns;
        sheet.sized = true;
        return true;
    }

    bool format(std::string_view d) {
        if (!m_biff8) {
            // freexl takes the first character for the length here, and
            // the text through the codepage: any such format may be a date.
            if (d.size() < 4 || 3 + size_t(uint8_t(d[3])) > d.size())
                return fail("a number format past its record");
            m_dateFormats.set(get16(d, 0));
            return true;
        }
        if (d.size() < 5)
            return fail("a cut number format");
        // The flag byte may announce two and four further header bytes before the text. Ten
        // two-byte characters with no extras need 4 + 1 + 20 = 25 bytes.
        const size_t head = 1 + (d[4] & 0x08 ? 2 : 0) + (d[4] & 0x04 ? 4 : 0);
        const size_t length = get16(d, 2);
        const size_t units = d[4] & 0x01 ? 2 : 1;
        if (length == 0 || 4 + head + length * units > d.size())
            return fail("a number format past its record");
        // The counter moves just for texts that look like dates, so other formats do not use up
        // the table. Past the limit a format is ignored, not refused.
        if (looksLikeDate(d.substr(4 + head, length * units), units) &&
            m_dateFormatsAdded++ < kMostDateFormats)
            m_dateFormats.set(get16(d, 0));
        return true;
    }

    bool xf(std::string_view d) {
        if (d.size() < 4)
            return fail("a cut cell format");
        if (m_xf.size() >= kMostXf)
            return fail("too many cell formats");
        // The position in this list is the index that cells use, so each record must be added in
        // stream order, whatever its format.
        m_xf.push_back(get16(d, 2));
        return true;
    }

    // The fewest bytes cell() and its helpers read without a further check: a NUMBER needs 6 for
    // row, column and format plus 8 for the value. The default of 4 covers row and column of a
    // MULRK, whose loop bounds its own entries.
    static size_t leastSize(uint16_t type) {
        switch (type) {
            case kNumber:
                return 14;
            case kBoolErr:
                return 8;
            case kRk:
            case kLabelSst:
                return 10;
            case kLabel:
                return 8;
            default:
                return 4;
        }
    }

    bool cell(uint16_t type, std::string_view d) {
        // The size test comes first because labelFits() reads the length at byte 6 unchecked.
        if (d.size() < leastSize(type) || (type == kLabel && !labelFits(d)))
            return fail("a cell past its record");
        const uint16_t row = get16(d, 0);
        uint16_t column = get16(d, 2);
        if (m_active == kNone)
            return fail("a cell outside any sheet");
        Sheet& sheet = m_sheets[m_active];
        // The first pass has already stored this sheet's cells; storing them again would make each
        // look like a duplicate.
        if (sheet.done)
            return true;
        if (!sheet.sized) {
            // Without DIMENSIONS freexl sizes the sheet by its cells first.
            sheet.rows = std::max<uint32_t>(sheet.rows, row);
            sheet.columns = std::max(sheet.columns, column);
            return true;
        }
        switch (type) {
            case kNumber:
                return number(sheet, row, column, get16(d, 4), getDouble(d, 6));
            case kRk:
                return number(sheet, row, column, get16(d, 4), rkValue(get32(d, 6)));
            case kMulRk:
                // Entries take six bytes each, and the strict comparison keeps the two closing
                // bytes out. With three cells in 24 bytes the loop runs at 4, 10 and 16.
                for (size_t at = 4; at + 6 < d.size(); at += 6, ++column)
                    if (!number(sheet, row, column, get16(d, at), rkValue(get32(d, at + 2))))
                        return false;
                return true;
            case kLabelSst:
                if (get32(d, 6) >= m_sst.parsed())
                    return fail("a cell naming a missing shared string");
                return put(sheet, row, column);
            default:
                return put(sheet, row, column);
        }
    }

    bool labelFits(std::string_view d) const {
        const size_t length = get16(d, 6);
        if (!m_biff8)
            return 8 + length <= d.size();
        if (d.size() < 9)
            return false;
        const size_t head = 1 + (d[8] & 0x08 ? 2 : 0) + (d[8] & 0x04 ? 4 : 0);
        // A newer-layout label must have text as well as fit, while the older layout above accepts
        // a length of zero.
        return length > 0 && 8 + head + length * (d[8] & 0x01 ? 2 : 1) <= d.size();
    }

    bool number(Sheet& sheet, uint16_t row, uint16_t column, uint16_t xfIndex, double value) {
        // A format index past the list counts as no date, so the value is then unrestricted.
        const bool date = xfIndex < m_xf.size() &&
                          (isBuiltInDateFormat(m_xf[xfIndex]) || m_dateFormats.test(m_xf[xfIndex]));
        // The finite test refuses infinities and NaN. Serial 2958465 still passes; 2958466 does
        // not.
        if (date && !(std::isfinite(value) && value >= -2147483648.0 && value < kPastLastDate))
            return fail("a date past the year 9999");
        return put(sheet, row, column);
    }

    bool put(Sheet& sheet, uint16_t row, uint16_t column) {
        if (row >= sheet.rows || column >= sheet.columns)
            return fail("a cell outside its sheet's size");
        // Row and column share one key, so row 3, column 2 becomes 0x00030002 and equal keys mean
        // the same cell.
        sheet.cells.push_back((uint32_t(row) << 16) | column);
        return true;
    }

    // Between the passes freexl sizes the sheets without DIMENSIONS, but
    // gives the cells to the sheet read last: only that one may lack it.
    bool settle() {
        std::vector<uint32_t> unsized;
        for (size_t i = 0; i < m_sheets.size(); ++i) {
            if (m_sheets[i].sized)
                m_sheets[i].done = true;
            else
                unsized.push_back(uint32_t(i));
        }
        if (unsized.empty())
            return true;
        if (unsized.size() > 1 || unsized[0] != m_active)
            return fail("a sheet without its size");
        Sheet& sheet = m_sheets[m_active];
        // Turns highest indexes into counts: cells up to row index 9 make ten rows. A sheet
        // without cells comes out as one by one.
        sheet.rows += 1;
        sheet.columns = uint16_t(sheet.columns + 1);
        if (sheet.rows > kMaxRows || sheet.columns > kMaxColumns)
            return fail("a sheet past 65536 rows or 256 columns");
        sheet.sized = true;
        m_secondPass = true;
        return true;
    }

    // freexl keeps the last value of a cell given twice and loses the first.
    bool noCellTwice() {
        for (Sheet& sheet : m_sheets) {
            // Sorting brings equal keys next to each other, so comparing neighbours finds each
            // repeat.
            std::sort(sheet.cells.begin(), sheet.cells.end());
            if (std::adjacent_find(sheet.cells.begin(), sheet.cells.end()) != sheet.cells.end())
                return fail("a cell given twice");
        }
        return true;
    }

    bool fail(const char* why) {
        m_why = why;
        return false;
    }

    std::vector<Record> m_records;
    std::vector<Sheet> m_sheets;
    std::vector<uint16_t> m_xf;
    // One bit for each 16-bit format number, so no number read from a record can fall outside the
    // set.
    std::bitset<65536> m_dateFormats;
    size_t m_dateFormatsAdded = 0;
    SstCheck m_sst;
    std::string m_why;
    int m_pass = 1;
    // -1 before the first BOF, 1 inside a part and 0 between parts, where another BOF is the one
    // record accepted.
    int m_bof = -1;
    // Type of the last record that was not a CONTINUE, which tells whose data a CONTINUE extends.
    uint16_t m_prev = 0;
    uint32_t m_active = kNone;
    bool m_biff8 = false;
    bool m_secondPass = false;
};

}  // namespace

// Each call uses a new Walk, so nothing carries over between streams, and the stream is needed
// just until the call returns.
bool readerCanTake(std::string_view stream, std::string& why) {
    return Walk().run(stream, why);
}

}  // namespace vplat::sheet
