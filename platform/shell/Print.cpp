// The shell's print verb: a picture or a plain text file, the kinds the
// shell can lay out itself, is printed on the print system's default printer
// as one job named after the file. Other files have no print association.
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiColour.h"
#include "platform/gdi/GdiMapping.h"
#include "platform/imagekit/ImageKit.h"
#include "platform/shell/Shell.h"
#include "platform/spool/PrinterDc.h"
#include "platform/spool/Spool.h"
#include "platform/win32/Files.h"
#include "platform/win32/Gbk.h"
#include "platform/win32/Paths.h"

namespace {

// Pixels of the printed page left blank around a text.
constexpr int kTextMargin = 150;
// Ten points at the printer's 300 dpi.
constexpr int kTextHeight = 42;
// A tab gives this many blanks wherever it stands; it does not move to a tab stop.
constexpr int kTabWidth = 4;

HINSTANCE result(int code) {
    return reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(code));
}

// Ignores the case of ASCII letters, so "A.TXT" ends with ".txt". The dot cannot be half of a
// double-byte character, as GBK trail bytes start at 0x40.
bool endsWith(const std::string& path, const char* tail) {
    const size_t n = std::strlen(tail);
    return path.size() >= n && strcasecmp(path.c_str() + path.size() - n, tail) == 0;
}

// The image kit's type of a picture file, 0 for any other file.
int pictureType(const std::string& path) {
    struct Kind {
        const char* tail;
        int type;
    };
    // The name alone decides; the content is not looked at here.
    for (const Kind& k : {Kind{".bmp", imagekit::TypeBmp}, Kind{".gif", imagekit::TypeGif},
                          Kind{".jpg", imagekit::TypeJpeg}, Kind{".jpeg", imagekit::TypeJpeg},
                          Kind{".png", imagekit::TypePng}, Kind{".tif", imagekit::TypeTiff},
                          Kind{".tiff", imagekit::TypeTiff}, Kind{".ico", imagekit::TypeIco},
                          Kind{".pcx", imagekit::TypePcx}, Kind{".tga", imagekit::TypeTga}})
        if (endsWith(path, k.tail))
            return k.type;
    return 0;
}

// Deletes the printer DC on every way out of printFile once it has been created.
struct DcDeleter {
    void operator()(HDC dc) const { ::DeleteDC(dc); }
};
using PrinterDc = std::unique_ptr<std::remove_pointer_t<HDC>, DcDeleter>;

// One page of the picture at its own resolution, made smaller (aspect kept)
// when it does not fit the printable area.
bool printPicturePage(HDC dc, const imagekit::Bitmap& page) {
    const int deviceDpi = ::GetDeviceCaps(dc, LOGPIXELSX);
    const int pageWidth = ::GetDeviceCaps(dc, HORZRES);
    const int pageHeight = ::GetDeviceCaps(dc, VERTRES);
    // Picture pixels become printer dots: 600 pixels at 150 dpi are 1200 dots on a 300 dpi device.
    // A resolution of 0 counts as 1, which keeps the division defined.
    double width = page.width * static_cast<double>(deviceDpi) / std::max(page.xDpi, 1);
    double height = page.height * static_cast<double>(deviceDpi) / std::max(page.yDpi, 1);
    // The 1.0 stops a small picture from being enlarged. One factor serves both sides: 4000 by
    // 2000 dots on a page of 2000 by 3000 gives 0.5, so 2000 by 1000.
    const double fit = std::min({1.0, pageWidth / width, pageHeight / height});
    // Header and colours share one block because GDI expects the colour table right after the
    // header. A picture without a palette leaves just the header.
    std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + page.palette.size() * sizeof(RGBQUAD));
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = page.width;
    // A positive height tells GDI that the rows in page.bits run from the bottom up.
    header->biHeight = page.height;
    header->biPlanes = 1;
    header->biBitCount = static_cast<WORD>(page.bitCount);
    header->biCompression = BI_RGB;
    std::copy(page.palette.begin(), page.palette.end(),
              reinterpret_cast<RGBQUAD*>(info.data() + sizeof(BITMAPINFOHEADER)));
    // The chain stops at the first failing call, so a page that could not be drawn is not ended;
    // false then makes printFile abort the job.
    return ::StartPage(dc) > 0 &&
           ::StretchDIBits(dc, 0, 0, static_cast<int>(width * fit), static_cast<int>(height * fit),
                           0, 0, page.width, page.height, page.bits.data(),
                           reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS,
                           SRCCOPY) != 0 &&
           ::EndPage(dc) > 0;
}

bool printPicture(HDC dc, const std::string& osPath, int type) {
    imagekit::Image first(osPath, type);
    if (!first.isValid())
        return false;
    // A count below 1 still prints the first frame. Each later frame is loaded from the file into
    // an Image of its own, with its number set before load, and takes a page of its own.
    const int frames = std::max(1, first.getNumFrames());
    for (int f = 0; f < frames; ++f) {
        imagekit::Image other;
        if (f > 0) {
            other.setFrame(f);
            if (!other.load(osPath, type))
                return false;
        }
        if (!printPicturePage(dc, (f == 0 ? first : other).page()))
            return false;
    }
    return true;
}

