#include "platform/imagekit/ImageKit.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/imagekit/Codecs.h"

namespace imagekit {

namespace {

// The file's bytes, mapped read-only for the time of one decode.
class MappedFile {
  public:
    explicit MappedFile(const std::string& path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            opened_ = true;
            size_ = static_cast<size_t>(st.st_size);
            if (size_ > 0) {
                void* p = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
                if (p == MAP_FAILED) {
                    opened_ = false;
                    size_ = 0;
                } else {
                    data_ = static_cast<const uint8_t*>(p);
                }
            }
        }
        ::close(fd);
    }
    ~MappedFile() {
        if (data_)
            ::munmap(const_cast<uint8_t*>(data_), size_);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    bool opened() const { return opened_; }
    ByteView bytes() const { return ByteView(data_, size_); }

  private:
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    bool opened_ = false;
};

struct Codec {
    int type;
    DecodeFn decode;
    EncodeFn encode;
};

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

bool writeStream(FILE* stream, const std::vector<uint8_t>& bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size() &&
           std::fflush(stream) == 0;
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
    MappedFile file(path);
    if (!file.opened())
        return fail("cannot open the file");
    Decoded d;
    std::string error;
    if (frame_ < 0)
        return fail("page out of range");
    if (!codec->decode(file.bytes(), frame_, d, error))
        return fail(error.empty() ? std::string("cannot decode the file") : error);
    page_ = std::move(d.page);
    applyDefaultResolution(page_);
    type_ = type;
    frames_ = d.frames;
    encodeOption_ = d.encodeOption;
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
    hdr->biXPelsPerMeter = static_cast<LONG>(metricFromDpi(page_.xDpi));
    hdr->biYPelsPerMeter = static_cast<LONG>(metricFromDpi(page_.yDpi));
    if (!page_.palette.empty())
        std::memcpy(lock.palette(), page_.palette.data(), page_.palette.size() * 4);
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
    if (!b.allocate(hdr->biWidth, hdr->biHeight, hdr->biBitCount, error))
        return fail(error);
    if (!b.palette.empty())
        std::memcpy(b.palette.data(), lock.palette(), b.palette.size() * 4);
    std::memcpy(b.bits.data(), lock.bits(), b.bits.size());
    b.xDpi = dpiFromMetric(hdr->biXPelsPerMeter);
    b.yDpi = dpiFromMetric(hdr->biYPelsPerMeter);
    page_ = std::move(b);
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
    std::vector<uint8_t> bytes;
    std::string error;
    if (!codec->encode({&page_}, EncodeParams{encodeOption_, jpegQuality_}, bytes, error))
        return fail(error);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return fail("cannot create the file");
    const bool written = writeStream(f, bytes);
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed)
        return fail("cannot write the file");
    return true;
}

bool Image::encode(FILE* stream, Image* const* pages, int count, int type) {
    error_.clear();
    if (!stream || !pages || count <= 0)
        return fail("nothing to encode");
    if (type != TypeTiff)
        return fail("Multipage Encode, Unsupported operation for this format");
    std::vector<const Bitmap*> list;
    for (int i = 0; i < count; ++i) {
        if (!pages[i] || pages[i]->page_.empty())
            return fail("empty page in the list");
        list.push_back(&pages[i]->page_);
    }
    std::vector<uint8_t> bytes;
    std::string error;
    if (!encodeTiff(list, EncodeParams{encodeOption_, jpegQuality_}, bytes, error))
        return fail(error);
    if (!writeStream(stream, bytes))
        return fail("cannot write the file");
    return true;
}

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
    std::vector<uint8_t> out(size_t(b.width) * size_t(b.height));
    uint8_t* o = out.data();
    for (int32_t y = 0; y < b.height; ++y) {
        const uint8_t* row = b.topRow(y);
        for (int32_t x = 0; x < b.width; ++x) *o++ = greyOf(b.colourAt(row, x));
    }
    return out;
}

std::vector<uint8_t> rgbSamples(const Bitmap& b) {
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
