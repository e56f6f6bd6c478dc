// Helpers of the image file tests: scratch folders, pages with known
// pixels, fax TIFFs written with libtiff, and pixel comparison.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "imaging/zentu/DibHandle.h"
#include "imaging/zentu/Zentu.h"
#include "platform/win32/Folders.h"
#include "platform/win32/Paths.h"
#include "tests/support/TempFolder.h"

namespace filetest {

using testsupport::TempFolder;

// A file that can't be opened gives an empty vector and no error, so callers that index the result
// rely on the file being there. The stream buffer iterator copies raw bytes and skips no white
// space.
inline std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Truncation matters when a shorter version replaces a longer one, as in the truncation tests: no
// tail of the old file may remain.
inline void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The channels are int so that differences can go below zero without wrapping.
struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

// Lets gtest print colours in failure messages.
inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}

// The colour of pixel (x, y), y counted from the top.
inline Rgb pixel(DibHandle h, int x, int y) {
    zentu::DibLock lock(h);
    const BITMAPINFOHEADER* hdr = lock.header();
    // Rows are stored bottom up and the height is taken as positive: on a page 23 high, y = 0 is
    // stored row 22.
    const uint8_t* row = lock.bits() + lock.stride() * size_t(hdr->biHeight - 1 - y);
    if (hdr->biBitCount == 24)
        return Rgb{row[3 * x + 2], row[3 * x + 1], row[3 * x]};
    // Below 24 bits a pixel is a palette index. At 1 bit the leftmost pixel is the top bit, so x =
    // 10 is bit 5 of byte 1; at 4 bits an even x takes the upper half of its byte.
    unsigned index = 0;
    if (hdr->biBitCount == 1)
        index = (row[x >> 3] >> (7 - (x & 7))) & 1;
    else if (hdr->biBitCount == 4)
        index = (x & 1) ? (row[x >> 1] & 15) : (row[x >> 1] >> 4);
    else
        index = row[x];
    const RGBQUAD c = lock.palette()[index];
    return Rgb{c.rgbRed, c.rgbGreen, c.rgbBlue};
}

inline int widthOf(DibHandle h) {
    zentu::DibLock lock(h);
    return lock.header()->biWidth;
}
inline int heightOf(DibHandle h) {
    zentu::DibLock lock(h);
    return lock.header()->biHeight;
}
inline int bitsOf(DibHandle h) {
    zentu::DibLock lock(h);
    return lock.header()->biBitCount;
}

// The known pictures: a 1-bit pattern and a 24-bit colour field.
inline bool monoBlackAt(int x, int y) {
    // (5, 0) gives 35 and is black, (1, 0) gives 7 and is white. makePage draws with this rule and
    // maxDifference checks with it, so a change reaches both sides.
    return (x * 7 + y * 3) % 5 == 0 || x == y;
}
inline Rgb colourAt(int x, int y) {
    // The mask wraps values past 255. On the 37 x 23 pages nothing wraps: the largest channels are
    // 216, 242 and 232.
    return Rgb{(x * 6) & 255, (y * 11) & 255, ((x + y) * 4) & 255};
}

// A page of the known picture, resolution dpi x dpi.
inline DibHandle makePage(int width, int height, int bitCount, int dpi = 200) {
    // The caller owns the returned handle and releases it with GlobalFree.
    DibHandle h = zentu::dibAllocate(width, height, unsigned(bitCount));
    zentu::DibLock lock(h);
    BITMAPINFOHEADER* hdr = lock.header();
    hdr->biXPelsPerMeter = hdr->biYPelsPerMeter = zentu::pixelsPerMetreFromDpi(dpi);
    // Only entry 1 is written, and the 1-bit loop below only sets bits for white. Both count on
    // dibAllocate handing out a black entry 0 and cleared pixels.
    if (bitCount == 1)
        lock.palette()[1] = RGBQUAD{255, 255, 255, 0};
    if (bitCount == 8)  // a grey ramp with a grey field; not compared by maxDifference
        for (int i = 0; i < 256; ++i)
            lock.palette()[i] = RGBQUAD{uint8_t(i), uint8_t(i), uint8_t(i), 0};
    for (int y = 0; y < height; ++y) {
        uint8_t* row = lock.bits() + lock.stride() * size_t(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            if (bitCount == 1) {
                if (!monoBlackAt(x, y))
                    row[x >> 3] |= uint8_t(0x80 >> (x & 7));
            } else if (bitCount == 8) {
                // The cast wraps the value: at x = 36, y = 22 the sum 58 gives 290, stored as 34.
                row[x] = uint8_t((x + y) * 5);
            } else {
                const Rgb c = colourAt(x, y);
                // 24-bit pixels are stored blue, green, red.
                row[3 * x] = uint8_t(c.b), row[3 * x + 1] = uint8_t(c.g),
                        row[3 * x + 2] = uint8_t(c.r);
            }
        }
    }
    return h;
}

