// The kit's codecs, one pair per format, behind the Image class.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/imagekit/Bitmap.h"

namespace imagekit {

// What a decoder found besides the page.
struct Decoded {
    Bitmap page;
    int frames = 1;             // pages of the file
    uint32_t encodeOption = 0;  // TIFF: the page's compression
    int jpegQuality = -1;       // JPEG: estimated from its tables; -1 none
};

struct EncodeParams {
    uint32_t encodeOption = 0;
    uint8_t jpegQuality = 90;
};

// Decoders read page `frame` (from 0) of the file's bytes. Every size is
// checked against the file before anything is allocated. False with a text.
using DecodeFn = bool (*)(ByteView file, int frame, Decoded& out, std::string& error);
// Encoders append the whole file to out. Only TIFF takes several pages.
using EncodeFn = bool (*)(const std::vector<const Bitmap*>& pages, const EncodeParams& params,
                          std::vector<uint8_t>& out, std::string& error);

bool decodeBmp(ByteView file, int frame, Decoded& out, std::string& error);
bool encodeBmp(const std::vector<const Bitmap*>& pages, const EncodeParams& params,
               std::vector<uint8_t>& out, std::string& error);
bool decodeIco(ByteView file, int frame, Decoded& out, std::string& error);
bool encodeIco(const std::vector<const Bitmap*>& pages, const EncodeParams& params,
               std::vector<uint8_t>& out, std::string& error);
bool decodeGif(ByteView file, int frame, Decoded& out, std::string& error);
bool encodeGif(const std::vector<const Bitmap*>& pages, const EncodeParams& params,
               std::vector<uint8_t>& out, std::string& error);
bool decodeJpeg(ByteView file, int frame, Decoded& out, std::string& error);
bool encodeJpeg(const std::vector<const Bitmap*>& pages, const EncodeParams& params,
                std::vector<uint8_t>& out, std::string& error);
bool decodePng(ByteView file, int frame, Decoded& out, std::string& error);
bool encodePng(const std::vector<const Bitmap*>& pages, const EncodeParams& params,
               std::vector<uint8_t>& out, std::string& error);
bool decodeTiff(ByteView file, int frame, Decoded& out, std::string& error);
bool encodeTiff(const std::vector<const Bitmap*>& pages, const EncodeParams& params,
                std::vector<uint8_t>& out, std::string& error);
bool decodeTga(ByteView file, int frame, Decoded& out, std::string& error);
bool encodeTga(const std::vector<const Bitmap*>& pages, const EncodeParams& params,
               std::vector<uint8_t>& out, std::string& error);
bool decodePcx(ByteView file, int frame, Decoded& out, std::string& error);
bool encodePcx(const std::vector<const Bitmap*>& pages, const EncodeParams& params,
               std::vector<uint8_t>& out, std::string& error);
bool decodeJ2k(ByteView file, int frame, Decoded& out, std::string& error);
bool encodeJ2k(const std::vector<const Bitmap*>& pages, const EncodeParams& params,
               std::vector<uint8_t>& out, std::string& error);
bool decodePgx(ByteView file, int frame, Decoded& out, std::string& error);
bool encodePgx(const std::vector<const Bitmap*>& pages, const EncodeParams& params,
               std::vector<uint8_t>& out, std::string& error);
bool decodePnm(ByteView file, int frame, Decoded& out, std::string& error);
bool encodePnm(const std::vector<const Bitmap*>& pages, const EncodeParams& params,
               std::vector<uint8_t>& out, std::string& error);
bool decodeRas(ByteView file, int frame, Decoded& out, std::string& error);
bool encodeRas(const std::vector<const Bitmap*>& pages, const EncodeParams& params,
               std::vector<uint8_t>& out, std::string& error);

// Shared by BMP and ICO: a packed bitmap (header, palette, bits) in memory.
// heightDivisor is 2 for icons, whose height counts the mask too; bits start
// at bitsOffset from the header when it is not 0, else behind the palette.
bool decodeDibBytes(ByteView dib, int heightDivisor, size_t bitsOffset, Bitmap& out,
                    std::string& error);
// The packed bitmap of a page (header, palette, bits), as BMP and ICO store it.
void appendDibBytes(const Bitmap& page, int heightFactor, std::vector<uint8_t>& out);

// Little helpers for the byte-level formats.
inline uint16_t le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t le32(const uint8_t* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
inline uint16_t be16(const uint8_t* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}
inline uint32_t be32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
inline void putLe16(std::vector<uint8_t>& o, uint32_t v) {
    o.push_back(static_cast<uint8_t>(v));
    o.push_back(static_cast<uint8_t>(v >> 8));
}
inline void putLe32(std::vector<uint8_t>& o, uint32_t v) {
    putLe16(o, v & 0xFFFF);
    putLe16(o, v >> 16);
}
inline void putBe16(std::vector<uint8_t>& o, uint32_t v) {
    o.push_back(static_cast<uint8_t>(v >> 8));
    o.push_back(static_cast<uint8_t>(v));
}
inline void putBe32(std::vector<uint8_t>& o, uint32_t v) {
    putBe16(o, v >> 16);
    putBe16(o, v & 0xFFFF);
}

// dpi from pixels per metre, rounded; 0 stays 0.
inline int dpiFromMetric(int64_t pixelsPerMetre) {
    return pixelsPerMetre > 0 ? static_cast<int>(pixelsPerMetre * 0.0254 + 0.5) : 0;
}
inline uint32_t metricFromDpi(int dpi) {
    return dpi > 0 ? static_cast<uint32_t>(dpi * 39.37007874015748 + 0.5) : 0;
}

// Palette images whose entries are all grey, as their grey values; used by
// formats that store grey samples.
bool paletteIsGrey(const Bitmap& b);

// The page as 8-bit grey or 24-bit samples, top-down rows without padding,
// for encoders of sample formats.
std::vector<uint8_t> greySamples(const Bitmap& b);
std::vector<uint8_t> rgbSamples(const Bitmap& b);  // red, green, blue

}  // namespace imagekit
