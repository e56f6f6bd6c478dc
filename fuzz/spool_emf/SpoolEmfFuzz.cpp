// A spool file from outside: the walk, the extraction of its pages, and
// each page's metafile played onto a colour and a one-bit page and read for
// its text.
#include <cstdint>
#include <cstdlib>

#include "fuzz/support/FuzzSupport.h"
#include "platform/gdi/Gdi.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Folders.h"
#include "platform/win32/Paths.h"
#include "printer/convert/EmfPlayer.h"
#include "printer/convert/PageRender.h"
#include "printer/convert/PageWriters.h"
#include "printer/convert/SpoolPages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool folders = [] {
        vplat::setFoldersForTesting(fuzzsupport::scratchFolder());
        return true;
    }();
    (void)folders;
    const std::string spool = vplat::systemPath(fuzzsupport::writeFile("job.spl", data, size));
    SpoolPageTable table;
    const uint32_t pages = ScanSpoolPages(spool.c_str(), &table);
    if (pages != table.pageCount || table.offsets.size() != size_t(pages) + 1)
        std::abort();
    char pageFile[MAX_PATH];
    if (!MakeTempFileName(pageFile))
        std::abort();
    for (uint32_t p = 1; p <= pages && p <= 4; ++p) {
        if (table.offsets[p] < 8 || uint64_t(table.offsets[p]) > size)
            std::abort();
        if (!ExtractSpoolPage(spool.c_str(), pageFile, p, &table))
            continue;
        const auto emf = EnhMetaFile::open(pageFile);
        if (!emf)
            continue;
        for (const bool colour : {true, false}) {
            PageBitmap page;
            if (!CreatePageBitmap(64, 48, &page, colour))
                std::abort();
            const RECT rect{2, 2, 62, 46};
            PlayEnhMetaFile(page.dc, emf.get(), &rect);
            DeletePageBitmap(&page);
        }
        TextContext text{nullptr, 1};
        emf->enumerate([&](uint32_t type, const uint8_t* record, uint32_t recordSize) {
            // Only the records' text is taken; the file stays closed.
            return type == 84 || type == 83 || type == 108 ||
                   EnumTextRecordProc(0, record, recordSize, &text);
        });
    }
    DeleteFileA(pageFile);
    return 0;
}
