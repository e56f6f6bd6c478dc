/*
 * Exercises the wrapping of a JPEG in a 768-byte TIFF header, the way back, and the check that
 * recognises such a file. Test images are made in memory with libjpeg, written to a temporary
 * folder and passed to the converters by path; the output is then read back and compared byte by
 * byte. The small readers at the top pick values out of the header by tag, so the layout is tested
 * apart from libtiff, which opens one wrapped file as a second opinion.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <tiffio.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "imaging/dunmere/Dunmere.h"

// clang-format off
#include <jpeglib.h>
// clang-format on

#include "imaging/dunmere/JpegTiffHeader.h"
#include "platform/win32/Clock.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::TempFolder;

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& b) {
    // The temporary stream is closed at the end of the statement, so the bytes are on disk before
    // a converter opens the path. Opening also truncates, which lets the tests reuse one file
    // name.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// A JPEG of the given size made with libjpeg: grey, baseline unless
// progressive is asked for.
std::vector<uint8_t> makeJpeg(unsigned w, unsigned h, bool progressive = false) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates the memory itself. The pointer and size are final only
    // after jpeg_finish_compress, and jpeg_destroy_compress does not release the buffer, hence the
    // free below.
    jpeg_mem_dest(&c, &buf, &size);
    c.image_width = w;
    c.image_height = h;
    c.input_components = 1;
    c.in_color_space = JCS_GRAYSCALE;
    // The defaults depend on the colour space set above and would overwrite quality and
    // progression, so those two come afterwards.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 75, TRUE);
    if (progressive)
        jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> row(w);
    while (c.next_scanline < h) {
        // Gives a checkerboard of 64-pixel squares: x=64, y=0 sums to 1 and is white, x=64, y=64
        // sums to 2 and is black. The row number is libjpeg's own counter, which
        // jpeg_write_scanlines advances.
        for (unsigned x = 0; x < w; ++x)
            row[x] = uint8_t((x / 64 + c.next_scanline / 64) % 2 ? 255 : 0);
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    std::vector<uint8_t> out(buf, buf + size);
    jpeg_destroy_compress(&c);
    free(buf);
    return out;
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    // The top byte is widened to unsigned first, because 0x80 or more shifted by 24 does not fit
    // in an int. The caller must make sure that four bytes exist at the offset.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}

// The value field of the directory entry with the tag.
uint32_t entryValue(const std::vector<uint8_t>& b, uint16_t tag) {
    // The directory starts at offset 8 with a two-byte count, so its 20 entries of 12 bytes run
    // from 10 to 249. Entry 1 is at 22 and its value at 30.
    for (size_t i = 0; i < 20; ++i) {
        const size_t e = 10 + 12 * i;
        if ((b[e] | (b[e + 1] << 8)) == tag)
            return le32(b, e + 8);
    }
    // This failure does not stop the test; the 0 goes on into the caller's comparison.
    ADD_FAILURE() << "no tag " << tag;
    return 0;
}

}  // namespace

TEST(DunmereTest, WrapsAFaxSizedJpegAndUnwrapsItByteForByte) {
    vplat::ScopedManualClock clock;
    // The header carries the local time of the conversion, so the clock is fixed before
    // converting.
    clock->setLocal(2025, 3, 7, 9, 5, 2);
    TempFolder dir;
    std::vector<uint8_t> jpeg = makeJpeg(1728, 2200);
    // Makes sure the resize below only pads and never cuts into the image.
    ASSERT_LT(jpeg.size(), 100000u);
    jpeg.resize(100000, 0);  // bytes behind the end of the image do not matter
    writeBytes(dir.file("in.jpg"), jpeg);
    ASSERT_EQ(ConvertJpegtoTiff(dir.file("w.tif").c_str(), dir.file("in.jpg").c_str()), 1);
    const std::vector<uint8_t> tif = readBytes(dir.file("w.tif"));
    ASSERT_EQ(tif.size(), 100768u);
    EXPECT_EQ(entryValue(tif, 256), 1728u);
    EXPECT_EQ(entryValue(tif, 257), 2200u);
    EXPECT_EQ(entryValue(tif, 279), 100000u);
    // Rows per strip stays at 1168 although the image has 2200 rows; it does not follow the
    // height.
    EXPECT_EQ(entryValue(tif, 278), 1168u);
    // The strip starts right behind the header, where the JPEG is stored unchanged.
    EXPECT_EQ(entryValue(tif, 273), 768u);
    // Building a string from a pointer relies on the terminating zero: 19 characters and the zero
    // fill 608 to 627, and the next text starts at 628.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&tif[608])), "2025:03:07 09:05:02");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&tif[628])),
              "Kofax standard Multi-Page TIFF Storage Filter v2.01.000");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&tif[700])),
              "c:\\Program Files\\Kofax\\imgctls\\BIN\\SCN.TIF adding description");
    EXPECT_TRUE(std::equal(jpeg.begin(), jpeg.end(), tif.begin() + 768));
    EXPECT_EQ(IsDunmere(dir.file("w.tif").c_str()), 1);
    ASSERT_EQ(ConvertTifftoJpeg(dir.file("w.tif").c_str(), dir.file("out.jpg").c_str()), 1);
    EXPECT_EQ(readBytes(dir.file("out.jpg")), jpeg);
    // libtiff reads the header as the TIFF it claims to be.
    TIFF* t = TIFFOpen(dir.file("w.tif").c_str(), "r");
    ASSERT_TRUE(t);
    uint32_t w = 0, h = 0;
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
    EXPECT_EQ(w, 1728u);
    EXPECT_EQ(h, 2200u);
    TIFFClose(t);
}

TEST(DunmereTest, HeaderIsTheFixedTemplateWithFourValuesPatched) {
    dunmere::TiffHeaderInfo a, b;
    a.width = 1, a.height = 2, a.byteCount = 3;
    std::strcpy(a.dateTime, "2024:01:01 00:00:00");
    b.width = 0x01020304, b.height = 0x7FFF, b.byteCount = 99;
    std::strcpy(b.dateTime, "1999:12:31 23:59:59");
    const auto ha = dunmere::buildJpegTiffHeader(a), hb = dunmere::buildJpegTiffHeader(b);
    size_t differ = 0;
    for (size_t i = 0; i < ha.size(); ++i) differ += ha[i] != hb[i];
    // Three four-byte values and a 20-byte date may differ. It is an upper bound because some
    // bytes agree, such as the colons in the dates and the high bytes of both heights.
    EXPECT_LE(differ, 4u * 3 + 20);
    const std::vector<uint8_t> v(hb.begin(), hb.end());
    EXPECT_EQ(entryValue(v, 256), 0x01020304u);
    EXPECT_EQ(v[0], 'I');
    EXPECT_EQ(le32(v, 4), 8u);
    EXPECT_EQ(v[8], 20);
    // Offset 250 is 10 + 12 * 20, just behind the last entry; a zero there means no further
    // directory.
    EXPECT_EQ(le32(v, 250), 0u);
    EXPECT_EQ(le32(v, 684), 100u);
    EXPECT_EQ(le32(v, 688), 1u);
    EXPECT_EQ(v[762], 8);
    EXPECT_EQ(v[766], 8);
}

TEST(DunmereTest, JpegsThatAreNotWrapped) {
    TempFolder dir;
    std::vector<uint8_t> precision12 = makeJpeg(16, 16);
    // In a baseline frame header the marker and the length take two bytes each, so the sample
    // precision is at i + 4. The loop bound keeps that write inside the vector.
    for (size_t i = 0; i + 4 < precision12.size(); ++i)
        if (precision12[i] == 0xFF && precision12[i + 1] == 0xC0) {
            precision12[i + 4] = 12;
            break;
        }
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"progressive", makeJpeg(64, 48, true)},
        {"precision 12", precision12},
        {"not a jpeg", {'G', 'I', 'F', '8', '9', 'a'}},
        {"empty", {}},
        {"only soi", {0xFF, 0xD8}},
    };
    // A refused input must leave an existing destination as it was, so the output may not be
    // truncated before the JPEG has been accepted.
    writeBytes(dir.file("keep.tif"), {'o', 'l', 'd'});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(dir.file("in.jpg"), c.bytes);
        EXPECT_EQ(ConvertJpegtoTiff(dir.file("new.tif").c_str(), dir.file("in.jpg").c_str()), 0);
        EXPECT_FALSE(std::filesystem::exists(dir.file("new.tif")));
        EXPECT_EQ(ConvertJpegtoTiff(dir.file("keep.tif").c_str(), dir.file("in.jpg").c_str()), 0);
        EXPECT_EQ(readBytes(dir.file("keep.tif")), (std::vector<uint8_t>{'o', 'l', 'd'}));
    }
    EXPECT_EQ(ConvertJpegtoTiff(dir.file("new.tif").c_str(), dir.file("missing.jpg").c_str()), 0);
    EXPECT_EQ(ConvertJpegtoTiff(nullptr, nullptr), 0);
}

TEST(DunmereTest, HeightOneIsWrappedAndScanStaysInsideEveryPrefix) {
    TempFolder dir;
    const std::vector<uint8_t> jpeg = makeJpeg(5, 1);
    writeBytes(dir.file("in.jpg"), jpeg);
    ASSERT_EQ(ConvertJpegtoTiff(dir.file("w.tif").c_str(), dir.file("in.jpg").c_str()), 1);
    const std::vector<uint8_t> tif = readBytes(dir.file("w.tif"));
    EXPECT_EQ(entryValue(tif, 257), 1u);
    EXPECT_EQ(entryValue(tif, 256), 5u);
    // Every cut of the stream: the scan answers without reading past it
    // (each prefix is copied into its own exact-size block for the checker).
    size_t sosAt = 0;
    for (size_t i = 0; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) {
            sosAt = i;
            break;
        }
    for (size_t n = 0; n <= jpeg.size(); ++n) {
        std::vector<uint8_t> prefix(jpeg.begin(), jpeg.begin() + std::ptrdiff_t(n));
        dunmere::TiffHeaderInfo info;
        const bool ok = dunmere::scanJpegMarkers(prefix.data(), prefix.size(), info);
        // The scan succeeds once both bytes of the start-of-scan marker are present, whatever
        // follows. With the marker at 300, a prefix of 301 bytes fails and one of 302 passes.
        EXPECT_EQ(ok, n > sosAt + 1) << n;
    }
}

TEST(DunmereTest, DetectionNeedsATiffWithBothWords) {
    TempFolder dir;
    std::vector<uint8_t> jfif = makeJpeg(8, 8);
    writeBytes(dir.file("plain.jpg"), jfif);
    EXPECT_EQ(IsDunmere(dir.file("plain.jpg").c_str()), 0);
    // A JPEG whose comment names the capture software is still a JPEG.
    std::vector<uint8_t> named = jfif;
    // A comment segment whose length of 7 counts its own two bytes and the five letters. It goes
    // in behind the two-byte start marker, so the file still begins as a JPEG.
    const std::vector<uint8_t> com = {0xFF, 0xFE, 0x00, 0x07, 'K', 'o', 'f', 'a', 'x'};
    named.insert(named.begin() + 2, com.begin(), com.end());
    writeBytes(dir.file("named.jpg"), named);
    EXPECT_EQ(IsDunmere(dir.file("named.jpg").c_str()), 0);
    // A word that would not fit in the file is left out whole, not cut short.
    auto tiffWith = [](size_t kofaxAt, size_t jfifAt, size_t size) {
        std::vector<uint8_t> b(size, 0);
        b[0] = 'I', b[1] = 'I', b[2] = 42;
        if (kofaxAt + 5 <= size)
            std::memcpy(&b[kofaxAt], "Kofax", 5);
        if (jfifAt + 4 <= size)
            std::memcpy(&b[jfifAt], "JFIF", 4);
        return b;
    };
    // Each word must start before offset 800: 799 is found, 800 is not. The last two rows test the
    // file end: a word at 9 needs 13 bytes, so at size 12 it is missing.
    struct Case {
        size_t kofax, jfif, size;
        int want;
    } cases[] = {
        {628, 774, 2000, 1}, {799, 799 - 10, 804, 1}, {800, 10, 2000, 0},
        {10, 800, 2000, 0},  {4, 9, 13, 1},           {4, 9, 12, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kofax);
        writeBytes(dir.file("t.tif"), tiffWith(c.kofax, c.jfif, c.size));
        EXPECT_EQ(IsDunmere(dir.file("t.tif").c_str()), c.want);
    }
    EXPECT_EQ(IsDunmere(dir.file("missing").c_str()), 0);
    EXPECT_EQ(IsDunmere(nullptr), 0);
}

TEST(DunmereTest, UnwrapNeedsTheWholeHeader) {
    TempFolder dir;
    writeBytes(dir.file("short.tif"), std::vector<uint8_t>(767, 1));
    EXPECT_EQ(ConvertTifftoJpeg(dir.file("short.tif").c_str(), dir.file("o.jpg").c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.file("o.jpg")));
    // A bare header is enough and gives an empty JPEG. The bytes are all 1, so unwrapping goes by
    // length and does not ask for a TIFF signature.
    writeBytes(dir.file("exact.tif"), std::vector<uint8_t>(768, 1));
    EXPECT_EQ(ConvertTifftoJpeg(dir.file("exact.tif").c_str(), dir.file("o.jpg").c_str()), 1);
    EXPECT_TRUE(readBytes(dir.file("o.jpg")).empty());
    EXPECT_EQ(ConvertTifftoJpeg(dir.file("missing").c_str(), dir.file("o.jpg").c_str()), 0);
    // A destination that cannot be created is reported as 0 too.
    EXPECT_EQ(ConvertTifftoJpeg(dir.file("exact.tif").c_str(), dir.file("no/dir/o.jpg").c_str()),
              0);
}
