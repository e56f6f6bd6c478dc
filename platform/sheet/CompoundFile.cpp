/*
 * Wraps a workbook stream in a compound file and takes one out again. Writing first computes a
 * Layout, allocates the whole file as zeros, then fills each part in place at offsets taken from
 * that Layout, so header, FAT, DIFAT and directory agree on sector numbers. Reading must load the
 * FAT before it follows a chain: it goes from the header to the FAT, on to the directory, then to
 * the stream in ordinary or mini sectors. Input that fails a check gives an empty optional.
 */
#include "platform/sheet/CompoundFile.h"

#include <cstring>
#include <vector>

#include "platform/sheet/LittleEndian.h"

namespace vplat::sheet {

namespace {

constexpr size_t kSector = 512;
constexpr uint32_t kIdsPerSector = kSector / 4;
constexpr uint32_t kHeaderDifatSlots = 109;
constexpr uint32_t kFreeSect = 0xFFFFFFFF;
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFatSect = 0xFFFFFFFD;
constexpr uint32_t kDifSect = 0xFFFFFFFC;
constexpr uint32_t kNoStream = 0xFFFFFFFF;
constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// Rounds up: 4096 bytes take 8 sectors, 4097 take 9.
size_t sectorsFor(size_t bytes) {
    return (bytes + kSector - 1) / kSector;
}

struct Layout {
    uint32_t streamSectors = 0;
    uint32_t fatSectors = 0;
    uint32_t difatSectors = 0;
    uint32_t firstDir = 0;
    uint32_t firstFat = 0;
    uint32_t firstDifat = 0;
    uint32_t total = 0;
};

// Stream, then the directory (one sector), the FAT and the DIFAT sectors;
// the FAT must also map its own sectors and the DIFAT's, so grow both until
// they cover everything.
Layout layoutFor(size_t streamBytes) {
    Layout l;
    l.streamSectors = uint32_t(sectorsFor(streamBytes));
    // For 4096 bytes: 8 stream sectors and the directory make 9, needing 1 FAT sector; the next
    // turn counts 10, still 1, and stops. The counts never shrink from turn to turn, so the loop
    // settles.
    for (;;) {
        const uint32_t total = l.streamSectors + 1 + l.fatSectors + l.difatSectors;
        const uint32_t fat = (total + kIdsPerSector - 1) / kIdsPerSector;
        // A DIFAT sector holds 127 FAT sector numbers, its last slot being the link to the next
        // one. Rounded up, 110 to 236 FAT sectors need one DIFAT sector and 237 need two.
        const uint32_t difat =
            fat > kHeaderDifatSlots
                ? (fat - kHeaderDifatSlots + kIdsPerSector - 2) / (kIdsPerSector - 1)
                : 0;
        if (fat == l.fatSectors && difat == l.difatSectors)
            break;
        l.fatSectors = fat;
        l.difatSectors = difat;
    }
    l.firstDir = l.streamSectors;
    l.firstFat = l.firstDir + 1;
    l.firstDifat = l.firstFat + l.fatSectors;
    l.total = l.firstDifat + l.difatSectors;
    return l;
}

// Expects out to be zero-filled: the header fields not set here are meant to stay zero.
void writeHeader(std::string& out, const Layout& l) {
    std::memcpy(out.data(), kSignature, sizeof kSignature);
    put16(out, 0x18, 0x003E);  // minor version
    put16(out, 0x1A, 0x0003);  // major version: 512-byte sectors
    put16(out, 0x1C, 0xFFFE);  // little-endian
    put16(out, 0x1E, 9);       // sector shift
    put16(out, 0x20, 6);       // mini sector shift
    put32(out, 0x2C, l.fatSectors);
    put32(out, 0x30, l.firstDir);
    put32(out, 0x38, uint32_t(kMiniStreamCutoff));
    put32(out, 0x3C, kEndOfChain);  // no mini FAT
    put32(out, 0x40, 0);
    put32(out, 0x44, l.difatSectors ? l.firstDifat : kEndOfChain);
    put32(out, 0x48, l.difatSectors);
    // Slots without a FAT sector must say free, since zero would name sector 0, which belongs to
    // the stream.
    for (uint32_t i = 0; i < kHeaderDifatSlots; ++i)
        put32(out, 0x4C + 4 * i, i < l.fatSectors ? l.firstFat + i : kFreeSect);
}

// The header fills the first 512 bytes, so sector 0 starts at 512. Given the number of sectors,
// the result is the length of the whole file.
size_t sectorOffset(uint32_t sector) {
    return kSector * (size_t(sector) + 1);
}

void writeFat(std::string& out, const Layout& l) {
    // Starting from free leaves the entries beyond the file's last sector marked as unused.
    std::vector<uint32_t> fat(size_t(l.fatSectors) * kIdsPerSector, kFreeSect);
    // The stream lies in consecutive sectors, so each entry names the next: 8 sectors give 1 to 7,
    // then the end mark.
    for (uint32_t s = 0; s < l.streamSectors; ++s)
        fat[s] = s + 1 < l.streamSectors ? s + 1 : kEndOfChain;
    fat[l.firstDir] = kEndOfChain;
    for (uint32_t s = 0; s < l.fatSectors; ++s) fat[l.firstFat + s] = kFatSect;
    for (uint32_t s = 0; s < l.difatSectors; ++s) fat[l.firstDifat + s] = kDifSect;
    const size_t at = sectorOffset(l.firstFat);
    for (size_t i = 0; i < fat.size(); ++i) put32(out, at + 4 * i, fat[i]);
}

void writeDifat(std::string& out, const Layout& l) {
    // The header already lists FAT sectors 0 to 108; fatIndex runs on across the DIFAT sectors,
    // and slots past the last FAT sector are marked free.
    uint32_t fatIndex = kHeaderDifatSlots;
    for (uint32_t d = 0; d < l.difatSectors; ++d) {
        const size_t at = sectorOffset(l.firstDifat + d);
        for (uint32_t i = 0; i < kIdsPerSector - 1; ++i, ++fatIndex)
            put32(out, at + 4 * i, fatIndex < l.fatSectors ? l.firstFat + fatIndex : kFreeSect);
        put32(out, at + 4 * (kIdsPerSector - 1),
              d + 1 < l.difatSectors ? l.firstDifat + d + 1 : kEndOfChain);
    }
}

// Fills one 128-byte directory entry. The name is widened to UTF-16, and its length is in bytes
// with the closing zero counted: "Workbook" gives 18, an unused entry 0. The zero itself comes
// from the zero-filled file.
void writeEntry(std::string& out, size_t at, std::string_view name, uint8_t type, uint32_t child,
                uint32_t start, uint32_t size) {
    for (size_t i = 0; i < name.size(); ++i) put16(out, at + 2 * i, uint8_t(name[i]));
    put16(out, at + 0x40, uint16_t(name.empty() ? 0 : 2 * (name.size() + 1)));
    out[at + 0x42] = char(type);
    out[at + 0x43] = 1;  // black: a tree of one node
    put32(out, at + 0x44, kNoStream);
    put32(out, at + 0x48, kNoStream);
    put32(out, at + 0x4C, child);
    put32(out, at + 0x74, start);
    put32(out, at + 0x78, size);
}

// Four entries fill the one directory sector. The root's child is entry 1, the workbook, which
// starts at sector 0; the root has no stream of its own because no mini stream is written.
void writeDirectory(std::string& out, const Layout& l, size_t streamBytes) {
    const size_t at = sectorOffset(l.firstDir);
    writeEntry(out, at, "Root Entry", 5, 1, kEndOfChain, 0);
    writeEntry(out, at + 128, "Workbook", 2, kNoStream, 0, uint32_t(streamBytes));
    writeEntry(out, at + 256, "", 0, kNoStream, 0, 0);
    writeEntry(out, at + 384, "", 0, kNoStream, 0, 0);
}

// --- reading ---

constexpr uint32_t kMiniSector = 64;
constexpr uint8_t kStreamEntry = 2;
constexpr uint8_t kRootEntry = 5;

// Reads another program's compound file too: 512- or 4096-byte sectors, and
// a workbook stream kept in the mini stream (under kMiniStreamCutoff bytes).
class Reader {
  public:
    // Keeps only a view, so the file's bytes must outlive the reader.
    explicit Reader(std::string_view file) : m_file(file) {}

