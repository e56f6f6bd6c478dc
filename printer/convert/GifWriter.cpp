// GIF87a pages with a 12-bit LZW encoder over a hash table of 5003 slots.
#include "printer/convert/GifWriter.h"

#include <cstring>
#include <unordered_map>

#include "platform/win32/FileSystem.h"
#include "platform/win32/Files.h"
#include "printer/convert/PageRender.h"

namespace {

// Draws spool pages and saves them as single-picture GIF files. WriteGifPage extracts a page to a
// temporary file, draws it and hands its 24-bit rows to SaveGif; BuildGifPalette turns them into
// top-down palette indexes, and GifWriteStream writes the headers, the colour table and the
// compressed pixels. The compression steps share one GifEncoder: GifLzwCompress picks the codes,
// GifEmitCode joins their bits into bytes, and the packet gathers these into length-prefixed
// blocks. A code has to be emitted before its new table entry is added, since GifEmitCode reads
// freeEnt to choose the next width.
constexpr int kHashSize = 5003;
constexpr int kMaxBits = 12;
constexpr int kMaxMaxCode = 1 << kMaxBits;

struct GifEncoder {
    FILE* file = nullptr;
    const GifImage* image = nullptr;
    // -1 marks a free slot, and codes means something only where the key is not -1. 0 is a real
    // key, so a zeroed table would look full and a search could run for ever.
    int32_t keys[kHashSize];
    uint16_t codes[kHashSize];
    int initBits = 0, nBits = 0, maxCode = 0, freeEnt = 0, clearCode = 0, eofCode = 0;
    bool clearFlag = false;
    uint32_t accum = 0;
    int accumBits = 0;
    uint8_t packet[256];
    int packetCount = 0;
    size_t next = 0;  // the next pixel in row order
};

void GifPacketReset(GifEncoder& e) {
    e.packetCount = 0;
}

void GifPacketFlush(GifEncoder& e) {
    // An empty packet is skipped because a length of 0 would mark the end of the picture data.
    if (e.packetCount > 0) {
        std::fputc(e.packetCount, e.file);
        std::fwrite(e.packet, 1, size_t(e.packetCount), e.file);
        GifPacketReset(e);
    }
}

// A sub-block is written as soon as it holds 254 bytes.
void GifPacketAddByte(GifEncoder& e, uint8_t b) {
    e.packet[e.packetCount++] = b;
    if (e.packetCount >= 254)
        GifPacketFlush(e);
}

void GifClearHashTable(GifEncoder& e) {
    std::fill(e.keys, e.keys + kHashSize, -1);
}

void GifResetCodeTable(GifEncoder& e) {
    GifClearHashTable(e);
    e.freeEnt = e.clearCode + 2;
    e.clearFlag = true;
}

int maxCodeOf(int bits) {
    return (1 << bits) - 1;
}

void GifEmitCode(GifEncoder& e, int code) {
    // Codes go in low bits first. A picture of one pixel with index 1 emits 4, 1 and 5 at 3 bits:
    // 4 + 8 + 320 = 332, which leaves as 0x4C and, at the end code, 0x01.
    e.accum &= (1u << e.accumBits) - 1;
    e.accum |= uint32_t(code) << e.accumBits;
    e.accumBits += e.nBits;
    while (e.accumBits >= 8) {
        GifPacketAddByte(e, uint8_t(e.accum));
        e.accum >>= 8;
        e.accumBits -= 8;
    }
    // The width changes only after the code is out. Starting at 3 bits, entry 7 makes freeEnt 8;
    // the next code still takes 3 bits and those after it 4, in step with a decoder, which adds
    // its entries one code later.
    if (e.freeEnt > e.maxCode || e.clearFlag) {
        if (e.clearFlag) {
            e.nBits = e.initBits;
            e.maxCode = maxCodeOf(e.nBits);
            e.clearFlag = false;
        } else {
            ++e.nBits;
            // At 12 bits the limit is 4096, not 4095; freeEnt never goes past it, so the width
            // stops growing.
            e.maxCode = e.nBits == kMaxBits ? kMaxMaxCode : maxCodeOf(e.nBits);
        }
    }
    if (code == e.eofCode) {
        // At most 7 bits are left, so this writes no more than one byte, padded with zeros.
        while (e.accumBits > 0) {
            GifPacketAddByte(e, uint8_t(e.accum));
            e.accum >>= 8;
            e.accumBits -= 8;
        }
        GifPacketFlush(e);
        std::fflush(e.file);
    }
}

int GifReadNextPixel(GifEncoder& e) {
    const GifImage& im = *e.image;
    return e.next < im.pixels.size() ? im.pixels[e.next] : -1;
}

void GifAdvancePixel(GifEncoder& e) {
    ++e.next;
}

void GifEncoderReset(GifEncoder& e, int initBits) {
    e.initBits = initBits;
    e.nBits = initBits;
    e.maxCode = maxCodeOf(initBits);
    e.clearCode = 1 << (initBits - 1);
    e.eofCode = e.clearCode + 1;
    e.freeEnt = e.clearCode + 2;
    e.clearFlag = false;
    e.accum = 0;
    e.accumBits = 0;
    e.next = 0;
    GifPacketReset(e);
}

void GifLzwCompress(GifEncoder& e, int initBits) {
    GifEncoderReset(e, initBits);
    GifClearHashTable(e);
    GifEmitCode(e, e.clearCode);
    int prefix = GifReadNextPixel(e);
    GifAdvancePixel(e);
    if (prefix < 0)
        prefix = 0;
    for (int c = GifReadNextPixel(e); c >= 0; GifAdvancePixel(e), c = GifReadNextPixel(e)) {
        // Pixel and prefix fill separate bits, so different pairs have different keys. The first
        // slot tried is at most 4095, inside the table.
        const int32_t key = (int32_t(c) << kMaxBits) + prefix;
        int i = (c << 4) ^ prefix;
        if (e.keys[i] == key) {
            prefix = e.codes[i];
            continue;
        }
        bool found = false;
        if (e.keys[i] >= 0) {
            // 5003 is prime, so any step reaches every slot, and fewer than 4096 entries leave
            // free ones to stop the search. From slot 4000 the step is 1003: 2997, 1994, 991, then
            // -12 + 5003 = 4991.
            const int disp = i == 0 ? 1 : kHashSize - i;
            do {
                if ((i -= disp) < 0)
                    i += kHashSize;
                if (e.keys[i] == key) {
                    prefix = e.codes[i];
                    found = true;
                    break;
                }
            } while (e.keys[i] >= 0);
        }
        if (found)
            continue;
        GifEmitCode(e, prefix);
        prefix = c;
        if (e.freeEnt < kMaxMaxCode) {
            e.codes[i] = uint16_t(e.freeEnt++);
            e.keys[i] = key;
        } else {
            // The codes are used up. The flag has to be set before the clear code is emitted: that
            // code still goes out at the old width and the next at the starting width. prefix
            // already holds the current pixel, so none is lost.
            GifResetCodeTable(e);
            GifEmitCode(e, e.clearCode);
        }
    }
    GifEmitCode(e, prefix);
    GifEmitCode(e, e.eofCode);
}

void GifWriteStream(const GifImage& image, FILE* file) {
    const int bits = GifColourBits(image.colours);
    std::fwrite("GIF87a", 1, 6, file);
    GifWriteWord(image.width, file);
    GifWriteWord(image.height, file);
    // The top bit announces the colour table and the low three give its size as bits - 1: 256
    // colours make 0xF7.
    std::fputc(0x80 | ((bits - 1) << 4) | (bits - 1), file);
    std::fputc(0, file);
    std::fputc(0, file);
    // The table has to fill a power of two: 5 colours need 3 bits and get 3 black entries behind
    // them.
    for (int i = 0; i < (1 << bits); ++i) {
        std::fputc(i < image.colours ? image.red[i] : 0, file);
        std::fputc(i < image.colours ? image.green[i] : 0, file);
        std::fputc(i < image.colours ? image.blue[i] : 0, file);
    }
    std::fputc(',', file);
    GifWriteWord(0, file);
    GifWriteWord(0, file);
    GifWriteWord(image.width, file);
    GifWriteWord(image.height, file);
    std::fputc(0, file);
    // GIF allows no code size under 2, even for two colours.
    const int codeSize = bits < 2 ? 2 : bits;
    std::fputc(codeSize, file);
    auto encoder = std::make_unique<GifEncoder>();
    encoder->file = file;
    encoder->image = &image;
    GifLzwCompress(*encoder, codeSize + 1);
    std::fputc(0, file);
    std::fputc(';', file);
}

}  // namespace

