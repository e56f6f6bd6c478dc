// LoadImage from resources and from .bmp and .ico files, and drawing icons.
#include "platform/mfc/LoadImage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/mfc/Resources.h"
#include "platform/win32/FileUtil.h"
#include "platform/win32/LastError.h"
#include "platform/win32/Paths.h"

namespace {

// Reads low byte first, so bytes 34 12 give 0x1234. The cast to uint8_t keeps a byte above 0x7F
// from being sign-extended into the upper bits. Bounds are not checked here: callers must first
// make sure that at + 1 lies inside b.
uint32_t le16(std::string_view b, size_t at) {
    return static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8);
}

uint32_t le32(std::string_view b, size_t at) {
    return le16(b, at) | (le16(b, at + 2) << 16);
}

// The colour of a bit-field pixel, scaled to 8 bits.
uint32_t field(uint32_t value, uint32_t mask) {
    // An empty mask has no lowest set bit, so the loop below would never find one to stop at.
    if (!mask)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    const uint32_t max = mask >> shift;
    // With mask 0x7C00 the shift is 10 and max is 31: a value of 0x4000 gives 16 * 255 / 31 = 131,
    // and a full field gives 255.
    return ((value & mask) >> shift) * 255 / max;
}

// Bounds both sides so that the sizes computed from them stay manageable: at most 16384 * 16384
// pixels of 4 bytes, 1 GiB.
constexpr int kMaxSide = 16384;

