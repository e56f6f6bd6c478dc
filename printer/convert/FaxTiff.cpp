// The fax TIFF of a job: libtiff writes through the kernel layer's file
// calls into a file beside the target, which is renamed over it at the end.
#include "printer/convert/FaxTiff.h"

#include <algorithm>
#include <cstring>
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

struct FaxJob {
    int dithered = 1;
    int fine = 1;
    int rows = 2200;
    PageBitmap page;         // kept while the pages keep its size
    bool pageWhite = false;  // the page was whitened as it was read
    ~FaxJob() { DeletePageBitmap(&page); }
};

void invert(std::vector<uint8_t>& bytes) {
    for (uint8_t& b : bytes) b = uint8_t(~b);
}

// The page bitmap of the drawing size, the previous page's when it has it.
bool pageBitmapOf(FaxJob& job, int w, int h) {
    if (job.page.dc && job.page.width == w && job.page.height == h)
        return true;
    job.pageWhite = false;
    DeletePageBitmap(&job.page);
    return CreatePageBitmap(w, h, &job.page, job.dithered != 0);
}

// The columns [*left, *right) of a band of read-back pixels that are not
// white, and which rows are all white; false when the whole band is white.
bool inkedColumns(const uint32_t* pixels, int width, int rows, int* left, int* right,
                  std::vector<char>* paper) {
    *left = width;
    *right = 0;
    for (int y = 0; y < rows; ++y) {
        const uint32_t* row = pixels + size_t(y) * size_t(width);
        // Most rows are paper: words are AND-ed two at a time to tell them.
        uint64_t pairs = ~uint64_t{0};
        int i = 0;
        for (; i + 2 <= width; i += 2) {
            uint64_t two;
            std::memcpy(&two, row + i, 8);
            pairs &= two;
        }
        const uint32_t all = uint32_t(pairs) & uint32_t(pairs >> 32) & (i < width ? row[i] : ~0u);
        (*paper)[size_t(y)] = (all & 0xFFFFFFu) == 0xFFFFFFu;
        if ((*paper)[size_t(y)])
            continue;
        int x = 0;
        while (x < *left && row[x] == 0xFFFFFFu) ++x;
        *left = std::min(*left, x);
        int end = width;
        while (end > *right && row[end - 1] == 0xFFFFFFu) --end;
        *right = std::max(*right, end);
    }
    return *left < *right;
}