// Largest difference of any channel between the page and the known
// picture; `grey` compares with the grey of the picture instead.
inline int maxDifference(DibHandle h, int bitCount, bool grey = false) {
    // Zero means an exact match. The loops run over the page's own size, so a page of the wrong
    // size can still score 0; sizes need a check of their own.
    int worst = 0;
    for (int y = 0; y < heightOf(h); ++y) {
        for (int x = 0; x < widthOf(h); ++x) {
            Rgb want = bitCount == 1 ? (monoBlackAt(x, y) ? Rgb{0, 0, 0} : Rgb{255, 255, 255})
                                     : colourAt(x, y);
            if (grey) {
                // The weights add up to 256 and 128 rounds to nearest, so white stays 255: (255 *
                // 256 + 128) >> 8.
                const int g = (want.r * 77 + want.g * 150 + want.b * 29 + 128) >> 8;
                want = Rgb{g, g, g};
            }
            const Rgb got = pixel(h, x, y);
            worst = std::max({worst, std::abs(got.r - want.r), std::abs(got.g - want.g),
                              std::abs(got.b - want.b)});
        }
    }
    return worst;
}

// One page of a fax TIFF written with libtiff.
struct FaxPage {
    // The defaults describe a fine-mode Group 3 page; tests change only the fields they care
    // about.
    uint16_t compression = COMPRESSION_CCITTFAX3;
    float xres = 204, yres = 196;
    uint16_t fillOrder = FILLORDER_LSB2MSB;
    uint32_t group3Options = 0;
    uint32_t width = 1728, height = 120;
    uint16_t photometric = PHOTOMETRIC_MINISWHITE;
};

// Black where the fax picture is black: a frame, a diagonal and one row
// per page number, so that pages differ.
inline bool faxBlackAt(uint32_t x, uint32_t y, int page) {
    // The row that tells pages apart is 10, 13 and 16 for pages 0, 1 and 2. The last term is a
    // vertical bar over columns 601 to 639.
    return x < 4 || y < 2 || x == y || y == uint32_t(10 + page * 3) || (x > 600 && x < 640);
}

inline void writeFaxTiff(const std::string& path, const std::vector<FaxPage>& pages) {
    TIFF* t = TIFFOpen(path.c_str(), "w");
    // A fatal assertion here leaves only this helper; the calling test goes on unless it checks
    // for the failure itself.
    ASSERT_NE(t, nullptr);
    for (size_t p = 0; p < pages.size(); ++p) {
        const FaxPage& f = pages[p];
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, f.width);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, f.height);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(t, TIFFTAG_COMPRESSION, f.compression);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, f.photometric);
        TIFFSetField(t, TIFFTAG_FILLORDER, f.fillOrder);
        // libtiff knows this field only while the Group 3 codec is chosen, so it is set after the
        // compression and for that codec alone.
        if (f.compression == COMPRESSION_CCITTFAX3)
            TIFFSetField(t, TIFFTAG_GROUP3OPTIONS, f.group3Options);
        TIFFSetField(t, TIFFTAG_XRESOLUTION, f.xres);
        TIFFSetField(t, TIFFTAG_YRESOLUTION, f.yres);
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        // One strip holds the whole page, so the single write of strip 0 below is enough.
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, f.height);
        TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(t, TIFFTAG_PAGENUMBER, uint16_t(p), uint16_t(pages.size()));
        // Rows are rounded up to whole bytes: 1728 pixels take 216 bytes, and 120 rows take 25920.
        std::vector<uint8_t> strip((f.width + 7) / 8 * f.height, 0);
        const size_t rowBytes = (f.width + 7) / 8;
        for (uint32_t y = 0; y < f.height; ++y)
            for (uint32_t x = 0; x < f.width; ++x) {
                const bool black = faxBlackAt(x, y, int(p));
                // With min-is-white a set bit is black, otherwise it is white. Flipping the bit
                // along with the tag keeps the visible picture the same.
                const bool bit = f.photometric == PHOTOMETRIC_MINISWHITE ? black : !black;
                if (bit)
                    strip[y * rowBytes + x / 8] |= uint8_t(0x80 >> (x & 7));
            }
        ASSERT_GE(TIFFWriteEncodedStrip(t, 0, strip.data(), tmsize_t(strip.size())), 0);
        // Ends this page and starts an empty directory, which is why the loop sets each field
        // again.
        ASSERT_TRUE(TIFFWriteDirectory(t));
    }
    TIFFClose(t);
}