// A DIB without its file header: the info header, the colour table and the
// bits. For icon entries the height counts the AND mask too and the mask
// follows the bits.
bool decodeDib(std::string_view dib, size_t bitsAt, bool iconEntry, vplat::mfc::DecodedImage* out) {
    if (dib.size() < 40)
        return false;
    const uint32_t headerSize = le32(dib, 0);
    const int32_t width = static_cast<int32_t>(le32(dib, 4));
    int32_t height = static_cast<int32_t>(le32(dib, 8));
    const uint32_t bits = le16(dib, 14);
    const uint32_t compression = le32(dib, 16);
    uint32_t used = le32(dib, 32);
    if (headerSize < 40 || headerSize > dib.size() || width <= 0 || width > kMaxSide ||
        height == 0 || std::abs(height) > kMaxSide * (iconEntry ? 2 : 1))
        return false;
    // A 32 x 32 icon states a height of 64. A stated height of 1 halves to 0, which is why zero is
    // tested again below.
    if (iconEntry)
        height /= 2;  // the mask's rows follow the picture's
    const bool topDown = height < 0;
    const int h = std::abs(height);
    if (h == 0)
        return false;
    // The default for 16-bit pixels without bit fields: five bits each of red, green and blue,
    // with the top bit unused.
    uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    size_t tableAt = headerSize;
    if (compression == 3) {  // bit fields
        // The three masks follow a plain info header and sit inside the longer
        // ones; either way they must be there.
        if ((bits != 16 && bits != 32) || dib.size() < 52)
            return false;
        // With the plain header the masks take bytes 40 to 51, so whatever follows starts at 52. A
        // longer header already contains them, and headerSize is then the right place.
        if (headerSize == 40)
            tableAt = 52;
        for (int i = 0; i < 3; ++i) masks[i] = le32(dib, 40 + 4 * static_cast<size_t>(i));
    } else if (compression != 0) {
        return false;
    } else if (bits == 32) {
        masks[0] = 0xFF0000;
        masks[1] = 0xFF00;
        masks[2] = 0xFF;
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return false;
    std::vector<uint32_t> palette;
    if (bits <= 8) {
        const uint32_t max = 1u << bits;
        // Zero stands for a full table, 256 entries at 8 bits. A larger count is cut to what an
        // index of this depth can reach.
        if (used == 0 || used > max)
            used = max;
        if (tableAt + used * 4 > dib.size())
            return false;
        for (uint32_t i = 0; i < used; ++i) {
            const size_t at = tableAt + i * 4;
            palette.push_back(0xFF000000u | (static_cast<uint8_t>(dib[at + 2]) << 16) |
                              (static_cast<uint8_t>(dib[at + 1]) << 8) |
                              static_cast<uint8_t>(dib[at]));
        }
        // A bitsAt of 0 means the caller has no offset, as with icon entries; the bits then start
        // right after the colour table.
        if (!bitsAt)
            bitsAt = tableAt + used * 4;
    } else if (!bitsAt) {
        bitsAt = tableAt;
    }
    // Rows are padded to whole 4-byte units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 3
    // units by integer division rounded up to 4, so 16 bytes.
    const size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    const size_t maskStride = ((static_cast<size_t>(width) + 31) / 32) * 4;
    const size_t need = stride * h + (iconEntry ? maskStride * h : 0);
    // The single bounds check for the pixel loops below, which index dib without further tests.
    // Comparing bitsAt first keeps the subtraction from wrapping round.
    if (bitsAt > dib.size() || dib.size() - bitsAt < need)
        return false;
    // Nothing is written to out before this point, so after a failure the caller can pass the same
    // object to another decoder.
    out->width = width;
    out->height = h;
    out->pixels.assign(static_cast<size_t>(width) * h, 0);
    bool anyAlpha = false;
    for (int row = 0; row < h; ++row) {
        const size_t src = bitsAt + stride * static_cast<size_t>(row);
        // A positive height means the bottom row is stored first: with h = 4, stored row 0 becomes
        // y = 3.
        const int y = topDown ? row : h - 1 - row;
        for (int x = 0; x < width; ++x) {
            uint32_t p = 0;
            if (bits <= 8) {
                const size_t bit = static_cast<size_t>(x) * bits;
                const uint32_t byte = static_cast<uint8_t>(dib[src + bit / 8]);
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 2 starts at bit 8
                // and takes byte 1 shifted by 4, the high half; x = 3 takes the same byte shifted
                // by 0.
                const uint32_t index = (byte >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                // The table may be shorter than the depth allows, so an index past its end becomes
                // opaque black.
                p = index < palette.size() ? palette[index] : 0xFF000000u;
            } else if (bits == 24) {
                const size_t at = src + static_cast<size_t>(x) * 3;
                p = 0xFF000000u | (static_cast<uint8_t>(dib[at + 2]) << 16) |
                    (static_cast<uint8_t>(dib[at + 1]) << 8) | static_cast<uint8_t>(dib[at]);
            } else {
                const uint32_t v = bits == 16 ? le16(dib, src + static_cast<size_t>(x) * 2)
                                              : le32(dib, src + static_cast<size_t>(x) * 4);
                p = 0xFF000000u | (field(v, masks[0]) << 16) | (field(v, masks[1]) << 8) |
                    field(v, masks[2]);
                // Only 32-bit icon entries take transparency from the top byte; other pixels start
                // opaque. anyAlpha records whether that byte was used at all.
                if (bits == 32 && iconEntry) {
                    const uint32_t alpha = v >> 24;
                    anyAlpha = anyAlpha || alpha != 0;
                    p = (p & 0x00FFFFFFu) | (alpha << 24);
                }
            }
            out->pixels[static_cast<size_t>(y) * width + x] = p;
        }
    }
    // A 32-bit entry whose alpha is zero throughout would be wholly invisible, so it falls back to
    // the mask, as entries of lower depth do. Once any pixel has alpha, the mask is ignored.
    if (iconEntry && !anyAlpha) {
        // The AND mask: a set bit is a transparent pixel.
        const size_t maskAt = bitsAt + stride * h;
        for (int row = 0; row < h; ++row) {
            const int y = topDown ? row : h - 1 - row;
            for (int x = 0; x < width; ++x) {
                const uint32_t byte =
                    static_cast<uint8_t>(dib[maskAt + maskStride * static_cast<size_t>(row) +
                                             static_cast<size_t>(x) / 8]);
                uint32_t& p = out->pixels[static_cast<size_t>(y) * width + x];
                p = (byte >> (7 - x % 8)) & 1 ? (p & 0x00FFFFFFu) : (p | 0xFF000000u);
            }
        }
    }
    return true;
}

HBITMAP bitmapOf(const vplat::mfc::DecodedImage& img) {
    std::vector<uint32_t> px(img.pixels.size());
    // Device bitmaps keep no alpha: B, G, R, unused.
    for (size_t i = 0; i < px.size(); ++i) px[i] = img.pixels[i] & 0x00FFFFFFu;
    return ::CreateBitmap(img.width, img.height, 1, 32, px.data());
}

}  // namespace

bool vplat::mfc::decodeBmpFile(std::string_view bytes, DecodedImage* out) {
    if (!out || bytes.size() < 14 + 40 || bytes[0] != 'B' || bytes[1] != 'M')
        return false;
    const uint32_t offBits = le32(bytes, 10);
    if (offBits < 14 || offBits > bytes.size())
        return false;
    // The file header is cut off, so the offset is rebased by its 14 bytes. An offset of exactly
    // 14 becomes 0, which makes decodeDib work out the position itself.
    return decodeDib(bytes.substr(14), offBits - 14, false, out);
}

bool vplat::mfc::decodeIcoFile(std::string_view bytes, int wantedWidth, int wantedHeight,
                               DecodedImage* out) {
    if (!out || bytes.size() < 6 || le16(bytes, 0) != 0 ||
        (le16(bytes, 2) != 1 && le16(bytes, 2) != 2))
        return false;
    const uint32_t count = le16(bytes, 4);
    if (count == 0 || 6 + count * 16 > bytes.size())
        return false;
    int best = -1;
    long bestScore = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t e = 6 + i * 16;
        const uint32_t size = le32(bytes, e + 8);
        const uint32_t offset = le32(bytes, e + 12);
        // Testing offset first keeps the subtraction from wrapping. The minimum size guarantees
        // the four bytes compared below. An unusable entry is skipped rather than failing the
        // whole file.
        if (offset > bytes.size() || size > bytes.size() - offset || size < 8)
            continue;
        if (std::memcmp(bytes.data() + offset, "\x89PNG", 4) == 0)
            continue;  // PNG entries are not read here
        // The directory holds each side in one byte, where 0 stands for 256.
        const int w = static_cast<uint8_t>(bytes[e]) ? static_cast<uint8_t>(bytes[e]) : 256;
        const int h = static_cast<uint8_t>(bytes[e + 1]) ? static_cast<uint8_t>(bytes[e + 1]) : 256;
        // Without a wanted width the score is the index, so the first usable entry wins. Otherwise
        // it is the sum of both differences: for 32 x 32, an entry of 16 x 16 scores 32 and one of
        // 48 x 48 also 32.
        const long score = wantedWidth <= 0
                               ? static_cast<long>(i)
                               : std::labs(w - wantedWidth) + std::labs(h - wantedHeight);
        // The strict comparison leaves a tie with the earlier entry.
        if (best < 0 || score < bestScore) {
            best = static_cast<int>(i);
            bestScore = score;
        }
    }
    if (best < 0)
        return false;
    const size_t e = 6 + static_cast<size_t>(best) * 16;
    // The picture's real size comes from the entry's own header; the directory's sides serve only
    // for choosing.
    return decodeDib(bytes.substr(le32(bytes, e + 12), le32(bytes, e + 8)), 0, true, out);
}

