/*
 * Computes a gradient as a list of coloured stretches and paints each with a solid brush. Draw
 * gets the list from MakeSteps, which handles the cyclic shift; MakeBandedSteps divides the length
 * into bands and MakeBandSteps divides one band between two neighbouring colours. The palette is
 * built on demand from the same kind of list, and the setters of colours and band widths drop it.
 * Colours must be set before band widths, because they decide how many widths are read.
 */
#include "client/shell/Gradient.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <vector>

namespace {

// Colour limits compare as unsigned numbers: -1 is no limit.
unsigned asLimit(int limit) {
    return static_cast<unsigned>(limit);
}

BYTE channel(double v) {
    return static_cast<BYTE>(static_cast<int>(v) & 0xFF);
}

}  // namespace

CGradient::~CGradient() {
    DeletePalette();
}

void CGradient::DeletePalette() {
    if (m_palette)
        DeleteObject(m_palette);
    m_palette = nullptr;
}

void CGradient::SetColours(int count, ...) {
    m_colours.clear();
    m_bands.clear();
    va_list ap;
    va_start(ap, count);
    for (int i = 0; i < count; ++i)
        m_colours.push_back(static_cast<COLORREF>(va_arg(ap, unsigned)));
    va_end(ap);
    // Three colours give two bands of 50 percent each; one colour gives no band, so the division
    // by zero is never reached.
    for (int i = 0; i + 1 < count; ++i) m_bands.push_back(CGradElement{100.0 / (count - 1)});
    DeletePalette();
}

void CGradient::AddColour(COLORREF colour) {
    m_colours.push_back(colour);
    if (m_colours.size() >= 2) {
        const size_t before = m_bands.size();
        // The new band gets the average width of the old ones, so scaling back to 100 keeps the
        // proportions: 50 and 50 plus a new 50 become 33.3 each.
        m_bands.push_back(CGradElement{before == 0 ? 100.0 : 100.0 / static_cast<double>(before)});
        NormaliseBands();
    }
    // A palette built for the old colours would show the wrong ones.
    DeletePalette();
}

// Reads one width for each band of the colours already set. Each must be passed as a double, such
// as 50.0, because a variable argument list does not convert an integer.
void CGradient::SetBandWidths(double width, ...) {
    const int n = std::max(1, static_cast<int>(m_colours.size()) - 1);
    m_bands.clear();
    m_bands.push_back(CGradElement{width});
    va_list ap;
    va_start(ap, width);
    for (int i = 1; i < n; ++i) m_bands.push_back(CGradElement{va_arg(ap, double)});
    va_end(ap);
    NormaliseBands();
    DeletePalette();
}

void CGradient::NormaliseBands() {
    double sum = 0;
    for (const auto& b : m_bands) sum += b.width;
    if (sum == 0)
        return;  // nothing to scale; avoids dividing by zero
    for (auto& b : m_bands) b.width = b.width * 100 / sum;
}

void CGradient::GetEndColours(COLORREF& first, COLORREF& second) const {
    if (m_colours.empty()) {
        first = second = static_cast<COLORREF>(-1);
        return;
    }
    first = m_colours[0];
    // This is the second entry of the list, not the last, when there are more than two; a single
    // colour is given twice.
    second = m_colours.size() > 1 ? m_colours[1] : m_colours[0];
}

// A scale that is no number, or that would make a bar of the longest
// coordinate overflow the step count, is refused: the scale stays.
void CGradient::SetScale(float factor) {
    if (!std::isfinite(factor) || factor > kMaxScale)
        return;
    // Anything below 1 becomes 1, so the gradient is never shorter than the bar it is drawn on.
    m_scale = factor < 1.0f ? 1.0f : factor;
}

// This object keeps ownership: the next change of colours or widths deletes the palette, so
// callers must neither delete the handle nor hold on to it. The result is null while there are no
// colours.
HPALETTE CGradient::GetPalette() {
    CreatePalette();
    return m_palette;
}

