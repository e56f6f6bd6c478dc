// Compound files laid out as other programs lay them out, which the layer's
// writer never makes: 4096-byte sectors, or a short stream kept in the mini
// stream. The FAT fills sector 0 and the directory sector 1.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace othercf {

// Overwrites in place, low byte first; s must already reach at + 4.
inline void put32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = char((v >> (8 * i)) & 0xFF);
}

inline void put16(std::string& s, size_t at, uint16_t v) {
    s[at] = char(v & 0xFF);
    s[at + 1] = char(v >> 8);
}

// kEnd closes a sector chain. kFree marks an unused sector and, in a directory entry, the absence
// of a neighbour or child.
constexpr uint32_t kEnd = 0xFFFFFFFE;
constexpr uint32_t kFree = 0xFFFFFFFF;

inline void entry(std::string& dir, size_t at, const std::string& name, uint8_t type,
                  uint32_t child, uint32_t start, uint32_t size) {
    // Names are stored as UTF-16, here one byte widened per character, and must leave room for the
    // closing zero in 64 bytes.
    for (size_t i = 0; i < name.size(); ++i) put16(dir, at + 2 * i, uint8_t(name[i]));
    // Counts bytes including the closing zero: "Workbook" gives 18.
    put16(dir, at + 0x40, uint16_t(2 * (name.size() + 1)));
    dir[at + 0x42] = char(type);
    dir[at + 0x43] = 1;
    put32(dir, at + 0x44, kFree);
    put32(dir, at + 0x48, kFree);
    put32(dir, at + 0x4C, child);
    put32(dir, at + 0x74, start);
    put32(dir, at + 0x78, size);
}

// stream under the name "Workbook"; mini: in 64-byte mini sectors (the
// stream must then be shorter than 4096 bytes).
inline std::string build(const std::string& stream, size_t sector, bool mini) {
    // The single FAT sector limits the file to 128 sectors of 512 bytes or 1024 of 4096, the FAT
    // and directory included.
    std::vector<uint32_t> fat(sector / 4, kFree);
    fat[0] = 0xFFFFFFFD;
    fat[1] = kEnd;
    std::string body;
    uint32_t next = 2;
    // Appends bytes as whole sectors, chains them in the FAT and returns the first number. 5000
    // bytes in 512-byte sectors take 10, numbered 2 to 11 if placed first.
    auto place = [&](const std::string& bytes) {
        const uint32_t first = next;
        const size_t count = std::max<size_t>(1, (bytes.size() + sector - 1) / sector);
        for (size_t i = 0; i < count; ++i, ++next) {
            fat[next] = i + 1 < count ? next + 1 : kEnd;
            std::string chunk = bytes.substr(std::min(bytes.size(), i * sector), sector);
            chunk.resize(sector, '\0');
            body += chunk;
        }
        return first;
    };
    uint32_t miniFatStart = kEnd, rootStart = kEnd, rootSize = 0, start = 0;
    if (mini) {
        const size_t count = (stream.size() + 63) / 64;
        std::string table(count * 4, '\0');
        for (size_t i = 0; i < count; ++i)
            put32(table, 4 * i, i + 1 < count ? uint32_t(i + 1) : kEnd);
        std::string container = stream;
        container.resize(count * 64, '\0');
        // Tests rely on this order: the mini FAT lands in sector 2 and the mini stream starts at
        // 3.
        miniFatStart = place(table);
        rootStart = place(container);
        rootSize = uint32_t(container.size());
    } else {
        // Needs at least 4096 bytes, since readers look for shorter streams in the mini stream.
        start = place(stream);
    }
    std::string header(sector, '\0');
    const unsigned char signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    for (int i = 0; i < 8; ++i) header[i] = char(signature[i]);
    put16(header, 0x18, 0x3E);
    // Version and sector shift go together: 3 with 2^9 = 512, 4 with 2^12 = 4096.
    put16(header, 0x1A, sector == 4096 ? 4 : 3);
    put16(header, 0x1C, 0xFFFE);
    put16(header, 0x1E, sector == 4096 ? 12 : 9);
    put16(header, 0x20, 6);
    put32(header, 0x2C, 1);
    put32(header, 0x30, 1);
    put32(header, 0x38, 4096);
    put32(header, 0x3C, miniFatStart);
    put32(header, 0x40, mini ? 1 : 0);
    put32(header, 0x44, kEnd);
    // The first slot names FAT sector 0; the rest stay unused.
    for (int i = 0; i < 109; ++i) put32(header, 0x4C + 4 * i, i == 0 ? 0 : kFree);
    std::string fatSector(sector, '\0');
    for (size_t i = 0; i < fat.size(); ++i) put32(fatSector, 4 * i, fat[i]);
    std::string dir(sector, '\0');
    // Child 1 is the entry at byte 128. The root's start and size describe the mini stream's
    // container, while the stream's entry keeps its exact length.
    entry(dir, 0, "Root Entry", 5, 1, rootStart, rootSize);
    entry(dir, 128, "Workbook", 2, kFree, start, uint32_t(stream.size()));
    return header + fatSector + dir + body;
}

}  // namespace othercf
