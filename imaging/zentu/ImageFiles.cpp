// Zentu's file exports: opening every supported format (the JPEG-in-TIFF
// variant through dunmere), saving one page or a multi-page TIFF, and the
// size and resolution of a handle.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "imaging/dunmere/Dunmere.h"
#include "imaging/zentu/LastErrorText.h"
#include "imaging/zentu/Zentu.h"
#include "platform/imagekit/ImageKit.h"
#include "platform/win32/Folders.h"
#include "platform/win32/Paths.h"
#include "platform/win32/TempFiles.h"

namespace zentu {

namespace {

constexpr char kUnknownFormat[] = "Unknown or wrong format";
constexpr char kHandleNull[] = "image handle is null";
constexpr char kInfoNull[] = "image info is null";
constexpr char kCreateFailed[] = "failed to create file";

// The temporary JPEG of the JPEG-in-TIFF detour: a new file of a unique
// name in the system's temporary folder, so that two processes never share
// it, removed when done.
class TempJpeg {
  public:
    // Both paths stay empty when the folder or the name cannot be had, and ok() reports that.
    // GetTempFileNameA with a zero number creates the file itself, which reserves the name.
    TempJpeg() {
        char folder[MAX_PATH + 1] = {};
        char name[MAX_PATH + 1] = {};
        const DWORD n = GetTempPathA(sizeof(folder), folder);
        // GetTempPathA returns the length it needs when the buffer is too small, hence the upper
        // bound.
        if (n == 0 || n >= sizeof(folder) || !GetTempFileNameA(folder, "Zentu_Temp", 0, name))
            return;
        systemPath_ = name;
        osPath_ = vplat::osPath(systemPath_);
    }
    ~TempJpeg() {
        if (!osPath_.empty())
            ::unlink(osPath_.c_str());
    }
    // A copy would unlink the same file a second time, possibly while the other object still uses
    // it.
    TempJpeg(const TempJpeg&) = delete;
    TempJpeg& operator=(const TempJpeg&) = delete;

    bool ok() const { return !osPath_.empty(); }
    const std::string& osPath() const { return osPath_; }
    const std::string& systemPath() const { return systemPath_; }

  private:
    // The same file in two spellings: systemPath_ goes to the JPEG and TIFF converters, osPath_ to
    // unlink and the kit.
    std::string systemPath_;
    std::string osPath_;
};

std::string lowerExtension(const char* path) {
    const std::string p(path);
    const size_t dot = p.find_last_of('.');
    std::string ext = dot == std::string::npos ? std::string() : p.substr(dot + 1);
    // tolower needs an unsigned char value; bytes of a multi-byte name may be negative as plain
    // char.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// The format of a file from its first two bytes (and, for 00 00, its
// extension); 0 when no row of the table matches.
int detectFormat(const unsigned char b[2], const char* path) {
    const auto is = [&](int x, int y) { return b[0] == x && b[1] == y; };
    if (is('B', 'M'))
        return ImageFormatBmp;
    if (is('G', 'I'))
        return ImageFormatGif;
    if (is(0xFF, 0xD8))
        return ImageFormatJpeg;
    if (is(0x89, 'P'))
        return ImageFormatPng;
    if (is(0, 0)) {
        // These two bytes open both icon and Targa files, so only the extension separates them;
        // page.TGA counts as Targa, page.dat as unknown.
        const std::string ext = lowerExtension(path);
        return ext == "ico" ? ImageFormatIco : ext == "tga" ? ImageFormatTga : 0;
    }
    if (is('I', 'I') || is('M', 'M'))
        return ImageFormatTiff;
    if (is(0x0A, 0x05))
        return ImageFormatPcx;
    if (is(0xD7, 0xCD) || is(0x01, 0x00))
        return ImageFormatWmf;
    if (is(0xFF, 0x4F))
        return ImageFormatJ2k;
    if (is('P', 'G'))
        return ImageFormatPgx;
    if (is('P', '5') || is('P', '6'))
        return ImageFormatPnm;
    if (is(0x59, 0xA6))
        return ImageFormatRas;
    return 0;
}

// The kit's type for a save format; 0 for a format that is never saved.
int saveType(unsigned format) {
    switch (format) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
        case 8:
        case 11:
        case 14:
        case 15:
        case 16:
            return static_cast<int>(format);
        case 17:
            return ImageFormatJpeg;
        default:
            return 0;
    }
}

// The page as a new handle with its resolution and, at 1 bit, palette entry
// 0 black. NULL when memory runs out.
DibHandle pageHandle(const imagekit::Image& page) {
    DibHandle h = page.copyToHandle();
    if (!h)
        return nullptr;
    DibLock lock(h);
    BITMAPINFOHEADER* hdr = lock.header();
    hdr->biXPelsPerMeter = pixelsPerMetreFromDpi(page.getXDpi());
    hdr->biYPelsPerMeter = pixelsPerMetreFromDpi(page.getYDpi());
    if (hdr->biBitCount == 1 && lock.palette()[0].rgbBlue == 255) {
        // White first: invert palette and bits so that the picture stays and
        // entry 0 becomes black (both reserved bytes end up 255).
        uint8_t* p = reinterpret_cast<uint8_t*>(lock.palette());
        // Covers the two 4-byte palette entries and the bits directly behind them. Colour bytes of
        // 255 turn into 0 as each set bit turns clear, so a pixel that pointed at black entry 1
        // now points at black entry 0.
        const size_t n = 8 + size_t(hdr->biSizeImage);
        imagekit::invertBytes(p, p, n);
    }
    return h;
}

// Clearing each slot keeps the caller from finding handles that are already freed.
void freeStored(DibHandle* handles, int count) {
    for (int i = 0; i < count; ++i) {
        if (handles[i])
            GlobalFree(handles[i]);
        handles[i] = nullptr;
    }
}

// Reports opening apart from reading, so that the caller can tell a file it cannot open from one
// shorter than two bytes.
bool readFirstTwoBytes(const char* path, unsigned char out[2], bool& opened) {
    FILE* f = std::fopen(vplat::osPath(path).c_str(), "rb");
    opened = f != nullptr;
    if (!f)
        return false;
    const size_t n = std::fread(out, 1, 2, f);
    std::fclose(f);
    return n == 2;
}

// A kit image of a handle with the record's save values; NULL (and the
// kit's text in error) when the kit does not take the handle.
std::unique_ptr<imagekit::Image> pageFromHandle(DibHandle h, const ImageFileInfo& info,
                                                std::string* error) {
    auto page = std::make_unique<imagekit::Image>();
    if (!page->createFromHandle(h)) {
        // A caller with its own wording passes no error string, as the multi-page save does.
        if (error)
            *error = page->getLastError();
        return nullptr;
    }
    page->setEncodeOption(info.encodeOption);
    page->setJpegQuality(info.jpegQuality);
    return page;
}

}  // namespace

}  // namespace zentu

