/*
 * Draws the frames from filled rectangles in memory and packs each one as an .ico file. writeAll
 * runs through both kinds and their frames; iconFile takes the pixels from frame and appends
 * directory, entry, bitmap header, colour rows and mask through put16 and put32. No state is kept
 * between calls, so the same kind and index give the same bytes.
 */
#include "tools/iconframes/IconFrames.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace iconframes {

namespace {

constexpr uint32_t kClear = 0x00000000;
constexpr uint32_t kSheet = 0xFFFFFFFF;
constexpr uint32_t kEdge = 0xFF7F7F7F;
constexpr uint32_t kInk = 0xFF404040;
constexpr uint32_t kSendArrow = 0xFF2E8B57;
constexpr uint32_t kReceiveArrow = 0xFF1E64C8;

// Rows top-down, 0xAARRGGBB.
using Pixels = std::vector<uint32_t>;

// The right and bottom edges are exclusive, and the rectangle is clipped to the canvas, so arrows
// may reach past the border.
void fill(Pixels& p, int x0, int y0, int x1, int y1, uint32_t colour) {
    for (int y = std::max(y0, 0); y < std::min(y1, kSize); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, kSize); ++x)
            p[static_cast<size_t>(y * kSize + x)] = colour;
}

void drawSheet(Pixels& p) {
    // The grey area is 30 by 52 pixels; the white one, inset by one on each side, leaves a thin
    // edge.
    fill(p, 10, 6, 40, 58, kEdge);
    fill(p, 11, 7, 39, 57, kSheet);
    // Lines are two pixels high and seven apart; odd ones end 6 pixels earlier, at 29 instead of
    // 35.
    for (int line = 0; line < 6; ++line)
        fill(p, 15, 13 + line * 7, 35 - (line % 2) * 6, 15 + line * 7, kInk);
}

// An arrow pointing right (or left) with its tip at x, centred on y.
void drawArrow(Pixels& p, int x, int y, bool right, uint32_t colour) {
    const int dir = right ? 1 : -1;
    // The column d pixels behind the tip is 2d + 1 high: 1 at the tip, 19 at d = 9.
    for (int d = 0; d < 10; ++d) {
        const int column = x - dir * d;
        fill(p, column, y - d, column + 1, y + d + 1, colour);
    }
    const int neck = x - dir * 9;
    const int tail = neck - dir * 16;
    // The shaft of a left arrow has its tail at the larger x, so min and max put the edges in the
    // order fill needs.
    fill(p, std::min(neck, tail), y - 3, std::max(neck, tail), y + 4, colour);
}

Pixels frame(Kind kind, int index) {
    Pixels p(static_cast<size_t>(kSize * kSize), kClear);
    drawSheet(p);
    // The tip moves one pixel per frame: from 30 to 61 when sending, from 62 down to 31 when
    // receiving. Index 33 would repeat frame 1.
    const int step = (index - 1) % kFrames;  // 0 .. 31
    if (kind == Kind::Send)
        drawArrow(p, 30 + step, 40, true, kSendArrow);  // leaves the sheet
    else
        drawArrow(p, 62 - step, 24, false, kReceiveArrow);  // comes in
    return p;
}

// The .ico format is little-endian, so the low byte goes first; bits above the lower 16 are
// dropped.
void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

}  // namespace

const char* folderName(Kind kind) {
    return kind == Kind::Send ? "sendicon" : "rcvicon";
}

std::vector<uint8_t> iconFile(Kind kind, int index) {
    const Pixels p = frame(kind, index);
    // Mask rows hold one bit per pixel, padded to 32 bits: 64 pixels take 8 bytes. The image is
    // then 40 + 16384 + 512 = 16936 bytes, which must match what is appended below.
    const uint32_t maskRow = ((kSize + 31) / 32) * 4;
    const uint32_t imageBytes = 40 + kSize * kSize * 4 + maskRow * kSize;
    std::vector<uint8_t> out;
    put16(out, 0);  // directory: reserved, type icon, one entry
    put16(out, 1);
    put16(out, 1);
    out.push_back(kSize);  // entry: width, height, colours, reserved
    out.push_back(kSize);
    out.push_back(0);
    out.push_back(0);
    put16(out, 1);   // planes
    put16(out, 32);  // bits
    put32(out, imageBytes);
    // The image data starts right after the 6-byte directory and its one 16-byte entry.
    put32(out, 6 + 16);
    put32(out, 40);  // header: size, width, height of colour and mask
    put32(out, kSize);
    put32(out, kSize * 2);
    put16(out, 1);
    put16(out, 32);
    // The remaining six fields fill the header to 40 bytes; zero for compression means plain
    // pixels.
    for (int i = 0; i < 6; ++i) put32(out, 0);
    for (int y = kSize - 1; y >= 0; --y)  // bottom-up BGRA
        for (int x = 0; x < kSize; ++x) put32(out, p[static_cast<size_t>(y * kSize + x)]);
    for (int y = kSize - 1; y >= 0; --y)  // the mask: set where clear
        for (uint32_t b = 0; b < maskRow; ++b) {
            uint8_t bits = 0;
            for (int k = 0; k < 8; ++k) {
                const int x = static_cast<int>(b * 8) + k;
                // The leftmost pixel of each group of eight goes into the highest bit.
                if (x < kSize && (p[static_cast<size_t>(y * kSize + x)] >> 24) == 0)
                    bits |= static_cast<uint8_t>(0x80 >> k);
            }
            out.push_back(bits);
        }
    return out;
}

bool writeAll(const std::string& root) {
    for (Kind kind : {Kind::Send, Kind::Receive}) {
        const std::filesystem::path folder = std::filesystem::path(root) / folderName(kind);
        std::error_code ec;
        // The error code is not looked at: when the folder is missing, opening the file fails and
        // the stream test below returns false.
        std::filesystem::create_directories(folder, ec);
        for (int i = 1; i <= kFrames; ++i) {
            const std::vector<uint8_t> bytes = iconFile(kind, i);
            std::ofstream file(folder / (std::to_string(i) + ".ico"), std::ios::binary);
            file.write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
            if (!file)
                return false;
        }
    }
    return true;
}

}  // namespace iconframes