int GifColourBits(int count) {
    int bits = 1;
    while (bits < 8 && (1 << bits) < count) ++bits;
    return bits;
}

void GifWriteWord(int value, FILE* file) {
    // Low byte first: 300 is written as 0x2C 0x01, and bits above the sixteenth are lost.
    std::fputc(value & 0xFF, file);
    std::fputc((value >> 8) & 0xFF, file);
}

bool GifInBounds(const GifImage& image, int x, int y) {
    return x >= 0 && y >= 0 && x < image.width && y < image.height;
}

int GifPixelAt(const GifImage& image, int x, int y) {
    return GifInBounds(image, x, y) ? image.pixels[size_t(y) * size_t(image.width) + size_t(x)] : 0;
}

void GifWriteImage(const GifImage& image, FILE* file) {
    GifWriteStream(image, file);
}

void BuildGifPalette(GifImage* image, const uint8_t* rows24, int width, int height) {
    image->width = width;
    image->height = height;
    image->colours = 0;
    image->pixels.assign(size_t(width) * size_t(height), 0);
    const size_t stride = DibImageSize(width, 1, 24);
    std::unordered_map<uint32_t, uint8_t> index;
    for (int m = 0; m < height; ++m) {
        const uint8_t* row = rows24 + size_t(m) * stride;
        const int y = height - 1 - m;
        for (int x = 0; x < width; ++x) {
            const uint8_t b = row[3 * x], g = row[3 * x + 1], r = row[3 * x + 2];
            const uint32_t key = uint32_t(r) << 16 | uint32_t(g) << 8 | b;
            auto it = index.find(key);
            uint8_t at = 0;
            if (it != index.end()) {
                at = it->second;
            } else if (image->colours < 256) {
                at = uint8_t(image->colours++);
                image->red[at] = r;
                image->green[at] = g;
                image->blue[at] = b;
                index.emplace(key, at);
            } else {
                // Past the 256th colour: the nearest entry, kept for next time.
                int best = INT32_MAX;
                for (int i = 0; i < 256; ++i) {
                    const int dr = r - image->red[i], dg = g - image->green[i],
                              db = b - image->blue[i];
                    const int d = dr * dr + dg * dg + db * db;
                    // Strictly less, so of equally near colours the one with the lowest index
                    // wins.
                    if (d < best) {
                        best = d;
                        at = uint8_t(i);
                    }
                }
                index.emplace(key, at);
            }
            image->pixels[size_t(y) * size_t(width) + size_t(x)] = at;
        }
    }
}