using namespace zentu;

// Picks a format, decodes the first page and then, room permitting, each further page into its own
// new handle. Returns the number of handles stored, which the caller then owns, or -1. A failure
// on a later page releases the earlier ones, so -1 never leaves handles behind.
extern "C" ZENTU_API int ZTUOpenImageFile(const char* path, ImageFileInfo* info, DibHandle* handles,
                                          int maxHandles) {
    // The caller's array is written only when there is one to write.
    if (!handles) {
        setLastError(kHandleNull);
        return -1;
    }
    if (maxHandles <= 0) {
        setLastError("分配的图像句柄数组小于图像页数");
        return -1;
    }
    unsigned char head[2] = {0, 0};
    bool opened = false;
    // A null path skips the read and leaves opened false, so it ends in the message below.
    const bool twoBytes = path && readFirstTwoBytes(path, head, opened);
    if (!opened) {
        setLastError("failed to open file");
        return -1;
    }
    std::string decodePath = vplat::osPath(path);
    int format;
    // Lives until the function returns, because the later pages are loaded from the temporary file
    // as well.
    std::unique_ptr<TempJpeg> temp;
    // This variant is checked ahead of the signature table, and from here on it counts as a JPEG,
    // also in info->format.
    if (IsDunmere(path)) {
        temp = std::make_unique<TempJpeg>();
        if (!temp->ok() || !ConvertTifftoJpeg(path, temp->systemPath().c_str())) {
            setLastError("open kofax tiff image fail");
            return -1;
        }
        decodePath = temp->osPath();
        format = ImageFormatJpeg;
    } else {
        format = twoBytes ? detectFormat(head, path) : 0;
        if (format == 0) {
            setLastError(kUnknownFormat);
            return -1;
        }
    }
    imagekit::Image first(decodePath, format);
    if (!first.isValid()) {
        setLastError(first.getLastError());
        return -1;
    }
    const int pages = first.getNumFrames() < 2 ? 1 : first.getNumFrames();
    // pageCount is the total in the file, which can exceed the number of handles returned.
    if (info) {
        info->format = static_cast<uint16_t>(format);
        info->encodeOption = first.getEncodeOption();
        info->jpegQuality = first.getJpegQuality();
        info->pageCount = pages;
    }
    handles[0] = pageHandle(first);
    if (!handles[0]) {
        setLastError("failed to allocate memory");
        return -1;
    }
    // One slot or one page ends the work here; with a single slot, pageCount alone tells of
    // further pages.
    if (maxHandles <= 1 || pages == 1)
        return 1;
    int n = pages;
    // Too few slots is not a failure: 5 pages with 3 slots store 3 handles and return 3, with the
    // message set as a notice.
    if (pages > maxHandles) {
        n = maxHandles;
        setLastError("分配的图像句柄数组小于图像页数");
    }
    for (int i = 1; i < n; ++i) {
        imagekit::Image page;
        page.setFrame(i);
        // Each page keeps its own resolution: a fax mixing fine and normal
        // pages keeps the aspect of each.
        if (!page.load(decodePath, format)) {
            setLastError(page.getLastError());
            // Frees slots 0 to i - 1; slot i has not been filled yet.
            freeStored(handles, i);
            return -1;
        }
        handles[i] = pageHandle(page);
        if (!handles[i]) {
            setLastError("failed to allocate memory");
            freeStored(handles, i);
            return -1;
        }
    }
    return n;
}

