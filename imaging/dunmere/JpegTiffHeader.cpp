/*
 * Builds the little-endian TIFF header that goes in front of a JPEG stream, and scans the stream
 * for the dimensions the header needs. A constant directory table is laid into a template with its
 * strings and fractions at fixed offsets, and the values that differ per file are then patched in
 * by tag. The scan fills the same TiffHeaderInfo that the builder reads, so it has to run first;
 * the caller supplies byte count and date. No state is kept between calls.
 */
#include "imaging/dunmere/JpegTiffHeader.h"

#include <cstring>

namespace dunmere {

namespace {

constexpr char kSoftware[] = "Kofax standard Multi-Page TIFF Storage Filter v2.01.000";
constexpr char kDescription[] =
    "c:\\Program Files\\Kofax\\imgctls\\BIN\\SCN.TIF adding description";
// Both sizes include the terminating zero and must equal the counts of tags 305 and 270 in the
// table.
static_assert(sizeof(kSoftware) == 56);
static_assert(sizeof(kDescription) == 62);

// The blocks lie back to back up to the end of the header: 608 + 20 = 628, + 56 = 684, + 8 = 692,
// + 8 = 700, + 62 = 762, + 6 = 768. A longer text would overwrite its neighbour unless the later
// offsets move.
constexpr size_t kDateTimeOffset = 608;
constexpr size_t kSoftwareOffset = 628;
constexpr size_t kYResolutionOffset = 684;
constexpr size_t kXResolutionOffset = 692;
constexpr size_t kDescriptionOffset = 700;
constexpr size_t kBitsPerSampleOffset = 762;

enum : uint16_t { kAscii = 2, kShort = 3, kLong = 4, kRational = 5 };

struct Entry {
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    uint32_t value;
};

// Kept in ascending tag order, as TIFF requires. Tags 273 and 513 both point just past the header,
// where the JPEG begins.
constexpr Entry kEntries[20] = {
    {254, kLong, 1, 0},
    {256, kLong, 1, 0},  // width
    {257, kLong, 1, 0},  // height
    {258, kShort, 3, kBitsPerSampleOffset},
    {259, kShort, 1, 6},
    {262, kShort, 1, 6},
    {270, kAscii, 62, kDescriptionOffset},
    {273, kLong, 1, kHeaderSize},
    {274, kShort, 1, 1},
    {277, kShort, 1, 3},
    {278, kLong, 1, 1168},
    {279, kLong, 1, 0},  // byte count
    {282, kRational, 1, kXResolutionOffset},
    {283, kRational, 1, kYResolutionOffset},
    {284, kShort, 1, 2},
    {296, kShort, 1, 2},
    {305, kAscii, 56, kSoftwareOffset},
    {306, kAscii, 20, kDateTimeOffset},
    {513, kLong, 1, kHeaderSize},
    {33000, kShort, 1, 0},
};

void put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void put32(uint8_t* p, uint32_t v) {
    put16(p, v & 0xFFFF);
    put16(p + 2, v >> 16);
}

std::array<uint8_t, kHeaderSize> makeTemplate() {
    std::array<uint8_t, kHeaderSize> h{};
    h[0] = 'I';
    h[1] = 'I';
    put16(&h[2], 42);
    put32(&h[4], 8);
    put16(&h[8], 20);
    for (size_t i = 0; i < 20; ++i) {
        // The directory starts at 8 with a two-byte count, so entries start at 10; the last one
        // begins at 238 and ends at 250.
        uint8_t* e = &h[10 + 12 * i];
        put16(e, kEntries[i].tag);
        put16(e + 2, kEntries[i].type);
        put32(e + 4, kEntries[i].count);
        // A SHORT value sits in the first two bytes of the field.
        put32(e + 8, kEntries[i].value);
    }
    // Offset 250: no further directory (already zero).
    std::memcpy(&h[kSoftwareOffset], kSoftware, sizeof(kSoftware));
    // A fraction is numerator then denominator: 100/1, in the inches chosen by tag 296.
    put32(&h[kYResolutionOffset], 100);
    put32(&h[kYResolutionOffset + 4], 1);
    put32(&h[kXResolutionOffset], 100);
    put32(&h[kXResolutionOffset + 4], 1);
    std::memcpy(&h[kDescriptionOffset], kDescription, sizeof(kDescription));
    // Three 16-bit values take 6 bytes, too many for an entry's 4-byte field, so tag 258 holds
    // their offset.
    put16(&h[kBitsPerSampleOffset], 8);
    put16(&h[kBitsPerSampleOffset + 2], 8);
    put16(&h[kBitsPerSampleOffset + 4], 8);
    return h;
}

}  // namespace

std::array<uint8_t, kHeaderSize> buildJpegTiffHeader(const TiffHeaderInfo& info) {
    std::array<uint8_t, kHeaderSize> h = makeTemplate();
    for (size_t i = 0; i < 20; ++i) {
        uint8_t* e = &h[10 + 12 * i];
        // Entries are found by tag, not position, so the table can gain or lose rows without
        // changes here. Tag 306 keeps its offset; only the 20 bytes it points to are filled.
        const uint16_t tag = static_cast<uint16_t>(e[0] | (e[1] << 8));
        if (tag == 256)
            put32(e + 8, static_cast<uint32_t>(info.width));
        else if (tag == 257)
            put32(e + 8, static_cast<uint32_t>(info.height));
        else if (tag == 279)
            put32(e + 8, static_cast<uint32_t>(info.byteCount));
        else if (tag == 306)
            std::memcpy(&h[kDateTimeOffset], info.dateTime, 20);
    }
    return h;
}

// True means only that a start of scan was reached; the caller must still check for -1 in case no
// frame header came before it. On false, info may already be changed.
bool scanJpegMarkers(const uint8_t* jpeg, size_t size, TiffHeaderInfo& info) {
    auto at = [&](size_t i, int& out) {
        if (i >= size)
            return false;
        out = jpeg[i];
        return true;
    };
    size_t pos;
    // For FF D8 the scan starts on the D8, which then passes as an ordinary byte.
    if (size >= 1 && jpeg[0] == 0xFF)
        pos = 1;
    else if (size >= 2 && jpeg[1] == 0xD8)
        pos = 2;
    else
        return false;
    bool afterFF = false;
    while (pos < size) {
        const uint8_t b = jpeg[pos];
        if (b == 0xFF) {
            afterFF = true;
            ++pos;
        } else if (b == 0xC0 && afterFF) {
            // From the marker byte: two length bytes, precision at +3, height at +4, width at +6,
            // high byte first. Bytes 04 90 06 C0 give height 1168 and width 1728.
            int precision, h0, h1, w0, w1;
            if (!at(pos + 3, precision) || precision != 8)
                return false;
            if (!at(pos + 4, h0) || !at(pos + 5, h1) || !at(pos + 6, w0) || !at(pos + 7, w1))
                return false;
            info.height = (h0 << 8) | h1;
            info.width = (w0 << 8) | w1;
            pos += 8;
            afterFF = false;
        } else if (b == 0xDA && afterFF) {
            return true;
        } else if (b == 0xE0 && afterFF) {
            static constexpr char kWord[] = "JFIF";
            // Zero can stand for no match, since a match gives at least pos + 4.
            size_t next = 0;
            for (size_t k = 0; k < 4; ++k) {
                int c;
                if (at(pos + 3 + k, c) && c == kWord[k]) {
                    next = pos + 4 + k;
                    break;
                }
            }
            if (next == 0)
                return false;
            pos = next;
            afterFF = false;
        } else if (b == 0xC0 || b == 0xDA || b == 0xE0) {
            ++pos;
        } else {
            afterFF = false;
            ++pos;
            // Tested after the step, so an ordinary byte at offset 1999 passes and one at 2000
            // ends the scan.
            if (pos > 2000)
                return false;
        }
    }
    return false;
}

}  // namespace dunmere
