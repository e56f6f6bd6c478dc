// BMP and ICO: both hold packed bitmaps.
#include <cstring>

#include "platform/imagekit/Codecs.h"

namespace imagekit {

namespace {

// Turns packed bitmaps into a Bitmap and back, for BMP files and icons. decodeBmp and decodeIco
// find the bitmap inside its container and hand it to decodeDibBytes, which checks sizes before it
// allocates and fills bottom-up rows from run-length, plain or masked pixels. For an icon that is
// not PNG, layIconOntoWhite then reads the same bytes again for alpha or the mask, so it has to
// run after that decode. Both encoders write their container fields around appendDibBytes and save
// the first page of the list, which must therefore exist.
unsigned maskShift(uint32_t mask) {
    unsigned s = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

// Shifts the field down and stretches it so that its largest value becomes 255. Mask 0x7C00 has
// shift 10 and max 31, so a field of 16 gives 16 * 255 / 31 = 131. A zero mask would divide by
// zero, hence the early return.
uint8_t maskedValue(uint32_t pixel, uint32_t mask) {
    if (!mask)
        return 0;
    const unsigned shift = maskShift(mask);
    const uint32_t max = mask >> shift;
    return static_cast<uint8_t>(((pixel & mask) >> shift) * 255u / max);
}

// Run-length bits of 4- or 8-bit bitmaps into bottom-up rows.
bool decodeRle(ByteView data, unsigned bpp, Bitmap& b, std::string& error) {
    size_t pos = 0;
    int32_t x = 0, y = 0;  // y counts memory rows from the bottom
    const size_t stride = b.stride();
    // Pixels beyond the right edge or the last row are dropped while x still advances, so an
    // overlong run cannot write outside the bits.
    auto put = [&](unsigned index) {
        if (x < b.width && y < b.height)
            b.setIndex(b.bits.data() + stride * size_t(y), x, index);
        ++x;
    };
    while (pos + 1 < data.size()) {
        const uint8_t count = data[pos], value = data[pos + 1];
        pos += 2;
        if (count > 0) {
            for (unsigned i = 0; i < count; ++i)
                put(bpp == 8 ? value : (i & 1 ? value & 0x0F : value >> 4));
            continue;
        }
        if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            return true;
        } else if (value == 2) {
            if (pos + 1 >= data.size())
                break;
            x += data[pos];
            y += data[pos + 1];
            pos += 2;
        } else {
            // Literal pixels, padded in the data to an even length: 5 pixels of 4 bits take 3
            // bytes, and pos then advances by 4 to reach the next command.
            const size_t bytes = bpp == 8 ? value : (value + 1u) / 2u;
            if (pos + bytes > data.size())
                break;
            for (unsigned i = 0; i < value; ++i) {
                const uint8_t v = bpp == 8 ? data[pos + i] : data[pos + i / 2];
                put(bpp == 8 ? v : (i & 1 ? v & 0x0F : v >> 4));
            }
            pos += (bytes + 1) & ~size_t{1};
        }
        // Passing the last row completes the picture even without an end marker; running out of
        // data before that is an error.
        if (y >= b.height)
            return true;
    }
    error = "BMP: run-length data cut short";
    return false;
}

}  // namespace

// heightDivisor is 2 for icons, whose header height counts colour and mask rows together: 64 means
// a 32-row picture. bitsOffset counts from the start of dib, and 0 means that the bits follow the
// palette. The page is built in a local Bitmap, so out keeps its contents on failure.
bool decodeDibBytes(ByteView dib, int heightDivisor, size_t bitsOffset, Bitmap& out,
                    std::string& error) {
    if (dib.size() < 12) {
        error = "BMP: header cut short";
        return false;
    }
    const uint32_t headerSize = le32(dib.data());
    const bool core = headerSize == 12;
    if (!core && (headerSize < 40 || headerSize > 124)) {
        error = "BMP: unknown header";
        return false;
    }
    if (dib.size() < headerSize) {
        error = "BMP: header cut short";
        return false;
    }
    const uint8_t* h = dib.data();
    int64_t width, height;
    unsigned bpp;
    uint32_t compression = 0, colours = 0;
    if (core) {
        width = le16(h + 4);
        height = le16(h + 6);
        bpp = le16(h + 10);
    } else {
        width = static_cast<int32_t>(le32(h + 4));
        height = static_cast<int32_t>(le32(h + 8));
        bpp = le16(h + 14);
        compression = le32(h + 16);
        colours = le32(h + 32);
    }
    bool topDown = false;
    // A negative height marks rows stored from the top. With a divisor of 2 it is not flipped, and
    // the size check further down refuses it.
    if (height < 0 && heightDivisor == 1) {
        topDown = true;
        height = -height;
    }
    height /= heightDivisor;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) {
        error = "BMP: unsupported bit count";
        return false;
    }
    const bool rle = compression == 1 || compression == 2;
    // Run-length data must be bottom-up because decodeRle counts its rows from the bottom and has
    // no flipped form.
    if (!(compression == 0 || (compression == 1 && bpp == 8) || (compression == 2 && bpp == 4) ||
          (compression == 3 && (bpp == 16 || bpp == 32))) ||
        (rle && topDown)) {
        error = "BMP: unsupported compression";
        return false;
    }
    size_t pos = headerSize;
    uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (bpp == 32)
        masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    if (compression == 3) {
        // Headers of 52 bytes or more contain the masks; after a shorter one they take 12 extra
        // bytes, which moves the palette and bits back. layIconOntoWhite repeats this rule and
        // must agree with it.
        if (headerSize >= 52) {
            masks[0] = le32(h + 40), masks[1] = le32(h + 44), masks[2] = le32(h + 48);
        } else {
            if (dib.size() < pos + 12) {
                error = "BMP: colour masks cut short";
                return false;
            }
            masks[0] = le32(h + pos), masks[1] = le32(h + pos + 4), masks[2] = le32(h + pos + 8);
            pos += 12;
        }
    }
    const unsigned outBpp = bpp <= 8 ? bpp : 24;
    size_t entries = 0;
    if (bpp <= 8) {
        // Zero means a full palette, 256 entries at 8 bits. A larger count than the bit count
        // allows is refused because the page's palette could not take it.
        entries = colours ? colours : (1u << bpp);
        if (entries > (1u << bpp)) {
            error = "BMP: too many palette entries";
            return false;
        }
    }
    const size_t entrySize = core ? 3 : 4;
    if (dib.size() < pos + entries * entrySize) {
        error = "BMP: palette cut short";
        return false;
    }
    const uint8_t* pal = h + pos;
    pos += entries * entrySize;
    if (bitsOffset != 0)
        pos = bitsOffset;
    if (pos > dib.size()) {
        error = "BMP: bits missing";
        return false;
    }
    const ByteView data = dib.subspan(pos);
    if (width <= 0 || height <= 0) {
        error = "BMP: image size out of range";
        return false;
    }
    const uint64_t srcStride = dibStride(width, bpp);
    // For uncompressed pixels this keeps the row reads below inside data. Run-length data may
    // expand further, as one pair of bytes can give 255 pixels, so it gets a ratio of 256.
    const uint64_t need = srcStride * uint64_t(height);
    if (!fitsInFile(need, data.size(), rle ? 256 : 1)) {
        error = "BMP: bits cut short";
        return false;
    }
    Bitmap b;
    if (!b.allocate(width, height, outBpp, error))
        return false;
    for (size_t i = 0; i < entries; ++i)
        b.palette[i] =
            RGBQUAD{pal[i * entrySize], pal[i * entrySize + 1], pal[i * entrySize + 2], 0};
    if (rle) {
        if (!decodeRle(data, bpp, b, error))
            return false;
    } else if (bpp <= 8 || bpp == 24) {
        // Source and page have the same bit count here, so the strides match and whole padded rows
        // can be copied. Page row 0 is the bottom one: a top-down source of 10 rows supplies its
        // row 9 for it.
        for (int32_t r = 0; r < b.height; ++r) {
            const uint8_t* src = data.data() + srcStride * size_t(topDown ? b.height - 1 - r : r);
            std::memcpy(b.bits.data() + b.stride() * size_t(r), src, srcStride);
        }
    } else {
        // The page has no alpha channel. With the default 32-bit masks the top byte is dropped
        // here, and layIconOntoWhite fetches it from the DIB again.
        for (int32_t r = 0; r < b.height; ++r) {
            const uint8_t* src = data.data() + srcStride * size_t(topDown ? b.height - 1 - r : r);
            uint8_t* dst = b.bits.data() + b.stride() * size_t(r);
            for (int32_t x = 0; x < b.width; ++x) {
                const uint32_t p =
                    bpp == 16 ? le16(src + 2 * size_t(x)) : le32(src + 4 * size_t(x));
                dst[3 * x] = maskedValue(p, masks[2]);
                dst[3 * x + 1] = maskedValue(p, masks[1]);
                dst[3 * x + 2] = maskedValue(p, masks[0]);
            }
        }
    }
    out = std::move(b);
    if (!core && headerSize >= 40) {
        out.xDpi = dpiFromMetric(static_cast<int32_t>(le32(h + 24)));
        out.yDpi = dpiFromMetric(static_cast<int32_t>(le32(h + 28)));
    }
    return true;
}

