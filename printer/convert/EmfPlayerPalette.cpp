// Logical palettes of a metafile and the colours that index them.
#include <uemf.h>

#include <algorithm>

#include "printer/convert/EmfPlayerCore.h"

namespace emfplay {

namespace {

// The platform's default palette: its 20 static colours.
const std::vector<COLORREF>& defaultPalette() {
    // The order matters, since resolve() indexes straight into it: with no palette selected, index
    // 7 gives RGB(192, 192, 192).
    static const std::vector<COLORREF> colours = {
        RGB(0, 0, 0),       RGB(128, 0, 0),     RGB(0, 128, 0),     RGB(128, 128, 0),
        RGB(0, 0, 128),     RGB(128, 0, 128),   RGB(0, 128, 128),   RGB(192, 192, 192),
        RGB(192, 220, 192), RGB(166, 202, 240), RGB(255, 251, 240), RGB(160, 160, 164),
        RGB(128, 128, 128), RGB(255, 0, 0),     RGB(0, 255, 0),     RGB(255, 255, 0),
        RGB(0, 0, 255),     RGB(255, 0, 255),   RGB(0, 255, 255),   RGB(255, 255, 255)};
    return colours;
}

constexpr uint32_t kDefaultPaletteStock = 15;
constexpr uint32_t kMaxPaletteEntries = 4096;

// count entries of four bytes (red, green, blue, flags) at offset at.
std::vector<COLORREF> readEntries(const Rec& r, size_t at, uint32_t count) {
    std::vector<COLORREF> out;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t e = r.u32(at + size_t(i) * 4);
        // Red is the lowest byte, so 0x04332211 gives RGB(0x11, 0x22, 0x33). The flags byte is
        // dropped, so a stored entry can't itself look like a palette index to resolve().
        out.push_back(RGB(e & 0xFF, (e >> 8) & 0xFF, (e >> 16) & 0xFF));
    }
    return out;
}

}  // namespace

// The result is never empty, which resolve() relies on. The reference may point into m_objects, so
// it must not be kept across a change to that table.
const std::vector<COLORREF>& Player::selectedPalette() const {
    const int ih = m_s.palette;
    // The index is checked again at each use because the slot may have been given another kind of
    // object, or a palette of no entries, since it was selected.
    if (ih >= 0 && size_t(ih) < m_objects.size() && m_objects[size_t(ih)].kind == Object::Palette &&
        !m_objects[size_t(ih)].palette.empty())
        return m_objects[size_t(ih)].palette;
    return defaultPalette();
}

COLORREF Player::resolve(COLORREF raw) const {
    // PALETTEINDEX: the entry of the selected palette (its first when out
    // of range); PALETTERGB and plain colours: the colour itself.
    if ((raw >> 24) == 1) {
        const std::vector<COLORREF>& palette = selectedPalette();
        // With the 20 default colours, 0x01000003 gives entry 3, RGB(128, 128, 0), and 0x0100012C
        // (index 300) falls back to entry 0, black.
        const size_t i = raw & 0xFFFF;
        return palette[i < palette.size() ? i : 0];
    }
    return raw & 0xFFFFFF;
}

bool Player::playPalette(uint32_t type, const Rec& r) {
    const uint32_t ih = r.u32(8);
    switch (type) {
        case U_EMR_CREATEPALETTE: {
            // The cast undoes the sign of i16(): a stored 0x9000 becomes 36864 and is refused by
            // the limit below instead of turning into a huge 32-bit count.
            const uint32_t count = uint16_t(r.i16(14));
            if (ih == 0 || ih > 65535 || count > kMaxPaletteEntries || !r.holds(16, count, 4))
                return false;
            if (ih >= m_objects.size())
                m_objects.resize(ih + 1);
            // Taken after the resize, which may move the table. The slot is then reset so nothing
            // of an earlier object under this handle remains.
            Object& o = m_objects[ih];
            o = Object{};
            o.kind = Object::Palette;
            o.palette = readEntries(r, 16, count);
            return true;
        }
        case U_EMR_SELECTPALETTE:
            // The stock handle is not an index into m_objects, so it is matched first and stored
            // as -1. A handle that names no palette leaves the selection as it was.
            if (ih == (U_STOCK_OBJECT | kDefaultPaletteStock))
                m_s.palette = -1;
            else if (ih < m_objects.size() && m_objects[ih].kind == Object::Palette)
                m_s.palette = int(ih);
            return true;
        case U_EMR_SETPALETTEENTRIES: {
            const uint32_t start = r.u32(12), count = r.u32(16);
            if (!r.holds(20, count, 4))
                return false;
            if (ih >= m_objects.size() || m_objects[ih].kind != Object::Palette)
                return true;
            std::vector<COLORREF>& p = m_objects[ih].palette;
            const std::vector<COLORREF> entries = readEntries(r, 20, count);
            // start is tested before the subtraction, which would otherwise wrap. With 20 entries,
            // start 18 and count 5, only entries 18 and 19 are set; the palette never grows here.
            for (uint32_t i = 0; i < count && start < p.size() && i < p.size() - start; ++i)
                p[start + i] = entries[i];
            return true;
        }
        case U_EMR_RESIZEPALETTE: {
            const uint32_t count = r.u32(12);
            if (count == 0 || count > kMaxPaletteEntries)
                return false;
            if (ih < m_objects.size() && m_objects[ih].kind == Object::Palette)
                m_objects[ih].palette.resize(count, RGB(0, 0, 0));
            return true;
        }
        case U_EMR_REALIZEPALETTE:
            // The targets hold any colour: nothing to map.
            return true;
        default:
            return false;
    }
}

}  // namespace emfplay
