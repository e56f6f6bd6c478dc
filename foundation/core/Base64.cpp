/*
 * Converts between bytes and Base64 text. The public functions share encodeInto() and
 * decodeInto(), which build the whole result in a string; the buffer forms compare its size with
 * the room available before they copy, so a result that does not fit is not written in part. The
 * forms differ in line breaks, in the terminating zero and in how they report failure.
 */
#include "foundation/core/Base64.h"

#include <cstdint>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr size_t kLineLength = 76;

void encodeInto(std::string& out, const unsigned char* in, size_t length, bool lineBreaks) {
    // Reserves four characters for each full group, four for the tail and two for each line break;
    // 57 bytes fill one line, as 57 / 3 * 4 = 76.
    out.reserve(length / 3 * 4 + 4 + length / 57 * 2);
    size_t lineUsed = 0;
    size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        // Three bytes form one 24-bit number that is read out six bits at a time: "Man" is
        // 0x4D616E, which splits into 19, 22, 5 and 46 and gives "TWFu".
        const uint32_t group = uint32_t{in[i]} << 16 | uint32_t{in[i + 1]} << 8 | in[i + 2];
        out += kAlphabet[group >> 18];
        out += kAlphabet[(group >> 12) & 63];
        out += kAlphabet[(group >> 6) & 63];
        out += kAlphabet[group & 63];
        lineUsed += 4;
        // The break follows as soon as a line is full, even when no input is left: 57 bytes give
        // 76 characters and a closing line break.
        if (lineBreaks && lineUsed == kLineLength) {
            out += "\r\n";
            lineUsed = 0;
        }
    }
    // The last, short group follows the last line break without one of its own.
    const size_t left = length - i;
    if (left == 0)
        return;
    // Missing bytes count as zero bits. The single byte "M" gives 0x4D0000, hence 19 and 16, and
    // the output "TQ=="; two bytes give three characters and one "=".
    const uint32_t group = uint32_t{in[i]} << 16 | (left == 2 ? uint32_t{in[i + 1]} << 8 : 0);
    out += kAlphabet[group >> 18];
    out += kAlphabet[(group >> 12) & 63];
    out += left == 2 ? kAlphabet[(group >> 6) & 63] : '=';
    out += '=';
}

int valueOf(unsigned char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

void decodeInto(std::string& out, const char* text, size_t length) {
    uint32_t bits = 0;
    int count = 0;
    for (size_t i = 0; i < length; ++i) {
        const int v = valueOf(static_cast<unsigned char>(text[i]));
        if (v < 0)
            continue;
        // Four characters fill 24 bits; the casts below keep the low eight bits of each shifted
        // value, which yields the three bytes in order.
        bits = bits << 6 | static_cast<uint32_t>(v);
        if (++count == 4) {
            out += static_cast<char>(bits >> 16);
            out += static_cast<char>(bits >> 8);
            out += static_cast<char>(bits);
            bits = 0;
            count = 0;
        }
    }
    // Three leftover characters hold 18 bits, two of them padding, so two bytes come out. Two hold
    // 12 bits with four of padding: "TQ" is 1232, and 1232 >> 4 is 77, "M".
    if (count == 3) {
        out += static_cast<char>(bits >> 10);
        out += static_cast<char>(bits >> 2);
    } else if (count == 2) {
        out += static_cast<char>(bits >> 4);
    }
}

int copyOut(const std::string& result, void* out, size_t outSize) {
    if (result.size() > outSize)
        return -1;
    result.copy(static_cast<char*>(out), result.size());
    return static_cast<int>(result.size());
}

}  // namespace

int Base64Encode(const void* bytes, size_t length, char* out, size_t outSize) {
    // Empty input is tested before the output pointer, so it gives 0 even with a null buffer.
    if (!bytes || length == 0)
        return 0;
    if (!out)
        return -1;
    std::string result;
    encodeInto(result, static_cast<const unsigned char*>(bytes), length, true);
    return copyOut(result, out, outSize);
}

int Base64Decode(const char* text, size_t length, void* out, size_t outSize) {
    if (!text || !out || length == 0)
        return 0;
    std::string result;
    decodeInto(result, text, length);
    return copyOut(result, out, outSize);
}

bool encodeBase64(char* out, size_t outSize, const void* bytes, int length) {
    if (!out || outSize == 0)
        return false;
    // Emptied before anything else can fail, so the caller finds a terminated text even when false
    // is returned further down.
    out[0] = '\0';
    if (length < 1 || !bytes)
        return true;
    std::string result;
    encodeInto(result, static_cast<const unsigned char*>(bytes), static_cast<size_t>(length),
               false);
    // The terminating zero needs its own place: three bytes encode to four characters and require
    // an outSize of 5.
    if (result.size() + 1 > outSize)
        return false;
    result.copy(out, result.size());
    out[result.size()] = '\0';
    return true;
}

std::string base64Encode(std::string_view bytes) {
    std::string out;
    encodeInto(out, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), false);
    return out;
}

std::string base64EncodeLines(std::string_view bytes) {
    std::string out;
    encodeInto(out, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), true);
    return out;
}

std::string base64Decode(std::string_view text) {
    std::string out;
    decodeInto(out, text.data(), text.size());
    return out;
}