// A heightFactor of 2 writes the icon form: 32 rows are announced as 64, and a zeroed 1-bit mask
// follows the colour bits. encodeBmp computes its offset from the 40-byte header and 4-byte
// palette entries written here, so the two must change together.
void appendDibBytes(const Bitmap& page, int heightFactor, std::vector<uint8_t>& out) {
    const size_t maskBytes = heightFactor == 2 ? dibStride(page.width, 1) * size_t(page.height) : 0;
    putLe32(out, 40);
    putLe32(out, static_cast<uint32_t>(page.width));
    putLe32(out, static_cast<uint32_t>(page.height * heightFactor));
    putLe16(out, 1);
    putLe16(out, page.bitCount);
    putLe32(out, 0);
    putLe32(out, static_cast<uint32_t>(page.bits.size() + maskBytes));
    putLe32(out, metricFromDpi(page.xDpi));
    putLe32(out, metricFromDpi(page.yDpi));
    putLe32(out, static_cast<uint32_t>(page.palette.size()));
    putLe32(out, 0);
    for (const RGBQUAD& c : page.palette) {
        out.push_back(c.rgbBlue);
        out.push_back(c.rgbGreen);
        out.push_back(c.rgbRed);
        out.push_back(0);
    }
    out.insert(out.end(), page.bits.begin(), page.bits.end());
    out.insert(out.end(), maskBytes, 0);  // the icon mask: every pixel shows
}

