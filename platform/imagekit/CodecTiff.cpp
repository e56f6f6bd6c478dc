// TIFF through libtiff, in memory both ways.
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/imagekit/Codecs.h"

namespace imagekit {

namespace {

// A file in memory for libtiff: a read-only view or a growing buffer.
struct MemoryFile {
    // Either readData or writeData is set, and that choice decides the direction. Neither is owned
    // here, so the bytes behind them must outlive the TIFF handle.
    const uint8_t* readData = nullptr;
    std::vector<uint8_t>* writeData = nullptr;
    // The logical end of the file. When writing, memWrite keeps it at the furthest byte written.
    uint64_t size = 0;
    uint64_t pos = 0;
    // Holds the first libtiff error; later ones are dropped, as they tend to be consequences of
    // it.
    std::string error;
    std::string cutShort;  // the first warning that the file ends too early
};

// Serves both directions, since libtiff may read back what it has written. The data pointer is
// fetched anew on each call because a write can move the vector. At or past the end it returns 0,
// and near the end a short count.
tmsize_t memRead(thandle_t h, void* buf, tmsize_t n) {
    auto* m = static_cast<MemoryFile*>(h);
    const uint8_t* data = m->readData ? m->readData : m->writeData->data();
    if (m->pos >= m->size || n <= 0)
        return 0;
    const uint64_t k = std::min<uint64_t>(uint64_t(n), m->size - m->pos);
    std::memcpy(buf, data + m->pos, k);
    m->pos += k;
    return static_cast<tmsize_t>(k);
}

tmsize_t memWrite(thandle_t h, void* buf, tmsize_t n) {
    auto* m = static_cast<MemoryFile*>(h);
    if (!m->writeData || n < 0)
        return -1;
    // Grows the buffer only when the write passes its end; writes further back, such as a patched
    // offset, overwrite in place. A gap left by a seek beyond the end is filled with zeros by
    // resize.
    if (m->pos + uint64_t(n) > m->writeData->size())
        m->writeData->resize(m->pos + uint64_t(n));
    std::memcpy(m->writeData->data() + m->pos, buf, size_t(n));
    m->pos += uint64_t(n);
    m->size = std::max<uint64_t>(m->size, m->pos);
    return n;
}

// The offset type is unsigned, so a step backwards arrives as a huge value and the signed
// conversion restores it. A target before the start fails and leaves pos alone; one past the end
// is allowed, and memRead and memWrite deal with it.
toff_t memSeek(thandle_t h, toff_t off, int whence) {
    auto* m = static_cast<MemoryFile*>(h);
    uint64_t base = whence == SEEK_CUR ? m->pos : whence == SEEK_END ? m->size : 0;
    const int64_t target = int64_t(base) + int64_t(off);
    if (target < 0)
        return toff_t(-1);
    m->pos = uint64_t(target);
    return m->pos;
}

// Nothing to release: the bytes belong to whoever filled in the MemoryFile.
int memClose(thandle_t) {
    return 0;
}

toff_t memSize(thandle_t h) {
    return static_cast<MemoryFile*>(h)->size;
}

// Lends out the view itself without a copy. A write buffer is refused, as growing it would move
// the bytes under a mapping.
int memMap(thandle_t h, void** base, toff_t* size) {
    auto* m = static_cast<MemoryFile*>(h);
    if (!m->readData)
        return 0;
    *base = const_cast<uint8_t*>(m->readData);
    *size = m->size;
    return 1;
}

void memUnmap(thandle_t, void*, toff_t) {}

// Keeps the message for the caller instead of printing it, cut to 255 characters. The nonzero
// return tells libtiff that the error is dealt with, so its global handler is not called as well.
int onError(TIFF*, void* user, const char* module, const char* fmt, va_list ap) {
    auto* m = static_cast<MemoryFile*>(user);
    if (m->error.empty()) {
        char text[256];
        std::vsnprintf(text, sizeof(text), fmt, ap);
        m->error = std::string("TIFF: ") + (module ? module : "") + (module ? ": " : "") + text;
    }
    return 1;
}

// libtiff only warns when a file ends inside a tag value or inside the
// coded rows, and then makes the rest up; the kit fails such a file as cut
// short. Other warnings (a bad line in a received fax) are let pass.
int onWarning(TIFF*, void* user, const char* module, const char* fmt, va_list ap) {
    auto* m = static_cast<MemoryFile*>(user);
    char text[256];
    std::vsnprintf(text, sizeof(text), fmt, ap);
    const std::string t = text;
    // The match depends on the wording of libtiff's messages, so a libtiff with other texts would
    // let short files through. Only a note is made here; decodeTiff turns it into a failure after
    // decoding.
    if (m->cutShort.empty() &&
        (t.find("IO error") != std::string::npos || t.find("Premature EOF") != std::string::npos))
        m->cutShort = std::string("TIFF: ") + (module ? module : "") + (module ? ": " : "") + t;
    return 1;
}

// Closing also flushes a file open for writing, so memWrite and the handlers can still be called
// at that point and the MemoryFile must still be alive.
struct TiffCloser {
    void operator()(TIFF* t) const { TIFFClose(t); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

// Gives an empty pointer when libtiff refuses the file, with the reason usually in m.error. The
// handle keeps the address of m, so m must neither move nor die before it.
TiffPtr openMemory(MemoryFile& m, const char* mode) {
    TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(opts, onError, &m);
    TIFFOpenOptionsSetWarningHandlerExtR(opts, onWarning, &m);
    // libtiff's own allocations stay within a page's bits and a little more.
    TIFFOpenOptionsSetMaxSingleMemAlloc(opts, tmsize_t(kMaxBitsBytes + (1u << 20)));
    TIFF* t = TIFFClientOpenExt("memory", mode, &m, memRead, memWrite, memSeek, memClose, memSize,
                                memMap, memUnmap, opts);
    // The options are needed only during the open call, as libtiff copies what it wants from them.
    TIFFOpenOptionsFree(opts);
    return TiffPtr(t);
}

// The greatest expansion of stored bytes into image bytes by compression.
uint64_t expansionOf(uint16_t compression, uint32_t width) {
    switch (compression) {
        case COMPRESSION_NONE:
            return 1;
        case COMPRESSION_PACKBITS:
            return 128;
        case COMPRESSION_CCITTRLE:
        case COMPRESSION_CCITTRLEW:
        case COMPRESSION_CCITTFAX3:
        case COMPRESSION_CCITTFAX4:
            // A blank row costs at least one bit.
            return std::max<uint64_t>(64, (uint64_t(width) + 7) / 8 * 8);
        default:
            return 4096;
    }
}

// Gives 0 for an unknown resolution. The negated test also catches NaN, and the upper limit keeps
// the conversion to int in range. 118.11 dots per centimetre come out as 300 per inch.
int dpiOf(float v, uint16_t unit) {
    if (!(v > 0) || v > 1e6f || unit == RESUNIT_NONE)
        return 0;
    const double inch = unit == RESUNIT_CENTIMETER ? v * 2.54 : v;
    return static_cast<int>(inch + 0.5);
}

// Raw rows of a one-sample page, top-down, scanline-size bytes each.
bool readRawRows(TIFF* t, uint32_t width, uint32_t height, std::vector<uint8_t>& raw,
                 size_t& rowBytes, std::string& error) {
    // A false return may leave error empty; decodeSamples then supplies a text, and decodeTiff
    // prefers libtiff's own message if there is one.
    rowBytes = static_cast<size_t>(TIFFScanlineSize64(t));
    if (rowBytes == 0) {
        error = "TIFF: bad row size";
        return false;
    }
    raw.assign(rowBytes * height, 0);
    if (TIFFIsTiled(t)) {
        uint32_t tw = 0, th = 0;
        TIFFGetField(t, TIFFTAG_TILEWIDTH, &tw);
        TIFFGetField(t, TIFFTAG_TILELENGTH, &th);
        const tmsize_t tileSize = TIFFTileSize(t);
        const tmsize_t tileRow = TIFFTileRowSize(t);
        if (tw == 0 || th == 0 || tileSize <= 0 || tileRow <= 0) {
            error = "TIFF: bad tile size";
            return false;
        }
        std::vector<uint8_t> tile(static_cast<size_t>(tileSize));
        // Row bytes are rounded up, and the integer division drops that excess: 20 pixels of 1 bit
        // take 3 bytes, and 24 / 20 gives 1. A tile at column 16 then starts at byte 2.
        const size_t bitsPerPixel = rowBytes * 8 / width;  // whole bytes per row only
        for (uint32_t ty = 0; ty < height; ty += th) {
            for (uint32_t tx = 0; tx < width; tx += tw) {
                if (TIFFReadTile(t, tile.data(), tx, ty, 0, 0) < 0)
                    return false;
                const size_t startByte = size_t(tx) * bitsPerPixel / 8;
                // Tiles at the right edge reach beyond the image, so the copy stops at the end of
                // the row; the loop below does the same at the bottom edge.
                const size_t n = std::min<size_t>(size_t(tileRow), rowBytes - startByte);
                for (uint32_t r = 0; r < th && ty + r < height; ++r)
                    std::memcpy(&raw[size_t(ty + r) * rowBytes + startByte],
                                &tile[size_t(r) * size_t(tileRow)], n);
            }
        }
        return true;
    }
    uint32_t rowsPerStrip = height;
    TIFFGetFieldDefaulted(t, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    // The default for a missing tag is a huge number that means one strip for the page; bringing
    // it down to height keeps the sums below small.
    if (rowsPerStrip == 0 || rowsPerStrip > height)
        rowsPerStrip = height;
    const uint32_t strips = TIFFNumberOfStrips(t);
    for (uint32_t s = 0; s < strips; ++s) {
        // Computed in 64 bits so that many strips cannot wrap it. Strips that start below the
        // image are ignored, and the last one is cut to the rows left: 40 rows in strips of 16
        // give 16, 16 and 8.
        const uint64_t firstRow = uint64_t(s) * rowsPerStrip;
        if (firstRow >= height)
            break;
        const uint64_t rows = std::min<uint64_t>(rowsPerStrip, height - firstRow);
        if (TIFFReadEncodedStrip(t, s, &raw[firstRow * rowBytes], tmsize_t(rows * rowBytes)) < 0)
            return false;
    }
    return true;
}

// The number of directories, walked over the file's bytes: libtiff's own
// count costs as much as decoding a fax page when done for every page of a
// long fax. 0 when the chain is not plain (libtiff then counts).
int countDirectories(ByteView f) {
    if (f.size() < 8)
        return 0;
    const bool little = f[0] == 'I';
    auto u16 = [&](uint64_t at) -> uint64_t { return little ? le16(&f[at]) : be16(&f[at]); };
    auto u32 = [&](uint64_t at) -> uint64_t { return little ? le32(&f[at]) : be32(&f[at]); };
    auto u64 = [&](uint64_t at) -> uint64_t {
        return little ? (u32(at) | (u32(at + 4) << 32)) : ((u32(at) << 32) | u32(at + 4));
    };
    const uint64_t version = u16(2);
    // 43 marks BigTIFF, which has 8-byte offsets and a 16-byte header; 42 is the classic form,
    // with 4-byte offsets and 8 bytes.
    const bool big = version == 43;
    if (version != 42 && !big)
        return 0;
    if (big && f.size() < 16)
        return 0;
    uint64_t offset = big ? u64(8) : u32(4);
    std::vector<uint64_t> seen;
    while (offset != 0) {
        const uint64_t countSize = big ? 8 : 2, entrySize = big ? 20 : 12, nextSize = big ? 8 : 4;
        // Written as a subtraction after the comparison, so that an offset near the top of the
        // 64-bit range cannot wrap the sum.
        if (offset > f.size() || f.size() - offset < countSize)
            return 0;
        const uint64_t entries = big ? u64(offset) : u16(offset);
        // The link to the next directory follows the entries: a classic directory at 8 with 10
        // entries has it at 8 + 2 + 120 = 130. A huge BigTIFF count could wrap this product, but
        // the limit of 0xFFFF entries refuses it before next is used.
        const uint64_t next = offset + countSize + entries * entrySize;
        if (entries > 0xFFFF || next > f.size() || f.size() - next < nextSize)
            return 0;
        if (std::find(seen.begin(), seen.end(), offset) != seen.end() || seen.size() >= 0xFFFF)
            return 0;  // a loop: let libtiff judge the file
        seen.push_back(offset);
        offset = big ? u64(next) : u32(next);
    }
    return static_cast<int>(seen.size());
}

// Handles pages of one sample. 1-bit pages keep their depth, palettes of 2 or 4 bits become 4-bit
// pages, and the rest become 8-bit; grey of 2 or 4 bits is scaled up and 16-bit samples lose their
// low byte.
bool decodeSamples(TIFF* t, uint32_t w, uint32_t h, uint16_t bps, uint16_t photometric, Bitmap& b,
                   std::string& error) {
    std::vector<uint8_t> raw;
    size_t rowBytes = 0;
    const bool palette = photometric == PHOTOMETRIC_PALETTE;
    const unsigned outBpp = bps == 1 ? 1 : (palette && bps <= 4) ? 4 : 8;
    if (!b.allocate(w, h, outBpp, error))
        return false;
    // Rows that need no conversion are decoded straight into the page.
    const bool direct = !TIFFIsTiled(t) && bps == outBpp && TIFFScanlineSize64(t) > 0 &&
                        uint64_t(TIFFScanlineSize64(t)) <= b.stride();
    if (direct) {
        rowBytes = size_t(TIFFScanlineSize64(t));
        // Rows are asked for in rising order, as compressed strips can only be decoded forwards.
        for (uint32_t y = 0; y < h; ++y) {
            if (TIFFReadScanline(t, b.topRow(int32_t(y)), y, 0) < 0) {
                error = "TIFF: cannot read the page";
                return false;
            }
        }
    } else if (!readRawRows(t, w, h, raw, rowBytes, error)) {
        if (error.empty())
            error = "TIFF: cannot read the page";
        return false;
    }
    if (palette) {
        uint16_t *r = nullptr, *g = nullptr, *bl = nullptr;
        if (!TIFFGetField(t, TIFFTAG_COLORMAP, &r, &g, &bl)) {
            error = "TIFF: palette missing";
            return false;
        }
        const size_t n = size_t{1} << bps;
        // TIFF map values are 16 bits wide, so 0xFFFF normally shrinks to 255 by the shift. If no
        // value reaches 256, the shift would turn the whole map black, and the values are taken as
        // they are.
        bool eightBit = true;  // some writers store 8-bit values in the map
        for (size_t i = 0; i < n; ++i)
            eightBit = eightBit && r[i] < 256 && g[i] < 256 && bl[i] < 256;
        for (size_t i = 0; i < n; ++i) {
            auto v = [&](uint16_t c) { return uint8_t(eightBit ? c : c >> 8); };
            b.palette[i] = RGBQUAD{v(bl[i]), v(g[i]), v(r[i]), 0};
        }
    } else if (bps == 1) {
        // The bits stay as stored and the palette carries the meaning, so a min-is-white page gets
        // white as entry 0.
        const bool minIsWhite = photometric == PHOTOMETRIC_MINISWHITE;
        b.palette[0] = minIsWhite ? RGBQUAD{255, 255, 255, 0} : RGBQUAD{0, 0, 0, 0};
        b.palette[1] = minIsWhite ? RGBQUAD{0, 0, 0, 0} : RGBQUAD{255, 255, 255, 0};
    } else {
        for (unsigned i = 0; i < 256; ++i)
            b.palette[i] = RGBQUAD{uint8_t(i), uint8_t(i), uint8_t(i), 0};
    }
    // Deeper grey pages have a fixed rising ramp, so here the samples are turned round instead of
    // the palette.
    const bool invert = !palette && bps > 1 && photometric == PHOTOMETRIC_MINISWHITE;
    const size_t copy = std::min(rowBytes, b.stride());
    for (uint32_t y = 0; y < h; ++y) {
        uint8_t* dst = b.topRow(int32_t(y));
        // In the direct case source and destination are the same row. The unpacking branch never
        // sees that, because direct requires equal depths.
        const uint8_t* src = direct ? dst : &raw[size_t(y) * rowBytes];
        if (bps == outBpp) {
            if (!direct)
                std::memcpy(dst, src, copy);
            if (bps == 1 && (w & 7))  // keep the row padding clear
                dst[(w - 1) / 8] &= uint8_t(0xFF00u >> (w & 7));
        } else {
            for (uint32_t x = 0; x < w; ++x) {
                unsigned v;
                // The first pixel sits in the highest bits: x = 5 is in byte 1, shifted down by 4.
                if (bps == 2)
                    v = (src[x >> 2] >> (6 - 2 * (x & 3))) & 3;
                else if (bps == 4)
                    v = (x & 1) ? (src[x >> 1] & 15) : (src[x >> 1] >> 4);
                else  // 16 bits, native order after libtiff
                    v = reinterpret_cast<const uint16_t*>(src)[x] >> 8;
                // Stretches grey to the full range: 3 * 85 and 15 * 17 both give 255. Palette
                // indices must stay unscaled.
                if (!palette)
                    v = bps == 2 ? v * 85 : bps == 4 ? v * 17 : v;
                b.setIndex(dst, int32_t(x), v);
            }
        }
        if (invert && outBpp == 8) {
            for (uint32_t x = 0; x < w; ++x) dst[x] = uint8_t(255 - dst[x]);
        }
    }
    return true;
}

// Takes what decodeSamples does not, such as colour pages, and leaves the conversion to libtiff,
// at the price of a 32-bit raster for the whole page beside the 24-bit result.
bool decodeRgba(TIFF* t, uint32_t w, uint32_t h, Bitmap& b, std::string& error) {
    // libtiff expects room for 1024 characters here and is not told the size.
    char message[1024] = {};
    if (!TIFFRGBAImageOK(t, message)) {
        error = std::string("TIFF: ") + message;
        return false;
    }
    if (!b.allocate(w, h, 24, error))
        return false;
    std::vector<uint32_t> raster(size_t(w) * h);
    if (!TIFFReadRGBAImageOriented(t, w, h, raster.data(), ORIENTATION_BOTLEFT, 0))
        return false;
    for (uint32_t y = 0; y < h; ++y) {
        const uint32_t* src = &raster[size_t(y) * w];
        uint8_t* dst = b.bits.data() + b.stride() * y;  // both bottom-up
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t p = src[x];
            const unsigned a = TIFFGetA(p);
            auto lay = [a](unsigned c) { return uint8_t((c * a + 255 * (255 - a) + 127) / 255); };
            dst[3 * x] = lay(TIFFGetB(p));
            dst[3 * x + 1] = lay(TIFFGetG(p));
            dst[3 * x + 2] = lay(TIFFGetR(p));
        }
    }
    return true;
}

}  // namespace

// Validates the directory and size, picks one of the two decoders and fills out only when the page
// is complete. m is declared before t, so the handle is closed while its MemoryFile still exists.
bool decodeTiff(ByteView file, int frame, Decoded& out, std::string& error) {
    MemoryFile m;
    m.readData = file.data();
    m.size = file.size();
    // The m in the mode turns off memory mapping, so libtiff gets its bytes through memRead.
    TiffPtr t = openMemory(m, "rm");
    // The first libtiff message wins over the general text. The conditional builds a new string
    // before it is assigned, so passing error's own characters, as is done below, works.
    auto failWith = [&](const char* text) {
        error = m.error.empty() ? text : m.error;
        return false;
    };
    if (!t)
        return failWith("TIFF: not a TIFF file");
    int frames = countDirectories(file);
    if (frames == 0)
        frames = TIFFNumberOfDirectories(t.get());
    if (frame < 0 || frame >= frames)
        return failWith("TIFF: page out of range");
    // Opening has already read the first directory, so page 0 needs no move.
    if (frame > 0 && !TIFFSetDirectory(t.get(), tdir_t(frame)))
        return failWith("TIFF: cannot read the page's directory");
    uint32_t w = 0, h = 0;
    uint16_t bps = 1, spp = 1, photometric = PHOTOMETRIC_MINISWHITE, compression = 1, unit = 2;
    float xres = 0, yres = 0;
    if (!TIFFGetField(t.get(), TIFFTAG_IMAGEWIDTH, &w) ||
        !TIFFGetField(t.get(), TIFFTAG_IMAGELENGTH, &h))
        return failWith("TIFF: image size missing");
    TIFFGetFieldDefaulted(t.get(), TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetFieldDefaulted(t.get(), TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(t.get(), TIFFTAG_COMPRESSION, &compression);
    // When the tag is missing, the sample count decides: three or more are taken as RGB, fewer as
    // min-is-white.
    const bool hasPhotometric = TIFFGetField(t.get(), TIFFTAG_PHOTOMETRIC, &photometric);
    if (!hasPhotometric)
        photometric = spp >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISWHITE;
    TIFFGetField(t.get(), TIFFTAG_XRESOLUTION, &xres);
    TIFFGetField(t.get(), TIFFTAG_YRESOLUTION, &yres);
    TIFFGetFieldDefaulted(t.get(), TIFFTAG_RESOLUTIONUNIT, &unit);
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide)
        return failWith("TIFF: image size out of range");
    // Rows are rounded up to whole bytes: 1728 pixels of 1 bit are 216 bytes, times 2200 rows
    // 475200. The side limits are tested first, which keeps the product in range.
    const uint64_t need = (uint64_t(w) * bps * spp + 7) / 8 * h;
    if (!fitsInFile(need, file.size(), expansionOf(compression, w)))
        return failWith("TIFF: image data cut short");
    Bitmap b;
    const bool samples =
        spp == 1 && (bps == 1 || bps == 2 || bps == 4 || bps == 8 || bps == 16) &&
        (photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK ||
         (photometric == PHOTOMETRIC_PALETTE && bps <= 8));
    const bool ok = samples ? decodeSamples(t.get(), w, h, bps, photometric, b, error)
                            : decodeRgba(t.get(), w, h, b, error);
    if (!ok)
        return failWith(error.empty() ? "TIFF: cannot read the page" : error.c_str());
    // Comes after decoding because the warnings arise while the rows are read; a decoder can
    // report success on a page whose end libtiff made up.
    if (!m.cutShort.empty()) {
        error = m.cutShort;
        return false;
    }
    b.xDpi = dpiOf(xres, unit);
    b.yDpi = dpiOf(yres, unit);
    out.page = std::move(b);
    out.frames = frames;
    // The stored compression value has the form chooseCompression accepts, so it can be handed
    // back when the page is saved.
    out.encodeOption = compression;
    return true;
}

namespace {

// The option is a TIFF compression value, or 0 for a default by depth. A coding that does not suit
// the page is replaced by LZW and not reported: fax codings need 1 bit, JPEG needs 24-bit colour
// or an 8-bit grey ramp.
uint16_t chooseCompression(uint32_t option, const Bitmap& p) {
    const bool mono = p.bitCount == 1;
    const bool greyish = p.bitCount == 24 || (p.bitCount == 8 && p.hasGreyRamp());
    switch (option) {
        case 0:
            return mono ? COMPRESSION_CCITTFAX4 : COMPRESSION_LZW;
        case COMPRESSION_CCITTRLE:
        case COMPRESSION_CCITTFAX3:
        case COMPRESSION_CCITTFAX4:
            return mono ? uint16_t(option) : COMPRESSION_LZW;
        case COMPRESSION_JPEG:
            return greyish ? COMPRESSION_JPEG : COMPRESSION_LZW;
        case COMPRESSION_NONE:
        case COMPRESSION_LZW:
        case COMPRESSION_ADOBE_DEFLATE:
        case COMPRESSION_DEFLATE:
        case COMPRESSION_PACKBITS:
            return uint16_t(option);
        default:
            return COMPRESSION_LZW;
    }
}

// Sets the tags, writes the rows and closes the directory, which leaves the handle ready for the
// next page. The tags must come before the first row, since libtiff fixes the layout then.
bool writePage(TIFF* t, const Bitmap& p, const EncodeParams& params, int pageNo, int pageCount) {
    const uint16_t compression = chooseCompression(params.encodeOption, p);
    const uint32_t w = uint32_t(p.width), h = uint32_t(p.height);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    if (pageCount > 1) {
        TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(t, TIFFTAG_PAGENUMBER, uint16_t(pageNo), uint16_t(pageCount));
    }
    // Resolution is left out unless both values are known; dpiOf then yields 0 on reading.
    if (p.xDpi > 0 && p.yDpi > 0) {
        TIFFSetField(t, TIFFTAG_XRESOLUTION, float(p.xDpi));
        TIFFSetField(t, TIFFTAG_YRESOLUTION, float(p.yDpi));
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    }
    const bool mono = p.bitCount == 1;
    const bool ccitt = compression == COMPRESSION_CCITTRLE ||
                       compression == COMPRESSION_CCITTFAX3 || compression == COMPRESSION_CCITTFAX4;
    // 1-bit pages: min-is-white with a set bit for the darker entry, unless
    // the two colours are not grey and no fax coding was asked for.
    bool flipBits = false;
    uint16_t photometric;
    unsigned bps = p.bitCount == 24 ? 8 : p.bitCount;
    if (mono && (paletteIsGrey(p) || ccitt)) {
        photometric = PHOTOMETRIC_MINISWHITE;
        // Min-is-white wants a set bit to be dark. If entry 0 is black and entry 1 white, a set
        // bit in the page is light, so the rows are inverted.
        flipBits = greyOf(p.palette[0]) <= greyOf(p.palette[1]);
    } else if (p.bitCount == 24) {
        photometric = compression == COMPRESSION_JPEG ? PHOTOMETRIC_YCBCR : PHOTOMETRIC_RGB;
    } else if (p.hasGreyRamp()) {
        photometric = PHOTOMETRIC_MINISBLACK;
    } else {
        photometric = PHOTOMETRIC_PALETTE;
    }
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(bps));
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(p.bitCount == 24 ? 3 : 1));
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photometric);
    // Has to precede the fax and JPEG tags below, which libtiff knows only once the codec is
    // chosen.
    TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
    if (compression == COMPRESSION_CCITTFAX3)
        TIFFSetField(t, TIFFTAG_GROUP3OPTIONS, uint32_t(0));
    if (compression == COMPRESSION_JPEG) {
        TIFFSetField(t, TIFFTAG_JPEGQUALITY, std::clamp<int>(params.jpegQuality, 1, 100));
        // The file holds YCbCr while fillRow delivers RGB; this mode makes libtiff convert between
        // the two.
        if (photometric == PHOTOMETRIC_YCBCR)
            TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    }
    std::vector<uint16_t> map;
    if (photometric == PHOTOMETRIC_PALETTE) {
        const size_t n = p.palette.size();
        // The map holds the reds, then the greens, then the blues, in 16 bits: 255 * 257 = 65535
        // reaches the full range.
        map.resize(3 * n);
        for (size_t i = 0; i < n; ++i) {
            map[i] = uint16_t(p.palette[i].rgbRed * 257);
            map[n + i] = uint16_t(p.palette[i].rgbGreen * 257);
            map[2 * n + i] = uint16_t(p.palette[i].rgbBlue * 257);
        }
        TIFFSetField(t, TIFFTAG_COLORMAP, map.data(), map.data() + n, map.data() + 2 * n);
    }
    // A 1-bit page becomes one strip. For others the default depends on row size and codec, so it
    // is asked for after those tags are set.
    const uint32_t rowsPerStrip = mono ? h : TIFFDefaultStripSize(t, 0);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    // Bytes of a row without the page's padding, and the exact amount fillRow writes to its
    // target: 10 pixels of 1 bit give 2.
    const size_t rowBytes = (size_t(w) * bps * (p.bitCount == 24 ? 3 : 1) + 7) / 8;
    auto fillRow = [&](uint32_t y, uint8_t* dst) {
        const uint8_t* src = p.topRow(int32_t(y));
        if (p.bitCount == 24) {
            for (uint32_t x = 0; x < w; ++x) {
                dst[3 * x] = src[3 * x + 2];
                dst[3 * x + 1] = src[3 * x + 1];
                dst[3 * x + 2] = src[3 * x];
            }
        } else if (flipBits) {
            invertBytes(dst, src, rowBytes);
        } else {
            std::memcpy(dst, src, rowBytes);
        }
    };
    // Coded bytes leave in large pieces rather than the default few kilobytes.
    TIFFWriteBufferSetup(t, nullptr, tmsize_t{1} << 20);
    if (compression != COMPRESSION_JPEG) {
        // Row by row: no copy of the whole page.
        std::vector<uint8_t> row(rowBytes);
        for (uint32_t y = 0; y < h; ++y) {
            fillRow(y, row.data());
            if (TIFFWriteScanline(t, row.data(), y, 0) < 0)
                return false;
        }
        return TIFFWriteDirectory(t) != 0;
    }
    std::vector<uint8_t> strip;
    // JPEG goes out in whole strips, and the last one holds just the rows that are left, so the
    // image is not padded with blank lines.
    for (uint32_t first = 0, s = 0; first < h; first += rowsPerStrip, ++s) {
        const uint32_t rows = std::min(rowsPerStrip, h - first);
        strip.assign(size_t(rows) * rowBytes, 0);
        for (uint32_t r = 0; r < rows; ++r) fillRow(first + r, &strip[size_t(r) * rowBytes]);
        if (TIFFWriteEncodedStrip(t, s, strip.data(), tmsize_t(strip.size())) < 0)
            return false;
    }
    return TIFFWriteDirectory(t) != 0;
}

}  // namespace

namespace {

// Writes the pages in list order to one handle. On a failed page the handle closes itself on
// return, which may still add bytes to the buffer, so its content is of no use then.
bool encodeInto(MemoryFile& m, const std::vector<const Bitmap*>& pages, const EncodeParams& params,
                std::string& error) {
    TiffPtr t = openMemory(m, "w");
    if (!t) {
        error = m.error.empty() ? "TIFF: cannot start the file" : m.error;
        return false;
    }
    for (size_t i = 0; i < pages.size(); ++i) {
        if (!writePage(t.get(), *pages[i], params, int(i), int(pages.size()))) {
            error = m.error.empty() ? "TIFF: cannot write the page" : m.error;
            return false;
        }
    }
    t.reset();  // writes what is buffered
    // Closing returns no status, so a failure in the final flush shows only in m.error.
    if (!m.error.empty()) {
        error = m.error;
        return false;
    }
    return true;
}

}  // namespace

bool encodeTiff(const std::vector<const Bitmap*>& pages, const EncodeParams& params,
                std::vector<uint8_t>& out, std::string& error) {
    // TIFF offsets count from the start of the file, so the pages are built in a buffer of their
    // own that begins at 0. It is appended on success alone, and a failure leaves out unchanged.
    std::vector<uint8_t> bytes;
    MemoryFile m;
    m.writeData = &bytes;
    if (!encodeInto(m, pages, params, error))
        return false;
    out.insert(out.end(), bytes.begin(), bytes.end());
    return true;
}

}  // namespace imagekit