extern "C" ZENTU_API int ZTUSaveImageToFile(DibHandle image, const char* path,
                                            const ImageFileInfo* info) {
    // Cleared first, so a text found after a return of 0 belongs to this call.
    clearLastError();
    if (!image) {
        setLastError(kHandleNull);
        return 0;
    }
    if (!info) {
        setLastError(kInfoNull);
        return 0;
    }
    std::string error;
    std::unique_ptr<imagekit::Image> page = pageFromHandle(image, *info, &error);
    if (!page) {
        setLastError(error.c_str());
        return 0;
    }
    const int type = saveType(info->format);
    if (type == 0) {
        setLastError(kUnknownFormat);
        return 0;
    }
    if (!path) {
        setLastError(kCreateFailed);
        return 0;
    }
    // Saved in two steps: the kit writes a JPEG to the temporary file, then the converter makes
    // the TIFF at path from it. temp removes its file on either return.
    if (info->format == ImageFormatJpegInTiff) {
        TempJpeg temp;
        if (!temp.ok() || !page->save(temp.osPath(), ImageFormatJpeg) ||
            !ConvertJpegtoTiff(path, temp.systemPath().c_str())) {
            setLastError("save kofax tiff image fail");
            return 0;
        }
        return 1;
    }
    // The kit replaces the file only once the new one is whole.
    if (!page->save(vplat::osPath(path), type)) {
        setLastError(page->getLastError());
        return 0;
    }
    return 1;
}

// Reads info->pageCount handles, so the array must hold at least that many. All pages are turned
// into kit images before the encoder writes, so one bad handle ends the call with no file touched.
extern "C" ZENTU_API int ZTUSaveMultiImageToFile(const DibHandle* handles, const char* path,
                                                 const ImageFileInfo* info) {
    clearLastError();
    if (!handles) {
        setLastError(kHandleNull);
        return 0;
    }
    if (!info) {
        setLastError(kInfoNull);
        return 0;
    }
    if (info->format != ImageFormatTiff) {
        setLastError("Multipage Encode, Unsupported operation for this format");
        return 0;
    }
    std::vector<std::unique_ptr<imagekit::Image>> pages;
    for (int i = 0; i < info->pageCount; ++i) {
        pages.push_back(pageFromHandle(handles[i], *info, nullptr));
        if (!pages.back()) {
            setLastError("wrong image handle");
            return 0;
        }
    }
    // These pointers borrow from pages, which must stay alive until saveAll is done.
    std::vector<imagekit::Image*> list;
    for (auto& p : pages) list.push_back(p.get());
    if (!path) {
        setLastError(kCreateFailed);
        return 0;
    }
    imagekit::Image encoder;
    encoder.setEncodeOption(info->encodeOption);
    encoder.setJpegQuality(info->jpegQuality);
    if (!encoder.saveAll(vplat::osPath(path), list.data(), static_cast<int>(list.size()),
                         ImageFormatTiff)) {
        // A failed write gets the fixed file text; other failures keep the kit's own.
        setLastError(encoder.writeFailed() ? kCreateFailed : encoder.getLastError());
        return 0;
    }
    return 1;
}

extern "C" ZENTU_API int ZTUGetImgInfo(DibHandle image, ImageInfo* info) {
    clearLastError();
    DibLock lock(image);
    if (!lock.locked()) {
        setLastError(kHandleNull);
        return 0;
    }
    if (!info) {
        setLastError(kInfoNull);
        return 0;
    }
    const BITMAPINFOHEADER* hdr = lock.header();
    info->bitsPerPixel = hdr->biBitCount;
    info->height = hdr->biHeight;
    info->width = hdr->biWidth;
    // Rounds to whole dpi: 7874 pixels per metre give 200.4996 before the cast, so 200.
    info->xDpi = dpiFromPixelsPerMetre(hdr->biXPelsPerMeter);
    info->yDpi = dpiFromPixelsPerMetre(hdr->biYPelsPerMeter);
    return 1;
}

// Changes the two resolution fields in place and nothing else; size and depth in info are ignored.
// 300 dpi is stored as 11811 and read back by ZTUGetImgInfo as 300.
extern "C" ZENTU_API int ZTUSetImgInfo(DibHandle image, const ImageInfo* info) {
    clearLastError();
    DibLock lock(image);
    if (!lock.locked()) {
        setLastError(kHandleNull);
        return 0;
    }
    if (!info) {
        setLastError(kInfoNull);
        return 0;
    }
    lock.header()->biXPelsPerMeter = pixelsPerMetreFromDpi(info->xDpi);
    lock.header()->biYPelsPerMeter = pixelsPerMetreFromDpi(info->yDpi);
    return 1;
}
