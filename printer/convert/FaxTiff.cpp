// The fax TIFF of a job: libtiff writes through the kernel layer's file
// calls into a file beside the target, which is renamed over it at the end.
#include "printer/convert/FaxTiff.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <utility>

#include "platform/gdi/GdiColour.h"
#include "platform/gdi/GdiMapping.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/FileUtil.h"
#include "platform/win32/Files.h"
#include "platform/win32/LastError.h"
#include "platform/win32/TempFiles.h"
#include "printer/LorvaneSettings.h"
#include "printer/convert/EmfPlayer.h"
#include "printer/convert/PageRender.h"

namespace {

// libtiff writes the TIFF into memory; the file gets it in one write, so
// a job's file steps are that write, the flush and the rename.
struct MemoryTiff {
    std::string bytes;
    size_t at = 0;
};

tmsize_t readProc(thandle_t h, void* buf, tmsize_t size) {
    auto* m = static_cast<MemoryTiff*>(h);
    const size_t n = m->at < m->bytes.size() ? std::min(size_t(size), m->bytes.size() - m->at) : 0;
    std::memcpy(buf, m->bytes.data() + m->at, n);
    m->at += n;
    return tmsize_t(n);
}
tmsize_t writeProc(thandle_t h, void* buf, tmsize_t size) {
    auto* m = static_cast<MemoryTiff*>(h);
    if (m->at + size_t(size) > m->bytes.size())
        m->bytes.resize(m->at + size_t(size));
    std::memcpy(m->bytes.data() + m->at, buf, size_t(size));
    m->at += size_t(size);
    return size;
}
toff_t seekProc(thandle_t h, toff_t off, int whence) {
    auto* m = static_cast<MemoryTiff*>(h);
    const int64_t base = whence == SEEK_SET   ? 0
                         : whence == SEEK_CUR ? int64_t(m->at)
                                              : int64_t(m->bytes.size());
    const int64_t to = base + int64_t(off);
    if (to < 0)
        return toff_t(-1);
    m->at = size_t(to);
    return toff_t(to);
}
int closeProc(thandle_t) {
    return 0;
}
toff_t sizeProc(thandle_t h) {
    return static_cast<MemoryTiff*>(h)->bytes.size();
}
int mapProc(thandle_t, void**, toff_t*) {
    return 0;
}
void unmapProc(thandle_t, void*, toff_t) {}

// The folder part of a system path, "." for a bare name.
std::string folderOf(const std::string& path) {
    const size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? std::string(".") : path.substr(0, cut);
}

// The TIFF being made, and its file beside the target.
class FaxTiffFile {
  public:
    ~FaxTiffFile() { discard(); }
    bool open(const std::string& target) {
        m_target = target;
        m_tif = TIFFClientOpen(target.c_str(), "w", &m_memory, readProc, writeProc, seekProc,
                               closeProc, sizeProc, mapProc, unmapProc);
        return m_tif != nullptr;
    }
    TIFF* tif() const { return m_tif; }
    // Writes the file beside the target, flushes it and renames it over the
    // target; false leaves no file of its own and the target as it was.
    bool commit() {
        if (!m_tif)
            return false;
        const bool made = TIFFFlush(m_tif) == 1;
        TIFFClose(std::exchange(m_tif, nullptr));
        char temp[MAX_PATH] = {};
        if (!made || !GetTempFileNameA(folderOf(m_target).c_str(), "fax", 0, temp))
            return false;
        HANDLE f = CreateFileA(temp, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        bool ok =
            f != INVALID_HANDLE_VALUE &&
            WriteFile(f, m_memory.bytes.data(), DWORD(m_memory.bytes.size()), &written, nullptr) &&
            written == m_memory.bytes.size() && FlushFileBuffers(f);
        if (f != INVALID_HANDLE_VALUE)
            CloseHandle(f);
        // The rename counts as a file step of its own.
        if (ok && vplat::detail::fileStepFails())
            ok = false;
        ok = ok && MoveFileExA(temp, m_target.c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        if (!ok)
            DeleteFileA(temp);
        return ok;
    }
    void discard() {
        if (m_tif)
            TIFFClose(std::exchange(m_tif, nullptr));
    }

  private:
    std::string m_target;
    MemoryTiff m_memory;
    TIFF* m_tif = nullptr;
};

// A page bitmap kept while the pages keep its size, and whether it was
// whitened as it was read.
struct PageSlot {
    PageBitmap page;
    bool white = false;
    std::vector<uint8_t> strip;  // its page's 1-bit rows, from the top
    ~PageSlot() { DeletePageBitmap(&page); }
};

struct FaxJob {
    int dithered = 1;
    int fine = 1;
    int rows = 2200;
    // Two, so one page is drawn while the one before it is dithered.
    PageSlot slots[2];
};

void invert(std::vector<uint8_t>& bytes) {
    for (uint8_t& b : bytes) b = uint8_t(~b);
}

// The slot's page bitmap of the drawing size, the one it has when it fits.
bool pageBitmapOf(const FaxJob& job, PageSlot& slot, int w, int h) {
    if (slot.page.dc && slot.page.width == w && slot.page.height == h)
        return true;
    slot.white = false;
    DeletePageBitmap(&slot.page);
    return CreatePageBitmap(w, h, &slot.page, job.dithered != 0);
}

// Whether a row of pixel words is white paper, two words at a time.
bool paperRow(const uint32_t* row, int width) {
    uint64_t pairs = ~uint64_t{0};
    int i = 0;
    for (; i + 2 <= width; i += 2) {
        uint64_t two;
        std::memcpy(&two, row + i, 8);
        pairs &= two;
    }
    const uint32_t all = uint32_t(pairs) & uint32_t(pairs >> 32) & (i < width ? row[i] : ~0u);
    return (all & 0xFFFFFFu) == 0xFFFFFFu;
}

// Whitens a row from its first to its last pixel that is not white.
void whitenInk(uint32_t* row, int width) {
    int left = 0, right = width;
    while (left < right && (row[left] & 0xFFFFFFu) == 0xFFFFFFu) ++left;
    while (right > left && (row[right - 1] & 0xFFFFFFu) == 0xFFFFFFu) --right;
    std::fill(row + left, row + right, 0xFFFFFFu);
}

// The dithered strip of a portrait page, read in place row by row; the ink
// of each row is whitened once its grey is taken, so the next page starts
// on white paper without a pass of its own. Touches only the page's pixels,
// so it may run on another thread while the next page is drawn.
void ditherPortrait(int rows, PageSlot* slot) {
    const PageBitmap& page = slot->page;
    DitherToFaxStrip(
        kFaxWidth, rows,
        [&](int storedRow, uint8_t* grey) {
            uint32_t* row = page.pixels + size_t(page.height - 1 - storedRow) * size_t(page.width);
            // Paper is grey 0.
            if (paperRow(row, page.width)) {
                std::memset(grey, 0, kFaxWidth);
                return;
            }
            GreyRowOfInverted(row, kFaxWidth, grey);
            whitenInk(row, page.width);
        },
        &slot->strip);
    slot->white = true;
}

// The dithered strip of a landscape page: the grey plane of the inverted
// page turned, the same bits as turning and converting the inverted page.
bool ditherLandscape(FaxJob& job, PageSlot& slot) {
    std::vector<uint8_t> info, rows, grey;
    if (GetBitmapDib(slot.page, 24, &info, &rows) == 0)
        return false;
    GreyPlane(rows.data(), slot.page.width, slot.page.height, true, &grey);
    if (RotatePage90(slot.page.width, slot.page.height, grey, 8) != 0)
        return false;
    const size_t stride = (size_t(kFaxWidth) + 3) & ~size_t{3};
    DitherToFaxStrip(
        kFaxWidth, job.rows,
        [&](int storedRow, uint8_t* out) {
            std::memcpy(out, grey.data() + size_t(storedRow) * stride, kFaxWidth);
        },
        &slot.strip);
    return true;
}

// The strip of a monochrome page: its one-bit rows, turned first when it
// is landscape.
bool monochromeStrip(FaxJob& job, PageSlot& slot, bool landscape) {
    PageBitmap& page = slot.page;
    std::vector<uint8_t>& strip = slot.strip;
    std::vector<uint8_t> info, rows;
    if (!landscape) {
        const bool ok = GetBitmapDib(page, 1, &info, &strip) > 0 &&
                        JpegFile::FlipRows(strip.data(), kFaxRowBytes, size_t(job.rows));
        invert(strip);
        return ok;
    }
    bool ok = GetBitmapDib(page, 24, &info, &rows) > 0;
    invert(rows);
    ok = ok && RotatePage90(page.width, page.height, rows, 24) == 0;
    // The turned page set into a one-bit page of the fax's size.
    PageBitmap mono;
    ok = ok && CreatePageBitmap(kFaxWidth, job.rows, &mono, false);
    if (ok) {
        BITMAPINFOHEADER in{40, kFaxWidth, job.rows, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
        SetDIBitsToDevice(mono.dc, 0, 0, kFaxWidth, DWORD(job.rows), 0, 0, 0, UINT(job.rows),
                          rows.data(), reinterpret_cast<const BITMAPINFO*>(&in), DIB_RGB_COLORS);
        ok = GetBitmapDib(mono, 1, &info, &strip) > 0 &&
             JpegFile::FlipRows(strip.data(), kFaxRowBytes, size_t(job.rows));
    }
    DeletePageBitmap(&mono);
    return ok;
}

// Whether the page is drawn sideways and turned afterwards.
bool isLandscape(const EnhMetaFile& emf) {
    int width = 0, height = 0;
    GetEmfPixelSize(&emf, &width, &height);
    return height < width;
}

// Draws the page over the whole of the slot's bitmap; false when the
// bitmap cannot be made.
bool drawPage(FaxJob& job, PageSlot& slot, const EnhMetaFile& emf) {
    const bool landscape = isLandscape(emf);
    const int w = landscape ? job.rows : kFaxWidth, h = landscape ? kFaxWidth : job.rows;
    if (!pageBitmapOf(job, slot, w, h))
        return false;
    if (!std::exchange(slot.white, false))
        ClearPageBitmap(slot.page);
    const RECT all{0, 0, w, h};
    PlayEnhMetaFile(slot.page.dc, &emf, &all);
    return true;
}

// The pages' strips, made in page order and handed to the TIFF in it.
// A dithered portrait page is dithered on another thread while the next
// page is drawn into the other slot; the drawing layer is used on the
// calling thread only.
class PageStrips {
  public:
    // write(page, strip) takes each finished page's strip (null for a
    // page that could not be had) and says whether it was written.
    PageStrips(FaxJob& job, std::function<bool(uint32_t, const std::vector<uint8_t>*)> write)
        : m_job(job), m_write(std::move(write)) {}
    // A page still being dithered is waited for, not written.
    ~PageStrips() {
        if (m_pending.valid())
            m_pending.wait();
    }

    // Page p drawn and converted, or a blank page for a null metafile;
    // false when a bitmap could not be made or a strip not written.
    bool add(uint32_t p, const EnhMetaFile* emf) {
        PageSlot& slot = m_job.slots[m_pending.valid() && m_pendingSlot == 0 ? 1 : 0];
        if (!emf)
            return finish() && m_write(p, nullptr);
        const bool landscape = isLandscape(*emf);
        if (!drawPage(m_job, slot, *emf)) {
            finish();
            return false;
        }
        if (m_job.dithered && !landscape) {
            if (!finish())
                return false;
            // Drawing is done with the pixels before they are read elsewhere.
            GdiFlush();
            m_pendingSlot = &slot == &m_job.slots[0] ? 0 : 1;
            m_pendingPage = p;
            m_pending = std::async(std::launch::async | std::launch::deferred, ditherPortrait,
                                   m_job.rows, &slot);
            return true;
        }
        const bool made =
            m_job.dithered ? ditherLandscape(m_job, slot) : monochromeStrip(m_job, slot, landscape);
        return finish() && made && m_write(p, &slot.strip);
    }

    // Writes the page being dithered, if any; false when it was not written.
    bool finish() {
        if (!m_pending.valid())
            return m_ok;
        m_pending.get();
        m_ok = m_ok && m_write(m_pendingPage, &m_job.slots[m_pendingSlot].strip);
        return m_ok;
    }

  private:
    FaxJob& m_job;
    std::function<bool(uint32_t, const std::vector<uint8_t>*)> m_write;
    std::future<void> m_pending;
    int m_pendingSlot = 0;
    uint32_t m_pendingPage = 0;
    bool m_ok = true;
};

}  // namespace

void ReadTiffSettings(int* dithered, int* fine) {
    *dithered = lorvane::tiffDithered();
    *fine = lorvane::tiffFine();
}

void SetFaxTiffTags(int lastPage, int page, int width, int rows, TIFF* tif, float yResolution) {
    if (lastPage > 0)
        TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(rows));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(rows));
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tif, TIFFTAG_FILLORDER,
                 lorvane::fillOrder() != 0 ? FILLORDER_LSB2MSB : FILLORDER_MSB2LSB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, 204.0f);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, yResolution);
    TIFFSetField(tif, TIFFTAG_PAGENUMBER, uint16_t(page), uint16_t(lastPage + 1));
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tif, TIFFTAG_BADFAXLINES, uint32_t(0));
    TIFFSetField(tif, TIFFTAG_CLEANFAXDATA, uint16_t(0));
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, uint32_t(GROUP3OPT_FILLBITS));
    TIFFSetField(tif, TIFFTAG_CONSECUTIVEBADFAXLINES, uint32_t(0));
    TIFFSetField(tif, TIFFTAG_SOFTWARE, "Morvidel...");
}

