// Workbook streams made record by record: sound ones read through freexl,
// damaged ones refused before freexl sees them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sheet/BiffCheck.h"
#include "platform/sheet/CompoundFile.h"
#include "platform/sheet/Workbook.h"
#include "tests/platform/sheet/OtherCompoundFile.h"
#include "tests/support/TempFolder.h"

#ifndef XLS_REGRESSIONS
#error "XLS_REGRESSIONS names the fuzz target's kept inputs"
#endif

namespace {

using testsupport::TempFolder;
using vplat::sheet::Row;
using vplat::sheet::Rows;
using vplat::sheet::Workbook;

// Low byte first, as every number in the stream is stored.
std::string u16(uint16_t v) {
    return {char(v & 0xFF), char(v >> 8)};
}

std::string u32(uint32_t v) {
    return u16(uint16_t(v)) + u16(uint16_t(v >> 16));
}

// Copies the bit pattern through an integer and writes the low half first, giving the eight bytes
// of a little-endian IEEE double.
std::string f64(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return u32(uint32_t(bits)) + u32(uint32_t(bits >> 32));
}

// Four header bytes, type and length, then the data. The length field has 16 bits, so data must
// stay below 65536 bytes.
std::string rec(uint16_t type, const std::string& data) {
    return u16(type) + u16(uint16_t(data.size())) + data;
}

// An unformatted string: length, option byte, characters.
std::string text(const std::string& chars) {
    // Option byte 0 means one byte per character, so the length equals the byte count and chars
    // must be plain ASCII. "Li" gives 5 bytes.
    return u16(uint16_t(chars.size())) + std::string(1, '\0') + chars;
}

// Version 0x0600 marks BIFF8; kind 5 opens the globals and 16 a worksheet. With its header the
// record takes 20 bytes.
std::string bof(uint16_t kind) {
    return rec(0x0809, u16(0x0600) + u16(kind) + u32(0) + u32(0) + u32(0));
}

// Both ends are stored as one past the last, so they work as counts: dimensions(2, 2) covers rows
// 0 and 1 and columns 0 and 1.
std::string dimensions(uint32_t rows, uint16_t columns) {
    return rec(0x0200, u32(0) + u32(rows) + u16(0) + u16(columns) + u16(0));
}

// index counts from 0 into the shared string table that the globals hold, so with the default
// parts 0 is "Zhang" and 1 is "Li".
std::string labelSst(uint16_t row, uint16_t column, uint32_t index) {
    return rec(0x00FD, u16(row) + u16(column) + u16(0) + u32(index));
}

// xf is the position of a cell format among the XF records of the globals, not a number format
// code.
std::string number(uint16_t row, uint16_t column, uint16_t xf, double v) {
    return rec(0x0203, u16(row) + u16(column) + u16(xf) + f64(v));
}

std::string xf(uint16_t format) {
    return rec(0x00E0, u16(0) + u16(format) + std::string(16, '\0'));
}

// The default values make a sound workbook, and each test changes just the part it is about. head
// gives cell format 0, General, and cell format 1, built-in date format 14.
struct Parts {
    // Globals between BOF and the sheet list, and after it up to EOF.
    std::string head = xf(0) + xf(14);
    std::string tail = rec(0x00FC, u32(2) + u32(2) + text("Zhang") + text("Li"));
    // The second row holds a plain number and a date: 45000 days in format 1 reads as 2023-03-15.
    std::vector<std::string> sheets = {dimensions(2, 2) + labelSst(0, 0, 0) + labelSst(0, 1, 1) +
                                       number(1, 0, 0, 13812345678.0) + number(1, 1, 1, 45000.0)};
};

// The whole stream, the sheet list pointing at each sheet's BOF.
std::string streamOf(const Parts& p) {
    // Each sheet list record names the byte offset of its sheet, so the size of the whole list has
    // to be known before the first record can be written.
    std::vector<std::string> names;
    size_t listBytes = 0;
    for (size_t i = 0; i < p.sheets.size(); ++i) {
        names.push_back("S" + std::to_string(i + 1));
        // Header 4, offset 4, two flag bytes, name length and option byte 1 each, then the name:
        // 14 bytes for "S1".
        listBytes += 4 + 8 + names.back().size();
    }
    // The 4 is the EOF record that closes the globals. With the default parts this is 20 + 48 + 14
    // + 25 + 4 = 111, where the first sheet's BOF starts.
    size_t offset = bof(5).size() + p.head.size() + listBytes + p.tail.size() + 4;
    std::string list;
    for (size_t i = 0; i < p.sheets.size(); ++i) {
        list += rec(0x0085, u32(uint32_t(offset)) + std::string(2, '\0') + char(names[i].size()) +
                                std::string(1, '\0') + names[i]);
        // BOF, body and a 4-byte EOF, matching what the last loop writes; if the two differ, later
        // offsets point into the middle of a sheet.
        offset += bof(16).size() + p.sheets[i].size() + 4;
    }
    std::string out = bof(5) + p.head + list + p.tail + rec(0x000A, "");
    for (const std::string& s : p.sheets) out += bof(16) + s + rec(0x000A, "");
    return out;
}

std::string padded(std::string stream) {
    // Rounds up to whole 512-byte sectors, with 4096 as the least: 111 bytes become 4096, and 4097
    // become 4608.
    stream.resize(std::max<size_t>(4096, (stream.size() + 511) / 512 * 512), '\0');
    return stream;
}

// Asks the checker directly, with no file around the stream, so that why holds its exact reason.
bool refused(const Parts& p, std::string& why) {
    return !vplat::sheet::readerCanTake(padded(streamOf(p)), why);
}

// Takes a whole file through Workbook, as a caller of the layer would; refused covers the stream
// check alone.
class BiffCheckTest : public ::testing::Test {
  protected:
    // The rows of every sheet as the layer reads the file.
    bool open(const std::string& file, std::vector<Rows>& out) {
        // Each call overwrites the same file, so cases in a loop do not pile up in the folder.
        dir.write("made.xls", file);
        Workbook book;
        if (!book.open(dir.file("made.xls"))) {
            error = book.lastError();
            return false;
        }
        out.clear();
        // Tables are added in the order of the sheet names, so a test can compare them by
        // position.
        for (const std::string& name : book.sheetNames()) {
            out.emplace_back();
            book.readSheet(name, out.back());
        }
        return true;
    }
    TempFolder dir;
    std::string error;
};

TEST_F(BiffCheckTest, SoundStreamsReadThroughFreexl) {
    const Rows first = {{"Zhang", "Li"}, {"13812345678", "2023-03-15"}};
    Parts twoSheets;
    // Without DIMENSIONS the last sheet is sized by a second pass.
    twoSheets.sheets.push_back(labelSst(0, 0, 1) + number(2, 1, 0, 7.0));
    // The same stream in different containers must give the same rows. The 4096-byte case is
    // padded because a stream shorter than 4096 bytes would belong in the mini stream.
    const struct {
        const char* what;
        std::string file;
        std::vector<Rows> sheets;
    } cases[] = {
        {"own compound file", vplat::sheet::buildCompoundFile(streamOf(Parts())), {first}},
        {"mini stream", othercf::build(streamOf(Parts()), 512, true), {first}},
        {"4096-byte sectors", othercf::build(padded(streamOf(Parts())), 4096, false), {first}},
        {"last sheet unsized",
         vplat::sheet::buildCompoundFile(streamOf(twoSheets)),
         {first, {{"Li", ""}, {"", ""}, {"", "7"}}}},
    };
    for (const auto& c : cases) {
        std::vector<Rows> sheets;
        ASSERT_TRUE(open(c.file, sheets)) << c.what << ": " << error;
        EXPECT_EQ(sheets, c.sheets) << c.what;
    }
}

TEST_F(BiffCheckTest, DamagedStreamsAreRefusedBeforeFreexl) {
    // Starts from sound parts each time, so a case differs from a readable workbook only by its
    // one change.
    auto with = [](auto change) {
        Parts p;
        change(p);
        return p;
    };
    const struct {
        const char* what;
        Parts parts;
        const char* because;
    } cases[] = {
        {"string continued past its record", with([](Parts& p) {
             // The string claims 300 two-byte characters, but the record has 2 bytes of them and
             // the continuation 20, which makes 11 characters.
             p.tail = rec(0x00FC, u32(1) + u32(1) + u16(300) + std::string(1, '\x01') + "ab") +
                      rec(0x003C, std::string(1, '\x01') + std::string(20, 'x'));
         }),
         "a shared string past its record"},
        {"extension skip past the next record", with([](Parts& p) {
             // Option bit 0x04 announces extension data after the characters. Its 100000 bytes
             // reach far past the short record that follows.
             p.tail = rec(0x00FC,
                          u32(2) + u32(2) + u16(1) + std::string(1, '\x04') + u32(100000) + "a") +
                      rec(0x003C, text("b"));
         }),
         "a shared string's head past its record"},
        {"string head cut by its record",
         with([](Parts& p) { p.tail = rec(0x00FC, u32(2) + u32(2) + text("a") + u16(3)); }),
         "a shared string's head past its record"},
        {"empty shared string",
         with([](Parts& p) { p.tail = rec(0x00FC, u32(1) + u32(1) + text("")); }),
         "an empty shared string"},
        {"second string table", with([](Parts& p) { p.tail += p.tail; }), "a second string table"},
        {"string index past the table",
         with([](Parts& p) { p.sheets[0] = dimensions(1, 1) + labelSst(0, 0, 2); }),
         "a cell naming a missing shared string"},
        {"number format past its record", with([](Parts& p) {
             // The format claims 200 characters and brings 4.
             p.head += rec(0x041E, u16(164) + u16(200) + std::string(1, '\0') + "yyyy");
         }),
         "a number format past its record"},
        {"label past its record", with([](Parts& p) {
             // A LABEL cell carries its text itself: 90 characters claimed, 3 present.
             p.sheets[0] = dimensions(1, 1) + rec(0x0204, u16(0) + u16(0) + u16(0) + u16(90) +
                                                              std::string(1, '\0') + "abc");
         }),
         "a cell past its record"},
        {"too many cell formats", with([](Parts& p) {
             // With the two from the default head this makes 8194 cell formats.
             for (int i = 0; i < 8192; ++i) p.head += xf(0);
         }),
         "too many cell formats"},
        {"size given twice", with([](Parts& p) { p.sheets[0] = dimensions(2, 2) + p.sheets[0]; }),
         "a sheet given its size twice"},
        {"cell given twice", with([](Parts& p) { p.sheets[0] += labelSst(0, 0, 1); }),
         "a cell given twice"},
        {"cell outside the size", with([](Parts& p) { p.sheets[0] += number(2, 0, 0, 1.0); }),
         "a cell outside its sheet's size"},
        {"sheet past the grid",
         with([](Parts& p) { p.sheets[0] = dimensions(2, 257) + labelSst(0, 0, 0); }),
         "a sheet past 65536 rows or 256 columns"},
        {"date past 9999",
         with([](Parts& p) { p.sheets[0] = dimensions(1, 1) + number(0, 0, 1, 3e6); }),
         "a date past the year 9999"},
        {"date of no number",
         with([](Parts& p) { p.sheets[0] = dimensions(1, 1) + number(0, 0, 1, NAN); }),
         "a date past the year 9999"},
        {"custom date format past 9999", with([](Parts& p) {
             // This XF is the third, so cells name it as 2. It stands before the FORMAT record
             // that makes it a date, so the two can be matched only after both were read.
             p.head += xf(164) + rec(0x041E, u16(164) + text("yyyy-mm-dd"));
             p.sheets[0] = dimensions(1, 1) + number(0, 0, 2, 1e9);
         }),
         "a date past the year 9999"},
        {"two sheets unsized", with([](Parts& p) {
             // A last sheet without a size is readable, as the sound streams show, but the first
             // one is not, whether the sheet after it has a size or not.
             p.sheets = {labelSst(0, 0, 0), labelSst(0, 0, 1)};
         }),
         "a sheet without its size"},
        {"first sheet unsized", with([](Parts& p) {
             p.sheets = {labelSst(0, 0, 0), dimensions(1, 1)};
         }),
         "a sheet without its size"},
        {"cell in the globals", with([](Parts& p) { p.head += number(0, 0, 0, 1.0); }),
         "a cell outside any sheet"},
        {"encrypted", with([](Parts& p) { p.head += rec(0x002F, std::string(54, '\0')); }),
         "an encrypted workbook"},
    };
    for (const auto& c : cases) {
        // Each case is checked twice: on the bare stream for the exact reason, then inside a sound
        // container, where opening must fail and call the file damaged.
        std::string why;
        EXPECT_TRUE(refused(c.parts, why)) << c.what;
        EXPECT_EQ(why, c.because) << c.what;
        std::vector<Rows> sheets;
        EXPECT_FALSE(open(vplat::sheet::buildCompoundFile(streamOf(c.parts)), sheets)) << c.what;
        EXPECT_NE(error.find("damaged"), std::string::npos) << c.what << ": " << error;
    }
}

// A big number is no date where its format is none, and a date before 1900
// is one freexl counts in no time.
TEST_F(BiffCheckTest, NumbersOutsideDatesAreTakenWhole) {
    Parts p;
    p.head += xf(164) + rec(0x041E, u16(164) + text("0.00"));
    // All three values would be out of place as ordinary dates: the first has the custom format
    // 0.00, the second is General, and only -5 has the date format, where it comes out as the
    // first day of 1900.
    p.sheets[0] =
        dimensions(1, 3) + number(0, 0, 2, 1e300) + number(0, 1, 0, -1e300) + number(0, 2, 1, -5.0);
    std::vector<Rows> sheets;
    ASSERT_TRUE(open(vplat::sheet::buildCompoundFile(streamOf(p)), sheets)) << error;
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0], (Rows{{"1e+300", "-1e+300", "1900-01-01"}}));
}

TEST_F(BiffCheckTest, KeptFuzzInputsFailCleanly) {
    for (const char* name : {"directory-name-length.xls"}) {
        // The macro must be a quoted string, since it is joined with the slash at compile time.
        const std::string bytes = testsupport::readBytes(std::string(XLS_REGRESSIONS "/") + name);
        // An input that could not be read would be empty and fail to open too, so the test would
        // pass without trying it.
        ASSERT_FALSE(bytes.empty()) << name;
        std::vector<Rows> sheets;
        EXPECT_FALSE(open(bytes, sheets)) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
}

}  // namespace