// The dithered strip of a portrait page, read a band of rows at a time;
// the ink of each band is whitened while it is at hand, so the next page
// starts on white paper without a pass of its own, and white paper is not
// written again.
bool ditherPortrait(FaxJob& job, std::vector<uint8_t>* strip) {
    constexpr int kBand = 32;
    PageBitmap& page = job.page;
    std::vector<uint32_t> pixels(size_t(page.width) * kBand);
    std::vector<char> paper(kBand);
    BITMAPINFO bmi{};
    bmi.bmiHeader = BITMAPINFOHEADER{40, page.width, page.height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    int bandStart = -kBand;
    bool ok = true;
    DitherToFaxStrip(
        kFaxWidth, job.rows,
        [&](int storedRow, uint8_t* grey) {
            if (storedRow >= bandStart + kBand) {
                bandStart = storedRow;
                const int n = std::min(kBand, page.height - storedRow);
                ok = ok && GetDIBits(page.dc, page.bitmap, UINT(storedRow), UINT(n), pixels.data(),
                                     &bmi, DIB_RGB_COLORS) == n;
                int left = 0, right = 0;
                if (ok && inkedColumns(pixels.data(), page.width, n, &left, &right, &paper)) {
                    const RECT band{left, page.height - storedRow - n, right,
                                    page.height - storedRow};
                    FillRect(page.dc, &band, page.brush);
                }
            }
            // Paper is grey 0.
            const size_t at = size_t(storedRow - bandStart);
            if (paper[at])
                std::memset(grey, 0, kFaxWidth);
            else
                GreyRowOfInverted(pixels.data() + at * size_t(page.width), kFaxWidth, grey);
        },
        strip);
    job.pageWhite = ok;
    return ok;
}

// The dithered strip of a landscape page: the grey plane of the inverted
// page turned, the same bits as turning and converting the inverted page.
bool ditherLandscape(FaxJob& job, std::vector<uint8_t>* strip) {
    std::vector<uint8_t> info, rows, grey;
    if (GetBitmapDib(job.page, 24, &info, &rows) == 0)
        return false;
    GreyPlane(rows.data(), job.page.width, job.page.height, true, &grey);
    if (RotatePage90(job.page.width, job.page.height, grey, 8) != 0)
        return false;
    const size_t stride = (size_t(kFaxWidth) + 3) & ~size_t{3};
    DitherToFaxStrip(
        kFaxWidth, job.rows,
        [&](int storedRow, uint8_t* out) {
            std::memcpy(out, grey.data() + size_t(storedRow) * stride, kFaxWidth);
        },
        strip);
    return true;
}

// The strip of one page drawn from its metafile, rows from the top, bit 1
// ink; false when the page bitmap cannot be made.
bool renderPage(FaxJob& job, const EnhMetaFile& emf, std::vector<uint8_t>* strip) {
    int width = 0, height = 0;
    GetEmfPixelSize(&emf, &width, &height);
    const bool landscape = height < width;
    const int w = landscape ? job.rows : kFaxWidth, h = landscape ? kFaxWidth : job.rows;
    if (!pageBitmapOf(job, w, h))
        return false;
    PageBitmap& page = job.page;
    if (!std::exchange(job.pageWhite, false))
        ClearPageBitmap(page);
    const RECT all{0, 0, w, h};
    PlayEnhMetaFile(page.dc, &emf, &all);
    // Ink becomes the bright value: every pixel of the page is inverted,
    // here in the pixels read back, which gives the same bits.
    std::vector<uint8_t> info, rows;
    bool ok = true;
    if (job.dithered) {
        ok = landscape ? ditherLandscape(job, strip) : ditherPortrait(job, strip);
    } else if (landscape) {
        ok = GetBitmapDib(page, 24, &info, &rows) > 0;
        invert(rows);
        if (ok)
            ok = RotatePage90(w, h, rows, 24) == 0;
        if (ok) {
            // The turned page set into a one-bit page of the fax's size.
            PageBitmap mono;
            ok = CreatePageBitmap(kFaxWidth, job.rows, &mono, false);
            if (ok) {
                BITMAPINFOHEADER in{40, kFaxWidth, job.rows, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
                SetDIBitsToDevice(mono.dc, 0, 0, kFaxWidth, DWORD(job.rows), 0, 0, 0,
                                  UINT(job.rows), rows.data(),
                                  reinterpret_cast<const BITMAPINFO*>(&in), DIB_RGB_COLORS);
                ok = GetBitmapDib(mono, 1, &info, strip) > 0 &&
                     JpegFile::FlipRows(strip->data(), kFaxRowBytes, size_t(job.rows));
                DeletePageBitmap(&mono);
            }
        }
    } else {
        ok = GetBitmapDib(page, 1, &info, strip) > 0 &&
             JpegFile::FlipRows(strip->data(), kFaxRowBytes, size_t(job.rows));
        invert(*strip);
    }
    return ok;
}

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
    bool ok = true;
    const int last = int(table->pageCount) - 1;
    std::vector<uint8_t> strip;  // the 1-bit page, kept for the job
    for (uint32_t p = 1; ok && p <= table->pageCount; ++p) {
        SetFaxTiffTags(last, int(p - 1), kFaxWidth, job.rows, file.tif(), yResolution);
        std::unique_ptr<EnhMetaFile> emf;
        if (havePageFile && ExtractSpoolPage(spoolPath, pageFile, p, table))
            emf = EnhMetaFile::open(pageFile);
        if (emf)
            ok = renderPage(job, *emf, &strip);
        // A page that could not be had is a blank page, so the pages count.
        if (!emf)
            strip.assign(size_t(kFaxRowBytes) * size_t(job.rows), 0);
        if (ok && TIFFWriteEncodedStrip(file.tif(), 0, strip.data(), tmsize_t(strip.size())) < 0)
            ok = false;
        if (ok && !TIFFWriteDirectory(file.tif()))
            ok = false;
        if (log)
            std::fprintf(log, "page=<%d>\n", int(p));
    }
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
