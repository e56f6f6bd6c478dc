/*
 * Turns a picture file into a fax TIFF with one page per frame. convertToFax opens the file once
 * for page 0, the format and the page count, and makes a vector with one slot per page, which
 * worker threads fill. On its way to a slot a page is read as grey levels, averaged to the fax
 * width, made black and white, and coded by codePage. writeFaxTiff then writes the slots in order.
 * A single page that fails makes the whole file Unreadable, and the target is not touched.
 */
#include "tools/brasko/FaxConvert.h"

#include <strings.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "imaging/zentu/Zentu.h"
#include "platform/imagekit/ImageKit.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Paths.h"
#include "tools/brasko/FaxTiff.h"

namespace brasko {

namespace {

// More frames than any fax holds; the rest of a longer file is left out.
constexpr int kMaxPages = 1000;
// Pages turned at once; each holds a decoded page and its grey levels.
constexpr int kMaxThreads = 8;

// 8-bit grey levels of an image, top row first.
struct Grey {
    int width = 0;
    int height = 0;
    // Row after row without padding: pixel x, y is at y * width + x.
    std::vector<uint8_t> levels;
};

// The weights add up to 1000 and the 500 rounds to nearest, so the result stays within 0 to 255:
// white gives 255500 / 1000 = 255, pure red 76745 / 1000 = 76.
uint8_t luminance(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<uint8_t>((r * 299 + g * 587 + b * 114 + 500) / 1000);
}

bool readGrey(DibHandle image, Grey* out, unsigned* bitCount) {
    zentu::DibLock lock(image);
    if (!lock.wellFormed())
        return false;
    const BITMAPINFOHEADER* h = lock.header();
    const int width = h->biWidth;
    const int height = std::abs(h->biHeight);
    const unsigned bits = h->biBitCount;
    // The grey of each palette entry, worked out once.
    uint8_t levelOf[256] = {};
    if (bits <= 8) {
        const RGBQUAD* palette = lock.palette();
        for (unsigned i = 0; i < (1u << bits); ++i)
            levelOf[i] = luminance(palette[i].rgbRed, palette[i].rgbGreen, palette[i].rgbBlue);
    }
    out->width = width;
    out->height = height;
    out->levels.resize(static_cast<size_t>(width) * height);
    *bitCount = bits;
    for (int y = 0; y < height; ++y) {
        // A positive biHeight means that the bottom row is stored first, so the top row is number
        // height - 1; a negative one means top row first.
        const uint8_t* row = lock.row(h->biHeight > 0 ? height - 1 - y : y);
        uint8_t* dst = &out->levels[static_cast<size_t>(y) * width];
        for (int x = 0; x < width; ++x) {
            // 24-bit pixels lie as blue, green, red. With 4 bits the even pixel is the high half
            // of its byte. With 1 bit the leftmost pixel is the highest bit: x = 10 is in byte 1,
            // shifted down by 5.
            if (bits == 24)
                dst[x] = luminance(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
            else if (bits == 8)
                dst[x] = levelOf[row[x]];
            else if (bits == 4)
                dst[x] = levelOf[(row[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F];
            else
                dst[x] = levelOf[(row[x / 8] >> (7 - x % 8)) & 1];
        }
    }
    return true;
}

// Each target pixel averages the source pixels it covers (a box filter), so
// that fine print keeps its weight when a page is made smaller.
std::vector<float> scaled(const Grey& src, int width, int height) {
    std::vector<float> out(static_cast<size_t>(width) * height);
    const double sx = static_cast<double>(src.width) / width;
    const double sy = static_cast<double>(src.height) / height;
    // Target column x covers source columns x0[x] up to, but not including, x1[x]. At a ratio of
    // 1.5, column 0 covers 0 and 1 and column 1 covers 1 and 2: a shared pixel counts in full for
    // both.
    std::vector<int> x0(width), x1(width);
    for (int x = 0; x < width; ++x) {
        // The limits keep at least one source column in each range and all of them inside the
        // image. When a page is enlarged, at a ratio of 0.5 for example, columns 4 and 5 both copy
        // source column 2.
        x0[x] = std::min(src.width - 1, static_cast<int>(x * sx));
        x1[x] = std::max(x0[x] + 1, std::min(src.width, static_cast<int>(std::ceil((x + 1) * sx))));
    }
    // Sums of each source column over the rows of the current band, so that the rows are read once
    // per band and not once per target pixel. 32 bits hold the sum of a box of up to about 16.8
    // million pixels.
    std::vector<uint32_t> column(src.width);
    for (int y = 0; y < height; ++y) {
        const int y0 = std::min(src.height - 1, static_cast<int>(y * sy));
        const int y1 =
            std::max(y0 + 1, std::min(src.height, static_cast<int>(std::ceil((y + 1) * sy))));
        std::fill(column.begin(), column.end(), 0);
        for (int yy = y0; yy < y1; ++yy) {
            const uint8_t* row = &src.levels[static_cast<size_t>(yy) * src.width];
            for (int x = 0; x < src.width; ++x) column[x] += row[x];
        }
        for (int x = 0; x < width; ++x) {
            uint32_t sum = 0;
            for (int xx = x0[x]; xx < x1[x]; ++xx) sum += column[xx];
            out[static_cast<size_t>(y) * width + x] =
                static_cast<float>(sum) / ((x1[x] - x0[x]) * (y1 - y0));
        }
    }
    return out;
}

// Floyd-Steinberg error diffusion (or a plain threshold) into the 1-bit
// page; a set bit is white.
void toMono(std::vector<float>& levels, int width, int height, bool diffuse, DibHandle page) {
    // Bits are only ever switched on below, so the page must arrive with all of them clear. The
    // levels are used up: they take in the spread error as the loop goes on.
    zentu::DibLock lock(page);
    RGBQUAD* palette = lock.palette();
    palette[1] = RGBQUAD{255, 255, 255, 0};
    for (int y = 0; y < height; ++y) {
        // The fax page is bottom-up, while the levels start at the top.
        uint8_t* row = lock.row(height - 1 - y);
        float* line = &levels[static_cast<size_t>(y) * width];
        // Null on the last row, where the error meant for the row below is dropped, as it is at
        // the left and right edges.
        float* next = y + 1 < height ? line + width : nullptr;
        for (int x = 0; x < width; ++x) {
            const bool white = line[x] >= 128.0f;
            if (white)
                row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            if (!diffuse)
                continue;
            // The error is what the eye would miss: a level of 100 turns black and leaves 100, of
            // which 43.75 goes right, 18.75 below left, 31.25 below and 6.25 below right. A level
            // of 200 turns white and leaves -55.
            const float error = line[x] - (white ? 255.0f : 0.0f);
            if (x + 1 < width)
                line[x + 1] += error * 7 / 16;
            if (next) {
                if (x > 0)
                    next[x - 1] += error * 3 / 16;
                next[x] += error * 5 / 16;
                if (x + 1 < width)
                    next[x + 1] += error * 1 / 16;
            }
        }
    }
}

// Goes by the last three characters in either case; no dot is required before them.
bool isJng(const std::string& path) {
    return path.size() >= 3 && strcasecmp(path.c_str() + path.size() - 3, "jng") == 0;
}

}  // namespace

int faxHeight(int width, int height, int xDpi, int yDpi) {
    // Corrects for pixels that are not square on either side. 864 x 1020 square pixels are doubled
    // to 2040 rows and then squeezed by 196 / 204 to 1960; 1728 x 1143 at 204 x 98 dpi gives 2286.
    // The width must be above zero.
    const double ratio = xDpi > 0 && yDpi > 0 ? static_cast<double>(xDpi) / yDpi : 1.0;
    const double h = static_cast<double>(height) * kFaxWidth / width * ratio * kFaxYDpi / kFaxXDpi;
    return std::max(1, static_cast<int>(std::lround(h)));
}

DibHandle faxPage(DibHandle image) {
    ImageInfo info{};
    Grey grey;
    unsigned bitCount = 0;
    if (!ZTUGetImgInfo(image, &info) || !readGrey(image, &grey, &bitCount))
        return nullptr;
    const int height = faxHeight(grey.width, grey.height, info.xDpi, info.yDpi);
    DibHandle page = zentu::dibAllocate(kFaxWidth, height, 1);
    if (!page)
        return nullptr;
    std::vector<float> levels = scaled(grey, kFaxWidth, height);
    // A 1-bit source is only thresholded: diffusion would scatter dots along the grey edges that
    // the averaging leaves around its strokes.
    toMono(levels, kFaxWidth, height, bitCount != 1, page);
    {
        zentu::DibLock lock(page);
        lock.header()->biXPelsPerMeter = zentu::pixelsPerMetreFromDpi(kFaxXDpi);
        lock.header()->biYPelsPerMeter = zentu::pixelsPerMetreFromDpi(kFaxYDpi);
    }
    return page;
}

namespace {

// Page i of the file as a coded fax page; page 0 is the one Zentu opened.
bool codeFaxPage(const std::string& osPath, int format, int i, DibHandle first, CodedPage* out) {
    // first belongs to convertToFax and is not freed here. A later page is a copy made for this
    // call and is freed as soon as its fax page exists.
    DibHandle image = first;
    if (i > 0) {
        imagekit::Image page;
        page.setFrame(i);
        image = page.load(osPath, format) ? page.copyToHandle() : nullptr;
    }
    DibHandle fax = image ? faxPage(image) : nullptr;
    if (image && image != first)
        GlobalFree(image);
    const bool coded = fax && codePage(fax, out);
    if (fax)
        GlobalFree(fax);
    return coded;
}

// Every page decoded, turned and coded by several threads at once: a long
// scan would otherwise keep the compose window waiting past its 10 s.
bool codeFaxPages(const std::string& source, int format, DibHandle first,
                  std::vector<CodedPage>* pages) {
    const int count = static_cast<int>(pages->size());
    const std::string osPath = vplat::osPath(source);
    // Each index is handed out once, so each thread writes to slots of its own and the vector
    // needs no lock. After a failure no new page is begun, but those under way are finished.
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    const auto work = [&] {
        for (int i; !failed && (i = next++) < count;)
            if (!codeFaxPage(osPath, format, i, first, &(*pages)[static_cast<size_t>(i)]))
                failed = true;
    };
    // hardware_concurrency may return 0, which the clamp raises to one thread.
    const int threads =
        std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, kMaxThreads);
    std::vector<std::thread> pool;
    for (int t = 0; t < std::min(threads, count); ++t) pool.emplace_back(work);
    // The workers use the locals above by reference, so none may still run when this function
    // returns.
    for (std::thread& t : pool) t.join();
    return !failed;
}

}  // namespace

ConvertResult convertToFax(const std::string& source, const std::string& target) {
    if (isJng(source))
        return Unreadable;
    // Zentu opens the first page and tells the format and the page count.
    DibHandle first = nullptr;
    ImageFileInfo info{};
    if (ZTUOpenImageFile(source.c_str(), &info, &first, 1) != 1)
        return Unreadable;
    // A reported count below 1 still gives the one page that was opened; a file of 2500 frames
    // gives its first 1000.
    std::vector<CodedPage> pages(
        static_cast<size_t>(std::clamp<int>(info.pageCount, 1, kMaxPages)));
    const bool coded = codeFaxPages(source, info.format, first, &pages);
    // The workers have all been joined, so nobody reads page 0 any more.
    GlobalFree(first);
    if (!coded)
        return Unreadable;
    return writeFaxTiff(target, pages) ? Converted : WriteFailed;
}

}  // namespace brasko
