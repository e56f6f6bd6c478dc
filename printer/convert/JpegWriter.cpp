// JPEG pages through libjpeg: baseline, RGB at the quality of the settings.
#include <csetjmp>
#include <cstdio>
#include <cstring>

// After <cstdio>: the library's header needs its types.
// clang-format off
#include <jpeglib.h>
// clang-format on

#include "platform/mfc/App.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Files.h"
#include "printer/LorvaneSettings.h"
#include "printer/convert/PageWriters.h"

namespace {

// ErrorExit casts cinfo->err, which points at pub, back to the whole struct. That holds only while
// pub is the first member, so new fields go after it.
struct ErrorManager {
    jpeg_error_mgr pub;
    jmp_buf back;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg's error exit: keeps the library's message and jumps back into
// the writer, which cleans up.
void ErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    // libjpeg requires that error_exit never returns to it. The jump lands in WriteRgbFile's
    // setjmp branch, so that frame must still be active.
    std::longjmp(err->back, 1);
}

}  // namespace

void JpegFile::SwapRedBlue(uint8_t* pixels, size_t bytes) {
    // Adding 2 to i, not subtracting from bytes, keeps the test right for lengths below 3. A tail
    // of one or two bytes stays as it is: 7 bytes swap two pixels.
    for (size_t i = 0; i + 2 < bytes; i += 3) std::swap(pixels[i], pixels[i + 2]);
}

bool JpegFile::WriteRgbFile(const char* fileName, const uint8_t* rows, int width, int height,
                            bool colour, int quality) {
    if (!rows || width <= 0 || height <= 0)
        return false;
    std::vector<uint8_t> grey;
    if (!colour) {
        grey.resize(size_t(width) * size_t(height));
        // The fraction is cut off, not rounded: pure red gives 0.299 x 255 = 76.245, stored as 76.
        for (size_t i = 0; i < grey.size(); ++i)
            grey[i] =
                uint8_t(0.299 * rows[3 * i] + 0.587 * rows[3 * i + 1] + 0.114 * rows[3 * i + 2]);
    }
    jpeg_compress_struct cinfo{};
    ErrorManager err{};
    cinfo.err = jpeg_std_error(&err.pub);
    // jpeg_std_error fills in every handler, so the replacement has to come after it.
    err.pub.error_exit = ErrorExit;
    // The pointer itself is volatile because it changes after setjmp and is read after longjmp;
    // otherwise its value there would be indeterminate.
    FILE* volatile file = nullptr;
    // Every libjpeg failure below arrives here. cinfo starts zeroed, so destroying it is harmless
    // even if creation failed early.
    if (setjmp(err.back)) {
        jpeg_destroy_compress(&cinfo);
        if (file)
            std::fclose(file);
        return false;
    }
    jpeg_create_compress(&cinfo);
    file = vplat::openFile(fileName, "wb");
    if (!file) {
        char text[MAX_PATH + 32];
        std::snprintf(text, sizeof text, "JpegFile :\nCan't open %s\n", fileName);
        AfxMessageBox(text);
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = colour ? 3 : 1;
    cinfo.in_color_space = colour ? JCS_RGB : JCS_GRAYSCALE;
    // The defaults depend on in_color_space, so it is set first; the quality then adjusts the
    // tables made here.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const size_t stride = size_t(width) * (colour ? 3 : 1);
    const uint8_t* base = colour ? rows : grey.data();
    // jpeg_write_scanlines advances next_scanline, which is both the loop counter and the source
    // row.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(base + size_t(cinfo.next_scanline) * stride);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    // jpeg_finish_compress has to write the end of the image before the file closes. A failed
    // close means buffered bytes were lost, so it decides the result.
    const bool closed = std::fclose(file) == 0;
    jpeg_destroy_compress(&cinfo);
    return closed;
}

bool SaveJpeg(const uint8_t* rgbRows, const char* fileName, bool colour, int quality, int width,
              int height) {
    return JpegFile::WriteRgbFile(fileName, rgbRows, width, height, colour, quality);
}

bool WriteJpegPage(const char* spoolPath, const char* outputPath, uint32_t page,
                   SpoolPageTable* table) {
    char pageFile[MAX_PATH], name[MAX_PATH];
    if (!MakeTempFileName(pageFile))
        return false;
    bool ok = ExtractSpoolPage(spoolPath, pageFile, page, table);
    PageBitmap bitmap;
    if (ok)
        ok = DrawPageForImage(pageFile, true, &bitmap);
    DeleteFileA(pageFile);
    if (!ok)
        return false;
    std::vector<uint8_t> info, rows;
    const uint32_t image = GetBitmapDib(bitmap, 24, &info, &rows);
    // When the read-back fails, image is 0; the conversion then returns an empty vector and ok
    // becomes false below, with the bitmap still released.
    const std::vector<uint8_t> rgb =
        DibToRgbTopDown(rows.data(), image, bitmap.width, bitmap.height);
    MakePageFileName(outputPath, name, page);
    ok = !rgb.empty() &&
         SaveJpeg(rgb.data(), name, true, lorvane::jpegQuality(), bitmap.width, bitmap.height);
    DeletePageBitmap(&bitmap);
    return ok;
}
