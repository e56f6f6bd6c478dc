// JPEG through libjpeg, in memory both ways.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include "platform/imagekit/Codecs.h"

namespace imagekit {

namespace {

// pub must stay the first member: libjpeg hands the callbacks a jpeg_error_mgr pointer, and they
// cast it back to this struct. text and cutShort carry what a callback learned to the function
// that owns the libjpeg object.
struct ErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
    char text[JMSG_LENGTH_MAX];
    bool cutShort;
};

// libjpeg requires that error_exit does not return, so this stores the formatted message and jumps
// to the setjmp of the decoder or encoder, which destroys its libjpeg object and reports the text.
void onJpegError(j_common_ptr cinfo) {
    auto* e = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, e->text);
    std::longjmp(e->jump, 1);
}

// A stream that ends early is only a warning to libjpeg, which then makes
// up the missing rows; the kit treats it as the failure it is.
void onJpegMessage(j_common_ptr cinfo, int level) {
    // Negative levels are warnings, the rest trace messages. Replacing the default handler also
    // keeps libjpeg from printing them.
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF)
        reinterpret_cast<ErrorManager*>(cinfo->err)->cutShort = true;
}

// The quality whose scaled standard luminance table is nearest the file's.
int estimateQuality(const jpeg_decompress_struct& d) {
    static const unsigned kStd[64] = {16,  11,  10,  16,  24, 40, 51,  61,  12,  12,  14,  19,  26,
                                      58,  60,  55,  14,  13, 16, 24,  40,  57,  69,  56,  14,  17,
                                      22,  29,  51,  87,  80, 62, 18,  22,  37,  56,  68,  109, 103,
                                      77,  24,  35,  55,  64, 81, 104, 113, 92,  49,  64,  78,  87,
                                      103, 121, 120, 101, 72, 92, 95,  98,  112, 100, 103, 99};
    // Both tables are in natural row order, not zigzag, so they can be compared index by index.
    const JQUANT_TBL* q = d.quant_tbl_ptrs[0];
    if (!q)
        return -1;
    int best = -1;
    unsigned long bestError = ~0ul;
    // Repeats libjpeg's quality scaling and sums the absolute differences. Quality 50 gives scale
    // 100, the table itself; 75 gives scale 50, so 16 becomes (16 * 50 + 50) / 100 = 8; 100 gives
    // scale 0, and the clamp lifts the entries to 1.
    for (int quality = 1; quality <= 100; ++quality) {
        const long scale = quality < 50 ? 5000 / quality : 200 - quality * 2;
        unsigned long err = 0;
        for (int i = 0; i < 64; ++i) {
            long v = (long(kStd[i]) * scale + 50) / 100;
            v = v < 1 ? 1 : v > 255 ? 255 : v;
            const long diff = v - long(q->quantval[i]);
            err += static_cast<unsigned long>(diff < 0 ? -diff : diff);
        }
        // Strictly less, so on a tie the lower quality is kept.
        if (err < bestError) {
            bestError = err;
            best = quality;
        }
    }
    return best;
}

}  // namespace

