// Page sizes, page bitmaps, read-back and page file names.
#include "printer/convert/PageRender.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

#include "platform/gdi/GdiColour.h"
#include "platform/gdi/GdiMapping.h"
#include "platform/win32/Gbk.h"
#include "printer/convert/EmfPlayer.h"

namespace {

// Holds only 1, 4, 8 or 24, since SetDisplayDepth rounds before storing; GetBitmapDib relies on
// that when asked for depth 0.
std::atomic<int> g_displayDepth{24};

// The 16 standard colours and the fixed 256-colour table (a 6 x 6 x 6 cube
// and 40 greys).
const std::vector<RGBQUAD>& standardTable(int bits) {
    static const std::vector<RGBQUAD> sixteen = [] {
        const BYTE c[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                               {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                               {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                               {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
        std::vector<RGBQUAD> t;
        // The list above is in red, green, blue order, while RGBQUAD starts with blue, hence the
        // reversed indices.
        for (const auto& x : c) t.push_back(RGBQUAD{x[2], x[1], x[0], 0});
        return t;
    }();
    static const std::vector<RGBQUAD> full = [] {
        std::vector<RGBQUAD> t;
        // Cube entry (r, g, b) has index 36r + 6g + b, and the steps of 51 reach 255 at 5. The 216
        // cube entries and 40 greys make exactly 256, so an index fits a BYTE.
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    t.push_back(RGBQUAD{BYTE(b * 51), BYTE(g * 51), BYTE(r * 51), 0});
        for (int i = 0; i < 40; ++i) {
            const BYTE v = BYTE(i * 255 / 39);
            t.push_back(RGBQUAD{v, v, v, 0});
        }
        return t;
    }();
    return bits == 4 ? sixteen : full;
}

// Smallest squared distance over the whole table. The largest possible sum, 3 x 255 x 255 =
// 195075, fits an int. The strict comparison keeps the first entry on a tie, so black gives 0 in
// the large table although grey 216 is black too.
BYTE nearestIndex(const std::vector<RGBQUAD>& table, BYTE r, BYTE g, BYTE b) {
    int best = 0, bestDistance = INT32_MAX;
    for (size_t i = 0; i < table.size(); ++i) {
        const int dr = r - table[i].rgbRed, dg = g - table[i].rgbGreen, db = b - table[i].rgbBlue;
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = int(i);
        }
    }
    return BYTE(best);
}

// Reads the page at 1 or 24 bits with the bitmap out of its context.
bool readBits(PageBitmap& page, int bits, BITMAPINFO* bmi, uint8_t* rows) {
    // GetDIBits requires that the bitmap is not selected into a device context. The old bitmap
    // goes back in for the call, and the page's is selected again afterwards on success and
    // failure alike, so drawing can go on.
    SelectObject(page.dc, page.previous);
    bmi->bmiHeader = BITMAPINFOHEADER{};
    bmi->bmiHeader.biSize = 40;
    bmi->bmiHeader.biWidth = page.width;
    // A positive height asks for bottom-up rows, whatever the row order of the bitmap itself. At 1
    // bit GetDIBits also writes two colours behind the header, so bmi must have room for them.
    bmi->bmiHeader.biHeight = page.height;
    bmi->bmiHeader.biPlanes = 1;
    bmi->bmiHeader.biBitCount = WORD(bits);
    bmi->bmiHeader.biCompression = BI_RGB;
    const int got =
        GetDIBits(page.dc, page.bitmap, 0, UINT(page.height), rows, bmi, DIB_RGB_COLORS);
    SelectObject(page.dc, page.bitmap);
    return got == page.height;
}

}  // namespace

bool GetEmfPixelSize(const EnhMetaFile* emf, int* width, int* height) {
    if (!emf)
        return false;
    const EmfHeaderInfo& h = emf->header();
    // Frame extents span up to 33 bits and device sizes 31: their product
    // is worked out wide and the size kept within an int.
    auto pixels = [](int32_t from, int32_t to, int32_t device, int32_t mm) {
        // The frame is in hundredths of a millimetre, hence the 100. A frame 21000 wide on a
        // device of 1024 pixels and 320 mm gives 21000 x 1024 / 32000 = 672 pixels.
        const __int128 v = (__int128(to) - from) * device / (__int128(mm) * 100);
        return int(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
    };
    *width = pixels(h.frame.left, h.frame.right, h.devicePixels.cx, h.millimetres.cx);
    *height = pixels(h.frame.top, h.frame.bottom, h.devicePixels.cy, h.millimetres.cy);
    return true;
}

void DefaultPageSize(int* width, int* height) {
    *width = 595 + 148;
    *height = 842 + 210;
}

bool CreatePageBitmap(int width, int height, PageBitmap* page, bool colour) {
    *page = PageBitmap{};
    // The product is taken in 64 bits so that large sides cannot wrap past the check. Exactly 6000
    // x 6000 is still accepted.
    if (width <= 0 || height <= 0 || int64_t(width) * height > kMaxPagePixels)
        return false;
    HDC dc = CreateCompatibleDC(nullptr);
    // A colour page is a section, so its pixels can be read where they are.
    void* pixels = nullptr;
    BITMAPINFO bmi{};
    // The negative height makes the section's first row the top one, and 32 bits a pixel leave no
    // row padding; readers of PageBitmap::pixels depend on both.
    bmi.bmiHeader = BITMAPINFOHEADER{40, width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    // Without a context bm stays null, so both failures leave through the branch below, with *page
    // still in its empty state.
    HBITMAP bm = !dc      ? nullptr
                 : colour ? CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, &pixels, nullptr, 0)
                          : CreateBitmap(width, height, 1, 1, nullptr);
    if (!bm) {
        if (dc)
            DeleteDC(dc);
        return false;
    }
    page->dc = dc;
    page->bitmap = bm;
    // The bitmap that came with the context is kept: readBits swaps it in to read, and
    // DeletePageBitmap needs it to free ours.
    page->previous = SelectObject(dc, bm);
    page->brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    page->width = width;
    page->height = height;
    page->pixels = static_cast<uint32_t*>(pixels);
    SelectObject(dc, page->brush);
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    return true;
}

// A bitmap cannot be deleted while it is selected, so the old one goes back first, then the
// context and the bitmap are freed. The reset at the end makes a second call, or one on a page
// that was never created, do nothing. The brush is a stock object and is not deleted.
void DeletePageBitmap(PageBitmap* page) {
    if (page->dc) {
        SelectObject(page->dc, page->previous);
        DeleteDC(page->dc);
    }
    if (page->bitmap)
        DeleteObject(page->bitmap);
    *page = PageBitmap{};
}

void ClearPageBitmap(PageBitmap& page) {
    // FillRect leaves out the right and bottom edges, so width and height themselves cover the
    // last column and row.
    const RECT all{0, 0, page.width, page.height};
    FillRect(page.dc, &all, page.brush);
}

int DisplayDepth() {
    return g_displayDepth.load();
}

void SetDisplayDepth(int bits) {
    // Rounds up to the next supported depth: 2 becomes 4, 5 becomes 8, 16 becomes 24; zero and
    // negative values become 1.
    g_displayDepth.store(bits <= 1 ? 1 : bits <= 4 ? 4 : bits <= 8 ? 8 : 24);
}

uint32_t DibImageSize(int width, int height, int bits) {
    // Each row is rounded up to whole 32-bit words: 5 pixels at 24 bits are 120 bits, so (120 +
    // 31) / 32 = 4 words or 16 bytes. Called with height 1 it gives the stride.
    return uint32_t(((int64_t(width) * bits + 31) / 32) * 4 * height);
}

// GDI delivers 1 and 24 bits directly; 4 and 8 bits are mapped here from a 24-bit read, so their
// palette is the fixed one. The page stays usable for drawing afterwards.
uint32_t GetBitmapDib(PageBitmap& page, int bits, std::vector<uint8_t>* info,
                      std::vector<uint8_t>* rows, bool extra) {
    if (!page.dc)
        return 0;
    if (bits == 0)
        bits = DisplayDepth();
    const uint32_t image = DibImageSize(page.width, page.height, bits);
    const size_t entries = bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0;
    info->assign(40 + entries * 4, 0);
    rows->assign(image + (extra ? DibImageSize(page.width, 1, bits) + 10 : 0), 0);
    auto* bmi = reinterpret_cast<BITMAPINFO*>(info->data());
    if (bits == 1 || bits == 24) {
        if (!readBits(page, bits, bmi, rows->data()))
            return 0;
        // readBits clears the header, so these two fields can be filled in only after it.
        bmi->bmiHeader.biClrUsed = DWORD(entries);
        bmi->bmiHeader.biSizeImage = image;
        return image;
    }
    // 4 and 8 bits: the 24-bit rows, each pixel the nearest table colour.
    std::vector<uint8_t> full(DibImageSize(page.width, page.height, 24));
    // The 24-bit read gets a header of its own, since info has to describe the 4 or 8 bit result.
    std::vector<uint8_t> scratch(sizeof(BITMAPINFO) + 8);
    if (!readBits(page, 24, reinterpret_cast<BITMAPINFO*>(scratch.data()), full.data()))
        return 0;
    const std::vector<RGBQUAD>& table = standardTable(bits);
    bmi->bmiHeader = BITMAPINFOHEADER{40, page.width, page.height,    1, WORD(bits), BI_RGB, image,
                                      0,  0,          DWORD(entries), 0};
    std::memcpy(info->data() + 40, table.data(), table.size() * 4);
    const size_t inStride = DibImageSize(page.width, 1, 24),
                 outStride = DibImageSize(page.width, 1, bits);
    // Remembers the index found for each colour, so the table search runs once per distinct colour
    // and not once per pixel.
    std::unordered_map<uint32_t, BYTE> seen;
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) {
            const uint8_t* p = full.data() + size_t(y) * inStride + size_t(x) * 3;
            const uint32_t key = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
            auto it = seen.find(key);
            const BYTE index =
                it != seen.end() ? it->second : (seen[key] = nearestIndex(table, p[2], p[1], p[0]));
            uint8_t* o = rows->data() + size_t(y) * outStride;
            // Two pixels share a byte at 4 bits, the left one in the high half: indices 3 and 12
            // give 0x3C. The OR relies on the rows having been zeroed above.
            if (bits == 8)
                o[x] = index;
            else
                o[x / 2] |= BYTE(x % 2 ? index : index << 4);
        }
    return image;
}

std::vector<uint8_t> DibToRgbTopDown(const uint8_t* bits, uint32_t imageBytes, int width,
                                     int height) {
    std::vector<uint8_t> out;
    const size_t stride = DibImageSize(width, 1, 24);
    // Also catches a failed GetBitmapDib, whose 0 bytes are less than any image needs.
    if (!bits || width <= 0 || height <= 0 || stride * size_t(height) > imageBytes)
        return out;
    out.resize(size_t(width) * 3 * size_t(height));
    for (int y = 0; y < height; ++y) {
        // The last stored row is the top of the picture: with height 3, output row 0 comes from
        // stored row 2. The input stride includes padding, the output has none.
        const uint8_t* in = bits + size_t(height - 1 - y) * stride;
        uint8_t* o = out.data() + size_t(y) * width * 3;
        for (int x = 0; x < width; ++x) {
            o[3 * x] = in[3 * x + 2];
            o[3 * x + 1] = in[3 * x + 1];
            o[3 * x + 2] = in[3 * x];
        }
    }
    return out;
}

void MakePageFileName(const char* outputPath, char* pageName, uint32_t page) {
    const std::string path = outputPath ? outputPath : "";
    std::string name = path;
    if (page >= 2) {
        // The '.' that starts the extension of the file name itself.
        size_t dot = std::string::npos;
        for (size_t i = 0; i < path.size(); ++i) {
            // The second byte of a GBK character can have the value of a backslash, so the pair is
            // stepped over whole; otherwise it could pass for a separator.
            if (vplat::isGbkLeadByte(static_cast<unsigned char>(path[i])) && i + 1 < path.size())
                ++i;
            else if (path[i] == '\\' || path[i] == '/')
                dot = std::string::npos;
            else if (path[i] == '.')
                dot = i;
        }
        // A separator clears any dot seen before it, so "a.b\job" for page 3 becomes
        // "a.b\job_003", while "job.v1.tif" becomes "job.v1_003.tif".
        const std::string base = dot == std::string::npos ? path : path.substr(0, dot);
        const std::string ext = dot == std::string::npos ? "" : path.substr(dot);
        char number[16];
        // Three digits are a minimum: page 1000 gives "_1000". The largest 32-bit page needs 12
        // bytes with its terminator.
        std::snprintf(number, sizeof number, "_%03u", page);
        name = base + number + ext;
    }
    vplat::gbkCopyCut(name, pageName, MAX_PATH);
}

bool DrawPageForImage(const char* pageFile, bool colour, PageBitmap* page) {
    const std::unique_ptr<EnhMetaFile> emf = EnhMetaFile::open(pageFile);
    int width = 0, height = 0;
    if (!emf || !GetEmfPixelSize(emf.get(), &width, &height))
        return false;
    // One side over its limit is enough to replace both.
    if (width > 4999 || height > 5999)
        DefaultPageSize(&width, &height);
    // For 1000 x 1400 the drawing is 960 x 1344 and the bitmap 1008 x 1392. The margin m is 24, so
    // the rectangle runs from 24 to 984 and from 24 to 1368. Both borders derive from the width,
    // which keeps them even on all sides.
    const int w = int(0.96 * width), h = int(0.96 * height);
    const int W = int(1.05 * w), H = int(h + 0.05 * w);
    if (!CreatePageBitmap(W, H, page, colour))
        return false;
    // A new bitmap is not white by itself, and a metafile paints only its own marks, so the
    // background has to be filled before playing.
    ClearPageBitmap(*page);
    const int m = int(0.025 * w);
    const RECT rect{m, m, W - m, H - m};
    PlayEnhMetaFile(page->dc, emf.get(), &rect);
    return true;
}