    std::optional<std::string> workbook() {
        // A file of 512 bytes or more holds every header field read later, the last DIFAT slot
        // ending at byte 512.
        if (m_file.size() < kSector || std::memcmp(m_file.data(), kSignature, 8) != 0)
            return std::nullopt;
        const uint16_t shift = get16(m_file, 0x1E);
        if (shift != 9 && shift != 12)
            return std::nullopt;
        m_sector = size_t(1) << shift;
        if (!readFat())
            return std::nullopt;
        // The header gives no length for the directory here, so SIZE_MAX asks for the whole chain.
        const std::optional<std::string> dir = chain(get32(m_file, 0x30), SIZE_MAX);
        if (!dir)
            return std::nullopt;
        for (size_t at = 0; at + 128 <= dir->size(); at += 128) {
            const std::string_view entry(dir->data() + at, 128);
            if (entry[0x42] != kStreamEntry || !namedWorkbook(entry))
                continue;
            const uint32_t size = get32(entry, 0x78);
            // The size alone decides where the start sector counts: in the file's sectors from the
            // cutoff up, in the mini stream below it.
            if (size >= kMiniStreamCutoff)
                return chain(get32(entry, 0x74), size);
            return miniChain(*dir, get32(entry, 0x74), size);
        }
        return std::nullopt;
    }