bool WriteFaxTiff(const char* spoolPath, const char* outputPath, SpoolPageTable* table) {
    FaxJob job;
    ReadTiffSettings(&job.dithered, &job.fine);
    job.rows = job.fine ? 2200 : 1100;
    const float yResolution = job.fine ? 196.0f : 98.0f;
    char pageFile[MAX_PATH] = {};
    FaxTiffFile file;
    if (!outputPath || !file.open(outputPath))
        return false;
    const bool havePageFile = MakeTempFileName(pageFile);
    FILE* log = vplat::openFile("c:\\lorvane.log", "ab+");
    if (log)
        std::fprintf(log, "print filename=<%s> tiffile=<%s> pages=<%d>\n", spoolPath, outputPath,
                     int(table->pageCount));
    const int last = int(table->pageCount) - 1;
    const std::vector<uint8_t> blank(size_t(kFaxRowBytes) * size_t(job.rows), 0);
    PageStrips strips(job, [&](uint32_t p, const std::vector<uint8_t>* strip) {
        // A page that could not be had is a blank page, so the pages count.
        const std::vector<uint8_t>& bits = strip ? *strip : blank;
        SetFaxTiffTags(last, int(p - 1), kFaxWidth, job.rows, file.tif(), yResolution);
        return TIFFWriteEncodedStrip(file.tif(), 0, const_cast<uint8_t*>(bits.data()),
                                     tmsize_t(bits.size())) >= 0 &&
               TIFFWriteDirectory(file.tif());
    });
    bool ok = true;
    for (uint32_t p = 1; ok && p <= table->pageCount; ++p) {
        std::unique_ptr<EnhMetaFile> emf;
        if (havePageFile && ExtractSpoolPage(spoolPath, pageFile, p, table))
            emf = EnhMetaFile::open(pageFile);
        ok = strips.add(p, emf.get());
        if (log)
            std::fprintf(log, "page=<%d>\n", int(p));
    }
    ok = strips.finish() && ok;
    if (havePageFile)
        DeleteFileA(pageFile);
    if (log)
        std::fclose(log);
    if (!ok) {
        file.discard();
        return false;
    }
    return file.commit();
}
