// BMP pages: the file header, the info header, the colour table and the
// bottom-up rows.
#include <cstring>

#include "platform/win32/FileSystem.h"
#include "platform/win32/Files.h"
#include "printer/LorvaneSettings.h"
#include "printer/convert/PageWriters.h"

namespace {

// Settings 0, 1 and 2 give 1, 4 and 8 bits; any other value, negative ones included, gives 24.
int bmpBits(int setting) {
    return setting == 0 ? 1 : setting == 1 ? 4 : setting == 2 ? 8 : 24;
}

}  // namespace

bool SaveBitmapAsBmp(PageBitmap& page, const char* fileName, int bits) {
    std::vector<uint8_t> info, rows;
    const uint32_t image = GetBitmapDib(page, bits, &info, &rows);
    // Checked before the file is opened, because CREATE_ALWAYS would already have emptied an
    // existing one.
    if (image == 0)
        return false;
    HANDLE f = CreateFileA(fileName, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return false;
    // The rows start after both headers and the colour table: a 40-byte info header with two
    // 4-byte colours gives 14 + 48 = 62.
    const uint32_t offset = 14 + uint32_t(info.size());
    uint8_t header[14] = {'B', 'M'};
    const uint32_t fileSize = offset + image;
    // Bytes 2 to 5 take the file size and 10 to 13 the row offset, in the machine's order, which
    // BMP needs to be little-endian; bytes 6 to 9 stay zero.
    std::memcpy(header + 2, &fileSize, 4);
    std::memcpy(header + 10, &offset, 4);
    std::vector<uint8_t> all(header, header + 14);
    all.insert(all.end(), info.begin(), info.end());
    all.insert(all.end(), rows.begin(), rows.begin() + image);
    DWORD written = 0;
    // A short write also counts as a failure, though the file stays on disk.
    const bool ok =
        WriteFile(f, all.data(), DWORD(all.size()), &written, nullptr) && written == all.size();
    CloseHandle(f);
    // The platform's port file some drivers leave in the current folder.
    if (GetFileAttributesA("Fax Port") != INVALID_FILE_ATTRIBUTES)
        DeleteFileA("Fax Port");
    return ok;
}

// Takes over pageFile and deletes it whether or not the drawing worked, so WriteBmpPage deletes it
// only when the extraction fails.
bool RenderBmpPage(const char* pageFile, const char* fileName) {
    const int bits = bmpBits(lorvane::bmpColor());
    PageBitmap page;
    bool ok = DrawPageForImage(pageFile, bits != 1, &page);
    if (ok)
        ok = SaveBitmapAsBmp(page, fileName, bits);
    DeletePageBitmap(&page);
    DeleteFileA(pageFile);
    return ok;
}

bool WriteBmpPage(const char* spoolPath, const char* outputPath, uint32_t page,
                  SpoolPageTable* table) {
    char pageFile[MAX_PATH], name[MAX_PATH];
    if (!MakeTempFileName(pageFile))
        return false;
    if (!ExtractSpoolPage(spoolPath, pageFile, page, table)) {
        DeleteFileA(pageFile);
        return false;
    }
    MakePageFileName(outputPath, name, page);
    return RenderBmpPage(pageFile, name);
}
