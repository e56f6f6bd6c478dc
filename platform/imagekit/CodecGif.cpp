// GIF through giflib; every image of the file is a page.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "platform/imagekit/Codecs.h"

namespace imagekit {

namespace {

// Reads one chosen image of a GIF into a palette page and writes one page as a single-image GIF,
// with giflib doing the LZW work. giflib reaches memory through readGif, which moves through a
// Reader, and writeGif, which appends to a vector. decodeGif walks the records in file order up to
// the terminator, even past the wanted image, because it also has to count the images; damage
// after that image therefore still fails the call. encodeGif first settles an index per pixel and
// a colour table, then writes screen, image and lines in that order.
struct Reader {
    ByteView file;
    size_t pos = 0;
};

// Hands over what is left when fewer than n bytes remain; giflib takes the short count as a read
// error. pos never passes the file size, so the subtraction cannot wrap.
int readGif(GifFileType* gif, GifByteType* out, int n) {
    auto* r = static_cast<Reader*>(gif->UserData);
    const size_t k = std::min(size_t(n < 0 ? 0 : n), r->file.size() - r->pos);
    std::memcpy(out, r->file.data() + r->pos, k);
    r->pos += k;
    return int(k);
}

int writeGif(GifFileType* gif, const GifByteType* data, int n) {
    auto* o = static_cast<std::vector<uint8_t>*>(gif->UserData);
    o->insert(o->end(), data, data + n);
    return n;
}

std::string gifText(int code) {
    const char* s = GifErrorString(code);
    return std::string("GIF: ") + (s ? s : "cannot read the file");
}

struct GifCloser {
    void operator()(GifFileType* g) const {
        int e = 0;
        DGifCloseFile(g, &e);
    }
};

// LZW with the smallest codes turns one stored byte into at most this many.
constexpr uint64_t kGifExpansion = 4096;

}  // namespace

bool decodeGif(ByteView file, int frame, Decoded& out, std::string& error) {
    // Declared before gif so that it outlives the handle, which keeps a pointer to it.
    Reader reader{file, 0};
    int code = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&reader, readGif, &code));
    if (!gif) {
        error = gifText(code);
        return false;
    }
    GifFileType* g = gif.get();
    const int64_t sw = g->SWidth, sh = g->SHeight;
    int images = 0;
    int transparent = -1, pendingTransparent = -1;
    Bitmap b;
    bool found = false;
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(g, &type) == GIF_ERROR) {
            error = gifText(g->Error);
            return false;
        }
        if (type == TERMINATE_RECORD_TYPE)
            break;
        if (type == EXTENSION_RECORD_TYPE) {
            int ext = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(g, &ext, &block) == GIF_ERROR) {
                error = gifText(g->Error);
                return false;
            }
            // block[0] is the block's length, bit 0 of block[1] says whether a transparent index
            // exists, and block[4] is that index. It applies to the next image, so it waits in
            // pendingTransparent until one arrives.
            if (ext == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
                pendingTransparent = (block[1] & 1) ? block[4] : -1;
            // The remaining sub-blocks must be consumed, or the next record type would be read
            // from the middle of this extension.
            while (block) {
                if (DGifGetExtensionNext(g, &block) == GIF_ERROR) {
                    error = gifText(g->Error);
                    return false;
                }
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE)
            continue;
        if (DGifGetImageDesc(g) == GIF_ERROR) {
            error = gifText(g->Error);
            return false;
        }
        const GifImageDesc& d = g->Image;
        // Other images are counted and their compressed data is stepped over without decoding.
        // Their transparent index is dropped so that it cannot reach a later image. A negative
        // frame matches no image and ends as out of range.
        if (images++ != frame) {
            pendingTransparent = -1;
            int size = 0;
            GifByteType* block = nullptr;
            if (DGifGetCode(g, &size, &block) == GIF_ERROR) {
                error = gifText(g->Error);
                return false;
            }
            while (block) {
                if (DGifGetCodeNext(g, &block) == GIF_ERROR) {
                    error = gifText(g->Error);
                    return false;
                }
            }
            continue;
        }
        transparent = pendingTransparent;
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : g->SColorMap;
        if (!map || map->ColorCount <= 0) {
            error = "GIF: colour map missing";
            return false;
        }
        // The page covers the screen and the whole image, so the writes below need no clipping. A
        // 20-wide image at left 90 on a 100-wide screen gives a width of 110.
        const int64_t cw = std::max<int64_t>(sw, int64_t(d.Left) + d.Width);
        const int64_t ch = std::max<int64_t>(sh, int64_t(d.Top) + d.Height);
        const uint64_t remaining = file.size() - reader.pos;
        if (d.Width <= 0 || d.Height <= 0 ||
            !fitsInFile(uint64_t(d.Width) * uint64_t(d.Height), remaining, kGifExpansion) ||
            !fitsInFile(uint64_t(cw) * uint64_t(ch), file.size(), kGifExpansion)) {
            error = "GIF: image data cut short";
            return false;
        }
        if (!b.allocate(cw, ch, paletteBitCount(size_t(map->ColorCount)), error))
            return false;
        for (int i = 0; i < map->ColorCount && size_t(i) < b.palette.size(); ++i) {
            const GifColorType& c = map->Colors[i];
            b.palette[i] = RGBQUAD{c.Blue, c.Green, c.Red, 0};
        }
        // The whole page starts in the background colour, which stays visible around a smaller
        // image and through transparent pixels. An index outside the map falls back to 0.
        const unsigned background =
            g->SBackGroundColor < map->ColorCount ? unsigned(g->SBackGroundColor) : 0;
        for (int32_t y = 0; y < b.height; ++y) {
            uint8_t* row = b.topRow(y);
            for (int32_t x = 0; x < b.width; ++x) b.setIndex(row, x, background);
        }
        std::vector<GifPixelType> line(size_t(d.Width));
        std::vector<int> order(size_t(d.Height));
        // order[i] is the picture row of the i-th stored line. Ten interlaced rows arrive as 0, 8,
        // 4, 2, 6, 1, 3, 5, 7, 9.
        if (d.Interlace) {
            static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
            size_t n = 0;
            for (int pass = 0; pass < 4; ++pass)
                for (int y = kStart[pass]; y < d.Height; y += kStep[pass]) order[n++] = y;
        } else {
            for (int y = 0; y < d.Height; ++y) order[size_t(y)] = y;
        }
        for (int i = 0; i < d.Height; ++i) {
            if (DGifGetLine(g, line.data(), d.Width) == GIF_ERROR) {
                error = gifText(g->Error);
                return false;
            }
            uint8_t* row = b.topRow(d.Top + order[size_t(i)]);
            for (int x = 0; x < d.Width; ++x) {
                const unsigned v = line[size_t(x)];
                if (int(v) == transparent)
                    continue;
                // The map may have fewer colours than the codes can express, so an index beyond it
                // becomes 0.
                b.setIndex(row, d.Left + x, int(v) < map->ColorCount ? v : 0);
            }
        }
        found = true;
    }
    if (!found) {
        error = images == 0 ? "GIF: no image in the file" : "GIF: page out of range";
        return false;
    }
    out.page = std::move(b);
    out.frames = images;
    return true;
}

