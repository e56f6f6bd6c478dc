// JPEG 2000 code streams through openjp2, in memory both ways. Saved
// losslessly (reversible 5/3 wavelet), so a page comes back as it went.
#include <openjpeg.h>

#include <algorithm>
#include <cstring>

#include "platform/imagekit/Codecs.h"

namespace imagekit {

namespace {

// Decodes a JPEG 2000 code stream into a 1-, 8- or 24-bit page and encodes a page losslessly, with
// openjp2 working on memory through four stream callbacks. The callbacks share one Memory: data is
// set for reading, out for writing, and the skip and seek rules depend on which it is. decodeJ2k
// checks the tile count before openjp2 sees the file and the image size between header and decode,
// since each of those steps allocates. Both directions collect openjp2's first error text and
// release stream, codec and image before they report failure.
struct Memory {
    const uint8_t* data = nullptr;
    std::vector<uint8_t>* out = nullptr;
    uint64_t size = 0;
    uint64_t pos = 0;
};

// openjp2 expects -1, not 0, at the end of the data; a shorter count before that is a normal
// partial read.
OPJ_SIZE_T memRead(void* buf, OPJ_SIZE_T n, void* user) {
    auto* m = static_cast<Memory*>(user);
    if (m->pos >= m->size)
        return OPJ_SIZE_T(-1);
    const uint64_t k = std::min<uint64_t>(n, m->size - m->pos);
    std::memcpy(buf, m->data + m->pos, k);
    m->pos += k;
    return OPJ_SIZE_T(k);
}

// Grows the vector only when writing past its end, so openjp2 can seek back and overwrite earlier
// fields without losing what follows. size remembers the furthest byte written.
OPJ_SIZE_T memWrite(void* buf, OPJ_SIZE_T n, void* user) {
    auto* m = static_cast<Memory*>(user);
    if (m->pos + n > m->out->size())
        m->out->resize(m->pos + n);
    std::memcpy(m->out->data() + m->pos, buf, n);
    m->pos += n;
    m->size = std::max(m->size, m->pos);
    return n;
}

// Reading stops at the end of the data and reports the distance really moved: a skip of 50 with 20
// bytes left returns 20. Writing may move beyond the end, and the next memWrite fills the gap with
// zeros.
OPJ_OFF_T memSkip(OPJ_OFF_T n, void* user) {
    auto* m = static_cast<Memory*>(user);
    const int64_t target = int64_t(m->pos) + n;
    if (target < 0)
        return -1;
    if (!m->out && uint64_t(target) > m->size) {
        const OPJ_OFF_T moved = OPJ_OFF_T(m->size - m->pos);
        m->pos = m->size;
        return moved;
    }
    m->pos = uint64_t(target);
    return n;
}

OPJ_BOOL memSeek(OPJ_OFF_T n, void* user) {
    auto* m = static_cast<Memory*>(user);
    if (n < 0 || (!m->out && uint64_t(n) > m->size))
        return OPJ_FALSE;
    m->pos = uint64_t(n);
    return OPJ_TRUE;
}

// The stream keeps only a pointer to m and no function to free it, so m must outlive the stream.
// Returns null when the stream cannot be created.
opj_stream_t* makeStream(Memory& m, bool input) {
    opj_stream_t* s = opj_stream_create(1 << 16, input ? OPJ_TRUE : OPJ_FALSE);
    if (!s)
        return nullptr;
    opj_stream_set_user_data(s, &m, nullptr);
    opj_stream_set_user_data_length(s, m.size);
    opj_stream_set_read_function(s, memRead);
    opj_stream_set_write_function(s, memWrite);
    opj_stream_set_skip_function(s, memSkip);
    opj_stream_set_seek_function(s, memSeek);
    return s;
}

// Keeps the first message, as later ones tend to follow from it, and strips its line ends.
void onMessage(const char* text, void* user) {
    auto* e = static_cast<std::string*>(user);
    if (e->empty() && text) {
        *e = std::string("J2K: ") + text;
        while (!e->empty() && (e->back() == '\n' || e->back() == '\r')) e->pop_back();
    }
}

void quiet(const char*, void*) {}

// A sample of precision bits scaled to 0..255.
inline uint8_t toByte(int v, unsigned precision, bool isSigned) {
    // Moves signed samples up by half the range, so at 8 bits -128 becomes 0 and 127 becomes 255.
    if (isSigned)
        v += 1 << (precision - 1);
    // Scales with rounding: at 12 bits max is 4095, and 2048 gives (522240 + 2047) / 4095 = 128.
    // decodeJ2k admits at most 16 bits, which keeps the product within int.
    const int max = (1 << precision) - 1;
    v = std::clamp(v, 0, max);
    return precision == 8 ? uint8_t(v) : uint8_t((v * 255 + max / 2) / max);
}

}  // namespace

namespace {

uint32_t be32At(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// openjp2 allocates every tile's coding state from the size marker before it
// reads any data, so the tile count is checked against the file first: each
// tile needs at least its start-of-tile marker segment (12 bytes).
bool tilesFitTheFile(ByteView file) {
    if (file.size() < 42 || file[2] != 0xFF || file[3] != 0x51)
        return true;  // no size marker where it belongs: openjp2 refuses it
    // The sizes begin after the two markers, the segment length and a 2-byte field, 8 bytes in.
    // The last read ends at byte 40, inside the 42 checked above.
    const uint8_t* siz = file.data() + 8;
    const uint64_t xsiz = be32At(siz), ysiz = be32At(siz + 4);
    const uint64_t xtsiz = be32At(siz + 16), ytsiz = be32At(siz + 20);
    const uint64_t xtosiz = be32At(siz + 24), ytosiz = be32At(siz + 28);
    // These tests also keep the division below from a zero divisor and the subtractions from
    // wrapping.
    if (xtsiz == 0 || ytsiz == 0 || xtosiz >= xsiz || ytosiz >= ysiz)
        return true;  // openjp2 refuses these itself, before it allocates
    // Tiles across times tiles down, each rounded up: a width of 1000 with tiles of 256 gives 1255
    // / 256 = 4. A 4 by 4 grid then needs a file of at least 192 bytes.
    const uint64_t tiles =
        ((xsiz - xtosiz + xtsiz - 1) / xtsiz) * ((ysiz - ytosiz + ytsiz - 1) / ytsiz);
    return tiles <= file.size() / 12;
}

}  // namespace

bool decodeJ2k(ByteView file, int frame, Decoded& out, std::string& error) {
    if (frame != 0) {
        error = "J2K: page out of range";
        return false;
    }
    if (file.size() < 2 || file[0] != 0xFF || file[1] != 0x4F) {
        error = "J2K: not a code stream";
        return false;
    }
    if (!tilesFitTheFile(file)) {
        error = "J2K: more tiles than the file holds";
        return false;
    }
    Memory m{file.data(), nullptr, file.size(), 0};
    opj_codec_t* codec = opj_create_decompress(OPJ_CODEC_J2K);
    opj_stream_t* stream = makeStream(m, true);
    opj_image_t* image = nullptr;
    std::string text;
    opj_set_error_handler(codec, onMessage, &text);
    opj_set_warning_handler(codec, quiet, nullptr);
    opj_set_info_handler(codec, quiet, nullptr);
    opj_dparameters_t params;
    opj_set_default_decoder_parameters(&params);
    // Strict: a code stream cut short is an error, not a blurred page.
    bool ok = stream && opj_setup_decoder(codec, &params) &&
              opj_decoder_set_strict_mode(codec, OPJ_TRUE) &&
              opj_read_header(stream, codec, &image) && image;
    uint64_t w = 0, h = 0;
    if (ok) {
        // The image area may start away from the origin: x0 of 16 and x1 of 116 give a width of
        // 100.
        w = image->x1 - image->x0;
        h = image->y1 - image->y0;
        // Refuse before decoding: decoding allocates every component.
        ok = w > 0 && h > 0 && w <= uint64_t(kMaxSide) && h <= uint64_t(kMaxSide) &&
             image->numcomps >= 1 && fitsInFile(w * h * image->numcomps, file.size(), 4096);
        if (!ok)
            text = "J2K: image size out of range";
    }
    ok = ok && opj_decode(codec, stream, image) && opj_end_decompress(codec, stream);
    Bitmap b;
    if (ok) {
        const opj_image_comp_t* c = image->comps;
        // Two components are read as grey from the first one, and with more than three the extra
        // ones are ignored.
        const unsigned n = image->numcomps >= 3 ? 3 : 1;
        // The copy below uses one index for the components it reads, so each must have the full
        // picture size; subsampled colour is refused here.
        for (unsigned i = 0; i < n && ok; ++i) {
            ok = c[i].data && c[i].w == w && c[i].h == h && c[i].prec >= 1 && c[i].prec <= 16;
        }
        if (!ok)
            text = "J2K: components of other sizes are not supported";
        const bool mono = n == 1 && c[0].prec == 1 && !c[0].sgnd;
        if (ok && b.allocate(int64_t(w), int64_t(h), mono ? 1 : n == 3 ? 24 : 8, error)) {
            // A grey ramp as palette lets the scaled sample serve directly as the index.
            if (!mono && n == 1)
                for (unsigned i = 0; i < 256; ++i)
                    b.palette[i] = RGBQUAD{uint8_t(i), uint8_t(i), uint8_t(i), 0};
            if (mono)
                b.palette[1] = RGBQUAD{255, 255, 255, 0};
            for (uint64_t y = 0; y < h; ++y) {
                uint8_t* row = b.topRow(int32_t(y));
                for (uint64_t x = 0; x < w; ++x) {
                    const size_t i = size_t(y * w + x);
                    if (mono) {
                        b.setIndex(row, int32_t(x), c[0].data[i] ? 1 : 0);
                    } else if (n == 1) {
                        row[x] = toByte(c[0].data[i], c[0].prec, c[0].sgnd);
                    } else {
                        row[3 * x] = toByte(c[2].data[i], c[2].prec, c[2].sgnd);
                        row[3 * x + 1] = toByte(c[1].data[i], c[1].prec, c[1].sgnd);
                        row[3 * x + 2] = toByte(c[0].data[i], c[0].prec, c[0].sgnd);
                    }
                }
            }
        } else if (ok) {
            // Passes allocate's message to the common exit below, which sets error from text after
            // the cleanup.
            ok = false;
            text = error;
        }
    }
    if (image)
        opj_image_destroy(image);
    if (stream)
        opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    if (!ok) {
        error = text.empty() ? "J2K: cannot decode the code stream" : text;
        return false;
    }
    out.page = std::move(b);
    out.frames = 1;
    return true;
}

bool encodeJ2k(const std::vector<const Bitmap*>& pages, const EncodeParams&,
               std::vector<uint8_t>& out, std::string& error) {
    const Bitmap& p = *pages[0];
    const bool mono = p.isBlackWhite();
    // A page with a grey palette is saved as one component, taken from red because the three
    // values are equal. Black-and-white pages go first, as they need only 1 bit per sample.
    const bool grey = !mono && p.bitCount != 24 && paletteIsGrey(p);
    const unsigned n = mono || grey ? 1 : 3;
    opj_image_cmptparm_t parms[3] = {};
    for (unsigned i = 0; i < n; ++i) {
        parms[i].dx = parms[i].dy = 1;
        parms[i].w = uint32_t(p.width);
        parms[i].h = uint32_t(p.height);
        parms[i].prec = mono ? 1 : 8;
        parms[i].sgnd = 0;
    }
    opj_image_t* image = opj_image_create(n, parms, n == 3 ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY);
    if (!image) {
        error = "J2K: out of memory";
        return false;
    }
    image->x0 = image->y0 = 0;
    image->x1 = uint32_t(p.width);
    image->y1 = uint32_t(p.height);
    for (int32_t y = 0; y < p.height; ++y) {
        const uint8_t* row = p.topRow(y);
        for (int32_t x = 0; x < p.width; ++x) {
            const size_t i = size_t(y) * size_t(p.width) + size_t(x);
            if (mono) {
                // isBlackWhite guarantees that entry 0 is black, so the index itself is the
                // sample, as decodeJ2k expects.
                image->comps[0].data[i] = int(p.indexAt(row, x));
            } else {
                const RGBQUAD c = p.colourAt(row, x);
                if (n == 1) {
                    image->comps[0].data[i] = c.rgbRed;
                } else {
                    image->comps[0].data[i] = c.rgbRed;
                    image->comps[1].data[i] = c.rgbGreen;
                    image->comps[2].data[i] = c.rgbBlue;
                }
            }
        }
    }
    opj_cparameters_t params;
    opj_set_default_encoder_parameters(&params);
    params.tcp_numlayers = 1;
    params.tcp_rates[0] = 0;  // lossless
    params.cp_disto_alloc = 1;
    params.irreversible = 0;
    // The colour transform combines three components, so it stays off for a single one.
    params.tcp_mct = n == 3 ? 1 : 0;
    // Fewer resolutions than the default for very small pages.
    int side = std::min(p.width, p.height);
    // Each further resolution halves the picture, so the count stops once the shorter side would
    // shrink to nothing: a side of 8 gives 4, a side of 1 gives 1, and 32 or more reaches the
    // limit of 6.
    int levels = 1;
    while (levels < 6 && (side >> levels) >= 1) ++levels;
    params.numresolution = std::min(levels, 6);
    std::vector<uint8_t> bytes;
    Memory m{nullptr, &bytes, 0, 0};
    opj_codec_t* codec = opj_create_compress(OPJ_CODEC_J2K);
    std::string text;
    opj_set_error_handler(codec, onMessage, &text);
    opj_set_warning_handler(codec, quiet, nullptr);
    opj_set_info_handler(codec, quiet, nullptr);
    opj_stream_t* stream = makeStream(m, false);
    const bool ok = stream && opj_setup_encoder(codec, &params, image) &&
                    opj_start_compress(codec, image, stream) && opj_encode(codec, stream) &&
                    opj_end_compress(codec, stream);
    if (stream)
        opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    if (!ok) {
        error = text.empty() ? "J2K: cannot encode the page" : text;
        return false;
    }
    // out is extended only after success, up to the furthest byte that memWrite reached.
    out.insert(out.end(), bytes.begin(), bytes.begin() + std::ptrdiff_t(m.size));
    return true;
}

}  // namespace imagekit
