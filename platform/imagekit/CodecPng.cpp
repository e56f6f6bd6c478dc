// PNG through libpng, in memory both ways.
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/imagekit/Codecs.h"

namespace imagekit {

namespace {

// Lower bound of 1 MiB for the chunk memory limit; a file larger than that raises the limit to its
// own size.
constexpr png_alloc_size_t kPngChunkRoom = 1 << 20;
constexpr png_uint_32 kPngChunkCount = 256;

// Read position over the file in memory. pos stays at or below the file's size, which lets
// readBytes subtract the two without wrapping.
struct Reader {
    ByteView file;
    size_t pos = 0;
};

// Holds the message across the jump. Longer messages are cut by snprintf, which still ends the
// text with a zero.
struct PngError {
    char text[200] = {};
};

// libpng does not expect its error handler to return. The jump goes to the setjmp in decodePng or
// encodePng, which destroys the structs and copies the text out.
void onPngError(png_structp png, png_const_charp message) {
    auto* e = static_cast<PngError*>(png_get_error_ptr(png));
    std::snprintf(e->text, sizeof(e->text), "PNG: %s", message);
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

void readBytes(png_structp png, png_bytep out, png_size_t n) {
    auto* r = static_cast<Reader*>(png_get_io_ptr(png));
    // Compares with what is left instead of adding n to pos, so a huge n cannot overflow.
    // png_error does not come back, so the copy runs just when the bytes are there.
    if (n > r->file.size() - r->pos)
        png_error(png, "file cut short");
    std::memcpy(out, r->file.data() + r->pos, n);
    r->pos += n;
}

void writeBytes(png_structp png, png_bytep data, png_size_t n) {
    auto* o = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    o->insert(o->end(), data, data + n);
}

// The output is a vector, so there is nothing to flush. Passing a null callback would let libpng
// use its default flush, which takes the I/O pointer for a FILE.
void flushNothing(png_structp) {}

// libpng allocates an ancillary chunk by its length field before it reads
// the data, so every length is checked against the file first.
bool chunksFitTheFile(ByteView file) {
    // Starts past the signature, so the caller must have checked for 8 bytes. A chunk takes 12
    // bytes besides its data, for length, type and checksum: an IHDR of length 13 at 8 moves pos
    // to 8 + 12 + 13 = 33.
    size_t pos = 8;
    while (file.size() - pos >= 12) {
        const uint8_t* p = file.data() + pos;
        const uint64_t length = uint64_t(p[0]) << 24 | uint64_t(p[1]) << 16 | p[2] << 8 | p[3];
        if (length > file.size() - pos - 12)
            return false;
        if (std::memcmp(p + 4, "IEND", 4) == 0)
            return true;
        pos += 12 + length;
    }
    return true;  // what is missing at the end libpng reports itself
}

// Blends a sample over a white page, rounding to nearest through the 127. Black at alpha 128 gives
// (0 + 255 * 127 + 127) / 255 = 127, and alpha 0 gives 255 whatever the colour.
inline uint8_t onWhite(unsigned c, unsigned a) {
    return uint8_t((c * a + 255 * (255 - a) + 127) / 255);
}

}  // namespace

bool decodePng(ByteView file, int frame, Decoded& out, std::string& error) {
    if (frame != 0) {
        error = "PNG: page out of range";
        return false;
    }
    if (file.size() < 8 || png_sig_cmp(file.data(), 0, 8) != 0) {
        error = "PNG: not a PNG file";
        return false;
    }
    if (!chunksFitTheFile(file)) {
        error = "PNG: a chunk runs past the end of the file";
        return false;
    }
    PngError pe;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &pe, onPngError, onPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = "PNG: out of memory";
        return false;
    }
    // These objects are declared before setjmp so that a jump does not skip their construction or
    // destruction.
    Reader reader{file, 0};
    Bitmap b;
    std::vector<uint8_t> raw;
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = pe.text;
        return false;
    }
    png_set_read_fn(png, &reader, readBytes);
    png_set_user_limits(png, uint32_t(kMaxSide), uint32_t(kMaxSide));
    // Decompressed text and profiles get some room beyond a small file; the
    // count of kept chunks is capped.
    png_set_chunk_malloc_max(png, std::max<png_alloc_size_t>(file.size(), kPngChunkRoom));
    png_set_chunk_cache_max(png, kPngChunkCount);
    png_read_info(png, info);
    const uint32_t w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    const int depth = png_get_bit_depth(png, info);
    const int colour = png_get_color_type(png, info);
    const int channels = png_get_channels(png, info);
    // Bytes of the unpacked image with rows rounded up: 10 pixels of 1 bit take (10 + 7) / 8 = 2
    // bytes. The 64-bit arithmetic keeps large sides from wrapping.
    const uint64_t need = (uint64_t(w) * depth * channels + 7) / 8 * h;
    if (!fitsInFile(need, file.size(), 1100))
        png_error(png, "image data cut short");
    const bool hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    png_colorp pal = nullptr;
    int palCount = 0;
    if (colour == PNG_COLOR_TYPE_PALETTE)
        png_get_PLTE(png, info, &pal, &palCount);
    // Names the row layout after libpng's transformations, not the file's colour type. The
    // transformations requested here and the copying loops below have to agree on it.
    enum { Indexed, Mono, Grey, GreyAlpha, Rgb, Rgba } kind;
    if (colour == PNG_COLOR_TYPE_PALETTE && !hasTrns) {
        kind = Indexed;
        // Spreads indices of 1, 2 or 4 bits to one byte each, which is what the Indexed loop
        // reads.
        png_set_packing(png);
    } else if (colour == PNG_COLOR_TYPE_GRAY && depth == 1 && !hasTrns) {
        kind = Mono;
    } else if ((colour == PNG_COLOR_TYPE_GRAY && !hasTrns)) {
        kind = Grey;
        png_set_expand_gray_1_2_4_to_8(png);
        png_set_strip_16(png);
    } else if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) {
        // Grey with a tRNS chunk lands here too: png_set_expand turns the transparent value into
        // an alpha channel, so both cases give two bytes per pixel.
        kind = GreyAlpha;
        png_set_expand(png);
        png_set_strip_16(png);
    } else {
        png_set_expand(png);
        png_set_strip_16(png);
        // A palette with tRNS also arrives here and is expanded to colour with alpha, so it
        // becomes a 24-bit page.
        kind = (colour & PNG_COLOR_MASK_ALPHA) || hasTrns ? Rgba : Rgb;
    }
    png_set_interlace_handling(png);
    // Applies the requested transformations to info. Asking for the row size before this would
    // give the file's layout and make the buffer the wrong size.
    png_read_update_info(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    raw.resize(rowBytes * h);
    rows.resize(h);
    // The pointers lead into raw, which must not be resized from here on.
    for (uint32_t y = 0; y < h; ++y) rows[y] = &raw[size_t(y) * rowBytes];
    // For an indexed page the depth follows the number of palette entries, not the bit depth in
    // the file.
    const unsigned bpp = kind == Indexed               ? paletteBitCount(size_t(palCount))
                         : kind == Mono                ? 1
                         : kind == Rgb || kind == Rgba ? 24
                                                       : 8;
    if (!b.allocate(w, h, bpp, error)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_read_image(png, rows.data());
    if (kind == Indexed) {
        // pal points into memory owned by info, so it is copied before the structs are destroyed.
        // Both counts bound the loop.
        for (int i = 0; i < palCount && size_t(i) < b.palette.size(); ++i)
            b.palette[i] = RGBQUAD{pal[i].blue, pal[i].green, pal[i].red, 0};
    } else if (kind == Mono) {
        b.palette[1] = RGBQUAD{255, 255, 255, 0};
    } else if (bpp == 8) {
        for (unsigned i = 0; i < 256; ++i)
            b.palette[i] = RGBQUAD{uint8_t(i), uint8_t(i), uint8_t(i), 0};
    }
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* s = rows[y];
        uint8_t* d = b.topRow(int32_t(y));
        switch (kind) {
            case Indexed:
                // An index past the end of the file's palette is drawn as entry 0.
                for (uint32_t x = 0; x < w; ++x)
                    b.setIndex(d, int32_t(x), s[x] < palCount ? s[x] : 0);
                break;
            case Mono:
            case Grey:
                // The two row sizes can differ through padding, and the smaller one keeps the copy
                // inside both buffers.
                std::memcpy(d, s, std::min(rowBytes, b.stride()));
                break;
            case GreyAlpha:
                for (uint32_t x = 0; x < w; ++x) d[x] = onWhite(s[2 * x], s[2 * x + 1]);
                break;
            case Rgb:
                for (uint32_t x = 0; x < w; ++x) {
                    d[3 * x] = s[3 * x + 2];
                    d[3 * x + 1] = s[3 * x + 1];
                    d[3 * x + 2] = s[3 * x];
                }
                break;
            case Rgba:
                for (uint32_t x = 0; x < w; ++x) {
                    // The page has no alpha channel, so transparency is flattened here while red
                    // and blue change places.
                    const unsigned a = s[4 * x + 3];
                    d[3 * x] = onWhite(s[4 * x + 2], a);
                    d[3 * x + 1] = onWhite(s[4 * x + 1], a);
                    d[3 * x + 2] = onWhite(s[4 * x], a);
                }
                break;
        }
    }
    png_uint_32 rx = 0, ry = 0;
    int unit = 0;
    // With an unknown unit pHYs states just a pixel aspect ratio, so the resolution is then left
    // alone.
    if (png_get_pHYs(png, info, &rx, &ry, &unit) && unit == PNG_RESOLUTION_METER) {
        b.xDpi = dpiFromMetric(rx);
        b.yDpi = dpiFromMetric(ry);
    }
    // Reads the chunks after the image. An error there still fails the decode, and out is not yet
    // touched at this point.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    out.page = std::move(b);
    out.frames = 1;
    return true;
}