bool encodeGif(const std::vector<const Bitmap*>& pages, const EncodeParams&,
               std::vector<uint8_t>& out, std::string& error) {
    const Bitmap& p = *pages[0];
    std::vector<GifColorType> colours;
    std::vector<uint8_t> indexes(size_t(p.width) * size_t(p.height));
    if (p.bitCount != 24) {
        for (const RGBQUAD& c : p.palette)
            colours.push_back(GifColorType{c.rgbRed, c.rgbGreen, c.rgbBlue});
        for (int32_t y = 0; y < p.height; ++y)
            for (int32_t x = 0; x < p.width; ++x)
                indexes[size_t(y) * size_t(p.width) + size_t(x)] =
                    uint8_t(p.indexAt(p.topRow(y), x));
    } else {
        // Exact when the page holds at most 256 colours, else quantised.
        std::map<uint32_t, uint8_t> seen;
        // Colours get indexes in order of first appearance. Meeting a 257th colour clears exact
        // and ends both loops; the partly filled indexes and colours are then replaced by the
        // quantised ones.
        bool exact = true;
        for (int32_t y = 0; y < p.height && exact; ++y) {
            const uint8_t* row = p.topRow(y);
            for (int32_t x = 0; x < p.width; ++x) {
                const uint32_t key = row[3 * x] | (row[3 * x + 1] << 8) | (row[3 * x + 2] << 16);
                auto it = seen.find(key);
                if (it == seen.end()) {
                    if (seen.size() == 256) {
                        exact = false;
                        break;
                    }
                    it = seen.emplace(key, uint8_t(seen.size())).first;
                    colours.push_back(GifColorType{row[3 * x + 2], row[3 * x + 1], row[3 * x]});
                }
                indexes[size_t(y) * size_t(p.width) + size_t(x)] = it->second;
            }
        }
        if (!exact) {
            const std::vector<uint8_t> rgb = rgbSamples(p);
            const size_t n = indexes.size();
            std::vector<uint8_t> r(n), g(n), bl(n);
            for (size_t i = 0; i < n; ++i)
                r[i] = rgb[3 * i], g[i] = rgb[3 * i + 1], bl[i] = rgb[3 * i + 2];
            // giflib takes the wanted number of colours through size and may change it; the table
            // keeps its 256 entries regardless.
            int size = 256;
            colours.assign(256, GifColorType{0, 0, 0});
            if (GifQuantizeBuffer(unsigned(p.width), unsigned(p.height), &size, r.data(), g.data(),
                                  bl.data(), indexes.data(), colours.data()) == GIF_ERROR) {
                error = "GIF: cannot reduce the colours";
                return false;
            }
        }
    }
    // giflib accepts colour maps only in powers of two, so 5 colours become 8 entries, the added
    // ones black and unused by the pixels.
    int mapSize = 2;
    while (mapSize < int(colours.size())) mapSize *= 2;
    colours.resize(size_t(mapSize), GifColorType{0, 0, 0});
    std::vector<uint8_t> bytes;
    int code = 0;
    GifFileType* g = EGifOpen(&bytes, writeGif, &code);
    if (!g) {
        error = gifText(code);
        return false;
    }
    ColorMapObject* map = GifMakeMapObject(mapSize, colours.data());
    bool ok = map && EGifPutScreenDesc(g, p.width, p.height, 8, 0, map) != GIF_ERROR &&
              EGifPutImageDesc(g, 0, 0, p.width, p.height, false, nullptr) != GIF_ERROR;
    for (int32_t y = 0; ok && y < p.height; ++y)
        ok = EGifPutLine(g, &indexes[size_t(y) * size_t(p.width)], p.width) != GIF_ERROR;
    // The text has to be taken before the close below, which frees g.
    if (!ok)
        error = gifText(g->Error);
    GifFreeMapObject(map);
    int closeError = 0;
    // Closing writes the end of the file, so its failure counts too, but it does not replace an
    // earlier error. bytes is complete only after this, which is why out is extended last.
    if (EGifCloseFile(g, &closeError) == GIF_ERROR && ok) {
        error = gifText(closeError);
        ok = false;
    }
    if (ok)
        out.insert(out.end(), bytes.begin(), bytes.end());
    return ok;
}

}  // namespace imagekit
