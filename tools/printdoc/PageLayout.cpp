#include "tools/printdoc/PageLayout.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiColour.h"
#include "platform/gdi/GdiMapping.h"
#include "platform/imagekit/ImageKit.h"
#include "platform/spool/PrinterDc.h"
#include "platform/win32/Files.h"
#include "platform/win32/Gbk.h"
#include "platform/win32/GlobalMemory.h"
#include "platform/win32/Paths.h"
#include "platform/win32/Process.h"
#include "platform/win32/TempFiles.h"

namespace printdoc {

namespace {

constexpr double kPdfDpiX = 204.0;
constexpr double kPdfDpiY = 196.0;

struct Page {
    int width = 0;
    int height = 0;
    int dpiX = 300;
    int dpiY = 300;
};

Page pageOf(HDC dc) {
    Page p;
    p.width = ::GetDeviceCaps(dc, HORZRES);
    p.height = ::GetDeviceCaps(dc, VERTRES);
    p.dpiX = std::max(1, ::GetDeviceCaps(dc, LOGPIXELSX));
    p.dpiY = std::max(1, ::GetDeviceCaps(dc, LOGPIXELSY));
    return p;
}

int typeOf(const std::string& path) {
    static const struct {
        const char* ext;
        int type;
    } kTypes[] = {
        {".bmp", imagekit::TypeBmp},   {".gif", imagekit::TypeGif}, {".jpg", imagekit::TypeJpeg},
        {".jpeg", imagekit::TypeJpeg}, {".png", imagekit::TypePng}, {".tif", imagekit::TypeTiff},
        {".tiff", imagekit::TypeTiff}, {".tga", imagekit::TypeTga}, {".pcx", imagekit::TypePcx},
        {".pnm", imagekit::TypePnm},   {".ppm", imagekit::TypePnm}, {".pgm", imagekit::TypePnm}};
    const size_t dot = path.rfind('.');
    const std::string ext = dot == std::string::npos ? "" : path.substr(dot);
    for (const auto& t : kTypes)
        if (vplat::gbkEqualsNoCase(ext, t.ext))
            return t.type;
    return imagekit::TypeUnknown;
}

// The image's page drawn into the rectangle; false when it cannot be.
bool drawImage(HDC dc, const imagekit::Image& image, const RECT& to) {
    HGLOBAL dib = image.copyToHandle();
    if (!dib)
        return false;
    const auto* info = static_cast<const BITMAPINFO*>(::GlobalLock(dib));
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const int colours =
        h.biBitCount <= 8 ? (h.biClrUsed ? int(h.biClrUsed) : 1 << h.biBitCount) : 0;
    const auto* bits = reinterpret_cast<const BYTE*>(info) + h.biSize + colours * 4;
    const int lines =
        ::StretchDIBits(dc, to.left, to.top, to.right - to.left, to.bottom - to.top, 0, 0,
                        h.biWidth, std::abs(h.biHeight), bits, info, DIB_RGB_COLORS, SRCCOPY);
    ::GlobalUnlock(dib);
    ::GlobalFree(dib);
    return lines > 0;
}

// At its own size, shrunk to the area when larger, centred in it.
RECT fitted(const imagekit::Image& image, const Page& page, int margin) {
    const int dpiX = image.getXDpi() > 0 ? image.getXDpi() : 96;
    const int dpiY = image.getYDpi() > 0 ? image.getYDpi() : 96;
    double w = double(image.page().width) * page.dpiX / dpiX;
    double h = double(image.page().height) * page.dpiY / dpiY;
    const double areaW = page.width - 2 * margin, areaH = page.height - 2 * margin;
    const double scale = std::min({1.0, areaW / w, areaH / h});
    w *= scale;
    h *= scale;
    const int left = int((page.width - w) / 2), top = int((page.height - h) / 2);
    return RECT{left, top, left + int(w), top + int(h)};
}

bool onePage(HDC dc, const std::function<bool()>& draw) {
    return ::StartPage(dc) > 0 && draw() && ::EndPage(dc) > 0;
}

std::string readAll(const std::string& path, bool* ok) {
    std::string bytes;
    FILE* f = vplat::openFile(path, "rb");
    *ok = f != nullptr;
    if (!f)
        return bytes;
    char block[4096];
    for (size_t n; (n = std::fread(block, 1, sizeof block, f)) > 0;) bytes.append(block, n);
    *ok = !std::ferror(f);
    std::fclose(f);
    return bytes;
}

// The text's lines as printed: tabs as four blanks, each line wrapped at
// the width without splitting a double-byte character; a form feed is a
// line of its own ("\f").
std::vector<std::string> layoutLines(HDC dc, const std::string& text, int width) {
    std::vector<std::string> out;
    std::string line;
    auto wrap = [&](std::string rest) {
        do {
            size_t fit = rest.size();
            SIZE size{};
            while (fit > 0 && ::GetTextExtentPoint32A(dc, rest.data(), int(fit), &size) &&
                   size.cx > width)
                fit = vplat::gbkSafeCut(rest, fit - 1);
            if (fit == 0)
                fit = std::min(rest.size(), vplat::isGbkLeadByte(rest[0]) ? size_t(2) : size_t(1));
            out.push_back(rest.substr(0, fit));
            rest.erase(0, fit);
        } while (!rest.empty());
    };
    for (size_t i = 0; i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : '\n';
        if (i < text.size() && vplat::isGbkLeadByte(static_cast<unsigned char>(c)) &&
            i + 1 < text.size()) {
            line += c;
            line += text[++i];
        } else if (c == '\n' || c == '\f') {
            if (i < text.size() || !line.empty())
                wrap(line);
            line.clear();
            if (c == '\f')
                out.push_back("\f");
        } else if (c == '\t') {
            line += "    ";
        } else if (c != '\r') {
            line += c;
        }
    }
    return out;
}

}  // namespace

int printPicture(HDC dc, const std::string& path) {
    const int type = typeOf(path);
    imagekit::Image image;
    if (!image.load(vplat::osPath(path), type))
        return -1;
    const Page page = pageOf(dc);
    const int frames = std::max(1, image.getNumFrames());
    for (int frame = 0; frame < frames; ++frame) {
        if (frame > 0) {
            image.setFrame(frame);
            if (!image.load(vplat::osPath(path), type))
                return -1;
        }
        if (!onePage(dc, [&] { return drawImage(dc, image, fitted(image, page, page.dpiX / 2)); }))
            return -1;
    }
    return frames;
}

int printText(HDC dc, const std::string& path) {
    bool ok = false;
    const std::string text = readAll(path, &ok);
    if (!ok)
        return -1;
    const Page page = pageOf(dc);
    const int margin = page.dpiX;
    HFONT font = ::CreateFontA(-(12 * page.dpiY / 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET,
                               0, 0, 0, 0, "宋体");
    HGDIOBJ old = ::SelectObject(dc, font);
    TEXTMETRICA tm{};
    ::GetTextMetricsA(dc, &tm);
    const int lineHeight = std::max(1, int(tm.tmHeight + tm.tmExternalLeading));
    const std::vector<std::string> lines = layoutLines(dc, text, page.width - 2 * margin);
    int pages = 0;
    size_t next = 0;
    bool failed = false;
    do {
        failed = !onePage(dc, [&] {
            for (int y = margin; next < lines.size() && y + lineHeight <= page.height - margin;
                 y += lineHeight) {
                const std::string& line = lines[next++];
                if (line == "\f")
                    break;
                ::TextOutA(dc, margin, y, line.data(), int(line.size()));
            }
            return true;
        });
        ++pages;
    } while (!failed && next < lines.size());
    ::SelectObject(dc, old);
    ::DeleteObject(font);
    return failed ? -1 : pages;
}

int printPdf(HDC dc, const std::string& path) {
    const std::string folder = vplat::makeTempDir("pdf");
    if (folder.empty())
        return -1;
    const std::string osFolder = vplat::osPath(folder);
    DWORD exit = 1;
    const bool ran = vplat::startProcess(
        "pdftoppm",
        {"-rx", std::to_string(int(kPdfDpiX)), "-ry", std::to_string(int(kPdfDpiY)), "-gray",
         "-png", vplat::osPath(path), osFolder + "/page"},
        true, &exit);
    std::vector<std::string> rasters;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(osFolder, ec))
        rasters.push_back(entry.path().string());
    // pdftoppm numbers its pages with as many digits as the last one needs.
    std::sort(rasters.begin(), rasters.end());
    int pages = ran && exit == 0 && !rasters.empty() ? 0 : -1;
    const Page page = pageOf(dc);
    for (const std::string& raster : rasters) {
        imagekit::Image image;
        if (pages < 0 || !image.load(raster, imagekit::TypePng) || !onePage(dc, [&] {
                return drawImage(dc, image, RECT{0, 0, page.width, page.height});
            })) {
            pages = -1;
            break;
        }
        ++pages;
    }
    std::filesystem::remove_all(osFolder, ec);
    return pages;
}

}  // namespace printdoc