  private:
    static bool namedWorkbook(std::string_view entry) {
        // The length includes the closing zero, so 18 bytes yield 8 characters. The upper limit of
        // 64 keeps the loop inside the name field.
        const uint16_t bytes = get16(entry, 0x40);
        if (bytes < 2 || bytes > 64)
            return false;
        std::string name;
        for (size_t i = 0; i + 2 < bytes; i += 2) name += char(get16(entry, i) & 0xFF);
        return name == "Workbook" || name == "Book";
    }

    size_t offsetOf(uint32_t s) const { return m_sector * (size_t(s) + 1); }
    bool sectorInFile(uint32_t s) const { return offsetOf(s) + m_sector <= m_file.size(); }
    uint32_t idsPerSector() const { return uint32_t(m_sector / 4); }

    bool addFatSector(uint32_t s) {
        if (!sectorInFile(s))
            return false;
        for (uint32_t i = 0; i < idsPerSector(); ++i)
            m_fat.push_back(get32(m_file, offsetOf(s) + 4 * i));
        return true;
    }

    bool readFat() {
        const uint32_t count = get32(m_file, 0x2C);
        // A file cannot have more FAT sectors than sectors, so a false count is refused before
        // anything is loaded for it.
        if (count > m_file.size() / m_sector)
            return false;
        // Counts FAT sectors over the header's slots and the DIFAT sectors together; order
        // matters, because an entry's place in m_fat is the number of the sector it describes.
        uint32_t read = 0;
        for (uint32_t i = 0; i < kHeaderDifatSlots && read < count; ++i, ++read)
            if (!addFatSector(get32(m_file, 0x4C + 4 * i)))
                return false;
        uint32_t difat = get32(m_file, 0x44);
        for (size_t hops = 0; read < count; ++hops) {
            if (hops > count || !sectorInFile(difat))
                return false;
            const size_t at = offsetOf(difat);
            for (uint32_t i = 0; i + 1 < idsPerSector() && read < count; ++i, ++read)
                if (!addFatSector(get32(m_file, at + 4 * i)))
                    return false;
            difat = get32(m_file, at + 4 * (idsPerSector() - 1));
        }
        return true;
    }