void CGradient::CreatePalette() {
    if (!m_usePalette || m_palette)
        return;
    std::vector<GradientStep> steps;
    MakeBandedSteps(steps, 236, 0, 236, 236);
    if (steps.empty())
        return;
    std::vector<BYTE> buffer(sizeof(LOGPALETTE) + steps.size() * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(buffer.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = static_cast<WORD>(steps.size());
    for (size_t i = 0; i < steps.size(); ++i)
        lp->palPalEntry[i] = PALETTEENTRY{GetRValue(steps[i].colour), GetGValue(steps[i].colour),
                                          GetBValue(steps[i].colour), 0};
    // The scope operator is needed, as the plain name would find this member function.
    m_palette = ::CreatePalette(lp);
}

// from and to count from the start of the band. The number of steps is the largest channel
// difference, limited by stepLimit and by one step per unit. Black to RGB(10, 20, 0) over 100
// units gives 20 steps of 5 units, red rising by 0.5 and green by 1 each time. The last step has
// green 19; the second colour itself appears only as the start of a following band.
void CGradient::MakeBandSteps(std::vector<GradientStep>& list, COLORREF first, COLORREF second,
                              int bandLength, int from, int to, int stepLimit) {
    if (to == -1)
        to = bandLength;
    const int dR = GetRValue(second) - GetRValue(first);
    const int dG = GetGValue(second) - GetGValue(first);
    const int dB = GetBValue(second) - GetBValue(first);
    long long n = std::max({std::abs(dR), std::abs(dG), std::abs(dB)});
    n = std::min<long long>(n, asLimit(stepLimit));
    n = std::min<long long>(n, bandLength);
    if (n <= 0)
        n = 1;
    const double incR = static_cast<double>(dR) / n;
    const double incG = static_cast<double>(dG) / n;
    const double incB = static_cast<double>(dB) / n;
    const double stepLength = static_cast<double>(bandLength) / n;
    for (long long i = 0; i < n; ++i) {
        int s = static_cast<int>(i * stepLength);
        int e = static_cast<int>((i + 1) * stepLength);
        // Truncation could end the last step short of the band and leave a gap before the next
        // one.
        if (i == n - 1)
            e = bandLength;
        if (e < from)
            continue;
        s = std::max(s, from);
        e = std::min(e, to);
        const COLORREF c =
            RGB(channel(GetRValue(first) + i * incR), channel(GetGValue(first) + i * incG),
                channel(GetBValue(first) + i * incB));
        list.push_back(GradientStep{c, static_cast<DWORD>(std::max(0, e - s))});
        if (e >= to)
            break;
    }
}

// Bands are laid out over the whole length and only then cut to start and end, so colours keep
// their places when a part is asked for.
void CGradient::MakeBandedSteps(std::vector<GradientStep>& list, int length, int start, int end,
                                int colourLimit) {
    if (end == -1)
        end = length;
    if (m_colours.empty())
        return;
    if (m_colours.size() == 1) {
        list.push_back(GradientStep{m_colours[0], static_cast<DWORD>(std::max(0, end - start))});
        return;
    }
    const size_t bands = std::min(m_bands.size(), m_colours.size() - 1);
    if (bands == 0)
        return;
    // The limit is shared evenly: 236 over 2 bands allows 118 steps each. With -1 and one band the
    // cast gives -1 again, which MakeBandSteps reads as no limit.
    const int stepLimit = static_cast<int>(asLimit(colourLimit) / static_cast<unsigned>(bands));
    double position = 0;
    for (size_t b = 0; b < bands; ++b) {
        const int bandStart = static_cast<int>(position);
        position += length * m_bands[b].width / 100;
        int bandEnd = static_cast<int>(position);
        if (b == bands - 1)
            bandEnd = length;
        if (bandEnd < start)
            continue;
        MakeBandSteps(list, m_colours[b], m_colours[b + 1], bandEnd - bandStart,
                      std::max(bandStart, start) - bandStart, std::min(bandEnd, end) - bandStart,
                      stepLimit);
        if (bandEnd >= end)
            break;
    }
}

void CGradient::MakeSteps(std::vector<GradientStep>& list, int offset, int length, int start,
                          int end, int colourLimit) {
    if (length == 0) {
        offset = 0;
    } else {
        offset %= length;
        // The remainder keeps the sign of offset: with length 100, an offset of -30 becomes 70
        // here.
        if (offset < 0)
            offset += length;
    }
    if (offset == 0 || m_colours.size() < 2) {
        MakeBandedSteps(list, length, start, end, colourLimit);
        return;
    }
    if (end == -1)
        end = length;
    std::vector<GradientStep> work;
    // The whole gradient is built and shifted before it is cut to start and end, because the shift
    // can bring units from outside that stretch into it.
    MakeBandedSteps(work, length, 0, length, colourLimit);
    if (work.size() < 2) {
        if (!work.empty())
            list.push_back(
                GradientStep{work[0].colour, static_cast<DWORD>(std::max(0, end - start))});
        return;
    }
    // The last offset units of the gradient come first.
    std::vector<GradientStep> front;
    DWORD moved = 0;
    // Whole steps move to the front until one is too large and is split. With A of 40, B of 60 and
    // offset 70, B moves whole and A is split, giving A 10, B 60, A 30.
    while (moved < static_cast<DWORD>(offset) && !work.empty()) {
        GradientStep last = work.back();
        const DWORD missing = static_cast<DWORD>(offset) - moved;
        if (last.size <= missing) {
            work.pop_back();
            front.insert(front.begin(), last);
            moved += last.size;
        } else {
            work.back().size = last.size - missing;
            front.insert(front.begin(), GradientStep{last.colour, missing});
            moved += missing;
        }
    }
    front.insert(front.end(), work.begin(), work.end());
    long long position = 0;
    for (const GradientStep& step : front) {
        if (position >= end)
            break;
        const long long s = std::max<long long>(position, start);
        const long long e = std::min<long long>(position + step.size, end);
        if (e > s)
            list.push_back(GradientStep{step.colour, static_cast<DWORD>(e - s)});
        position += step.size;
    }
}

// Directions 1 and 3 measure from the far edge: with the right edge at 200, the stretch 0 to 10
// paints 190 to 200. FillRect leaves out the right and bottom edges, so neighbouring steps meet
// without overlapping.
void CGradient::FillPart(HDC dc, const RECT& rect, int from, int to, COLORREF colour,
                         bool paletteDevice, bool paletteSelected) const {
    RECT part = rect;
    switch (m_direction) {
        case 1:
            part.left = rect.right - to;
            part.right = rect.right - from;
            break;
        case 2:
            part.top = rect.top + from;
            part.bottom = rect.top + to;
            break;
        case 3:
            part.top = rect.bottom - to;
            part.bottom = rect.bottom - from;
            break;
        default:
            part.left = rect.left + from;
            part.right = rect.left + to;
            break;
    }
    // The high byte 2, as in PALETTERGB, makes GDI match the colour against the selected palette.
    const COLORREF c =
        paletteDevice && paletteSelected ? (0x02000000u | (colour & 0xFFFFFF)) : colour;
    HBRUSH brush = CreateSolidBrush(c);
    FillRect(dc, &part, brush);
    DeleteObject(brush);
}

void CGradient::Draw(HDC dc, const RECT& rect, int start, int end, int offset) {
    const bool paletteDevice = (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) != 0;
    const int length = m_direction >= 2 ? rect.bottom - rect.top : rect.right - rect.left;
    if (end == -1)
        end = length;
    if (!paletteDevice && GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES) < 8) {
        if (!m_colours.empty())
            FillPart(dc, rect, start, end, m_colours[0], false, false);
        return;
    }
    // The scale lengthens the gradient but not end: 200 pixels at scale 2 show units 0 to 200 of a
    // gradient of 400, and offset brings other parts into view.
    const int steps = static_cast<int>(std::min<double>(double(length) * m_scale, INT_MAX));
    std::vector<GradientStep> list;
    MakeSteps(list, offset, steps, start, end, paletteDevice ? 236 : -1);
    HPALETTE old = nullptr;
    bool selected = false;
    if (paletteDevice && m_usePalette) {
        if (HPALETTE pal = GetPalette()) {
            old = SelectPalette(dc, pal, FALSE);
            RealizePalette(dc);
            selected = true;
        }
    }
    int position = start;
    for (const GradientStep& step : list) {
        FillPart(dc, rect, position, position + static_cast<int>(step.size), step.colour,
                 paletteDevice, selected);
        position += static_cast<int>(step.size);
    }
    // Gives the dc its former palette back, so that m_palette is no longer selected there when a
    // setter deletes it.
    if (selected)
        SelectPalette(dc, old, FALSE);
}