bool SaveGif(const uint8_t* rows24, const char* fileName, int width, int height) {
    auto image = std::make_unique<GifImage>();
    BuildGifPalette(image.get(), rows24, width, height);
    FILE* f = vplat::openFile(fileName, "wb");
    if (!f)
        return false;
    GifWriteImage(*image, f);
    return std::fclose(f) == 0;
}

bool WriteGifPage(const char* spoolPath, const char* outputPath, uint32_t page,
                  SpoolPageTable* table) {
    char pageFile[MAX_PATH], name[MAX_PATH];
    if (!MakeTempFileName(pageFile))
        return false;
    bool ok = ExtractSpoolPage(spoolPath, pageFile, page, table);
    PageBitmap bitmap;
    if (ok)
        ok = DrawPageForImage(pageFile, true, &bitmap);
    // Deleted before ok is tested, so that a failed page is cleaned up too.
    DeleteFileA(pageFile);
    if (!ok)
        return false;
    MakePageFileName(outputPath, name, page);
    std::vector<uint8_t> info, rows;
    // SaveGif runs only when the rows were fetched; BuildGifPalette steps through them at 3 bytes
    // a pixel, hence the 24.
    ok = GetBitmapDib(bitmap, 24, &info, &rows) > 0 &&
         SaveGif(rows.data(), name, bitmap.width, bitmap.height);
    DeletePageBitmap(&bitmap);
    return ok;
}
