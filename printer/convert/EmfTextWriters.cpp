// EMF pages (the page's own metafile) and the text of a job's pages.
#include <uemf.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/spool/Utf16.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Files.h"
#include "printer/convert/EnhMetaFile.h"
#include "printer/convert/PageWriters.h"

namespace {

constexpr uint32_t kMaxTextChars = 255;

// A field past the end of a short record reads as 0, so a missing count yields no text. The copy
// avoids any need for alignment.
uint32_t dword(const uint8_t* p, uint32_t size, uint32_t at) {
    if (at + 4 > size)
        return 0;
    uint32_t v;
    std::memcpy(&v, p + at, 4);
    return v;
}

// Both forms of a record's text, cut at 255 characters.
void recordText(uint32_t type, const uint8_t* rec, uint32_t size, std::u16string* wide,
                std::string* ansi) {
    uint32_t count = 0, offset = 0;
    bool isWide = true;
    if (type == U_EMR_EXTTEXTOUTW || type == U_EMR_EXTTEXTOUTA) {
        // The text offset counts from the start of the record, not from the text fields.
        count = dword(rec, size, 44);
        offset = dword(rec, size, 48);
        isWide = type == U_EMR_EXTTEXTOUTW;
    } else if (type == U_EMR_SMALLTEXTOUT) {
        count = dword(rec, size, 16);
        const uint32_t options = dword(rec, size, 20);
        // The fixed fields end at byte 36. Unless 0x100 is set, a 16-byte rectangle follows and
        // the characters start at 52. Flag 0x200 means one byte per character.
        offset = (options & 0x100) ? 36 : 52;
        isWide = !(options & 0x200);
    } else {
        return;
    }
    count = std::min(count, kMaxTextChars);
    // The count and offset come from outside: the text must lie inside.
    const uint64_t bytes = uint64_t(count) * (isWide ? 2 : 1);
    // The offset is tested first so that the subtraction can't wrap. In a 100-byte record with
    // offset 92, five wide characters need 10 bytes where 8 remain, so both strings stay empty.
    if (offset > size || bytes > size - offset)
        return;
    if (isWide) {
        wide->resize(count);
        std::memcpy(wide->data(), rec + offset, count * 2);
        *ansi = vplat::spool::utf16ToGbk(*wide, ' ');
    } else {
        ansi->assign(reinterpret_cast<const char*>(rec + offset), count);
        *wide = vplat::spool::gbkToUtf16(*ansi);
    }
}

// Empty data succeeds without a call, and a short write counts as a failure.
bool writeAll(HANDLE f, const void* data, size_t size) {
    DWORD written = 0;
    return size == 0 || (WriteFile(f, data, DWORD(size), &written, nullptr) && written == size);
}

}  // namespace

// outputPath is both input and output: the page's file name is built from it and then written back
// over it, so the buffer must hold MAX_PATH characters.
bool WriteEmfPage(const char* pageFile, char* outputPath, uint32_t page, SpoolPageTable*) {
    // Opened only to check the header; the metafile is released at once and the page is copied
    // byte for byte.
    if (!EnhMetaFile::open(pageFile))
        return false;
    char name[MAX_PATH];
    MakePageFileName(outputPath, name, page);
    std::snprintf(outputPath, MAX_PATH, "%s", name);
    // FALSE lets the copy replace an existing file. The page file is deleted whether or not the
    // copy succeeds.
    const bool copied = CopyFileA(pageFile, name, FALSE) != FALSE;
    DeleteFileA(pageFile);
    return copied;
}

// Code 0 writes the UTF-16 form, any other the GBK form. Records without text write nothing, and
// the constant true keeps the enumeration going.
bool EnumTextRecordProc(uint32_t type, const uint8_t* record, uint32_t size, TextContext* context) {
    std::u16string wide;
    std::string ansi;
    recordText(type, record, size, &wide, &ansi);
    if (context->textCode == 0)
        writeAll(context->file, wide.data(), wide.size() * 2);
    else
        writeAll(context->file, ansi.data(), ansi.size());
    return true;
}

bool WriteTextPage(const char* pageFile, const char*, TextContext* context) {
    const std::unique_ptr<EnhMetaFile> emf = EnhMetaFile::open(pageFile);
    if (!emf) {
        DeleteFileA(pageFile);
        return false;
    }
    // Text comes out in record order, which need not be reading order on the page, and nothing is
    // put between records.
    emf->enumerate([&](uint32_t type, const uint8_t* record, uint32_t size) {
        return EnumTextRecordProc(type, record, size, context);
    });
    DeleteFileA(pageFile);
    return true;
}

bool WriteTextFile(const char* spoolPath, const char* fileName, SpoolPageTable* table,
                   int textCode) {
    HANDLE f = CreateFileA(fileName, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return false;
    // One context serves all pages, so each page's text is appended to the same open handle.
    TextContext context{f, textCode};
    if (textCode == 0)
        writeAll(f, "\xFF\xFE", 2);
    bool result = true;
    // Pages count from 1. One that can't be extracted is skipped and adds no text, and the loop
    // goes on to the next.
    for (uint32_t p = 1; p <= table->pageCount; ++p) {
        char pageFile[MAX_PATH];
        if (!MakeTempFileName(pageFile))
            continue;
        // Text records are read straight from every page's own metafile.
        if (!ExtractSpoolPage(spoolPath, pageFile, p, table)) {
            DeleteFileA(pageFile);
            continue;
        }
        result = WriteTextPage(pageFile, fileName, &context);
        DeleteFileA(pageFile);
    }
    CloseHandle(f);
    return result;
}
