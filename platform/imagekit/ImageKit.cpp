/*
 * Turns image files into one in-memory page and back, and exchanges that page with global memory
 * blocks. A load finds the codec by format code, takes the file's bytes from a one-file cache
 * shared by the whole process, decodes the selected page and then replaces the object's state.
 * Saves run the other way: pages are encoded into a buffer, which goes to disk in one replacing
 * write. Public operations report failure as false plus a stored text. The sample helpers at the
 * end flatten any page for encoders that know no palettes.
 */
#include "platform/imagekit/ImageKit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/imagekit/Codecs.h"
#include "platform/win32/Files.h"

namespace imagekit {

namespace {

// A file's bytes, read into memory: a mapping would turn a file that another
// program cuts short while a page decodes into SIGBUS.
using FileBytes = std::vector<uint8_t>;

// The last file read is kept, so that opening page after page of one file
// (as a long fax is opened) does not read the whole file for every page. A
// file changed or replaced since is read anew: its device, inode, size and
// change times are compared on every load.
struct FileCache {
    // Guards the three fields below, which describe one file together and must change together.
    std::mutex mutex;
    std::string path;
    struct stat st {};
    // Handed out as shared ownership, so a decoder keeps its bytes alive even when another thread
    // puts a different file in the cache.
    std::shared_ptr<const FileBytes> bytes;
};

FileCache& fileCache() {
    static FileCache* cache = new FileCache;  // lives as long as the process
    return *cache;
}

// The change time is compared besides the modification time because a program can set the latter
// back after a rewrite, while the former still moves.
bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// Up to size bytes; fewer when the file was cut short meanwhile.
bool readUpTo(int fd, size_t size, FileBytes& out) {
    out.resize(size);
    size_t done = 0;
    // One read may return less than was asked, so the loop goes on until size is reached or the
    // file ends. With size 100 and reads of 60 and then 0, out ends up 60 bytes long and the
    // result is still true.
    while (done < size) {
        const ssize_t n = ::read(fd, out.data() + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    out.resize(done);
    return true;
}

// The bytes of a regular file; NULL when it does not open. Any thread.
std::shared_ptr<const FileBytes> readFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    // The lock is held through the read as well, so threads loading the same file at once read it
    // one time; loads of different files wait for each other here.
    FileCache& cache = fileCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    // The path alone proves nothing: the file was opened and its status taken first, so a replaced
    // file shows a different inode even under the same name.
    if (cache.bytes && cache.path == path && sameFile(cache.st, st)) {
        ::close(fd);
        return cache.bytes;
    }
    auto bytes = std::make_shared<FileBytes>();
    const bool read = readUpTo(fd, static_cast<size_t>(st.st_size), *bytes);
    ::close(fd);
    if (!read)
        return nullptr;
    // A short read is returned for the decoder to judge but not kept; the previous cache entry
    // stays.
    if (bytes->size() == static_cast<size_t>(st.st_size)) {
        cache.path = path;
        cache.st = st;
        cache.bytes = bytes;
    }
    return bytes;
}

struct Codec {
    int type;
    DecodeFn decode;
    EncodeFn encode;
};

// Codes without a row here, such as TypeUnknown and TypeWmf, have no codec and make codecFor
// return NULL.
constexpr Codec kCodecs[] = {
    {TypeBmp, decodeBmp, encodeBmp},    {TypeGif, decodeGif, encodeGif},
    {TypeJpeg, decodeJpeg, encodeJpeg}, {TypePng, decodePng, encodePng},
    {TypeIco, decodeIco, encodeIco},    {TypeTiff, decodeTiff, encodeTiff},
    {TypeTga, decodeTga, encodeTga},    {TypePcx, decodePcx, encodePcx},
    {TypeJ2k, decodeJ2k, encodeJ2k},    {TypePgx, decodePgx, encodePgx},
    {TypePnm, decodePnm, encodePnm},    {TypeRas, decodeRas, encodeRas},
};

const Codec* codecFor(int type) {
    for (const Codec& c : kCodecs) {
        if (c.type == type)
            return &c;
    }
    return nullptr;
}

// Encoded in memory and written through the kernel layer's replacing write,
// so a failed save leaves the old file as it was.
bool writeEncoded(const std::string& path, EncodeFn encode, const std::vector<const Bitmap*>& pages,
                  const EncodeParams& params, std::string& error, bool* writeFailed) {
    *writeFailed = false;
    std::vector<uint8_t> bytes;
    // Nothing on disk is touched until the encoder has succeeded; its own text is preferred over
    // the general one.
    if (!encode(pages, params, bytes, error)) {
        if (error.empty())
            error = "cannot encode the image";
        return false;
    }
    const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!vplat::atomicWriteOsFile(path, view)) {
        *writeFailed = true;
        error = "cannot write the file";
        return false;
    }
    return true;
}

// A page whose file gives no resolution: see the header, note 2.
void applyDefaultResolution(Bitmap& b) {
    if (b.xDpi <= 0 && b.yDpi > 0)
        b.xDpi = b.yDpi;
    if (b.yDpi <= 0 && b.xDpi > 0)
        b.yDpi = b.xDpi;
    if (b.xDpi <= 0) {
        b.xDpi = b.yDpi = b.bitCount == 1 ? 200 : 96;
    }
}

}  // namespace

Image::Image(const std::string& path, int type) {
    load(path, type);
}

bool Image::fail(const std::string& text) {
    error_ = text.substr(0, 255);
    return false;
}

void Image::setDpi(int x, int y) {
    page_.xDpi = x;
    page_.yDpi = y;
}

bool Image::load(const std::string& path, int type) {
    error_.clear();
    if (type == TypeWmf)
        return fail("WMF: metafiles are not supported");
    const Codec* codec = codecFor(type);
    if (!codec)
        return fail("unknown image type");
    const std::shared_ptr<const FileBytes> file = readFile(path);
    if (!file)
        return fail("cannot open the file");
    // Decoding goes into a local, so a failed load leaves the earlier page, type and page count in
    // place and changes only the error text.
    Decoded d;
    std::string error;
    if (frame_ < 0)
        return fail("page out of range");
    if (!codec->decode(ByteView(file->data(), file->size()), frame_, d, error))
        return fail(error.empty() ? std::string("cannot decode the file") : error);
    page_ = std::move(d.page);
    applyDefaultResolution(page_);
    type_ = type;
    frames_ = d.frames;
    encodeOption_ = d.encodeOption;
    // -1 means the decoder found no quality, which gives 90.
    jpegQuality_ = d.jpegQuality >= 0 ? static_cast<uint8_t>(d.jpegQuality) : 90;
    return true;
}

HGLOBAL Image::copyToHandle() const {
    if (page_.empty())
        return nullptr;
    HGLOBAL h = dibAllocate(page_.width, page_.height, page_.bitCount);
    if (!h)
        return nullptr;
    DibLock lock(h);
    BITMAPINFOHEADER* hdr = lock.header();
    // Rounded both ways, so common values survive the trip: 200 dpi becomes 7874 pixels per metre,
    // and 7874 * 0.0254 = 199.9996 rounds back to 200.
    hdr->biXPelsPerMeter = static_cast<LONG>(metricFromDpi(page_.xDpi));
    hdr->biYPelsPerMeter = static_cast<LONG>(metricFromDpi(page_.yDpi));
    if (!page_.palette.empty())
        std::memcpy(lock.palette(), page_.palette.data(), page_.palette.size() * 4);
    // A plain copy works only because page_.bits has the block's own layout: bottom-up rows padded
    // to 4 bytes.
    std::memcpy(lock.bits(), page_.bits.data(), page_.bits.size());
    return h;
}

bool Image::createFromHandle(HGLOBAL handle) {
    error_.clear();
    DibLock lock(handle);
    if (!lock.wellFormed())
        return fail("not a valid bitmap handle");
    const BITMAPINFOHEADER* hdr = lock.header();
    Bitmap b;
    std::string error;
    // The 1 x 1 allocation sets up the bit count and palette without reserving the full page; the
    // real size and bits are filled in below. A size above kMaxSide leaves error empty and gets
    // the general text.
    if (hdr->biWidth > kMaxSide || hdr->biHeight > kMaxSide ||
        !b.allocate(1, 1, hdr->biBitCount, error))  // the size itself is checked above
        return fail(error.empty() ? std::string("image size out of range") : error);
    b.width = hdr->biWidth;
    b.height = hdr->biHeight;
    if (!b.palette.empty())
        std::memcpy(b.palette.data(), lock.palette(), b.palette.size() * 4);
    b.bits.assign(lock.bits(), lock.bits() + b.stride() * size_t(b.height));
    b.xDpi = dpiFromMetric(hdr->biXPelsPerMeter);
    b.yDpi = dpiFromMetric(hdr->biYPelsPerMeter);
    page_ = std::move(b);
    // The page no longer comes from a file, so it has no format; encode option and JPEG quality
    // keep their values for the next save.
    type_ = TypeUnknown;
    frames_ = 1;
    return true;
}

bool Image::save(const std::string& path, int type) {
    error_.clear();
    if (page_.empty())
        return fail("no image to save");
    if (type == TypeWmf)
        return fail("WMF: metafiles are not supported");
    const Codec* codec = codecFor(type);
    if (!codec)
        return fail("unknown image type");
    std::string error;
    if (!writeEncoded(path, codec->encode, {&page_}, EncodeParams{encodeOption_, jpegQuality_},
                      error, &writeFailed_))
        return fail(error);
    return true;
}

bool Image::saveAll(const std::string& path, Image* const* pages, int count, int type) {
    error_.clear();
    if (!pages || count <= 0)
        return fail("nothing to encode");
    if (type != TypeTiff)
        return fail("Multipage Encode, Unsupported operation for this format");
    std::vector<const Bitmap*> list;
    for (int i = 0; i < count; ++i) {
        // One missing or empty page refuses the whole list before anything is encoded. The list
        // only borrows the pages, which must stay unchanged until the call returns.
        if (!pages[i] || pages[i]->page_.empty())
            return fail("empty page in the list");
        list.push_back(&pages[i]->page_);
    }
    std::string error;
    // No NULL check is needed, since type is TypeTiff here and the table has a row for it.
    if (!writeEncoded(path, codecFor(type)->encode, list, EncodeParams{encodeOption_, jpegQuality_},
                      error, &writeFailed_))
        return fail(error);
    return true;
}

// Looks at the palette, not the pixels: one coloured entry gives false even if no pixel uses it,
// and a 24-bit page is false even when it looks grey.
bool paletteIsGrey(const Bitmap& b) {
    if (b.bitCount == 24)
        return false;
    for (const RGBQUAD& c : b.palette) {
        if (c.rgbRed != c.rgbGreen || c.rgbGreen != c.rgbBlue)
            return false;
    }
    return true;
}

std::vector<uint8_t> greySamples(const Bitmap& b) {
    // Widened before multiplying, as sides of up to 1 << 20 would overflow 32 bits.
    std::vector<uint8_t> out(size_t(b.width) * size_t(b.height));
    uint8_t* o = out.data();
    for (int32_t y = 0; y < b.height; ++y) {
        const uint8_t* row = b.topRow(y);
        for (int32_t x = 0; x < b.width; ++x) *o++ = greyOf(b.colourAt(row, x));
    }
    return out;
}

std::vector<uint8_t> rgbSamples(const Bitmap& b) {
    // Three bytes a pixel with no row padding: a 5 x 2 page gives 30 bytes, where padded 24-bit
    // rows would take 32.
    std::vector<uint8_t> out(size_t(b.width) * size_t(b.height) * 3);
    uint8_t* o = out.data();
    for (int32_t y = 0; y < b.height; ++y) {
        const uint8_t* row = b.topRow(y);
        for (int32_t x = 0; x < b.width; ++x) {
            const RGBQUAD c = b.colourAt(row, x);
            *o++ = c.rgbRed;
            *o++ = c.rgbGreen;
            *o++ = c.rgbBlue;
        }
    }
    return out;
}

}  // namespace imagekit
