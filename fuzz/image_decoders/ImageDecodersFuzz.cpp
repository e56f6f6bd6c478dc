// Every decoder of the image kit on the bytes of a file. The first byte picks
// the decoder, the second the page; the rest is the file.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/support/FuzzSupport.h"
#include "platform/imagekit/Codecs.h"

namespace {

constexpr imagekit::DecodeFn kDecoders[] = {
    imagekit::decodeBmp, imagekit::decodeIco,  imagekit::decodeGif, imagekit::decodeJpeg,
    imagekit::decodePng, imagekit::decodeTiff, imagekit::decodeTga, imagekit::decodePcx,
    imagekit::decodeJ2k, imagekit::decodePgx,  imagekit::decodePnm, imagekit::decodeRas,
};
constexpr size_t kDecoderCount = sizeof kDecoders / sizeof kDecoders[0];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::InputReader in(data, size);
    const imagekit::DecodeFn decode = kDecoders[in.byte() % kDecoderCount];
    const int frame = in.byte() % 4;
    imagekit::Decoded out;
    std::string error;
    if (decode(imagekit::ByteView(in.rest(), in.restSize()), frame, out, error)) {
        // A page that decoded is whole.
        const imagekit::Bitmap& page = out.page;
        if (page.empty() || page.width <= 0 || page.height <= 0 ||
            page.bits.size() < page.stride() * size_t(page.height))
            std::abort();
    }
    return 0;
}
