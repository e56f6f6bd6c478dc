// TGA and PCX, both written here.
#include <algorithm>
#include <cstring>

#include "platform/imagekit/Codecs.h"

namespace imagekit {

namespace {

// Colours come out in RGBQUAD order. 15 and 16 bits are read alike, five bits each with blue
// lowest, and the top bit is dropped. For 24 and 32 bits the bytes already lie as blue, green,
// red, and a fourth byte is ignored.
RGBQUAD tgaColour(const uint8_t* p, unsigned bits) {
    if (bits == 15 || bits == 16) {
        const unsigned v = le16(p);
        // Repeats the upper bits in the low three so that the scale reaches its end: 31 becomes
        // 248 | 7 = 255, and 16 becomes 128 | 4 = 132.
        auto five = [](unsigned c) { return uint8_t((c << 3) | (c >> 2)); };
        return RGBQUAD{five(v & 31), five((v >> 5) & 31), five((v >> 10) & 31), 0};
    }
    return RGBQUAD{p[0], p[1], p[2], 0};
}

void fillGreyRamp(Bitmap& b) {
    for (size_t i = 0; i < b.palette.size(); ++i)
        b.palette[i] = RGBQUAD{uint8_t(i), uint8_t(i), uint8_t(i), 0};
}

}  // namespace

// Checks the header, loads the colour map, unpacks the samples into one flat buffer and then
// places them row by row. The result is moved to out as the last step, so a failed call leaves out
// as it was.
bool decodeTga(ByteView file, int frame, Decoded& out, std::string& error) {
    if (frame != 0) {
        error = "TGA: page out of range";
        return false;
    }
    if (file.size() < 18) {
        error = "TGA: header cut short";
        return false;
    }
    const uint8_t* h = file.data();
    const unsigned idLength = h[0], mapType = h[1], type = h[2];
    const unsigned mapFirst = le16(h + 3), mapLength = le16(h + 5), mapBits = h[7];
    const int64_t width = le16(h + 12), height = le16(h + 14);
    const unsigned depth = h[16], descriptor = h[17];
    const unsigned base = type & 7;
    const bool rle = (type & 8) != 0;
    // Types 1, 2 and 3 pass, and so do 9, 10 and 11, their run-length forms. The mask catches
    // higher bits that base does not see: 17 has base 1 but is refused.
    if ((base != 1 && base != 2 && base != 3) || (type & ~11u) != 0 || mapType > 1) {
        error = "TGA: unsupported image type";
        return false;
    }
    const bool depthOk = base == 1   ? depth == 8
                         : base == 3 ? depth == 8
                                     : (depth == 15 || depth == 16 || depth == 24 || depth == 32);
    // An index is one byte, so the map may not reach past entry 256: first entry 16 with length
    // 240 passes, length 241 does not.
    if (!depthOk ||
        (base == 1 && (mapType != 1 || mapLength == 0 || mapFirst + mapLength > 256 ||
                       !(mapBits == 15 || mapBits == 16 || mapBits == 24 || mapBits == 32)))) {
        error = "TGA: unsupported pixel depth";
        return false;
    }
    size_t pos = 18 + idLength;
    const size_t mapEntry = (mapBits + 7) / 8;
    const size_t mapBytes = mapType == 1 ? mapEntry * mapLength : 0;
    // Tested even when there is no map, since it also proves that the id field ends inside the
    // file; the subtraction file.size() - pos below then cannot wrap.
    if (pos + mapBytes > file.size()) {
        error = "TGA: colour map cut short";
        return false;
    }
    const uint8_t* map = h + pos;
    pos += mapBytes;
    const size_t pixelBytes = (depth + 7) / 8;
    const uint64_t need = uint64_t(width) * uint64_t(height) * pixelBytes;
    // One run packet yields at most 128 pixels from a single stored one, hence the factor for
    // run-length files.
    if (width == 0 || height == 0 || !fitsInFile(need, file.size() - pos, rle ? 128 : 1)) {
        error = "TGA: image data cut short";
        return false;
    }
    Bitmap b;
    const unsigned bpp = base == 1 ? paletteBitCount(mapFirst + mapLength) : base == 3 ? 8 : 24;
    if (!b.allocate(width, height, bpp, error))
        return false;
    if (base == 1) {
        for (unsigned i = 0; i < mapLength; ++i)
            b.palette[mapFirst + i] = tgaColour(map + i * mapEntry, mapBits);
    } else if (base == 3) {
        fillGreyRamp(b);
    }
    // Pixels in file order, unpacked run by run.
    std::vector<uint8_t> pixels(static_cast<size_t>(need));
    if (!rle) {
        std::memcpy(pixels.data(), h + pos, pixels.size());
    } else {
        // The count runs over the whole image rather than a row, so a packet may cross the end of
        // a row.
        size_t o = 0;
        while (o < pixels.size()) {
            if (pos >= file.size()) {
                error = "TGA: run-length data cut short";
                return false;
            }
            const unsigned head = file[pos++];
            // The low seven bits hold the count less one: 0x85 repeats one stored pixel 6 times,
            // while 0x05 is followed by 6 pixels of its own.
            const size_t count = (head & 0x7F) + 1u;
            const size_t bytes = (head & 0x80) ? pixelBytes : pixelBytes * count;
            if (pos + bytes > file.size()) {
                error = "TGA: run-length data cut short";
                return false;
            }
            // A last packet that is longer than the image is clipped. The buffer holds a whole
            // number of pixels, so a copy that starts inside it also ends inside it.
            for (size_t i = 0; i < count && o < pixels.size(); ++i) {
                const uint8_t* src = h + pos + ((head & 0x80) ? 0 : i * pixelBytes);
                std::memcpy(&pixels[o], src, pixelBytes);
                o += pixelBytes;
            }
            pos += bytes;
        }
    }
    const bool topOrigin = (descriptor & 0x20) != 0, rightOrigin = (descriptor & 0x10) != 0;
    for (int32_t r = 0; r < b.height; ++r) {
        // Without the top-origin bit the first row in the file is the bottom one: in an image of
        // 10 rows, r = 0 goes to y = 9.
        const int32_t y = topOrigin ? r : b.height - 1 - r;
        uint8_t* row = b.topRow(y);
        const uint8_t* src = &pixels[size_t(r) * size_t(b.width) * pixelBytes];
        for (int32_t i = 0; i < b.width; ++i) {
            const int32_t x = rightOrigin ? b.width - 1 - i : i;
            const uint8_t* p = src + size_t(i) * pixelBytes;
            if (bpp == 24) {
                const RGBQUAD c = tgaColour(p, depth);
                row[3 * x] = c.rgbBlue, row[3 * x + 1] = c.rgbGreen, row[3 * x + 2] = c.rgbRed;
            } else {
                b.setIndex(row, x, p[0]);
            }
        }
    }
    out.page = std::move(b);
    out.frames = 1;
    return true;
}

// Writes the first page of the list and no other, so the list must not be empty.
bool encodeTga(const std::vector<const Bitmap*>& pages, const EncodeParams&,
               std::vector<uint8_t>& out, std::string&) {
    // No colour map: a file that begins with 00 00 is the one kind that is
    // recognised as TGA on opening. Grey pages go out as grey samples.
    const Bitmap& p = *pages[0];
    const bool grey = p.bitCount != 24 && paletteIsGrey(p);
    out.push_back(0);             // no id
    out.push_back(0);             // no colour map
    out.push_back(grey ? 3 : 2);  // image type
    out.insert(out.end(), 9, 0);  // colour map fields and origin
    putLe16(out, uint32_t(p.width));
    putLe16(out, uint32_t(p.height));
    out.push_back(grey ? 8 : 24);
    out.push_back(0);  // bottom-left origin: the rows go out as stored
    for (int32_t r = 0; r < p.height; ++r) {
        const uint8_t* row = p.topRow(p.height - 1 - r);
        if (p.bitCount == 24) {
            // Takes width * 3 bytes and not the stride, because TGA rows carry no padding.
            out.insert(out.end(), row, row + size_t(p.width) * 3);
            continue;
        }
        for (int32_t x = 0; x < p.width; ++x) {
            const RGBQUAD c = p.colourAt(row, x);
            if (grey) {
                out.push_back(c.rgbRed);
            } else {
                out.push_back(c.rgbBlue);
                out.push_back(c.rgbGreen);
                out.push_back(c.rgbRed);
            }
        }
    }
    return true;
}

// Decodes one scan line at a time, with its planes one after another, and converts it into a page
// row before the next is read. As in decodeTga, out is set only on success.
bool decodePcx(ByteView file, int frame, Decoded& out, std::string& error) {
    if (frame != 0) {
        error = "PCX: page out of range";
        return false;
    }
    if (file.size() < 128 || file[0] != 0x0A || file[2] != 1) {
        error = "PCX: not a PCX file";
        return false;
    }
    const uint8_t* h = file.data();
    const unsigned bits = h[3], planes = h[65], bytesPerLine = le16(h + 66);
    // The header gives the first and last column, both inside the image: 0 to 639 is 640 wide.
    // Signed 64-bit arithmetic lets reversed bounds show up as a value of zero or less.
    const int64_t width = int64_t(le16(h + 8)) - le16(h + 4) + 1;
    const int64_t height = int64_t(le16(h + 10)) - le16(h + 6) + 1;
    unsigned bpp;
    if (bits == 1 && planes == 1)
        bpp = 1;
    else if ((bits == 1 && planes == 4) || (bits == 4 && planes == 1))
        bpp = 4;
    else if (bits == 8 && planes == 1)
        bpp = 8;
    else if (bits == 8 && (planes == 3 || planes == 4))
        bpp = 24;
    else {
        error = "PCX: unsupported plane layout";
        return false;
    }
    // The conversions below read up to width pixels from a plane, so bytesPerLine must cover them:
    // 10 pixels of 1 bit need 2 bytes.
    if (width <= 0 || height <= 0 || uint64_t(bytesPerLine) * 8 < uint64_t(width) * bits) {
        error = "PCX: image size out of range";
        return false;
    }
    const size_t lineBytes = size_t(bytesPerLine) * planes;
    const uint64_t need = uint64_t(lineBytes) * uint64_t(height);
    // A run spends two bytes on at most 63, a growth of 31.5, rounded up to 32.
    if (!fitsInFile(need, file.size() - 128, 32)) {
        error = "PCX: image data cut short";
        return false;
    }
    Bitmap b;
    if (!b.allocate(width, height, bpp, error))
        return false;
    if (bpp == 1) {
        b.palette[0] = RGBQUAD{0, 0, 0, 0};
        b.palette[1] = RGBQUAD{255, 255, 255, 0};
    } else if (bpp == 4) {
        for (unsigned i = 0; i < 16; ++i)
            b.palette[i] = RGBQUAD{h[16 + 3 * i + 2], h[16 + 3 * i + 1], h[16 + 3 * i], 0};
    } else if (bpp == 8) {
        // On a short file this subtraction wraps, which does no harm: the size test comes first in
        // the condition, so at is used only when 128 + 769 bytes exist.
        const size_t at = file.size() - 769;
        if (file.size() >= 128 + 769 && file[at] == 0x0C) {
            for (unsigned i = 0; i < 256; ++i)
                b.palette[i] = RGBQUAD{file[at + 1 + 3 * i + 2], file[at + 1 + 3 * i + 1],
                                       file[at + 1 + 3 * i], 0};
        } else {
            fillGreyRamp(b);
        }
    }
    std::vector<uint8_t> line(lineBytes);
    size_t pos = 128;
    for (int32_t y = 0; y < b.height; ++y) {
        size_t o = 0;
        while (o < lineBytes) {
            if (pos >= file.size()) {
                error = "PCX: run-length data cut short";
                return false;
            }
            uint8_t v = file[pos++];
            size_t count = 1;
            // Two set top bits mark a count in the low six: C5 00 stands for five zero bytes. A
            // count of zero uses up its value byte and writes nothing.
            if ((v & 0xC0) == 0xC0) {
                count = v & 0x3F;
                if (pos >= file.size()) {
                    error = "PCX: run-length data cut short";
                    return false;
                }
                v = file[pos++];
            }
            // A run may pass from one plane to the next, but what exceeds the line is dropped and
            // does not carry over.
            for (size_t i = 0; i < count && o < lineBytes; ++i) line[o++] = v;
        }
        uint8_t* row = b.topRow(y);
        if (bpp == 24) {
            for (int32_t x = 0; x < b.width; ++x) {
                // The planes come as red, green, blue, while the row wants blue first. A fourth
                // plane is unpacked with the line but not used.
                row[3 * x + 2] = line[size_t(x)];
                row[3 * x + 1] = line[bytesPerLine + size_t(x)];
                row[3 * x] = line[2 * size_t(bytesPerLine) + size_t(x)];
            }
        } else if (bpp == 4 && planes == 4) {
            for (int32_t x = 0; x < b.width; ++x) {
                unsigned v = 0;
                // Each plane gives one bit of the index, plane 0 the lowest. For x = 10 the bit is
                // in byte 1 of each plane, shifted down by 5.
                for (unsigned pl = 0; pl < 4; ++pl)
                    v |= ((line[pl * bytesPerLine + size_t(x >> 3)] >> (7 - (x & 7))) & 1u) << pl;
                b.setIndex(row, x, v);
            }
        } else {
            std::memcpy(row, line.data(), std::min(b.stride(), size_t(bytesPerLine)));
            // Clears the bits beyond the last pixel: at width 10, 0xFF00 >> 2 leaves 0xC0 in the
            // low byte, which keeps two pixels of byte 1.
            if (bpp == 1 && (b.width & 7))
                row[(b.width - 1) / 8] &= uint8_t(0xFF00u >> (b.width & 7));
            const size_t used = (size_t(b.width) * bpp + 7) / 8;
            std::fill(row + used, row + b.stride(), uint8_t(0));
        }
    }
    const unsigned hdpi = le16(h + 12), vdpi = le16(h + 14);
    b.xDpi = int(hdpi);
    b.yDpi = int(vdpi);
    out.page = std::move(b);
    out.frames = 1;
    return true;
}

namespace {

// A single byte of 0xC0 or more would read back as a count, so it too is written as a run: one C5
// becomes C1 C5. The count must stay within 63 to fit its six bits.
void pcxPutRun(std::vector<uint8_t>& out, uint8_t v, size_t count) {
    if (count > 1 || (v & 0xC0) == 0xC0)
        out.push_back(uint8_t(0xC0 | count));
    out.push_back(v);
}

// Called once per plane, so no run crosses from one plane into the next.
void pcxPutLine(std::vector<uint8_t>& out, const uint8_t* line, size_t n) {
    size_t i = 0;
    while (i < n) {
        size_t run = 1;
        while (i + run < n && run < 63 && line[i + run] == line[i]) ++run;
        pcxPutRun(out, line[i], run);
        i += run;
    }
}

}  // namespace

// Writes only the first page, which must exist. A 4-bit page is split into four 1-bit planes and a
// 24-bit page into three 8-bit ones; other depths go out as one plane.
bool encodePcx(const std::vector<const Bitmap*>& pages, const EncodeParams&,
               std::vector<uint8_t>& out, std::string&) {
    const Bitmap& p = *pages[0];
    const unsigned planes = p.bitCount == 24 ? 3 : p.bitCount == 4 ? 4 : 1;
    const unsigned bits = p.bitCount == 1 || p.bitCount == 4 ? 1 : 8;
    size_t bytesPerLine = (size_t(p.width) * bits + 7) / 8;
    // Rounds up to an even count: 9 pixels of 8 bits take 10 bytes. The filler is coded with the
    // line, and plane is cleared for each pass so that it holds nothing from an earlier one.
    bytesPerLine += bytesPerLine & 1;
    std::vector<uint8_t> h(128, 0);
    h[0] = 0x0A;
    h[1] = 5;
    h[2] = 1;
    h[3] = uint8_t(bits);
    auto put16 = [&](size_t at, unsigned v) {
        h[at] = uint8_t(v);
        h[at + 1] = uint8_t(v >> 8);
    };
    put16(8, unsigned(p.width - 1));
    put16(10, unsigned(p.height - 1));
    put16(12, unsigned(std::clamp(p.xDpi, 0, 65535)));
    put16(14, unsigned(std::clamp(p.yDpi, 0, 65535)));
    for (size_t i = 0; i < p.palette.size() && i < 16 && p.bitCount <= 4; ++i) {
        h[16 + 3 * i] = p.palette[i].rgbRed;
        h[16 + 3 * i + 1] = p.palette[i].rgbGreen;
        h[16 + 3 * i + 2] = p.palette[i].rgbBlue;
    }
    h[65] = uint8_t(planes);
    put16(66, unsigned(bytesPerLine));
    put16(68, p.bitCount == 8 && p.hasGreyRamp() ? 2 : 1);
    out.insert(out.end(), h.begin(), h.end());
    std::vector<uint8_t> plane(bytesPerLine);
    for (int32_t y = 0; y < p.height; ++y) {
        const uint8_t* row = p.topRow(y);
        for (unsigned pl = 0; pl < planes; ++pl) {
            std::fill(plane.begin(), plane.end(), uint8_t(0));
            if (p.bitCount == 24) {
                // Plane 0 takes byte 2 of the pixel, which is red, and plane 2 takes byte 0, blue.
                for (int32_t x = 0; x < p.width; ++x) plane[size_t(x)] = row[3 * x + 2 - pl];
            } else if (p.bitCount == 4) {
                for (int32_t x = 0; x < p.width; ++x)
                    if ((p.indexAt(row, x) >> pl) & 1)
                        plane[size_t(x >> 3)] |= uint8_t(0x80u >> (x & 7));
            } else {
                std::memcpy(plane.data(), row, std::min(bytesPerLine, p.stride()));
            }
            pcxPutLine(out, plane.data(), bytesPerLine);
        }
    }
    // The palette has to be the very last thing in the file: decodePcx finds its marker by
    // counting 769 bytes back from the end, one for the marker and 3 * 256 for the colours.
    if (p.bitCount == 8) {
        out.push_back(0x0C);
        for (const RGBQUAD& c : p.palette) {
            out.push_back(c.rgbRed);
            out.push_back(c.rgbGreen);
            out.push_back(c.rgbBlue);
        }
    }
    return true;
}

}  // namespace imagekit
