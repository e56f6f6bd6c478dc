// Fonts and text through fontconfig, FreeType and cairo. A logical font is
// matched and measured the first time a context uses it. Metrics follow the
// platform's TrueType rules: the cell is the face's Windows ascent plus
// descent, a positive height asks for that cell and a negative one for the em,
// and a width scales the face horizontally so that its average character
// width matches.
#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <numbers>
#include <string>
#include <vector>

#include "platform/gdi/GdiColourDc.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/GdiRecorder.h"
#include "platform/win32/Gbk.h"
#include "platform/win32/LastError.h"

namespace vplat::gdi {

// Holds everything that drawing and measuring need from one logical font. Fonts with equal
// descriptions share an instance through the cache in cachedBuild. An instance left at its
// defaults, with upright null, stands for a font that could not be realised, and currentFont turns
// that into a null result.
struct FontRealization {
    ~FontRealization() {
        // build can give up halfway, so each handle may still be null here. The scaled fonts hold
        // their own references to the face, so it lives until the last of them is gone.
        if (upright)
            cairo_scaled_font_destroy(upright);
        if (turned)
            cairo_scaled_font_destroy(turned);
        if (face)
            cairo_font_face_destroy(face);
    }
    cairo_font_face_t* face = nullptr;
    cairo_scaled_font_t* upright = nullptr;  // measures: no turn
    cairo_scaled_font_t* turned = nullptr;   // draws: turned by the escapement
    // Device directions of the text's advance (u) and of its "down" (v).
    double ux = 1, uy = 0, vx = 0, vy = 1;
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0;
    int aveCharWidth = 0;
    int maxCharWidth = 0;
    // The weight asked for, with FW_DONTCARE read as FW_NORMAL, even if the face had to be
    // emboldened to reach it.
    int weight = FW_NORMAL;
    // Offsets below the cell's top and thicknesses of the two rules.
    int underlineTop = 0;
    int underlineSize = 1;
    int strikeTop = 0;
    int strikeSize = 1;
    // The Chinese face at the same size, for the characters this face lacks
    // (the platform links such faces too); none for the Chinese faces.
    std::shared_ptr<FontRealization> fallback;
};

namespace {

// Serialises face matching and the opening and closing of FreeType faces, which share one library
// object. It is allocated and never freed, so a face released during program exit still finds a
// live mutex.
std::mutex& fontMutex() {
    static std::mutex* m = new std::mutex;
    return *m;
}

// The library is created on first use and kept for the life of the process. It starts out null,
// which build checks before opening a face.
FT_Library freetype() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        FT_Init_FreeType(&l);
        return l;
    }();
    return lib;
}

