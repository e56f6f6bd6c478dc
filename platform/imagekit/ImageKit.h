// The image kit: decoding and encoding page images by format code, page
// selection, page count, resolution, JPEG quality, encode option, bit count,
// last-error text, and the move to and from DibHandles.
//
// Format codes: 1 BMP, 2 GIF, 3 JPEG, 4 PNG, 5 ICO, 6 TIFF, 7 TGA, 8 PCX,
// 10 WMF, 11 JPEG 2000 code stream, 14 PGX, 15 PNM, 16 Sun raster; 0 only
// for an empty image. Paths are operating-system paths (UTF-8).
//
// Choices of the kit (made so that a fax page stays usable by the client):
//  1. Depth: palette files keep the fewest of 1, 4 and 8 bits that hold
//     their colours, so a two-colour page of any format opens as 1 bit.
//     Grey files (TIFF and PNG of 2 to 16 bits, JPEG, PGX, PNM P5, J2K) open
//     as 8-bit grey ramps; a grey file of 1 bit (TIFF, PNG, PGX, J2K, PNM of
//     maxval 1) opens as 1 bit. Colour files open as 24 bits; alpha is laid
//     onto white. 16-bit samples keep their high byte.
//  2. Resolution: each page keeps its own. A file that gives none (or a
//     TIFF with unit "none") opens at 200 x 200 dpi for a 1-bit page and 96 x
//     96 for others; centimetres are turned into inches. Saving writes the
//     page's dpi wherever the format can hold it.
//  3. Pages: every TIFF directory is a page; every image of a GIF is a page,
//     laid alone onto the logical screen filled with the background colour;
//     every image of an icon file is a page; the pixels its mask hides, and
//     the alpha of 32-bit icons, lie on white (palette icons with hidden
//     pixels open as 24 bits). Other formats have one page.
//  4. TIFF encode option = its compression tag value: 1 none, 2 CCITT RLE,
//     3 CCITT G3 (1-D, byte-aligned EOLs), 4 CCITT G4, 5 LZW, 7 JPEG,
//     8 or 32946 Deflate, 32773 PackBits. 0 picks G4 for 1-bit pages and LZW
//     for others; CCITT codes on pages that are not 1-bit and JPEG on 1-bit
//     or colour-palette pages fall back to LZW. 1-bit pages are written
//     min-is-white (fax order), palette pages as palettes.
//  5. JPEG quality: saves use it (1 to 100; 0 counts as 1); an opened JPEG
//     reports the quality its tables were made with, other files 90.
//     JPEG 2000 is saved losslessly and ignores it.
//  6. Formats without colour (PGX) save the grey of each pixel. TGA is
//     saved without a colour map (only such files are recognised as TGA):
//     grey pages, 1-bit black and white ones too, as 8-bit grey samples,
//     others as 24 bits. PNM and PGX save a black-and-white page with
//     maximum value 1, which opens as 1 bit again.
//  7. WMF files are refused with "WMF: metafiles are not supported".
//  8. Decoders check every size against the file before they allocate, and
//     no page may exceed 1 << 20 pixels a side or 1 GiB of bits. A file cut
//     short fails, also where libtiff or libjpeg would only warn.
//  9. Files are read into memory, never mapped, so a file cut short by
//     another program while a page decodes fails the open. The bytes of the
//     last file read are kept (any thread may load; the cache has its own
//     lock), so that the pages of a long fax are not read anew one by one; a
//     changed or replaced file is read again.
#pragma once

#include <cstdint>
#include <string>

#include "platform/imagekit/Bitmap.h"
#include "platform/win32/Types.h"

namespace imagekit {

enum ImageType : int {
    TypeUnknown = 0,
    TypeBmp = 1,
    TypeGif = 2,
    TypeJpeg = 3,
    TypePng = 4,
    TypeIco = 5,
    TypeTiff = 6,
    TypeTga = 7,
    TypePcx = 8,
    TypeWmf = 10,
    TypeJ2k = 11,
    TypePgx = 14,
    TypePnm = 15,
    TypeRas = 16,
};

// One page image. Not shared between threads while in use.
class Image {
  public:
    // An empty image of type 0.
    Image() = default;
    // Decodes the first page of path as type.
    Image(const std::string& path, int type);

    // Holds a bitmap.
    bool isValid() const { return !page_.empty(); }
    // Why the last step failed (at most 255 characters); empty otherwise.
    const char* getLastError() const { return error_.c_str(); }

    // Selects the page (from 0) that the next load decodes.
    void setFrame(int frame) { frame_ = frame; }
    // Decodes the selected page of path as type. True on success.
    bool load(const std::string& path, int type);
    // Pages of the decoded file (1 for single-page files, 0 before a load).
    int getNumFrames() const { return frames_; }

    int getXDpi() const { return page_.xDpi; }
    int getYDpi() const { return page_.yDpi; }
    void setDpi(int x, int y);
    uint8_t getJpegQuality() const { return jpegQuality_; }
    void setJpegQuality(uint8_t q) { jpegQuality_ = q; }
    uint32_t getEncodeOption() const { return encodeOption_; }
    void setEncodeOption(uint32_t option) { encodeOption_ = option; }
    unsigned getBpp() const { return page_.bitCount; }
    int getType() const { return type_; }

    // A new DibHandle of the page (resolution as pixels per metre), owned by
    // the caller; NULL when empty or out of memory.
    HGLOBAL copyToHandle() const;
    // Takes the page from a well-formed DibHandle, which stays unchanged.
    bool createFromHandle(HGLOBAL handle);

    // Writes the page to path as type, replacing the file only once the
    // whole of it is on disk. True on success.
    bool save(const std::string& path, int type);
    // Writes count pages as one file of type (TIFF only) to path in the same
    // way, with this image's encode option and quality. True on success.
    bool saveAll(const std::string& path, Image* const* pages, int count, int type);
    // The last save failed at the file, not at the encoding.
    bool writeFailed() const { return writeFailed_; }

    const Bitmap& page() const { return page_; }
    Bitmap& page() { return page_; }

  private:
    bool fail(const std::string& text);

    Bitmap page_;
    std::string error_;
    int type_ = TypeUnknown;
    int frame_ = 0;
    int frames_ = 0;
    uint8_t jpegQuality_ = 90;
    uint32_t encodeOption_ = 0;
    bool writeFailed_ = false;
};

}  // namespace imagekit
