// A gradient through a list of colours, in bands whose widths are
// percentages, computed as a list of colour steps so that it can be shifted
// cyclically, stretched beyond the rectangle and turned into a palette for
// 256-colour screens.
#pragma once

#include <vector>

#include "platform/gdi/GdiColour.h"
#include "platform/user/User.h"

// One entry of a step list: a colour and its size in length units (pixels
// along the direction, times the scale).
struct GradientStep {
    COLORREF colour;
    DWORD size;
};

struct CGradElement {
    double width;  // percent of the whole length
};

class CGradient {
  public:
    CGradient() = default;
    CGradient(const CGradient&) = delete;
    CGradient& operator=(const CGradient&) = delete;
    virtual ~CGradient();

    // Paints the stretch start..end of the rectangle along the direction
    // (end -1: the full length), the gradient shifted by offset.
    virtual void Draw(HDC dc, const RECT& rect, int start, int end, int offset);
    // A limit of -1 means none (it is compared as an unsigned number).
    virtual void MakeSteps(std::vector<GradientStep>& list, int offset, int length, int start,
                           int end, int colourLimit);
    virtual void MakeBandedSteps(std::vector<GradientStep>& list, int length, int start, int end,
                                 int colourLimit);
    virtual void MakeBandSteps(std::vector<GradientStep>& list, COLORREF first, COLORREF second,
                               int bandLength, int from, int to, int stepLimit);

    // count colours follow (COLORREF each); the bands become equal.
    void SetColours(int count, ...);
    void AddColour(COLORREF colour);
    // One width (double) per band, that is colours - 1 of them (at least one).
    void SetBandWidths(double width, ...);
    void NormaliseBands();
    // -1 and -1 without colours.
    void GetEndColours(COLORREF& first, COLORREF& second) const;
    // Scales above this, NaN and infinities are refused: 32767 pixels times
    // the largest scale still fits the step count.
    static constexpr float kMaxScale = 65536.0f;
    void SetScale(float factor);
    HPALETTE GetPalette();
    void CreatePalette();

    void SetUsePalette(BOOL use) { m_usePalette = use ? 1 : 0; }
    void SetDirection(int direction) { m_direction = direction; }
    int GetDirection() const { return m_direction; }
    float GetScale() const { return m_scale; }
    const std::vector<COLORREF>& GetColours() const { return m_colours; }
    const std::vector<CGradElement>& GetBands() const { return m_bands; }

  private:
    void DeletePalette();
    void FillPart(HDC dc, const RECT& rect, int from, int to, COLORREF colour, bool paletteDevice,
                  bool paletteSelected) const;

    std::vector<COLORREF> m_colours;  // red in the lowest byte, then green, then blue
    int m_usePalette = 0;
    HPALETTE m_palette = nullptr;
    std::vector<CGradElement> m_bands;
    int m_direction = 0;  // 0 first colour left, 1 right, 2 top, 3 bottom
    float m_scale = 1.0f;
};
