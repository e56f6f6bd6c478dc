// DrawText: lines laid out in a rectangle with the DT_* flags, measured and
// drawn with the selected font.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/GdiColour.h"
#include "platform/gdi/GdiRegion.h"
#include "platform/win32/Gbk.h"

namespace {

// Tab stops are counted in bytes of text and not in pixels.
constexpr int kTabColumns = 8;

// A laid-out line with the width measured when it was made, so that alignment need not measure it
// again.
struct Line {
    std::string text;
    int width = 0;
};

int widthOf(HDC hdc, const std::string& s) {
    if (s.empty())
        return 0;
    SIZE sz{};
    GetTextExtentPoint32A(hdc, s.data(), static_cast<int>(s.size()), &sz);
    return sz.cx;
}

// Drops the '&' prefix marks ("&&" stays one '&').
std::string withoutPrefixes(const std::string& s) {
    // "&File && Edit" becomes "File & Edit", and a lone mark at the end is dropped. Going byte by
    // byte is enough for GBK, as the second byte of a character never has the value of '&'.
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&') {
            if (i + 1 < s.size() && s[i + 1] == '&')
                out.push_back('&'), ++i;
            continue;
        }
        out.push_back(s[i]);
    }
    return out;
}

std::string expandTabs(const std::string& s) {
    std::string out;
    for (char c : s) {
        // Fills up to the next multiple of 8: after "ab" a tab adds 6 blanks, and exactly at a
        // stop it adds 8. A two-byte character counts as two columns.
        if (c == '\t')
            out.append(kTabColumns - out.size() % kTabColumns, ' ');
        else
            out.push_back(c);
    }
    return out;
}

// Length of the next character of GBK text.
size_t charLength(const std::string& s, size_t i) {
    // A lead byte at the very end counts as one, so callers stepping by this length never pass the
    // end of the text.
    return vplat::isGbkLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
}

// Breaks a paragraph at blanks (or, for a word wider than the line, between
// characters) so that each piece fits maxWidth.
void wrap(HDC hdc, const std::string& para, int maxWidth, std::vector<Line>& out) {
    // Each round takes the longest beginning that fits, emits it as a line and goes on with the
    // rest.
    std::string rest = para;
    while (!rest.empty()) {
        if (widthOf(hdc, rest) <= maxWidth) {
            out.push_back({rest, widthOf(hdc, rest)});
            return;
        }
        // fit is the byte length of the longest beginning that fits, and lastBlank the position of
        // the last blank inside it.
        size_t fit = 0;
        size_t lastBlank = std::string::npos;
        for (size_t i = 0; i < rest.size();) {
            const size_t n = charLength(rest, i);
            // The whole beginning is measured each time, the way the finished piece will be,
            // instead of adding up single characters.
            if (widthOf(hdc, rest.substr(0, i + n)) > maxWidth)
                break;
            if (rest[i] == ' ')
                lastBlank = i;
            i += n;
            fit = i;
        }
        // "hello world" with room for 8 characters has fit 8 and lastBlank 5, so it is cut at 5. A
        // blank at position 0 is not used, since cutting there would give an empty piece.
        size_t cut = lastBlank != std::string::npos && lastBlank > 0 ? lastBlank : fit;
        // When not even one character fits, one is taken anyway; without this the rest would never
        // shrink and the loop would not end.
        if (cut == 0)
            cut = charLength(rest, 0);
        // Blanks at the break are left out of the width, so centred and right-aligned lines are
        // placed by their visible text.
        std::string piece = rest.substr(0, cut);
        while (!piece.empty() && piece.back() == ' ') piece.pop_back();
        out.push_back({piece, widthOf(hdc, piece)});
        // The blanks after the break are swallowed too, so the next line starts with a word.
        size_t next = cut;
        while (next < rest.size() && rest[next] == ' ') ++next;
        rest = rest.substr(next);
    }
}

