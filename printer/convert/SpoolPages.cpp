// The walk reads only the 8-byte headers and seeks past the data; a page is
// copied in blocks of 2048 bytes, so memory does not grow with the job.
#include "printer/convert/SpoolPages.h"

#include <cstring>

#include "platform/win32/Files.h"
#include "platform/win32/Folders.h"
#include "platform/win32/TempFiles.h"
#include "printer/TambletLog.h"

namespace {

// The size of this record counts its own 8-byte header, unlike that of a page record.
constexpr uint32_t kHeaderId = 0x00010000;
constexpr uint32_t kPageId = 12;

// Puts the file position back, so it can be called in the middle of a walk.
int64_t fileLength(FILE* f) {
    const int64_t at = ftello(f);
    fseeko(f, 0, SEEK_END);
    const int64_t length = ftello(f);
    fseeko(f, at, SEEK_SET);
    return length;
}

// Where the record after this one starts.
int64_t nextPosition(const SpoolRecordHeader& h) {
    // A page record at 500 with size 1000 ends at 500 + 1000 + 8 = 1508, as its size covers the
    // data alone. A kHeaderId record at 0 with size 64 ends at 64.
    switch (h.id) {
        case kHeaderId:
            return h.position + h.size;
        case 3:
        case kPageId:
        case 20:
            return h.position + int64_t{h.size} + 8;
        case 23:
        case 24:
            return h.size == 8 ? h.position + 16 : h.position + 8;
        // Only the id is stepped over, so the four bytes read as this record's size are read again
        // as the next id.
        case 10:
            return h.position + 4;
        default:
            return h.position + h.size;
    }
}

bool readDword(FILE* f, uint32_t* out) {
    unsigned char b[4];
    if (std::fread(b, 1, 4, f) != 4)
        return false;
    *out = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return true;
}

}  // namespace

bool ReadSpoolRecordHeader(FILE* file, SpoolRecordHeader* header) {
    // Kept before reading, because every later jump is counted from the start of the record. After
    // a full read the file stands 8 bytes further on.
    header->position = ftello(file);
    return readDword(file, &header->id) && readDword(file, &header->size);
}

void SkipSpoolRecord(SpoolRecordHeader* header, FILE* file) {
    // With size 0, a record whose size includes its header would lead back to itself.
    if (header->size == 0)
        header->size = 8;
    // The header has just been read, so the file already stands at position + 8, where the next
    // record starts.
    if ((header->id == 23 || header->id == 24) && header->size != 8)
        return;
    fseeko(file, nextPosition(*header), SEEK_SET);
}

uint32_t ScanSpoolPages(const char* spoolPath, SpoolPageTable* table) {
    FILE* f = vplat::openFile(spoolPath ? spoolPath : "", "rb+");
    if (!f)
        return 0;
    *table = SpoolPageTable{};
    const int64_t length = fileLength(f);
    SpoolRecordHeader h;
    bool more = ReadSpoolRecordHeader(f, &h);
    while (more && h.id != 0) {
        if (h.id == kPageId) {
            ++table->pageCount;
            // Skips the record header to the metafile itself. offsets starts with one unused
            // entry, so this lands at index pageCount.
            table->offsets.push_back(h.position + 8);
            LogNumber("page seek:", long(h.position));
            LogNumber("page nsize:", long(h.size));
            LogNumber("page iType:", long(h.id));
            LogNumber("curPage:", long(table->pageCount));
        }
        SkipSpoolRecord(&h, f);
        // A record that would not move the walk on, or would move it past
        // the end, ends it: sizes from outside never loop or seek back.
        const int64_t next = ftello(f);
        // A next position equal to the length passes; the header read then fails and ends the
        // walk.
        if (next <= h.position || next > length)
            break;
        more = ReadSpoolRecordHeader(f, &h);
        if (more) {
            LogNumber("seek:", long(h.position));
            LogNumber("nsize:", long(h.size));
            LogNumber("iType:", long(h.id));
            LogNumber("pos:", long(ftello(f)));
        }
    }
    std::fclose(f);
    return table->pageCount;
}

bool getPagePos(const char* spoolPath, SpoolPageTable* table) {
    LogText("getPagePos filename", spoolPath ? spoolPath : "");
    return ScanSpoolPages(spoolPath, table) > 0;
}

bool MakeTempFileName(char* outName) {
    outName[0] = '\0';
    // The 0 makes Windows choose a unique name and create the file, which reserves the name.
    return GetTempFileNameA(vplat::tempFolder().c_str(), "tmp", 0, outName) != 0;
}

bool ExtractSpoolPage(const char* spoolPath, const char* pageFile, uint32_t page,
                      SpoolPageTable* table) {
    if (page < 1 || page > table->pageCount || page >= table->offsets.size())
        return false;
    FILE* in = vplat::openFile(spoolPath, "rb");
    if (!in)
        return false;
    const int64_t length = fileLength(in);
    // The limit is tested only between blocks, so the copy can run past it: 5000 bytes up to end
    // give 6144 when the spool file goes on long enough.
    const int64_t end = page < table->pageCount ? table->offsets[page + 1] : length;
    fseeko(in, table->offsets[page], SEEK_SET);
    FILE* out = vplat::openFile(pageFile, "wb");
    if (!out) {
        std::fclose(in);
        return false;
    }
    char block[2048];
    bool ok = true;
    do {
        const size_t n = std::fread(block, 1, sizeof block, in);
        if (n == 0)
            break;
        ok = std::fwrite(block, 1, n, out) == n;
    } while (ok && ftello(in) < end && ftello(in) < length);
    // The close comes first in the expression so that it also happens after a failed write.
    ok = std::fclose(out) == 0 && ok;
    std::fclose(in);
    std::strncpy(table->tempFileName, pageFile, sizeof table->tempFileName - 1);
    return ok;
}