// The text's lines, tabs made blanks, each cut where it would pass the
// width (never inside a double-byte character).
std::vector<std::string> textLines(HDC dc, const std::string& text, int width) {
    std::vector<std::string> lines;
    std::string line;
    // Measures with the font selected in dc at that moment, so printText selects its font before
    // it asks for the lines.
    const auto fits = [&](const std::string& s) {
        SIZE size{};
        ::GetTextExtentPoint32A(dc, s.c_str(), static_cast<int>(s.size()), &size);
        return size.cx <= width;
    };
    // i runs one past the last byte so that a last line without a newline is kept too. "a\nb"
    // gives two lines, "a\n" one, "\n" one empty line and an empty text none.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n') {
            if (i < text.size() || !line.empty())
                lines.push_back(line);
            line.clear();
            continue;
        }
        // Dropped, so that files with CR LF and with LF alone give the same lines.
        if (text[i] == '\r')
            continue;
        // A lead byte at the very end of the text has no partner and is taken as a single byte.
        const size_t n =
            vplat::isGbkLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2
                                                                                             : 1;
        const std::string piece = text[i] == '\t' ? std::string(kTabWidth, ' ') : text.substr(i, n);
        // The loop adds the last step itself, so a double-byte character moves i on by 2 in all.
        i += n - 1;
        // Only a line that holds something is broken off. A piece wider than the page therefore
        // gets a line to itself and no empty line is put before it.
        if (!line.empty() && !fits(line + piece)) {
            lines.push_back(line);
            line.clear();
        }
        line += piece;
    }
    return lines;
}

bool readText(const std::string& path, std::string* text) {
    FILE* f = vplat::openFile(path, "rb");
    if (!f)
        return false;
    char chunk[65536];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) text->append(chunk, n);
    const bool read = !std::ferror(f);
    std::fclose(f);
    return read;
}

bool printText(HDC dc, const std::string& path) {
    std::string text;
    if (!readText(path, &text))
        return false;
    // A negative height asks for characters of that size; a positive one would mean the line cell
    // with its inner leading.
    HFONT font =
        ::CreateFontA(-kTextHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "宋体");
    HGDIOBJ old = ::SelectObject(dc, font);
    TEXTMETRICA tm{};
    ::GetTextMetricsA(dc, &tm);
    // At least 1, as perPage divides by it.
    const int lineHeight = std::max(1, static_cast<int>(tm.tmHeight + tm.tmExternalLeading));
    const int width = ::GetDeviceCaps(dc, HORZRES) - 2 * kTextMargin;
    const int perPage = std::max(1, (::GetDeviceCaps(dc, VERTRES) - 2 * kTextMargin) / lineHeight);
    const std::vector<std::string> lines = textLines(dc, text, width);
    // Holds the result and also ends both loops on a failure, so control still reaches the release
    // of the font. With 60 lines a page, 130 lines start pages at 0, 60 and 120.
    bool printed = true;
    // An empty file is one blank page.
    for (size_t first = 0; printed && (first == 0 || first < lines.size()); first += perPage) {
        printed = ::StartPage(dc) > 0;
        for (size_t i = first; printed && i < std::min(lines.size(), first + perPage); ++i)
            ::TextOutA(dc, kTextMargin, kTextMargin + static_cast<int>(i - first) * lineHeight,
                       lines[i].c_str(), static_cast<int>(lines[i].size()));
        printed = printed && ::EndPage(dc) > 0;
    }
    ::SelectObject(dc, old);
    ::DeleteObject(font);
    return printed;
}

}  // namespace

// Draws pages only: the caller must have started the document, and ends or aborts it afterwards. A
// null file or one of another kind gives false before any page is started.
bool vplat::printLayout(HDC dc, LPCSTR file) {
    const int type = file ? pictureType(file) : 0;
    if (!type && !(file && endsWith(file, ".txt")))
        return false;
    return type ? printPicture(dc, vplat::osPath(file), type) : printText(dc, file);
}

HINSTANCE vplat::printFile(LPCSTR file) {
    if (!file || !*file)
        return result(SE_ERR_FNF);
    // Known by its kind first, as an association is.
    const int type = pictureType(file);
    // A missing "a.doc" therefore gives SE_ERR_NOASSOC, a missing "a.txt" SE_ERR_FNF.
    if (!type && !endsWith(file, ".txt"))
        return result(SE_ERR_NOASSOC);
    const std::string osPath = vplat::osPath(file);
    struct stat st {};
    // A folder named like a text file is turned away here as well.
    if (::stat(osPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return result(SE_ERR_FNF);
    char printer[256] = {};
    // Holds the buffer's capacity going in; a call that fails, as without a default printer, is
    // reported as no association.
    DWORD size = sizeof printer;
    if (!GetDefaultPrinterA(printer, &size))
        return result(SE_ERR_NOASSOC);
    PrinterDc dc(::CreateDCA("WINSPOOL", printer, nullptr, nullptr));
    if (!dc)
        return result(SE_ERR_NOASSOC);
    DOCINFOA doc{};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = file;
    if (::StartDocA(dc.get(), &doc) <= 0)
        return result(0);
    const bool printed = vplat::printLayout(dc.get(), file);
    // AbortDoc drops the job, so pages drawn before the failure are not sent on as if the document
    // were whole.
    if (!printed) {
        ::AbortDoc(dc.get());
        return result(0);
    }
    // The job counts as printed only once EndDoc has taken it; 42 lies above 32 and so reads as
    // success, 0 as failure.
    return result(::EndDoc(dc.get()) > 0 ? 42 : 0);
}