    // The sectors of a chain, cut to size bytes; nothing for a chain that
    // loops, leaves the file or ends early.
    std::optional<std::string> chain(uint32_t s, size_t size) {
        std::string out;
        std::vector<bool> seen(m_fat.size());
        while (s != kEndOfChain && out.size() < size) {
            // seen refuses a sector met twice, which would otherwise let a looping chain run on
            // without end. The walk stops once size bytes are in, so later links are not looked
            // at.
            if (s >= m_fat.size() || seen[s] || !sectorInFile(s))
                return std::nullopt;
            seen[s] = true;
            out.append(m_file.substr(offsetOf(s), m_sector));
            s = m_fat[s];
        }
        return cut(std::move(out), size);
    }

    // A stream of the mini stream: 64-byte sectors inside the root entry's
    // stream, chained by the mini FAT, itself a chain of the FAT.
    std::optional<std::string> miniChain(const std::string& dir, uint32_t s, size_t size) {
        // The code below works with 64-byte mini sectors (shift 6) and takes the mini stream's
        // start and size from the first directory entry, which must therefore be the root.
        if (get16(m_file, 0x20) != 6 || dir.size() < 128 || uint8_t(dir[0x42]) != kRootEntry)
            return std::nullopt;
        const std::optional<std::string> container = chain(get32(dir, 0x74), get32(dir, 0x78));
        const std::optional<std::string> table = chain(get32(m_file, 0x3C), SIZE_MAX);
        if (!container || !table)
            return std::nullopt;
        std::string out;
        std::vector<bool> seen(table->size() / 4);
        while (s != kEndOfChain && out.size() < size) {
            // seen has one flag per mini FAT entry, so this also keeps the table lookup in range.
            // Mini sector 3 covers bytes 192 to 255, so the container must hold at least 256.
            if (s >= seen.size() || seen[s] || (size_t(s) + 1) * kMiniSector > container->size())
                return std::nullopt;
            seen[s] = true;
            out.append(container->substr(size_t(s) * kMiniSector, kMiniSector));
            s = get32(*table, 4 * size_t(s));
        }
        return cut(std::move(out), size);
    }

    // Chains yield whole sectors: 5000 bytes arrive as 5120 and are trimmed. Fewer bytes than
    // asked for is a failure, while SIZE_MAX means no length was given and all is kept.
    static std::optional<std::string> cut(std::string bytes, size_t size) {
        if (size == SIZE_MAX)
            return bytes;
        if (bytes.size() < size)
            return std::nullopt;
        bytes.resize(size);
        return bytes;
    }

    std::string_view m_file;
    size_t m_sector = kSector;
    std::vector<uint32_t> m_fat;
};

}  // namespace

std::string buildCompoundFile(std::string_view stream) {
    std::string padded(stream);
    // A 1000-byte stream becomes 4096 bytes, and the directory records the padded size, which
    // sends readers to the ordinary sectors.
    if (padded.size() < kMiniStreamCutoff)
        padded.resize(kMiniStreamCutoff, '\0');
    const Layout l = layoutFor(padded.size());
    // The file must have its full length first, as the writers below only overwrite bytes and
    // never append.
    std::string out(sectorOffset(l.total), '\0');
    writeHeader(out, l);
    std::memcpy(out.data() + sectorOffset(0), padded.data(), padded.size());
    writeDirectory(out, l, padded.size());
    writeFat(out, l);
    writeDifat(out, l);
    return out;
}

std::optional<std::string> workbookStreamOf(std::string_view file) {
    return Reader(file).workbook();
}

}  // namespace vplat::sheet