// Faces of the original platform and the installed faces that stand in. The
// names are compared as the system gives them, in GBK.
const char* standInFamily(const char* gbkFace) {
    static const struct {
        const char* face;
        const char* family;
    } table[] = {
        {"宋体", "AR PL UMing CN"},           {"新宋体", "AR PL UMing CN"},
        {"SimSun", "AR PL UMing CN"},         {"NSimSun", "AR PL UMing CN"},
        {"黑体", "AR PL UMing CN"},           {"楷体_GB2312", "AR PL UMing CN"},
        {"仿宋_GB2312", "AR PL UMing CN"},    {"Arial", "Liberation Sans"},
        {"Tahoma", "Liberation Sans"},        {"Verdana", "Liberation Sans"},
        {"MS Sans Serif", "Liberation Sans"}, {"Times New Roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
    };
    for (const auto& e : table) {
        if (strcasecmp(e.face, gbkFace) == 0)
            return e.family;
    }
    return nullptr;
}

// The face that stands in for a character the chosen face lacks.
constexpr const char* kChineseFace = "宋体";

// An empty name counts as Chinese because matchFace gives it the same family. The test also ends
// the recursion in build: the fallback is built under kChineseFace, which is in the table, so it
// gets no fallback of its own.
bool isChineseFace(const LOGFONTA& lf) {
    const std::string gbkFace(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
    const char* family = standInFamily(gbkFace.c_str());
    return gbkFace.empty() || (family && std::strcmp(family, "AR PL UMing CN") == 0);
}

struct Match {
    std::string file;
    int index = 0;
};

// Finds the font file and the face number within it for a logical font. Fontconfig returns the
// nearest face it has rather than only an exact one, so success does not mean that the name,
// weight or slant was met; build looks at the opened face for that.
bool matchFace(const LOGFONTA& lf, Match& out) {
    // The name may fill the whole array without a terminator, so its length is bounded by the
    // array size.
    const std::string gbkFace(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
    const std::string face = vplat::gbkToUtf8(gbkFace);
    const char* family = standInFamily(gbkFace.c_str());
    FcPattern* pat = FcPatternCreate();
    if (!pat)
        return false;
    // The family comes from the table if the name is there, then from the default Chinese family
    // if the name is empty, and otherwise from the name itself converted to UTF-8.
    FcPatternAddString(pat, FC_FAMILY,
                       reinterpret_cast<const FcChar8*>(family         ? family
                                                        : face.empty() ? "AR PL UMing CN"
                                                                       : face.c_str()));
    const int weight = lf.lfWeight == FW_DONTCARE ? FW_NORMAL : lf.lfWeight;
    // Fontconfig has its own weight scale, so 400 becomes 80 and 700 becomes 200.
    FcPatternAddInteger(pat, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pat, FC_SLANT, lf.lfItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    // Both substitutions must come before FcFontMatch, which expects a pattern already completed
    // by the configuration rules and the defaults.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    FcPatternDestroy(pat);
    if (!match)
        return false;
    FcChar8* file = nullptr;
    bool ok = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch;
    if (ok) {
        // The string belongs to the match pattern, so it is copied before the pattern is
        // destroyed.
        out.file = reinterpret_cast<const char*>(file);
        // A collection file holds several faces and this picks one; without the property the index
        // stays 0.
        FcPatternGetInteger(match, FC_INDEX, 0, &out.index);
    }
    FcPatternDestroy(match);
    return ok;
}

// Cairo identifies user data by the key's address, so its contents don't matter.
const cairo_user_data_key_t kFtFaceKey{};

// Cairo calls this when the last reference to the font face goes, which keeps the FT_Face alive as
// long as any scaled font uses it. It takes fontMutex, which is not recursive, so no cairo font
// face may be released while that mutex is held.
void releaseFtFace(void* face) {
    std::lock_guard<std::mutex> g(fontMutex());
    FT_Done_Face(static_cast<FT_Face>(face));
}

// Size, width scaling and turn are all carried by m, and the device matrix stays the identity.
// Metric hinting rounds advances to whole pixels, and antialiasing is off to give glyphs hard
// edges.
cairo_scaled_font_t* scaledFont(cairo_font_face_t* face, const cairo_matrix_t& m) {
    cairo_matrix_t ctm;
    cairo_matrix_init_identity(&ctm);
    cairo_font_options_t* opt = cairo_font_options_create();
    cairo_font_options_set_antialias(opt, CAIRO_ANTIALIAS_NONE);
    cairo_font_options_set_hint_metrics(opt, CAIRO_HINT_METRICS_ON);
    cairo_scaled_font_t* sf = cairo_scaled_font_create(face, &m, &ctm, opt);
    cairo_font_options_destroy(opt);
    // Cairo reports failure through an object in an error state, not a null pointer, so the status
    // is tested and the failure passed on as null.
    if (cairo_scaled_font_status(sf) != CAIRO_STATUS_SUCCESS) {
        cairo_scaled_font_destroy(sf);
        return nullptr;
    }
    return sf;
}

// Exact directions for the quarter turns, so turned text stays on the grid.
void directionOf(LONG escapement, double& cosA, double& sinA) {
    // The remainder of a negative number is negative in C++, hence the second step: -900 gives
    // -900, then 2700, the same turn as three quarters counter-clockwise.
    const LONG tenths = ((escapement % 3600) + 3600) % 3600;
    switch (tenths) {
        case 0:
            cosA = 1, sinA = 0;
            return;
        case 900:
            cosA = 0, sinA = 1;
            return;
        case 1800:
            cosA = -1, sinA = 0;
            return;
        case 2700:
            cosA = 0, sinA = -1;
            return;
        default: {
            const double a = tenths / 10.0 * std::numbers::pi / 180.0;
            cosA = std::cos(a);
            sinA = std::sin(a);
        }
    }
}

// Opens the matched face, derives the pixel metrics from its tables, makes the two scaled fonts
// and then builds the fallback by calling itself. It returns null if a step for the main face
// fails; a failed fallback only leaves that pointer null.
std::shared_ptr<FontRealization> build(const LOGFONTA& lf) {
    Match m;
    FT_Face ft = nullptr;
    {
        // The lock covers matching and opening only. It must be released before the code below,
        // where dropping a face or building the fallback takes the same mutex again.
        std::lock_guard<std::mutex> g(fontMutex());
        if (!freetype() || !matchFace(lf, m))
            return nullptr;
        if (FT_New_Face(freetype(), m.file.c_str(), m.index, &ft) != 0)
            return nullptr;
    }
    auto fr = std::make_shared<FontRealization>();
    fr->face = cairo_ft_font_face_create_for_ft_face(ft, 0);
    // From here cairo owns ft and closes it along with the font face. If the attachment fails, ft
    // is closed by hand after the face that refers to it, and fr->face is cleared so that the
    // destructor does not release it twice.
    if (cairo_font_face_set_user_data(fr->face, &kFtFaceKey, ft, releaseFtFace) !=
        CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(fr->face);
        fr->face = nullptr;
        releaseFtFace(ft);
        return nullptr;
    }
    const double upem = ft->units_per_EM ? ft->units_per_EM : 2048;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
    // The matched pattern reports the style asked for; the face says what
    // it really has, and what it lacks is made up as the platform does.
    const int wantWeight = lf.lfWeight == FW_DONTCARE ? FW_NORMAL : lf.lfWeight;
    // Without an OS/2 table only the bold flag tells the weight.
    const int faceWeight =
        os2 ? os2->usWeightClass : (ft->style_flags & FT_STYLE_FLAG_BOLD ? FW_BOLD : FW_NORMAL);
    unsigned synth = 0;
    // Emboldens only across the semibold line: 700 asked of a 400 face is thickened, while 500
    // asked of it is left as it is.
    if (wantWeight >= FW_SEMIBOLD && faceWeight < FW_SEMIBOLD)
        synth |= CAIRO_FT_SYNTHESIZE_BOLD;
    if (lf.lfItalic && !(ft->style_flags & FT_STYLE_FLAG_ITALIC))
        synth |= CAIRO_FT_SYNTHESIZE_OBLIQUE;
    if (synth)
        cairo_ft_font_face_set_synthesize(fr->face, synth);

    // Ascent and descent are both chosen by usWinAscent, so they come from the same table.
    // FreeType's descender is negative below the baseline, hence the sign change.
    const double winAscent = os2 && os2->usWinAscent ? os2->usWinAscent : ft->ascender;
    const double winDescent = os2 && os2->usWinAscent ? os2->usWinDescent : -ft->descender;
    // Kept at 1 or more because it is a divisor below.
    const double cellUnits = std::max(winAscent + winDescent, 1.0);
    double em;
    if (lf.lfHeight > 0) {
        // With 2048 units per em, ascent 1854, descent 434 and height 16, the em is 16 * 2048 /
        // 2288, about 14.3 pixels, and the ascent rounds to 13.
        em = lf.lfHeight * upem / cellUnits;
        fr->ascent = static_cast<int>(std::lround(winAscent * em / upem));
        // The remainder rather than a second rounding, so ascent plus descent is exactly the
        // height asked for: 16 - 13 = 3 in the example.
        fr->descent = lf.lfHeight - fr->ascent;
    } else {
        // 0 asks for the default: a 12-pixel em.
        em = lf.lfHeight < 0 ? -static_cast<double>(lf.lfHeight) : 12.0;
        // For the same face and height -16 the em is 16, the ascent 14.5 rounds to 14 and the
        // descent 3.4 to 3, so the cell is 17 pixels high.
        fr->ascent = static_cast<int>(std::lround(winAscent * em / upem));
        fr->descent = static_cast<int>(std::lround(winDescent * em / upem));
    }
    const double scale = em / upem;
    fr->internalLeading = std::max(0, fr->ascent + fr->descent - static_cast<int>(std::lround(em)));
    const double avgUnits = os2 && os2->xAvgCharWidth ? os2->xAvgCharWidth : upem / 2;
    double sx = 1.0;
    // If the average width would be 7.8 pixels and 10 is asked for, sx is about 1.28 and
    // aveCharWidth comes out as 10. A width of 0 or less keeps the natural proportions.
    if (lf.lfWidth > 0)
        sx = lf.lfWidth / std::max(avgUnits * scale, 1e-6);
    fr->aveCharWidth = static_cast<int>(std::lround(avgUnits * scale * sx));
    fr->maxCharWidth = static_cast<int>(std::lround(ft->max_advance_width * scale * sx));
    fr->weight = wantWeight;
    fr->underlineSize = std::max(1, static_cast<int>(std::lround(ft->underline_thickness * scale)));
    // Kept inside the cell, where the platform draws it.
    fr->underlineTop =
        std::min(fr->ascent + static_cast<int>(std::lround(-ft->underline_position * scale)) -
                     fr->underlineSize / 2,
                 fr->ascent + fr->descent - fr->underlineSize);
    // The position is measured upwards from the baseline, so it is subtracted from the ascent to
    // give an offset from the cell's top.
    const double strikePos = os2 ? os2->yStrikeoutPosition : winAscent / 3;
    const double strikeSize = os2 ? os2->yStrikeoutSize : ft->underline_thickness;
    fr->strikeSize = std::max(1, static_cast<int>(std::lround(strikeSize * scale)));
    fr->strikeTop = fr->ascent - static_cast<int>(std::lround(strikePos * scale));

    // A turn of 900 gives u = (0, -1) and v = (1, 0): the text runs up the screen and the cell's
    // down side faces right.
    double cosA, sinA;
    directionOf(lf.lfEscapement, cosA, sinA);
    // Screen rows grow downwards, so a counter-clockwise turn negates y.
    fr->ux = cosA, fr->uy = -sinA, fr->vx = sinA, fr->vy = cosA;
    cairo_matrix_t upright;
    cairo_matrix_init_scale(&upright, em * sx, em);
    cairo_matrix_t turned;
    // The first column is the advance direction and the second the down direction. Only the first
    // carries sx, so the width scaling follows the text when it turns.
    cairo_matrix_init(&turned, fr->ux * em * sx, fr->uy * em * sx, fr->vx * em, fr->vy * em, 0, 0);
    fr->upright = scaledFont(fr->face, upright);
    fr->turned = scaledFont(fr->face, turned);
    if (!fr->upright || !fr->turned)
        return nullptr;
    // The copy changes only the name, so the fallback has the same height, width, weight, slant
    // and turn, and its glyphs fit in beside the others.
    if (!isChineseFace(lf)) {
        LOGFONTA chinese = lf;
        std::strncpy(chinese.lfFaceName, kChineseFace, LF_FACESIZE - 1);
        fr->fallback = build(chinese);
    }
    return fr;
}

// The two vectors run in parallel, one flag for each glyph. Positions and advance are those of
// unturned text; TextOutA applies the turn.
struct Layout {
    std::vector<cairo_glyph_t> glyphs;  // along the baseline from 0
    std::vector<bool> fromFallback;     // drawn with the fallback face
    int advance = 0;
};

// Character by character, each from the face that has it.
bool layOutWithFallback(const FontRealization& fr, const std::string& utf8, Layout& out) {
    double x = 0;
    for (size_t i = 0; i < utf8.size();) {
        // Counts the lead byte and its continuation bytes, those of the form 10xxxxxx, so a
        // three-byte character gives n = 3.
        size_t n = 1;
        while (i + n < utf8.size() && (static_cast<unsigned char>(utf8[i + n]) & 0xC0) == 0x80) ++n;
        const FontRealization* from = &fr;
        // The first pass tries the chosen face and the second the fallback. The second pass takes
        // whatever it gets, so a character neither face has is drawn as the fallback's
        // missing-glyph mark.
        for (int pass = 0; pass < 2; ++pass) {
            cairo_glyph_t* glyphs = nullptr;
            int count = 0;
            if (cairo_scaled_font_text_to_glyphs(from->upright, x, 0, utf8.data() + i,
                                                 static_cast<int>(n), &glyphs, &count, nullptr,
                                                 nullptr, nullptr) != CAIRO_STATUS_SUCCESS)
                return false;
            // Glyph index 0 is the font's mark for a character it doesn't have.
            const bool missing = count > 0 && glyphs[0].index == 0;
            if (missing && pass == 0 && fr.fallback) {
                cairo_glyph_free(glyphs);
                from = fr.fallback.get();
                continue;
            }
            for (int g = 0; g < count; ++g) {
                cairo_text_extents_t e;
                cairo_scaled_font_glyph_extents(from->upright, &glyphs[g], 1, &e);
                out.glyphs.push_back(glyphs[g]);
                out.fromFallback.push_back(from != &fr);
                // The next character starts where this glyph ends, whichever face it came from.
                x = glyphs[g].x + e.x_advance;
            }
            cairo_glyph_free(glyphs);
            break;
        }
        i += n;
    }
    // Rounded once, after the last character, so rounding errors don't add up along the line.
    out.advance = static_cast<int>(std::lround(x));
    return true;
}

// Turns GBK text into positioned glyphs and an advance. The count is in bytes, not characters, and
// null text is accepted only with a count of 0.
bool layOut(const FontRealization& fr, LPCSTR text, int count, Layout& out) {
    if (count < 0 || (count > 0 && !text))
        return false;
    const std::string utf8 = vplat::gbkToUtf8(std::string_view(text ? text : "", count));
    out.glyphs.clear();
    out.fromFallback.clear();
    // The whole string is tried in the chosen face first. Only if a glyph is missing is it laid
    // out again character by character.
    if (fr.fallback) {
        cairo_glyph_t* probe = nullptr;
        int n = 0;
        if (cairo_scaled_font_text_to_glyphs(fr.upright, 0, 0, utf8.data(),
                                             static_cast<int>(utf8.size()), &probe, &n, nullptr,
                                             nullptr, nullptr) != CAIRO_STATUS_SUCCESS)
            return false;
        bool missing = false;
        for (int g = 0; g < n; ++g) missing = missing || probe[g].index == 0;
        cairo_glyph_free(probe);
        if (missing)
            return layOutWithFallback(fr, utf8, out);
    }
    cairo_glyph_t* glyphs = nullptr;
    int n = 0;
    if (cairo_scaled_font_text_to_glyphs(fr.upright, 0, 0, utf8.data(),
                                         static_cast<int>(utf8.size()), &glyphs, &n, nullptr,
                                         nullptr, nullptr) != CAIRO_STATUS_SUCCESS)
        return false;
    out.glyphs.assign(glyphs, glyphs + n);
    out.fromFallback.assign(static_cast<size_t>(n), false);
    cairo_glyph_free(glyphs);
    out.advance = 0;
    // Empty text has no last glyph to ask; it succeeds with an advance of 0.
    if (n) {
        cairo_text_extents_t last;
        cairo_scaled_font_glyph_extents(fr.upright, &out.glyphs.back(), 1, &last);
        // The advance ends at the last glyph's pen position plus its advance, not at the edge of
        // its ink, so trailing spaces count.
        out.advance = static_cast<int>(std::lround(out.glyphs.back().x + last.x_advance));
    }
    return true;
}

const FontRealization* currentFont(Dc& dc) {
    if (!dc.font)
        return nullptr;
    // realize gives an object even on failure, so the null upright font is the sign to test.
    const FontRealization& fr = realize(*dc.font);
    return fr.upright ? &fr : nullptr;
}

// A box of the text's own space (u along the advance, v down the cell)
// placed at the origin and turned like the text.
void textSpaceBox(cairo_t* cr, const FontRealization& fr, double x, double y, double u0, double v0,
                  double u1, double v1) {
    // With a turn of 900 the text point (10, 2) lands at (x + 2, y - 10).
    auto at = [&](double u, double v) {
        return std::pair{x + u * fr.ux + v * fr.vx, y + u * fr.uy + v * fr.vy};
    };
    const auto [ax, ay] = at(u0, v0);
    const auto [bx, by] = at(u1, v0);
    const auto [cx, cy] = at(u1, v1);
    const auto [dx, dy] = at(u0, v1);
    cairo_move_to(cr, ax, ay);
    cairo_line_to(cr, bx, by);
    cairo_line_to(cr, cx, cy);
    cairo_line_to(cr, dx, dy);
    cairo_close_path(cr);
}

// The pixel has red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, so 0xFF8000 gives 1,
// 0.502 and 0.
void setSource(cairo_t* cr, uint32_t pixel) {
    cairo_set_source_rgb(cr, ((pixel >> 16) & 0xFF) / 255.0, ((pixel >> 8) & 0xFF) / 255.0,
                         (pixel & 0xFF) / 255.0);
}

}  // namespace

namespace {

// Realizations by the bytes of their logical font, so that the fonts a
// program makes again and again (a metafile player, page after page) are
// matched once. Dropped whole when it grows past its bound.
std::shared_ptr<FontRealization> cachedBuild(const LOGFONTA& lf) {
    static std::mutex* lock = new std::mutex;
    static auto* cache = new std::map<std::string, std::shared_ptr<FontRealization>>;
    // Bytes after the name's terminator can differ between otherwise equal fonts, so they are
    // zeroed in a copy before its bytes become the key.
    LOGFONTA key = lf;
    const size_t nameLength = strnlen(key.lfFaceName, LF_FACESIZE);
    std::memset(key.lfFaceName + nameLength, 0, LF_FACESIZE - nameLength);
    const std::string bytes(reinterpret_cast<const char*>(&key), sizeof key);
    {
        std::lock_guard<std::mutex> g(*lock);
        auto it = cache->find(bytes);
        if (it != cache->end())
            return it->second;
    }
    // Built outside the cache lock so that a slow match doesn't hold up other threads. Two threads
    // may build the same font at once; the later one replaces the entry, and each keeps a valid
    // result.
    auto fr = build(lf);
    std::lock_guard<std::mutex> g(*lock);
    // Fonts already realised hold shared pointers of their own, so clearing the map doesn't take
    // their faces away.
    if (cache->size() >= 256)
        cache->clear();
    // A failure isn't stored, so another Font with the same description tries again.
    if (fr)
        (*cache)[bytes] = fr;
    return fr;
}

}  // namespace

// Each Font is realised once, even if several threads ask together. A failure is stored as an
// empty realization, so the reference is valid and that Font doesn't retry. The reference must not
// outlive the Font.
const FontRealization& realize(Font& font) {
    std::call_once(font.realizeOnce, [&font] {
        auto fr = cachedBuild(font.lf);
        font.realization = fr ? std::move(fr) : std::make_shared<FontRealization>();
    });
    return *font.realization;
}

}  // namespace vplat::gdi

using namespace vplat::gdi;

HFONT CreateFontIndirectA(const LOGFONTA* lf) {
    if (!lf) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Only the description is copied here; no face is looked up until a context measures or draws
    // with the font.
    auto* f = new Font;
    f->lf = *lf;
    f->lf.lfFaceName[LF_FACESIZE - 1] = '\0';
    registerObject(f);
    return reinterpret_cast<HFONT>(f);
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR faceName) {
    // Zeroed first, so a null face name leaves an empty one, and the byte after a name cut at
    // LF_FACESIZE - 1 is a terminator.
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = static_cast<BYTE>(italic);
    lf.lfUnderline = static_cast<BYTE>(underline);
    lf.lfStrikeOut = static_cast<BYTE>(strikeOut);
    lf.lfCharSet = static_cast<BYTE>(charSet);
    lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    if (faceName)
        std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}

BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int count, SIZE* size) {
    Dc* dc = dcFrom(hdc);
    if (!dc || !size)
        return FALSE;
    const FontRealization* fr = currentFont(*dc);
    Layout layout;
    if (!fr || !layOut(*fr, text, count, layout))
        return FALSE;
    // The width is measured along the text before any turn, and the height is that of the cell
    // whatever the characters, so empty text gives 0 by the full height.
    size->cx = layout.advance;
    size->cy = fr->ascent + fr->descent;
    return TRUE;
}

BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* tm) {
    Dc* dc = dcFrom(hdc);
    if (!dc || !tm)
        return FALSE;
    const FontRealization* fr = currentFont(*dc);
    if (!fr)
        return FALSE;
    *tm = TEXTMETRICA{};
    tm->tmHeight = fr->ascent + fr->descent;
    tm->tmAscent = fr->ascent;
    tm->tmDescent = fr->descent;
    tm->tmInternalLeading = fr->internalLeading;
    tm->tmAveCharWidth = fr->aveCharWidth;
    tm->tmMaxCharWidth = fr->maxCharWidth;
    tm->tmWeight = fr->weight;
    tm->tmDigitizedAspectX = 96;
    tm->tmDigitizedAspectY = 96;
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFE;
    tm->tmDefaultChar = 0x1F;
    tm->tmBreakChar = 0x20;
    // These flags and the two fields after them repeat what the logical font asked for, not what
    // the matched face offers.
    tm->tmItalic = dc->font->lf.lfItalic;
    tm->tmUnderlined = dc->font->lf.lfUnderline;
    tm->tmStruckOut = dc->font->lf.lfStrikeOut;
    tm->tmPitchAndFamily = dc->font->lf.lfPitchAndFamily;
    tm->tmCharSet = dc->font->lf.lfCharSet;
    return TRUE;
}

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int count) {
    Dc* dc = dcFrom(hdc);
    if (!dc || !dc->bitmap)
        return FALSE;
    // A recording context stores the call without laying the text out, so no font needs to be
    // realised for it.
    if (dc->recorder)
        return text && count >= 0 ? (dc->recorder->text(*dc, x, y, text, count), TRUE) : FALSE;
    const FontRealization* fr = currentFont(*dc);
    Layout layout;
    if (!fr || !layOut(*fr, text, count, layout))
        return FALSE;
    Bitmap& bm = *dc->bitmap;
    cairo_t* cr = cairo_create(bm.surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    Clip(*dc).applyTo(cr);
    const int cellHeight = fr->ascent + fr->descent;
    // The background covers the whole turned cell and must be painted before the glyphs, or it
    // would hide them.
    if (dc->bkMode == OPAQUE) {
        setSource(cr, dcPixel(*dc, dc->bkColor));
        textSpaceBox(cr, *fr, x, y, 0, 0, layout.advance, cellHeight);
        cairo_fill(cr);
    }
    setSource(cr, dcPixel(*dc, dc->textColor));
    // The glyphs of each face in a run of their own, on the one baseline.
    for (const bool fallback : {false, true}) {
        std::vector<cairo_glyph_t> placed;
        for (size_t i = 0; i < layout.glyphs.size(); ++i) {
            if (layout.fromFallback[i] != fallback)
                continue;
            cairo_glyph_t g = layout.glyphs[i];
            // The baseline lies one ascent below the cell's top, so x and y name the cell's
            // top-left corner. With a turn of 900, ascent 13 and a glyph at 8, the point (100, 50)
            // becomes (113, 42).
            const double u = g.x, v = fr->ascent;
            g.x = std::round(x + u * fr->ux + v * fr->vx);
            g.y = std::round(y + u * fr->uy + v * fr->vy);
            placed.push_back(g);
        }
        if (placed.empty())
            continue;
        // Glyph indices mean something only in the face they came from. Fallback glyphs exist only
        // if layOut found a fallback, so the pointer is set here.
        cairo_set_scaled_font(cr, fallback ? fr->fallback->turned : fr->turned);
        cairo_show_glyphs(cr, placed.data(), static_cast<int>(placed.size()));
    }
    const LOGFONTA& lf = dc->font->lf;
    if (lf.lfUnderline) {
        textSpaceBox(cr, *fr, x, y, 0, fr->underlineTop, layout.advance,
                     fr->underlineTop + fr->underlineSize);
        cairo_fill(cr);
    }
    if (lf.lfStrikeOut) {
        textSpaceBox(cr, *fr, x, y, 0, fr->strikeTop, layout.advance,
                     fr->strikeTop + fr->strikeSize);
        cairo_fill(cr);
    }
    // A cairo context keeps its first error, so one check covers all the drawing above, and it
    // must be read before the context is destroyed.
    const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_flush(bm.surface);
    return ok ? TRUE : FALSE;
}