bool decodeBmp(ByteView file, int frame, Decoded& out, std::string& error) {
    if (file.size() < 14 || file[0] != 'B' || file[1] != 'M') {
        error = "BMP: not a bitmap file";
        return false;
    }
    if (frame != 0) {
        error = "BMP: page out of range";
        return false;
    }
    // The offset counts from the start of the file and must clear the file header and the smallest
    // bitmap header. Less 14 it is still at least 12, so decodeDibBytes cannot mistake it for the
    // 0 that means no offset.
    const uint32_t offBits = le32(file.data() + 10);
    if (offBits < 14 + 12 || offBits > file.size()) {
        error = "BMP: bits offset out of the file";
        return false;
    }
    if (!decodeDibBytes(file.subspan(14), 1, offBits - 14, out.page, error))
        return false;
    out.frames = 1;
    return true;
}

bool encodeBmp(const std::vector<const Bitmap*>& pages, const EncodeParams&,
               std::vector<uint8_t>& out, std::string&) {
    const Bitmap& p = *pages[0];
    // With 256 palette entries the bits start at 14 + 40 + 1024 = 1078; without a palette they
    // start at 54.
    const uint32_t offBits = 14 + 40 + static_cast<uint32_t>(p.palette.size() * 4);
    out.push_back('B');
    out.push_back('M');
    putLe32(out, offBits + static_cast<uint32_t>(p.bits.size()));
    putLe32(out, 0);
    putLe32(out, offBits);
    appendDibBytes(p, 1, out);
    return true;
}

