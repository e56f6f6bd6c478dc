// PNM (binary P4, P5, P6), PGX and Sun raster, all written here.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/imagekit/Codecs.h"

namespace imagekit {

namespace {

// Reads an unsigned decimal header field, skipping blanks and '#' comments.
bool headerNumber(ByteView f, size_t& pos, uint64_t& out, bool comments) {
    // Goes round again after a comment, because more blanks or another comment may follow it.
    for (;;) {
        while (pos < f.size() && std::isspace(f[pos])) ++pos;
        if (comments && pos < f.size() && f[pos] == '#') {
            while (pos < f.size() && f[pos] != '\n' && f[pos] != '\r') ++pos;
            continue;
        }
        break;
    }
    if (pos >= f.size() || !std::isdigit(f[pos]))
        return false;
    // pos stops on the first character that is not a digit, so the caller can check the separator.
    // The value is tested after each digit and so stays within 32 bits, which keeps the next
    // multiplication by 10 well inside 64.
    out = 0;
    while (pos < f.size() && std::isdigit(f[pos])) {
        out = out * 10 + (f[pos++] - '0');
        if (out > 0xFFFFFFFFu)
            return false;
    }
    return true;
}

// Spreads black to white over the palette's own size: 2 entries give 0 and 255, 16 entries go in
// steps of 17, and 256 give the index itself. A palette of one entry would divide by zero.
void greyRamp(Bitmap& b) {
    for (size_t i = 0; i < b.palette.size(); ++i) {
        const uint8_t v = uint8_t(i * 255 / (b.palette.size() - 1));
        b.palette[i] = RGBQUAD{v, v, v, 0};
    }
}

// True for a page whose palette holds only black and white.
bool blackWhitePalette(const Bitmap& p) {
    // The order of the entries is not checked, and both may be the same colour. Callers therefore
    // go through whiteBit instead of using the index as the colour.
    if (p.bitCount != 1)
        return false;
    for (const RGBQUAD& c : p.palette) {
        const bool black = c.rgbRed == 0 && c.rgbGreen == 0 && c.rgbBlue == 0;
        const bool white = c.rgbRed == 255 && c.rgbGreen == 255 && c.rgbBlue == 255;
        if (!black && !white)
            return false;
    }
    return true;
}

// 1 where the pixel is white in a black-and-white page.
inline unsigned whiteBit(const Bitmap& p, const uint8_t* row, int32_t x) {
    // Testing red alone is enough once blackWhitePalette has returned true, since the entry is
    // then pure black or pure white.
    return p.palette[p.indexAt(row, x)].rgbRed == 255 ? 1u : 0u;
}

}  // namespace

bool decodePnm(ByteView file, int frame, Decoded& out, std::string& error) {
    if (frame != 0) {
        error = "PNM: page out of range";
        return false;
    }
    if (file.size() < 3 || file[0] != 'P' || (file[1] != '4' && file[1] != '5' && file[1] != '6')) {
        error = "PNM: not a binary PNM file";
        return false;
    }
    const char kind = char(file[1]);
    size_t pos = 2;
    // P4 has no maximum value field, so maxval keeps the 1 given here.
    uint64_t w = 0, h = 0, maxval = 1;
    if (!headerNumber(file, pos, w, true) || !headerNumber(file, pos, h, true) ||
        (kind != '4' && !headerNumber(file, pos, maxval, true)) || pos >= file.size() ||
        !std::isspace(file[pos])) {
        error = "PNM: bad header";
        return false;
    }
    // Just one blank is skipped, since the first sample may itself have the value of a blank
    // character.
    ++pos;  // the one blank before the samples
    if (maxval == 0 || maxval > 65535) {
        error = "PNM: bad maximum value";
        return false;
    }
    // Samples above a maximum of 255 take two bytes, high byte first.
    const uint64_t sampleBytes = maxval > 255 ? 2 : 1;
    // P4 packs eight pixels to a byte and pads each row: 10 x 3 pixels take 2 * 3 = 6 bytes, while
    // P6 at maximum 255 takes 10 * 3 * 3 = 90.
    const uint64_t need = kind == '4'   ? (w + 7) / 8 * h
                          : kind == '5' ? w * h * sampleBytes
                                        : w * h * 3 * sampleBytes;
    if (w == 0 || h == 0 || !fitsInFile(need, file.size() - pos)) {
        error = "PNM: image data cut short";
        return false;
    }
    const bool mono = kind == '4' || (kind == '5' && maxval == 1);
    Bitmap b;
    if (!b.allocate(int64_t(w), int64_t(h), mono ? 1 : kind == '5' ? 8 : 24, error))
        return false;
    const uint8_t* s = file.data() + pos;
    // Takes a sample number, not a byte offset, and scales to 0..255: with maximum 15, a 7 becomes
    // 7 * 255 / 15 = 119. Values above the maximum are capped first, so they come out as 255 and
    // do not wrap.
    auto sample = [&](size_t i) -> unsigned {
        const unsigned v = sampleBytes == 2 ? be16(s + 2 * i) : s[i];
        return unsigned(std::min<uint64_t>(v, maxval) * 255 / maxval);
    };
    if (kind == '4') {
        b.palette[0] = RGBQUAD{255, 255, 255, 0};  // a set bit is black
        const size_t rowBytes = (w + 7) / 8;
        // P4 rows are packed from the high bit down like the bitmap's, so they are copied whole.
        // The mask then clears the padding bits: for width 10, 0xFF00 >> 2 leaves 0xC0 in the low
        // byte, which keeps the top two bits.
        for (int32_t y = 0; y < b.height; ++y) {
            std::memcpy(b.topRow(y), s + size_t(y) * rowBytes, rowBytes);
            if (w & 7)
                b.topRow(y)[rowBytes - 1] &= uint8_t(0xFF00u >> (w & 7));
        }
    } else if (mono) {
        b.palette[1] = RGBQUAD{255, 255, 255, 0};
        // One byte per pixel in the file, packed to one bit here; a nonzero sample counts as
        // white.
        for (int32_t y = 0; y < b.height; ++y)
            for (int32_t x = 0; x < b.width; ++x)
                b.setIndex(b.topRow(y), x, s[size_t(y) * w + size_t(x)] ? 1 : 0);
    } else if (kind == '5') {
        greyRamp(b);
        for (int32_t y = 0; y < b.height; ++y)
            for (int32_t x = 0; x < b.width; ++x)
                b.topRow(y)[x] = uint8_t(sample(size_t(y) * w + size_t(x)));
    } else {
        for (int32_t y = 0; y < b.height; ++y) {
            uint8_t* row = b.topRow(y);
            for (int32_t x = 0; x < b.width; ++x) {
                // Counts samples, three to a pixel; sample() turns that into bytes. The file has
                // red first and the bitmap blue first.
                const size_t i = (size_t(y) * w + size_t(x)) * 3;
                row[3 * x + 2] = uint8_t(sample(i));
                row[3 * x + 1] = uint8_t(sample(i + 1));
                row[3 * x] = uint8_t(sample(i + 2));
            }
        }
    }
    out.page = std::move(b);
    out.frames = 1;
    return true;
}

bool encodePnm(const std::vector<const Bitmap*>& pages, const EncodeParams&,
               std::vector<uint8_t>& out, std::string&) {
    const Bitmap& p = *pages[0];
    // Only P5 and P6 are recognised on opening, so a black-and-white page
    // goes out as P5 with maximum value 1 and comes back as 1 bit.
    const bool mono = blackWhitePalette(p);
    // mono and grey choose both the header and the sample layout below, so the two cannot
    // disagree.
    const bool grey = !mono && p.bitCount != 24 && paletteIsGrey(p);
    const std::string head = std::string(mono || grey ? "P5\n" : "P6\n") + std::to_string(p.width) +
                             " " + std::to_string(p.height) + "\n" + (mono ? "1\n" : "255\n");
    out.insert(out.end(), head.begin(), head.end());
    if (mono) {
        // Written as one byte per pixel holding 0 or 1, to match the maximum value of 1 in the
        // header.
        for (int32_t y = 0; y < p.height; ++y)
            for (int32_t x = 0; x < p.width; ++x)
                out.push_back(uint8_t(whiteBit(p, p.topRow(y), x)));
    } else {
        const std::vector<uint8_t> s = grey ? greySamples(p) : rgbSamples(p);
        out.insert(out.end(), s.begin(), s.end());
    }
    return true;
}

bool decodePgx(ByteView file, int frame, Decoded& out, std::string& error) {
    if (frame != 0) {
        error = "PGX: page out of range";
        return false;
    }
    if (file.size() < 6 || file[0] != 'P' || file[1] != 'G') {
        error = "PGX: not a PGX file";
        return false;
    }
    size_t pos = 2;
    while (pos < file.size() && file[pos] == ' ') ++pos;
    if (pos + 2 > file.size() || !((file[pos] == 'M' && file[pos + 1] == 'L') ||
                                   (file[pos] == 'L' && file[pos + 1] == 'M'))) {
        error = "PGX: bad byte order";
        return false;
    }
    // The order is read for every file but matters just for samples of two bytes.
    const bool bigEndian = file[pos] == 'M';
    pos += 2;
    while (pos < file.size() && file[pos] == ' ') ++pos;
    bool isSigned = false;
    // The sign is optional, and samples are unsigned without it.
    if (pos < file.size() && (file[pos] == '+' || file[pos] == '-'))
        isSigned = file[pos++] == '-';
    uint64_t depth = 0, w = 0, h = 0;
    // Comments are not accepted here, so a '#' makes the header bad. A single newline must follow
    // the height directly; the samples start right after it.
    if (!headerNumber(file, pos, depth, false) || !headerNumber(file, pos, w, false) ||
        !headerNumber(file, pos, h, false) || pos >= file.size() || file[pos] != '\n') {
        error = "PGX: bad header";
        return false;
    }
    ++pos;
    if (depth == 0 || depth > 16) {
        error = "PGX: unsupported depth";
        return false;
    }
    // A sample fills whole bytes, so a depth of 12 takes two.
    const uint64_t sampleBytes = depth <= 8 ? 1 : 2;
    if (w == 0 || h == 0 || !fitsInFile(w * h * sampleBytes, file.size() - pos)) {
        error = "PGX: image data cut short";
        return false;
    }
    // Signed 1-bit data goes to an 8-bit page, where the general shift and scaling below handle
    // it.
    const bool mono = depth == 1 && !isSigned;
    Bitmap b;
    if (!b.allocate(int64_t(w), int64_t(h), mono ? 1 : 8, error))
        return false;
    greyRamp(b);
    const uint8_t* s = file.data() + pos;
    // The largest value of the depth, such as 4095 for 12 bits.
    const int64_t max = (int64_t{1} << depth) - 1;
    for (int32_t y = 0; y < b.height; ++y) {
        uint8_t* row = b.topRow(y);
        for (int32_t x = 0; x < b.width; ++x) {
            const size_t i = size_t(y) * w + size_t(x);
            int64_t v;
            if (sampleBytes == 1)
                v = isSigned ? int8_t(s[i]) : s[i];
            else {
                const uint16_t u = bigEndian ? be16(s + 2 * i) : le16(s + 2 * i);
                v = isSigned ? int16_t(u) : u;
            }
            // Moves the signed range up to start at zero: at depth 8, -128 becomes 0 and 127
            // becomes 255.
            if (isSigned)
                v += int64_t{1} << (depth - 1);
            // A sample's container can hold more than its depth allows, so 5000 at depth 12 is cut
            // to 4095.
            v = std::clamp<int64_t>(v, 0, max);
            // A 1-bit value is already the palette index. Other depths are scaled with rounding:
            // 2048 at depth 12 gives (2048 * 255 + 2047) / 4095 = 128.
            if (mono)
                b.setIndex(row, x, unsigned(v));
            else
                row[x] = uint8_t(depth == 8 ? v : (v * 255 + max / 2) / max);
        }
    }
    out.page = std::move(b);
    out.frames = 1;
    return true;
}

bool encodePgx(const std::vector<const Bitmap*>& pages, const EncodeParams&,
               std::vector<uint8_t>& out, std::string&) {
    const Bitmap& p = *pages[0];
    const bool mono = blackWhitePalette(p);
    // Samples are unsigned and one byte each, so the ML byte order has no effect on them, but
    // decodePgx requires the field.
    const std::string head = "PG ML + " + std::string(mono ? "1 " : "8 ") +
                             std::to_string(p.width) + " " + std::to_string(p.height) + "\n";
    out.insert(out.end(), head.begin(), head.end());
    // White is written as 1, the full value at depth 1, so decodePgx brings it back as white.
    if (mono) {
        for (int32_t y = 0; y < p.height; ++y)
            for (int32_t x = 0; x < p.width; ++x)
                out.push_back(uint8_t(whiteBit(p, p.topRow(y), x)));
    } else {
        const std::vector<uint8_t> s = greySamples(p);  // PGX holds one component
        out.insert(out.end(), s.begin(), s.end());
    }
    return true;
}

namespace {
constexpr uint32_t kRasMagic = 0x59A66A95;
// The decoder reads kRasOld and kRasStandard alike. kRasRle changes the packing and kRasRgb the
// colour order; larger values are refused.
enum : uint32_t { kRasOld = 0, kRasStandard = 1, kRasRle = 2, kRasRgb = 3 };
}  // namespace

bool decodeRas(ByteView file, int frame, Decoded& out, std::string& error) {
    if (frame != 0) {
        error = "RAS: page out of range";
        return false;
    }
    if (file.size() < 32 || be32(file.data()) != kRasMagic) {
        error = "RAS: not a Sun raster file";
        return false;
    }
    const uint8_t* h = file.data();
    // The header is 32 bytes of big-endian words. The data length at offset 16 is not read; the
    // size needed is worked out from width, height and depth.
    const uint64_t w = be32(h + 4), ht = be32(h + 8);
    const uint32_t depth = be32(h + 12), type = be32(h + 20), mapType = be32(h + 24),
                   mapLength = be32(h + 28);
    // A colour map holds three planes of equal size with at most 256 entries, hence a multiple of
    // 3 and no more than 768 bytes.
    if ((depth != 1 && depth != 8 && depth != 24 && depth != 32) || type > kRasRgb || mapType > 1 ||
        (mapType == 1 && (mapLength % 3 != 0 || mapLength > 768))) {
        error = "RAS: unsupported raster";
        return false;
    }
    size_t pos = 32;
    if (file.size() - pos < mapLength) {
        error = "RAS: colour map cut short";
        return false;
    }
    const uint8_t* map = h + pos;
    // With map type 0 no entries are used, but the mapLength bytes are still skipped to reach the
    // pixels.
    const unsigned entries = mapType == 1 ? mapLength / 3 : 0;
    pos += mapLength;
    // Rows are padded to 16 bits: 11 pixels of 8 bits take (88 + 15) / 16 = 6 words, or 12 bytes.
    const uint64_t rowBytes = ((w * depth + 15) / 16) * 2;
    const uint64_t need = rowBytes * ht;
    // Three run-length bytes can stand for up to 256, a little over 85 for one, which is why the
    // allowance is 86 there.
    if (w == 0 || ht == 0 || !fitsInFile(need, file.size() - pos, type == kRasRle ? 86 : 1)) {
        error = "RAS: image data cut short";
        return false;
    }
    unsigned bpp = depth >= 24 ? 24 : depth == 1 ? 1 : entries ? paletteBitCount(entries) : 8;
    if (depth == 1 && entries > 2)
        bpp = 1;
    Bitmap b;
    if (!b.allocate(int64_t(w), int64_t(ht), bpp, error))
        return false;
    if (entries) {
        // The map stores all reds, then all greens, then all blues. With 4 entries, entry 1 takes
        // bytes 1, 5 and 9.
        for (unsigned i = 0; i < entries && i < b.palette.size(); ++i)
            b.palette[i] = RGBQUAD{map[2 * entries + i], map[entries + i], map[i], 0};
    } else if (depth == 1) {
        b.palette[0] = RGBQUAD{255, 255, 255, 0};  // a set bit is black
    } else if (depth == 8) {
        greyRamp(b);
    }
    std::vector<uint8_t> data;
    if (type == kRasRle) {
        data.reserve(size_t(need));
        // 0x80 is the escape byte. Followed by 0 it means a single 0x80; otherwise a count and a
        // value follow, and 80 04 FF gives five bytes of FF. The rows are unpacked as one stream,
        // so a run may cross from one row into the next.
        while (data.size() < need && pos < file.size()) {
            const uint8_t v = file[pos++];
            if (v != 0x80) {
                data.push_back(v);
                continue;
            }
            if (pos >= file.size())
                break;
            const unsigned n = file[pos++];
            if (n == 0) {
                data.push_back(0x80);
                continue;
            }
            if (pos >= file.size())
                break;
            // The count is stored less one. A run that would pass the end of the image is cut to
            // the room left.
            data.insert(data.end(), std::min<uint64_t>(n + 1u, need - data.size()), file[pos++]);
        }
        // Too few bytes fail the decode, since the row loop below reads the full size.
        if (data.size() < need) {
            error = "RAS: run-length data cut short";
            return false;
        }
    }
    // Unpacked data and plain file data have the same padded row layout, so one loop serves both.
    const uint8_t* s = type == kRasRle ? data.data() : file.data() + pos;
    for (int32_t y = 0; y < b.height; ++y) {
        const uint8_t* src = s + size_t(y) * rowBytes;
        uint8_t* row = b.topRow(y);
        if (depth == 1) {
            std::memcpy(row, src, std::min<size_t>(b.stride(), (w + 7) / 8));
            // Clears the bits after the last pixel: width 10 masks byte (10 - 1) / 8 = 1 with
            // 0xC0.
            if (w & 7)
                row[(w - 1) / 8] &= uint8_t(0xFF00u >> (w & 7));
        } else if (depth == 8) {
            for (int32_t x = 0; x < b.width; ++x)
                b.setIndex(row, x, src[x] < b.palette.size() ? src[x] : 0);
        } else {
            // A 32-bit pixel has an unused byte in front of its colours, which skip steps over.
            const size_t step = depth / 8, skip = depth == 32 ? 1 : 0;
            for (int32_t x = 0; x < b.width; ++x) {
                const uint8_t* px = src + size_t(x) * step + skip;
                // kRasRgb files store red first. The other types store blue first, as the bitmap
                // does.
                const bool rgb = type == kRasRgb;
                row[3 * x] = rgb ? px[2] : px[0];
                row[3 * x + 1] = px[1];
                row[3 * x + 2] = rgb ? px[0] : px[2];
            }
        }
    }
    out.page = std::move(b);
    out.frames = 1;
    return true;
}

bool encodeRas(const std::vector<const Bitmap*>& pages, const EncodeParams&,
               std::vector<uint8_t>& out, std::string&) {
    const Bitmap& p = *pages[0];
    const bool mono = blackWhitePalette(p);
    // Sun raster gets no 4-bit form here: such a page is written with one byte per index and keeps
    // its palette.
    const uint32_t depth = p.bitCount == 24 ? 24 : p.bitCount == 1 ? 1 : 8;
    // A black-and-white page goes without a map, and its bits are then written so that a set one
    // is black, as decodeRas assumes when there is no map.
    const uint32_t entries = mono || depth == 24 ? 0 : uint32_t(p.palette.size());
    const size_t rowBytes = ((size_t(p.width) * depth + 15) / 16) * 2;
    putBe32(out, kRasMagic);
    putBe32(out, uint32_t(p.width));
    putBe32(out, uint32_t(p.height));
    putBe32(out, depth);
    putBe32(out, uint32_t(rowBytes * size_t(p.height)));
    putBe32(out, kRasStandard);
    putBe32(out, entries ? 1 : 0);
    putBe32(out, entries * 3);
    // Writes the map plane by plane, the layout decodeRas reads.
    for (unsigned k = 0; k < 3; ++k)
        for (uint32_t i = 0; i < entries; ++i) {
            const RGBQUAD& c = p.palette[i];
            out.push_back(k == 0 ? c.rgbRed : k == 1 ? c.rgbGreen : c.rgbBlue);
        }
    std::vector<uint8_t> line(rowBytes);
    for (int32_t y = 0; y < p.height; ++y) {
        const uint8_t* row = p.topRow(y);
        // Clearing the line keeps the row padding at zero and gives the 1-bit case empty bytes to
        // set bits in.
        std::fill(line.begin(), line.end(), uint8_t(0));
        for (int32_t x = 0; x < p.width; ++x) {
            if (depth == 1) {
                // Without a map the bit means black, whichever palette entry is black. With a map
                // it is the plain palette index, so a two-colour page keeps its colours.
                const unsigned black = mono ? 1u - whiteBit(p, row, x) : p.indexAt(row, x);
                if (black)
                    line[size_t(x >> 3)] |= uint8_t(0x80u >> (x & 7));
            } else if (depth == 8) {
                line[size_t(x)] = uint8_t(p.indexAt(row, x));
            } else {
                std::memcpy(&line[3 * size_t(x)], row + 3 * size_t(x), 3);  // blue, green, red
            }
        }
        out.insert(out.end(), line.begin(), line.end());
    }
    return true;
}

}  // namespace imagekit