// True when the page shows the fax picture of page number `page`.
inline ::testing::AssertionResult showsFaxPage(DibHandle h, int page) {
    // Stops at the first wrong pixel and names it. The size comes from the page itself, so callers
    // check width and height separately.
    const int w = widthOf(h), ht = heightOf(h);
    for (int y = 0; y < ht; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgb want =
                faxBlackAt(uint32_t(x), uint32_t(y), page) ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
            const Rgb got = pixel(h, x, y);
            if (!(got == want))
                return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is " << got;
        }
    return ::testing::AssertionSuccess();
}

// True when the program is on PATH.
// Sets the one-value field `tag` of directory `dir` of a little-endian
// classic TIFF to value, in place.
inline void patchIfdValue(const std::string& path, int dir, uint16_t tag, uint32_t value) {
    TIFF* t = TIFFOpen(path.c_str(), "r");
    ASSERT_TRUE(t);
    ASSERT_TRUE(TIFFSetDirectory(t, tdir_t(dir)));
    // libtiff only finds the directory's offset. The file is closed again before its bytes are
    // read and patched by hand.
    const uint64_t ifd = TIFFCurrentDirOffset(t);
    TIFFClose(t);
    std::vector<uint8_t> b = readBytes(path);
    ASSERT_EQ(b[0], 'I');
    // A classic directory is a 2-byte count followed by 12-byte entries: tag at 0, type at 2,
    // value count at 4, value at 8.
    const unsigned count = b[ifd] | (b[ifd + 1] << 8);
    for (unsigned i = 0; i < count; ++i) {
        uint8_t* e = &b[ifd + 2 + 12 * i];
        if ((e[0] | (e[1] << 8)) != tag)
            continue;
        const unsigned type = e[2] | (e[3] << 8);
        // Type 3 is a 16-bit value in the first two of the four value bytes; other types are
        // patched as 32 bits. A field with several values may hold an offset there, hence the
        // limit to one value.
        if (type == 3) {
            e[8] = uint8_t(value), e[9] = uint8_t(value >> 8);
        } else {
            for (int k = 0; k < 4; ++k) e[8 + k] = uint8_t(value >> (8 * k));
        }
        writeBytes(path, b);
        return;
    }
    FAIL() << "tag " << tag << " not in directory " << dir;
}

inline bool toolExists(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    size_t start = 0;
    while (start <= dirs.size()) {
        // The last folder has no colon after it, so find's npos is cut down to the length. For
        // "/bin:/usr/bin" the ranges are 0 to 4 and 5 to 13, then start is 14 and the loop ends.
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// Runs a program with its arguments (no shell), output discarded; its exit
// status, or -1.
inline int run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    // The pointers lead into args, which outlives the spawn call. The list must end with a null
    // pointer.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These actions run in the child alone, so the test program keeps its own output.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    // A program ended by a signal has no exit status and counts as -1, like one that couldn't be
    // started.
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Handles are set to null after freeing, so a second call on the same vector frees nothing twice.
inline void freeAll(std::vector<DibHandle>& handles) {
    for (DibHandle& h : handles) {
        if (h)
            GlobalFree(h);
        h = nullptr;
    }
}

// Points the system's temporary folder into a scratch folder for the whole
// test program, so that the JPEG-in-TIFF detour writes nowhere else.
class TempFolderEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        dir_ = std::make_unique<TempFolder>();
        vplat::setTempFolder(vplat::systemPath(dir_->path()));
    }
    void TearDown() override {
        // The setting is changed before the folder goes away, so it never names a deleted folder.
        vplat::setTempFolder("");
        dir_.reset();
    }
    static std::string osFolder() { return vplat::osPath(vplat::tempFolder()); }

  private:
    std::unique_ptr<TempFolder> dir_;
};
// An inline variable exists once in the program however many test files include this header, so
// the environment is registered once, before main. gtest owns the object and deletes it.
inline ::testing::Environment* const kTempFolderEnvironment =
    ::testing::AddGlobalTestEnvironment(new TempFolderEnvironment);

}  // namespace filetest