std::string ellipsised(HDC hdc, const std::string& s, int maxWidth) {
    if (widthOf(hdc, s) <= maxWidth)
        return s;
    // Holds only whole characters. If even the first one with the dots is too wide it stays empty
    // and the result is the dots alone.
    std::string keep;
    for (size_t i = 0; i < s.size();) {
        const size_t n = charLength(s, i);
        if (widthOf(hdc, s.substr(0, i + n) + "...") > maxWidth)
            break;
        i += n;
        keep = s.substr(0, i);
    }
    return keep + "...";
}

}  // namespace

// Text goes through prefix removal, splitting into paragraphs, then tabs, wrapping or shortening,
// and is placed last. The answer is the height of all lines, even where the rectangle is shorter.
int DrawTextA(HDC hdc, LPCSTR text, int count, RECT* rect, UINT format) {
    if (!text || !rect)
        return 0;
    std::string all = count < 0 ? std::string(text) : std::string(text, static_cast<size_t>(count));
    if (!(format & DT_NOPREFIX))
        all = withoutPrefixes(all);
    TEXTMETRICA tm{};
    if (!GetTextMetricsA(hdc, &tm))
        return 0;
    const int lineHeight = tm.tmHeight;
    const int boxWidth = rect->right - rect->left;

    std::vector<Line> lines;
    std::vector<std::string> paragraphs;
    if (format & DT_SINGLELINE) {
        // Line breaks are removed, not turned into blanks: "a\r\nb" becomes "ab".
        std::string one;
        for (char c : all)
            if (c != '\r' && c != '\n')
                one.push_back(c);
        paragraphs.push_back(one);
    } else {
        std::string cur;
        for (size_t i = 0; i < all.size(); ++i) {
            if (all[i] == '\r' || all[i] == '\n') {
                // A carriage return with its line feed is one break; either of them alone is one
                // as well.
                if (all[i] == '\r' && i + 1 < all.size() && all[i + 1] == '\n')
                    ++i;
                paragraphs.push_back(cur);
                cur.clear();
            } else {
                cur.push_back(all[i]);
            }
        }
        // The last paragraph is added even when empty, so text that ends in a break gets a blank
        // line and empty text is one line high.
        paragraphs.push_back(cur);
    }
    for (std::string& p : paragraphs) {
        if (format & DT_EXPANDTABS)
            p = expandTabs(p);
        if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE) && boxWidth > 0) {
            // wrap adds no line for empty text, so a blank paragraph has to be added here to keep
            // its height.
            if (p.empty())
                lines.push_back({});
            else
                wrap(hdc, p, boxWidth, lines);
        } else {
            // No shortening while measuring, so the caller learns the width the full text needs.
            if ((format & DT_END_ELLIPSIS) && !(format & DT_CALCRECT))
                p = ellipsised(hdc, p, boxWidth);
            lines.push_back({p, widthOf(hdc, p)});
        }
    }

    const int height = lineHeight * static_cast<int>(lines.size());
    // Measuring moves only the right and bottom edges and returns before anything is drawn.
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const Line& l : lines) widest = std::max(widest, l.width);
        rect->right = rect->left + widest;
        rect->bottom = rect->top + height;
        return height;
    }
    // Nothing of the text leaves the rectangle unless asked for.
    const bool clipped = !(format & DT_NOCLIP);
    if (clipped) {
        // The saved state is what brings the caller's clip back after drawing.
        if (!SaveDC(hdc))
            return 0;
        IntersectClipRect(hdc, rect->left, rect->top, rect->right, rect->bottom);
    }
    int y = rect->top;
    if (format & DT_SINGLELINE) {
        // In a box 20 high with lines of 12, the text starts 4 below the top.
        if (format & DT_VCENTER)
            y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            y = rect->bottom - lineHeight;
    }
    for (const Line& l : lines) {
        int x = rect->left;
        // For a line wider than the box the offset is negative, so it sticks out evenly on both
        // sides and the clip, if set, trims it.
        if (format & DT_CENTER)
            x = rect->left + (boxWidth - l.width) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - l.width;
        if (!l.text.empty())
            TextOutA(hdc, x, y, l.text.data(), static_cast<int>(l.text.size()));
        y += lineHeight;
    }
    if (clipped)
        RestoreDC(hdc, -1);
    return height;
}
