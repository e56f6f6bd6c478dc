// The player of one metafile onto one context: the state the records set
// and how each kind of record is drawn. Internal to the player's files.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "printer/convert/EmfPlayerState.h"

namespace emfplay {

// Where a record's packed DIB lies in it, and how its colour table reads.
struct DibRef {
    uint32_t offBmi = 0, cbBmi = 0, offBits = 0, cbBits = 0;
    uint32_t usage = DIB_RGB_COLORS;
};

// The colour of the point at (s, t) of a parallelogram's or triangle's
// frame; none leaves the target as it is.
using ColourAt = std::function<std::optional<COLORREF>(double s, double t)>;

class Player {
  public:
    Player(HDC hdc, const EnhMetaFile& emf, const RECT& rect);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // False for a record the player does not know or cannot read.
    bool play(uint32_t type, const Rec& r);

  private:
    // EmfPlayer.cpp: state, mapping, objects, clip.
    bool playState(uint32_t type, const Rec& r);
    bool playObject(uint32_t type, const Rec& r);
    bool playClip(uint32_t type, const Rec& r);
    void refreshMapping();
    Affine::Pt mapPoint(double x, double y) const { return m_toTarget.apply(x, y); }
    POINT toTarget(double x, double y) const;
    POINT deviceToTarget(double x, double y) const;
    RECT boxToTarget(const RECT& logical) const;
    HRGN regionOf(const Rec& r, size_t at, uint32_t size) const;
    double lengthScale() const;
    void saveState();
    void restoreState(int relative);

    // EmfPlayerDraw.cpp: lines, shapes, polys, paths, regions.
    bool playDraw(uint32_t type, const Rec& r);
    bool playPoly(uint32_t type, const Rec& r);
    bool playPath(uint32_t type, const Rec& r);
    bool playRegion(uint32_t type, const Rec& r);
    std::vector<POINT> readPoints(const Rec& r, size_t at, uint32_t count, bool small) const;
    Figure mapFigure(const std::vector<POINT>& logical) const;
    Figure ellipseFigure(const RECT& box) const;
    Figure arcFigure(const RECT& box, POINT start, POINT end, bool forChord) const;
    Figure roundRectFigure(const RECT& box, SIZE corner) const;
    void addFigure(Figure f, bool closed);
    void extendFigure(const Figure& tail);
    void fillFigures(const std::vector<Figure>& figures);
    void strokeFigure(const Figure& f, bool closed);
    void drawClosed(const Figure& fill, const Figure& outline);
    void drawBox(const RECT& box, Figure (Player::*make)(const RECT&) const);

    // EmfPlayerImage.cpp: pictures and text.
    bool playImage(uint32_t type, const Rec& r);
    bool playText(uint32_t type, const Rec& r);
    bool usableDib(const Rec& r, const DibRef& dib, int scans, std::vector<uint8_t>* copy,
                   const BITMAPINFO** bmi, const uint8_t** bits) const;
    bool drawDib(const RECT& dest, int xSrc, int ySrc, int cxSrc, int cySrc, const Rec& r,
                 const DibRef& dib, DWORD rop, int startScan, int scans);
    bool drawTurnedDib(const RECT& dest, int xSrc, int ySrcTop, int cxSrc, int cySrc, const Rec& r,
                       const DibRef& dib);

    // EmfPlayerAffine.cpp: parallelograms of pictures and gradients.
    void paintAffine(const Affine::Pt corner[3], bool triangle, const ColourAt& colourAt);
    bool sampleDib(const Rec& r, const DibRef& dib, RECT src, std::vector<uint32_t>* words);
    bool drawDibAffine(const Affine::Pt corner[3], RECT src, const Rec& r, const DibRef& dib,
                       const DibRef* mask, POINT maskAt);
    bool playPlgBlt(const Rec& r);
    bool playGradient(const Rec& r);

    // EmfPlayerPalette.cpp: palettes and the colours that index them.
    bool playPalette(uint32_t type, const Rec& r);
    COLORREF resolve(COLORREF raw) const;
    const std::vector<COLORREF>& selectedPalette() const;
    void drawText(POINT ref, const std::string& gbkPerChar, const std::vector<std::string>& chars,
                  const std::vector<int32_t>& dx, UINT options, const RECT* clip);

    // GDI objects made for one drawing operation.
    HPEN makePen(int* outWidth = nullptr) const;
    std::vector<double> dashPattern(int width) const;
    HBRUSH makeBrush(const BrushObj& b) const;
    // A logical font made once per play, with its metrics once measured.
    struct FontEntry {
        HFONT font;
        bool measured;
        TEXTMETRICA metrics;
    };
    FontEntry& fontFor(const LOGFONTA& lf);
    // What text records last gave the target, so a run of them gives it
    // once; not known after the target's state was restored or set
    // elsewhere.
    struct TargetText {
        bool known;
        HFONT font;
        COLORREF text, bk;
        int bkMode;
    };
    void giveTargetText(const TargetText& t);
    struct Baseline {
        bool known = false;
        double ax = 0, ay = 0;
        LONG escapementTenths = 0;
        double unit = 0, dirX = 0, dirY = 0, advX = 0, advY = 0;
        LONG tenths = 0;
    };
    const Baseline& baselineOf(double ax, double ay, LONG escapementTenths);
    const TEXTMETRICA& metricsOf(FontEntry& font);

    HDC m_hdc;
    const EnhMetaFile& m_emf;
    Affine m_deviceToTarget;
    Affine m_toTarget;  // logical to target pixels
    DcState m_s;
    std::vector<DcState> m_saved;
    std::vector<Object> m_objects;
    PathState m_path;
    std::map<std::string, FontEntry> m_fonts;
    LOGFONTA m_lastFontKey{};
    FontEntry* m_lastFont = nullptr;  // the entry of m_lastFontKey
    TargetText m_targetText{false, nullptr, 0, 0, 0};
    Baseline m_baseline;
    // Text records' buffers, kept so that each record does not allocate.
    std::vector<std::string> m_textChars;
    std::vector<int32_t> m_textDx;
    std::vector<double> m_textAdvances;
    int m_targetSave = 0;
    POINT m_targetWindowOrg{0, 0}, m_targetViewportOrg{0, 0};
    HRGN m_baseClip = nullptr;
};

}  // namespace emfplay
