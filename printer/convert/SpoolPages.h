// The pages of a spooled job: the walk over the spool file's records that
// finds where each page's metafile starts, and the copy of one page into a
// page file the page writers open as an ordinary metafile.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/win32/Types.h"

struct SpoolRecordHeader {
    int64_t position = 0;  // file offset of the record's id
    uint32_t id = 0;
    uint32_t size = 0;
};

// Zeroed before every walk. offsets[p] (p from 1) is the file offset of
// page p's metafile; offsets[0] is never used. The table grows with the job.
struct SpoolPageTable {
    uint32_t pageCount = 0;
    std::vector<int64_t> offsets{0};
    // The page file of the last extraction.
    char tempFileName[MAX_PATH] = {};
};

// The record at the current position; false when its id or size cannot be
// read whole.
bool ReadSpoolRecordHeader(FILE* file, SpoolRecordHeader* header);
// Sets a size 0 to 8 and seeks to the next record by the record's id.
void SkipSpoolRecord(SpoolRecordHeader* header, FILE* file);
// Walks the spool file (a system path) into the table; the page count, 0
// when the file cannot be opened. The walk ends at a record of id 0, at a
// header that cannot be read whole, and where the next record would not lie
// beyond the current one or would lie past the end of the file.
uint32_t ScanSpoolPages(const char* spoolPath, SpoolPageTable* table);
// Logs the path and walks; true when the job has a page.
bool getPagePos(const char* spoolPath, SpoolPageTable* table);
// A new, empty page file of its own in the private temporary folder, its
// name into outName (MAX_PATH bytes); false when none can be made. The
// caller deletes the file.
bool MakeTempFileName(char* outName);
// Copies page p (1..count) into pageFile, rewriting it in place, and keeps
// the name in the table; false when the spool file cannot be read or the
// page file not written.
bool ExtractSpoolPage(const char* spoolPath, const char* pageFile, uint32_t page,
                      SpoolPageTable* table);
