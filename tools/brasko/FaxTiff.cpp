/*
 * Codes 1-bit pages as G4 strips and joins finished strips into one TIFF, both through libtiff
 * writing to a file held in memory. codePage makes a small TIFF of one page, copies the coded
 * strip out of it and throws the rest away; each call has its own Memory and TIFF handle.
 * writeFaxTiff stores those strips as they are, so both must describe the pixels alike, which
 * setPageFields sees to. The disk is reached only at the end, in one atomic write.
 */
#include "tools/brasko/FaxTiff.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "imaging/zentu/Zentu.h"
#include "platform/win32/Files.h"
#include "tools/brasko/FaxConvert.h"

namespace brasko {
namespace {

// A TIFF held in memory, for libtiff's client calls.
struct Memory {
    std::vector<uint8_t> bytes;
    // May lie beyond the end: a read there gives nothing, and a write first grows the bytes, with
    // zeros in the gap.
    uint64_t pos = 0;
};

Memory& memory(thandle_t h) {
    return *static_cast<Memory*>(h);
}

tmsize_t memRead(thandle_t h, void* buffer, tmsize_t size) {
    Memory& m = memory(h);
    // Cut to what is left: at position 90 of 100 bytes a request for 32 gets 10. Without the
    // comparison the unsigned difference would wrap round to a huge number.
    const uint64_t n = std::min<uint64_t>(static_cast<uint64_t>(size),
                                          m.pos < m.bytes.size() ? m.bytes.size() - m.pos : 0);
    std::memcpy(buffer, m.bytes.data() + m.pos, n);
    m.pos += n;
    return static_cast<tmsize_t>(n);
}

tmsize_t memWrite(thandle_t h, void* buffer, tmsize_t size) {
    Memory& m = memory(h);
    const uint64_t end = m.pos + static_cast<uint64_t>(size);
    // Grows but never shrinks, since libtiff also goes back to fill in offsets in bytes already
    // written.
    if (end > m.bytes.size())
        m.bytes.resize(end);
    std::memcpy(m.bytes.data() + m.pos, buffer, static_cast<size_t>(size));
    m.pos = end;
    return size;
}

toff_t memSeek(thandle_t h, toff_t offset, int whence) {
    Memory& m = memory(h);
    // SEEK_SET needs no branch, as the offset then is the position.
    if (whence == SEEK_CUR)
        offset += m.pos;
    else if (whence == SEEK_END)
        offset += m.bytes.size();
    m.pos = offset;
    return offset;
}

// The Memory belongs to the caller, who still reads its bytes after TIFFClose.
int memClose(thandle_t) {
    return 0;
}

toff_t memSize(thandle_t h) {
    return memory(h).bytes.size();
}

// 0 says that mapping is not available, so libtiff keeps to the read and seek calls.
int memMap(thandle_t, void**, toff_t*) {
    return 0;
}

void memUnmap(thandle_t, void*, toff_t) {}

TIFF* openMemory(Memory* m) {
    return TIFFClientOpen("fax", "w", m, memRead, memWrite, memSeek, memClose, memSize, memMap,
                          memUnmap);
}

void setPageFields(TIFF* t, uint32_t width, uint32_t height) {
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    // The whole page is one strip, which is why number 0 is the only strip used below.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, height);
}

// Top row first, one bit per pixel with 1 black, rows padded to bytes.
std::vector<uint8_t> blackBits(DibHandle page, uint32_t* width, uint32_t* height) {
    zentu::DibLock lock(page);
    const BITMAPINFOHEADER* h = lock.wellFormed() ? lock.header() : nullptr;
    if (!h || h->biBitCount != 1 || h->biWidth <= 0 || h->biHeight == 0)
        return {};
    *width = static_cast<uint32_t>(h->biWidth);
    *height = static_cast<uint32_t>(std::abs(h->biHeight));
    // A row of 1728 pixels takes 216 bytes, one of 1729 takes 217. DIB rows are padded to 4 bytes
    // instead, so the rows have to be copied one by one.
    const size_t rowBytes = (*width + 7) / 8;
    // Decides whether the bits are turned over, since the result must have 1 for black whichever
    // way the palette lies.
    const bool whiteIsOne = lock.palette()[1].rgbRed == 255;
    std::vector<uint8_t> bits(rowBytes * *height);
    for (uint32_t y = 0; y < *height; ++y) {
        const int row = h->biHeight > 0 ? static_cast<int>(*height - 1 - y) : static_cast<int>(y);
        const uint8_t* src = lock.row(row);
        uint8_t* dst = &bits[rowBytes * y];
        for (size_t i = 0; i < rowBytes; ++i)
            dst[i] = whiteIsOne ? static_cast<uint8_t>(~src[i]) : src[i];
    }
    return bits;
}

}  // namespace

bool codePage(DibHandle page, CodedPage* out) {
    std::vector<uint8_t> bits = blackBits(page, &out->width, &out->height);
    if (bits.empty())
        return false;
    Memory m;
    TIFF* t = openMemory(&m);
    if (!t)
        return false;
    setPageFields(t, out->width, out->height);
    bool coded = TIFFWriteEncodedStrip(t, 0, bits.data(), static_cast<tmsize_t>(bits.size())) >= 0;
    // The coded strip is in the memory file already, where the strip's
    // offset and byte count say.
    uint64_t* offsets = nullptr;
    // Both arrays belong to the TIFF handle, so the strip has to be copied out before TIFFClose.
    uint64_t* counts = nullptr;
    coded = coded && TIFFGetField(t, TIFFTAG_STRIPOFFSETS, &offsets) &&
            TIFFGetField(t, TIFFTAG_STRIPBYTECOUNTS, &counts) &&
            offsets[0] + counts[0] <= m.bytes.size();
    if (coded)
        out->strip.assign(m.bytes.begin() + static_cast<std::ptrdiff_t>(offsets[0]),
                          m.bytes.begin() + static_cast<std::ptrdiff_t>(offsets[0] + counts[0]));
    TIFFClose(t);
    return coded;
}

bool writeFaxTiff(const std::string& path, const std::vector<CodedPage>& pages) {
    Memory m;
    TIFF* t = openMemory(&m);
    if (!t)
        return false;
    bool written = true;
    // The page number tag holds 16-bit values; convertToFax passes at most 1000 pages.
    const uint16_t count = static_cast<uint16_t>(pages.size());
    for (uint16_t i = 0; written && i < count; ++i) {
        const CodedPage& page = pages[i];
        setPageFields(t, page.width, page.height);
        TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
        TIFFSetField(t, TIFFTAG_XRESOLUTION, static_cast<float>(kFaxXDpi));
        TIFFSetField(t, TIFFTAG_YRESOLUTION, static_cast<float>(kFaxYDpi));
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        if (count > 1) {
            // Only for several pages. The numbers count from 0, so three pages are marked 0 of 3,
            // 1 of 3 and 2 of 3.
            TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
            TIFFSetField(t, TIFFTAG_PAGENUMBER, i, count);
        }
        // The raw call stores the strip without coding it a second time. TIFFWriteDirectory ends
        // the page and starts an empty one, so all the fields are set again in each round.
        written = TIFFWriteRawStrip(t, 0, const_cast<uint8_t*>(page.strip.data()),
                                    static_cast<tmsize_t>(page.strip.size())) >= 0 &&
                  TIFFWriteDirectory(t);
    }
    // The bytes are taken after the close, when libtiff has nothing left to write into them. If a
    // page failed, the target is not touched.
    TIFFClose(t);
    return written && vplat::atomicWriteFile(
                          path, std::string_view(reinterpret_cast<const char*>(m.bytes.data()),
                                                 m.bytes.size()));
}

}  // namespace brasko