HANDLE LoadImageA(HINSTANCE, LPCSTR name, UINT type, int cx, int cy, UINT flags) {
    if (!name || (type != IMAGE_BITMAP && type != IMAGE_ICON && type != IMAGE_CURSOR)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!(flags & LR_LOADFROMFILE)) {
        // Resources are found by number only; a name given as a string is reported as not found.
        if (!IS_INTRESOURCE(name)) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return nullptr;
        }
        const UINT id = static_cast<UINT>(reinterpret_cast<uintptr_t>(name));
        HANDLE h = type == IMAGE_BITMAP ? static_cast<HANDLE>(vplat::mfc::loadBitmapResource(id))
                   : type == IMAGE_ICON ? static_cast<HANDLE>(vplat::mfc::loadIconResource(id))
                                        : static_cast<HANDLE>(vplat::mfc::loadCursorResource(id));
        if (!h)
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return h;
    }
    std::string bytes;
    if (!vplat::detail::readOsFile(vplat::osPath(name), &bytes)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    vplat::mfc::DecodedImage img;
    if (type == IMAGE_BITMAP) {
        if (!vplat::mfc::decodeBmpFile(bytes, &img)) {
            SetLastError(ERROR_INVALID_DATA);
            return nullptr;
        }
        return bitmapOf(img);
    }
    // Must come before decoding, since cx and cy choose the entry. They do not scale it: the icon
    // gets the decoded picture's size.
    if ((flags & LR_DEFAULTSIZE) && cx == 0 && cy == 0) {
        cx = ::GetSystemMetrics(SM_CXICON);
        cy = ::GetSystemMetrics(SM_CYICON);
    }
    // A .bmp file may stand for an icon too.
    if (!vplat::mfc::decodeIcoFile(bytes, cx, cy, &img) &&
        !vplat::mfc::decodeBmpFile(bytes, &img)) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    return vplat::createIcon(img.width, img.height, img.pixels.data());
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) {
    return DrawIconEx(hdc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL);
}

BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int cx, int cy, UINT, HBRUSH, UINT) {
    int w = 0;
    int h = 0;
    const uint32_t* px = nullptr;
    if (!hdc || !vplat::iconInfo(icon, &w, &h, &px) || !px)
        return FALSE;
    if (cx <= 0)
        cx = w;
    if (cy <= 0)
        cy = h;
    for (int j = 0; j < cy; ++j)
        for (int i = 0; i < cx; ++i) {
            // Nearest-pixel scaling in integers: drawing a 32-pixel icon at 16 makes i = 5 read
            // column 10. As i stays below cx, the result stays below w.
            const uint32_t p = px[static_cast<size_t>(j * h / cy) * w + i * w / cx];
            const uint32_t alpha = p >> 24;
            if (alpha == 0)
                continue;
            COLORREF c = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
            // Opaque pixels skip GetPixel, which is needed only for mixing.
            if (alpha < 255) {
                // Blended over what is there.
                const COLORREF under = ::GetPixel(hdc, x + i, y + j);
                // Works on one channel at shift s, the same in both colours since c is already a
                // COLORREF. With alpha 128, 255 over 0 gives 255 * 128 / 255 = 128.
                auto mixc = [&](int s) {
                    return (((c >> s) & 0xFF) * alpha + ((under >> s) & 0xFF) * (255 - alpha)) /
                           255;
                };
                c = mixc(0) | (mixc(8) << 8) | (mixc(16) << 16);
            }
            ::SetPixel(hdc, x + i, y + j, c);
        }
    return TRUE;
}