bool encodePng(const std::vector<const Bitmap*>& pages, const EncodeParams&,
               std::vector<uint8_t>& out, std::string& error) {
    const Bitmap& p = *pages[0];
    PngError pe;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &pe, onPngError, onPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        error = "PNG: out of memory";
        return false;
    }
    // Output gathers here first, so a failure that jumps out leaves the caller's out unchanged.
    std::vector<uint8_t> bytes;
    std::vector<png_color> pal;
    std::vector<uint8_t> line(p.stride());
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        error = pe.text;
        return false;
    }
    png_set_write_fn(png, &bytes, writeBytes, flushNothing);
    const bool greyRow = p.bitCount != 4 && p.hasGreyRamp();  // 1-bit black/white or 8-bit ramp
    int colourType = p.bitCount == 24 ? PNG_COLOR_TYPE_RGB
                     : greyRow        ? PNG_COLOR_TYPE_GRAY
                                      : PNG_COLOR_TYPE_PALETTE;
    // Paletted pages keep their own depth, so their packed rows can be written without conversion.
    const int depth = p.bitCount == 24 ? 8 : int(p.bitCount);
    png_set_IHDR(png, info, uint32_t(p.width), uint32_t(p.height), depth, colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        for (const RGBQUAD& c : p.palette)
            pal.push_back(png_color{c.rgbRed, c.rgbGreen, c.rgbBlue});
        png_set_PLTE(png, info, pal.data(), int(pal.size()));
    }
    if (p.xDpi > 0 && p.yDpi > 0)
        png_set_pHYs(png, info, metricFromDpi(p.xDpi), metricFromDpi(p.yDpi), PNG_RESOLUTION_METER);
    png_write_info(png, info);
    // The bitmap stores blue first and PNG red first; libpng swaps them as it writes.
    if (p.bitCount == 24)
        png_set_bgr(png);
    for (int32_t y = 0; y < p.height; ++y) {
        // line holds a whole stride, padding included; libpng takes just the bytes that the width
        // and depth call for.
        std::memcpy(line.data(), p.topRow(y), line.size());
        png_write_row(png, line.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    out.insert(out.end(), bytes.begin(), bytes.end());
    return true;
}

}  // namespace imagekit