namespace {

// Blends with rounding: an a of 255 gives back c, 0 gives 255, and black at 128 gives (32385 +
// 127) / 255 = 127.
uint8_t onWhite(unsigned c, unsigned a) {
    return uint8_t((c * a + 255 * (255 - a) + 127) / 255);
}

// The page as 24 bits, for a palette icon that gets white pixels.
Bitmap asColour(const Bitmap& page) {
    Bitmap b;
    std::string unused;
    b.allocate(page.width, page.height, 24, unused);  // no larger than the page
    b.xDpi = page.xDpi;
    b.yDpi = page.yDpi;
    for (int32_t y = 0; y < page.height; ++y) {
        uint8_t* dst = b.topRow(y);
        for (int32_t x = 0; x < page.width; ++x) {
            const RGBQUAD c = page.colourAt(page.topRow(y), x);
            dst[3 * x] = c.rgbBlue, dst[3 * x + 1] = c.rgbGreen, dst[3 * x + 2] = c.rgbRed;
        }
    }
    return b;
}

// An icon's DIB holds its colour bits and then a 1-bit mask (set: the pixel
// does not show); 32-bit icons may carry alpha instead. Hidden pixels become
// white and alpha is laid onto white, as for every format with alpha.
void layIconOntoWhite(ByteView dib, Bitmap& page) {
    if (dib.size() < 40 || le32(dib.data()) < 40)
        return;  // a core header: no room for the fields read here
    const uint8_t* h = dib.data();
    const uint32_t headerSize = le32(h);
    const unsigned bpp = le16(h + 14);
    const uint32_t compression = le32(h + 16);
    // Finds the colour bits as decodeDibBytes did with a zero offset: after the header, any
    // separate masks and the palette.
    size_t pos = headerSize + (compression == 3 && headerSize < 52 ? 12 : 0);
    if (bpp <= 8)
        pos += size_t(le32(h + 32) ? le32(h + 32) : 1u << bpp) * 4;
    const size_t colourStride = dibStride(page.width, bpp);
    const size_t maskStride = dibStride(page.width, 1);
    // page.height is already halved, so the mask follows that many colour rows. For 32 by 32
    // pixels at 32 bits it starts at 40 + 128 * 32 = 4136.
    const size_t maskPos = pos + colourStride * size_t(page.height);
    const bool hasMask = dib.size() >= maskPos + maskStride * size_t(page.height);
    bool hasAlpha = false;
    // One nonzero alpha byte makes alpha count for the whole icon, and the mask is then ignored.
    // If they are all zero, using them would blank the icon, so the mask decides instead.
    if (bpp == 32 && dib.size() >= maskPos) {
        for (int32_t r = 0; r < page.height && !hasAlpha; ++r)
            for (int32_t x = 0; x < page.width && !hasAlpha; ++x)
                hasAlpha = dib[pos + colourStride * size_t(r) + 4 * size_t(x) + 3] != 0;
    }
    // The leftmost pixel sits in the top bit: an x of 10 tests 0x20 in byte 1 of the row.
    const auto masked = [&](int32_t r, int32_t x) {  // r counts rows from the bottom
        return hasMask &&
               (dib[maskPos + maskStride * size_t(r) + size_t(x) / 8] & (0x80 >> (x % 8))) != 0;
    };
    bool anyMasked = false;
    for (int32_t r = 0; r < page.height && !anyMasked && !hasAlpha; ++r)
        for (int32_t x = 0; x < page.width && !anyMasked; ++x) anyMasked = masked(r, x);
    if (!hasAlpha && !anyMasked)
        return;
    // The palette may hold no white, and the loop below writes three bytes per pixel, so the page
    // must be 24-bit first.
    if (page.bitCount != 24)
        page = asColour(page);
    for (int32_t r = 0; r < page.height; ++r) {
        uint8_t* row = page.bits.data() + page.stride() * size_t(r);
        for (int32_t x = 0; x < page.width; ++x) {
            const unsigned a = hasAlpha ? dib[pos + colourStride * size_t(r) + 4 * size_t(x) + 3]
                                        : (masked(r, x) ? 0 : 255);
            for (int k = 0; k < 3; ++k) row[3 * x + k] = onWhite(row[3 * x + k], a);
        }
    }
}

}  // namespace

bool decodeIco(ByteView file, int frame, Decoded& out, std::string& error) {
    if (file.size() < 6 || le16(file.data()) != 0 || (le16(file.data() + 2) != 1)) {
        error = "ICO: not an icon file";
        return false;
    }
    const unsigned count = le16(file.data() + 4);
    if (count == 0 || file.size() < 6 + 16 * size_t(count)) {
        error = "ICO: directory cut short";
        return false;
    }
    if (frame < 0 || unsigned(frame) >= count) {
        error = "ICO: page out of range";
        return false;
    }
    const uint8_t* e = file.data() + 6 + 16 * size_t(frame);
    const uint32_t size = le32(e + 8), offset = le32(e + 12);
    // Comparing size with what is left after offset avoids adding two 32-bit values, whose sum
    // could wrap.
    if (offset > file.size() || size > file.size() - offset) {
        error = "ICO: image out of the file";
        return false;
    }
    const ByteView image = file.subspan(offset, size);
    if (image.size() >= 8 && image[0] == 0x89 && image[1] == 'P') {
        if (!decodePng(image, 0, out, error))
            return false;
    } else if (!decodeDibBytes(image, 2, 0, out.page, error)) {
        return false;
    } else {
        layIconOntoWhite(image, out.page);
    }
    // Set after decoding, so that the directory's count stands whichever branch filled out.
    out.frames = static_cast<int>(count);
    return true;
}

bool encodeIco(const std::vector<const Bitmap*>& pages, const EncodeParams&,
               std::vector<uint8_t>& out, std::string&) {
    const Bitmap& p = *pages[0];
    std::vector<uint8_t> dib;
    appendDibBytes(p, 2, dib);
    putLe16(out, 0);
    putLe16(out, 1);
    putLe16(out, 1);
    // These fields are single bytes, so 256 and above are written as 0; the DIB header still
    // carries the full size.
    out.push_back(static_cast<uint8_t>(p.width >= 256 ? 0 : p.width));
    out.push_back(static_cast<uint8_t>(p.height >= 256 ? 0 : p.height));
    out.push_back(static_cast<uint8_t>(p.palette.size() >= 256 ? 0 : p.palette.size()));
    out.push_back(0);
    putLe16(out, 1);
    putLe16(out, p.bitCount);
    putLe32(out, static_cast<uint32_t>(dib.size()));
    // The image follows the 6-byte head and the single 16-byte directory entry.
    putLe32(out, 22);
    out.insert(out.end(), dib.begin(), dib.end());
    return true;
}

}  // namespace imagekit
