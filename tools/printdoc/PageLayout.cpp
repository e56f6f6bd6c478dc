/*
 * Prints a PDF by letting pdftoppm turn it into PNG files and stretching each over a printer page.
 * printPdf makes the folder, runs the conversion, sorts the results and sends each through
 * onePage, which puts drawImage between StartPage and EndPage. Starting, ending or aborting the
 * job is left to the caller, who learns of a failure by the result -1.
 */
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

// The image's page drawn into the rectangle; false when it cannot be.
bool drawImage(HDC dc, const imagekit::Image& image, const RECT& to) {
    HGLOBAL dib = image.copyToHandle();
    if (!dib)
        return false;
    const auto* info = static_cast<const BITMAPINFO*>(::GlobalLock(dib));
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // Up to 8 bits per pixel a colour table precedes the pixels, and biClrUsed 0 stands for a full
    // one. At 8 bits that is 256 entries, so with a 40-byte header the pixels begin at byte 1064.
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

// The chain stops at the first failure: if drawing fails, EndPage is not called and the page stays
// open until the caller aborts the job.
bool onePage(HDC dc, const std::function<bool()>& draw) {
    return ::StartPage(dc) > 0 && draw() && ::EndPage(dc) > 0;
}

}  // namespace

int printPdf(HDC dc, const std::string& path) {
    const std::string folder = vplat::makeTempDir("pdf");
    if (folder.empty())
        return -1;
    const std::string osFolder = vplat::osPath(folder);
    // Starts as a failure, so that success needs an exit code of 0 from the process.
    DWORD exit = 1;
    const bool ran = vplat::startProcess(
        "pdftoppm",
        {"-rx", std::to_string(int(kPdfDpiX)), "-ry", std::to_string(int(kPdfDpiY)), "-gray",
         "-png", vplat::osPath(path), osFolder + "/page"},
        true, &exit);
    std::vector<std::string> rasters;
    // With an error code, a folder that cannot be opened gives an empty list instead of an
    // exception, and the result becomes -1.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(osFolder, ec))
        rasters.push_back(entry.path().string());
    // pdftoppm numbers its pages with as many digits as the last one needs.
    std::sort(rasters.begin(), rasters.end());
    // From here pages is both count and state: 0 means ready to print, and -1 makes the loop below
    // stop at its first raster, so leftovers of a failed conversion are not printed.
    int pages = ran && exit == 0 && !rasters.empty() ? 0 : -1;
    const Page page = pageOf(dc);
    for (const std::string& raster : rasters) {
        imagekit::Image image;
        if (pages < 0 || !image.load(raster, imagekit::TypePng) || !onePage(dc, [&] {
                // Width and height are scaled separately, which evens out the unequal resolutions
                // of the raster but does not keep its proportions on a page of another shape.
                return drawImage(dc, image, RECT{0, 0, page.width, page.height});
            })) {
            pages = -1;
            break;
        }
        ++pages;
    }
    // The loop leaves by break rather than return, so the folder is removed after a failed page as
    // well.
    std::filesystem::remove_all(osFolder, ec);
    return pages;
}

}  // namespace printdoc