bool decodeJpeg(ByteView file, int frame, Decoded& out, std::string& error) {
    if (frame != 0) {
        error = "JPEG: page out of range";
        return false;
    }
    if (file.size() < 4 || file[0] != 0xFF || file[1] != 0xD8) {
        error = "JPEG: not a JPEG file";
        return false;
    }
    jpeg_decompress_struct d;
    ErrorManager em;
    // jpeg_std_error fills in the defaults, so the kit's own handlers have to be set after it. The
    // manager must be in place before the decompressor is created, because creation can already
    // report an error.
    d.err = jpeg_std_error(&em.pub);
    em.pub.error_exit = onJpegError;
    em.pub.emit_message = onJpegMessage;
    em.cutShort = false;
    // Everything with a destructor lives outside the jump's reach.
    Bitmap b;
    std::vector<uint8_t> line;
    if (setjmp(em.jump)) {
        jpeg_destroy_decompress(&d);
        error = std::string("JPEG: ") + em.text;
        return false;
    }
    jpeg_create_decompress(&d);
    // libjpeg's own allocations (whole-image buffers of a progressive file)
    // stay within a page's bits, whatever the header claims.
    d.mem->max_memory_to_use = long(kMaxBitsBytes);
    jpeg_mem_src(&d, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&d, TRUE);
    const bool grey = d.jpeg_color_space == JCS_GRAYSCALE;
    const bool cmyk = d.jpeg_color_space == JCS_CMYK || d.jpeg_color_space == JCS_YCCK;
    // Has to be chosen between reading the header and starting decompression. libjpeg turns YCCK
    // into CMYK but not CMYK into RGB, so that last step is left to the row loop.
    d.out_color_space = grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
    // A flat 8 x 8 block costs at least about 4 bits per component.
    const uint64_t blocks =
        ((uint64_t(d.image_width) + 7) / 8) * ((uint64_t(d.image_height) + 7) / 8);
    if (!fitsInFile(blocks * uint64_t(d.num_components), file.size(), 4)) {
        jpeg_destroy_decompress(&d);
        error = "JPEG: image data cut short";
        return false;
    }
    // A failure here is an ordinary return and not a jump, so the decompressor is destroyed by
    // hand.
    if (!b.allocate(d.image_width, d.image_height, grey ? 8 : 24, error)) {
        jpeg_destroy_decompress(&d);
        return false;
    }
    jpeg_start_decompress(&d);
    line.resize(size_t(d.output_width) * size_t(d.output_components));
    if (grey) {
        for (unsigned i = 0; i < 256; ++i)
            b.palette[i] = RGBQUAD{uint8_t(i), uint8_t(i), uint8_t(i), 0};
    }
    // jpeg_read_scanlines advances output_scanline, so the row number is taken before the call.
    // Grey rows are decoded straight into the bitmap; colour rows go through line because the
    // bitmap stores blue first.
    while (d.output_scanline < d.output_height) {
        const int32_t y = int32_t(d.output_scanline);
        JSAMPROW row = grey ? b.topRow(y) : line.data();
        jpeg_read_scanlines(&d, &row, 1);
        if (grey)
            continue;
        uint8_t* dst = b.topRow(y);
        for (uint32_t x = 0; x < d.output_width; ++x) {
            if (cmyk) {
                // Adobe writes inverted CMYK.
                const uint8_t* s = &line[4 * size_t(x)];
                // k is 255 where there is no black ink and scales the other samples down: s[0] =
                // 200 with k = 128 gives red 200 * 128 / 255 = 100.
                const unsigned k = s[3];
                dst[3 * x] = uint8_t(s[2] * k / 255);
                dst[3 * x + 1] = uint8_t(s[1] * k / 255);
                dst[3 * x + 2] = uint8_t(s[0] * k / 255);
            } else {
                const uint8_t* s = &line[3 * size_t(x)];
                dst[3 * x] = s[2];
                dst[3 * x + 1] = s[1];
                dst[3 * x + 2] = s[0];
            }
        }
    }
    if (d.saw_JFIF_marker && d.X_density > 0 && d.Y_density > 0) {
        // Unit 1 is dots per inch and unit 2 dots per centimetre, so 118 becomes 118 * 2.54 + 0.5,
        // cut to 300. Unit 0 gives just an aspect ratio and leaves the resolution alone.
        if (d.density_unit == 1) {
            b.xDpi = d.X_density;
            b.yDpi = d.Y_density;
        } else if (d.density_unit == 2) {
            b.xDpi = static_cast<int>(d.X_density * 2.54 + 0.5);
            b.yDpi = static_cast<int>(d.Y_density * 2.54 + 0.5);
        }
    }
    // Must run before the decompressor is destroyed, since the quantisation tables belong to it.
    out.jpegQuality = estimateQuality(d);
    if (em.cutShort) {
        jpeg_destroy_decompress(&d);
        error = "JPEG: file cut short";
        return false;
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    out.page = std::move(b);
    out.frames = 1;
    return true;
}

bool encodeJpeg(const std::vector<const Bitmap*>& pages, const EncodeParams& params,
                std::vector<uint8_t>& out, std::string& error) {
    // The list must hold at least one page; the first is the one written.
    const Bitmap& p = *pages[0];
    const bool grey = p.bitCount != 24 && paletteIsGrey(p);
    const std::vector<uint8_t> samples = grey ? greySamples(p) : rgbSamples(p);
    jpeg_compress_struct c;
    ErrorManager em;
    c.err = jpeg_std_error(&em.pub);
    em.pub.error_exit = onJpegError;
    em.pub.emit_message = onJpegMessage;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(em.jump)) {
        jpeg_destroy_compress(&c);
        std::free(buffer);
        error = std::string("JPEG: ") + em.text;
        return false;
    }
    jpeg_create_compress(&c);
    // libjpeg allocates the output with malloc and may replace it as it grows, so it is released
    // with free and not by jpeg_destroy_compress.
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = JDIMENSION(p.width);
    c.image_height = JDIMENSION(p.height);
    c.input_components = grey ? 1 : 3;
    c.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    // Reads in_color_space, so the input format is set before it; quality and density come after
    // it because it resets them.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c,
                     params.jpegQuality < 1     ? 1
                     : params.jpegQuality > 100 ? 100
                                                : params.jpegQuality,
                     TRUE);
    // The density fields are 16 bits wide, so a larger resolution is left out instead of being
    // truncated.
    if (p.xDpi > 0 && p.yDpi > 0 && p.xDpi < 65536 && p.yDpi < 65536) {
        c.density_unit = 1;
        c.X_density = UINT16(p.xDpi);
        c.Y_density = UINT16(p.yDpi);
    }
    jpeg_start_compress(&c, TRUE);
    const size_t rowBytes = size_t(p.width) * size_t(c.input_components);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(&samples[size_t(c.next_scanline) * rowBytes]);
        jpeg_write_scanlines(&c, &row, 1);
    }
    // Flushes the last bytes and settles buffer and size, so the copy into out has to wait for it.
    jpeg_finish_compress(&c);
    out.insert(out.end(), buffer, buffer + size);
    jpeg_destroy_compress(&c);
    std::free(buffer);
    return true;
}

}  // namespace imagekit
