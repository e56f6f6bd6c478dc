/*
 * Draws the controls with plain GDI calls during a paint pass. Each of the four paint functions
 * builds a ControlPainter, which begins the pass, asks the parent for brush and text colour and
 * fills the client area; text, frames and images then go on top. Its destructor ends the pass, so
 * an early return still closes it. Text is measured with the font selected in the DC, so the
 * painter must exist before textWidth or lineHeight is called.
 */
#include "platform/mfc/ControlPaint.h"

#include <algorithm>
#include <vector>

#include "platform/gdi/GdiColour.h"
#include "platform/mfc/DialogMessages.h"
#include "platform/win32/Gbk.h"

namespace vplat::mfc::ctl {

// Returns false for a null handle or a failed query; the bitmap branch writes the sizes only on
// success.
bool imageSize(HANDLE image, UINT type, int* width, int* height) {
    if (!image)
        return false;
    if (type == IMAGE_BITMAP) {
        BITMAP bm{};
        if (!::GetObjectA(image, sizeof bm, &bm))
            return false;
        *width = bm.bmWidth;
        *height = bm.bmHeight;
        return true;
    }
    // Any type but IMAGE_BITMAP is read as an icon, so the type must match the handle.
    return vplat::iconInfo(static_cast<HICON>(image), width, height, nullptr);
}

void fillSolid(HDC dc, const RECT& rc, COLORREF colour) {
    HBRUSH brush = ::CreateSolidBrush(colour);
    fillWithBrush(dc, rc, brush);
    ::DeleteObject(brush);
}

// Does nothing when either handle is null. The brush stays the caller's, which matters for one the
// parent lent.
void fillWithBrush(HDC dc, const RECT& rc, HBRUSH brush) {
    if (!dc || !brush)
        return;
    ::FillRect(dc, &rc, brush);
}

void frame(HDC dc, const RECT& rc, COLORREF colour) {
    if (!dc)
        return;
    // The null brush keeps the inside unpainted. Both old objects go back before the pen is
    // deleted, since a pen must not be deleted while selected. Rectangle leaves out the right and
    // bottom edges: 0 to 13 covers pixels 0 to 12.
    HPEN pen = ::CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ oldPen = ::SelectObject(dc, pen);
    HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
    ::Rectangle(dc, rc.left, rc.top, rc.right, rc.bottom);
    ::SelectObject(dc, oldBrush);
    ::SelectObject(dc, oldPen);
    ::DeleteObject(pen);
}

void drawIcon(HDC dc, int x, int y, HICON icon) {
    int w = 0, h = 0;
    const uint32_t* px = nullptr;
    if (!dc || !vplat::iconInfo(icon, &w, &h, &px) || !px)
        return;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            // Alpha is in the top byte and red in bits 16 to 23, while a COLORREF keeps red
            // lowest, hence the reordering. Alpha is a threshold without blending: 127 is skipped,
            // 128 is drawn in full.
            const uint32_t p = px[static_cast<size_t>(j) * w + i];
            if ((p >> 24) < 128)
                continue;  // transparent
            ::SetPixel(dc, x + i, y + j, RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
        }
}

void drawBitmap(HDC dc, int x, int y, HBITMAP bitmap) {
    BITMAP bm{};
    if (!dc || !::GetObjectA(bitmap, sizeof bm, &bm))
        return;
    HDC mem = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(mem, bitmap);
    // SelectObject gives null when the bitmap cannot be selected; then nothing is drawn, but the
    // memory DC is still deleted.
    if (old) {
        for (int j = 0; j < bm.bmHeight; ++j)
            for (int i = 0; i < bm.bmWidth; ++i)
                ::SetPixel(dc, x + i, y + j, ::GetPixel(mem, i, j));
        ::SelectObject(mem, old);
    }
    ::DeleteDC(mem);
}

void textLine(HDC dc, int x, int y, const std::string& text, COLORREF colour) {
    if (!dc || text.empty())
        return;
    ::SetTextColor(dc, colour);
    ::SetBkMode(dc, TRANSPARENT);
    ::TextOutA(dc, x, y, text.data(), static_cast<int>(text.size()));
}

int textWidth(HDC dc, const std::string& text) {
    SIZE s{0, 0};
    if (dc)
        ::GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &s);
    return s.cx;
}

int lineHeight(HDC dc) {
    TEXTMETRICA tm{};
    if (dc && ::GetTextMetricsA(dc, &tm))
        return tm.tmHeight;
    // The fallback equals the fixed row height of paintItems.
    return 13;
}

// Sets default colours before asking the parent, so that its WM_CTLCOLOR* handler can replace
// them. A message of 0 skips the question.
ControlPainter::ControlPainter(HWND hwnd, UINT ctlColorMessage, HFONT font) : m_hwnd(hwnd) {
    ::BeginPaint(hwnd, &m_ps);
    ::GetClientRect(hwnd, &m_client);
    if (!m_ps.hdc)
        return;
    if (font)
        m_oldFont = ::SelectObject(m_ps.hdc, font);
    ::SetTextColor(m_ps.hdc, ::IsWindowEnabled(hwnd) ? kTextColour : kGrayTextColour);
    ::SetBkColor(m_ps.hdc, ctlColorMessage == WM_CTLCOLOREDIT ? kWindowColour : kFaceColour);
    HWND parent = ::GetParent(hwnd);
    if (parent && ctlColorMessage)
        m_brush = reinterpret_cast<HBRUSH>(::SendMessageA(parent, ctlColorMessage,
                                                          reinterpret_cast<WPARAM>(m_ps.hdc),
                                                          reinterpret_cast<LPARAM>(hwnd)));
    // Read back because the parent may have changed it in the DC; textLine sets a colour on each
    // call and needs this value.
    m_textColour = ::GetTextColor(m_ps.hdc);
    // The parent's brush is only borrowed and is not deleted here.
    if (m_brush)
        fillWithBrush(m_ps.hdc, m_client, m_brush);
    else
        fillSolid(m_ps.hdc, m_client,
                  ctlColorMessage == WM_CTLCOLOREDIT || ctlColorMessage == WM_CTLCOLORLISTBOX
                      ? kWindowColour
                      : kFaceColour);
}

// The font goes back before EndPaint, after which the DC may no longer be used.
ControlPainter::~ControlPainter() {
    if (m_ps.hdc && m_oldFont)
        ::SelectObject(m_ps.hdc, m_oldFont);
    ::EndPaint(m_hwnd, &m_ps);
}

namespace {

std::string windowText(HWND hwnd) {
    const int n = ::GetWindowTextLengthA(hwnd);
    // One byte more than the length leaves room for the terminator; the resize then cuts to what
    // was really copied.
    std::string s(static_cast<size_t>(n) + 1, '\0');
    s.resize(static_cast<size_t>(std::max(0, ::GetWindowTextA(hwnd, s.data(), n + 1))));
    return s;
}

// The text without its '&' marks ("&&" stays one '&').
std::string withoutPrefix(const std::string& s) {
    // "a&&b&c" becomes "a&bc", and a lone '&' at the end is dropped. Going byte by byte is sound
    // for GBK, whose second bytes start at 0x40, above '&'.
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&') {
            if (i + 1 < s.size() && s[i + 1] == '&')
                out += '&', ++i;
            continue;
        }
        out += s[i];
    }
    return out;
}

// The lines of a wrapping static: breaks at line feeds, then before the word
// (or, in a word longer than the width, the character) that would pass the
// width; a double-byte character is never split.
std::vector<std::string> wrapLines(HDC dc, const std::string& text, int width) {
    std::vector<std::string> lines;
    std::string line;
    // Index within line, not within text, of the last space; npos when the line has none.
    size_t lastSpace = std::string::npos;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '\r') {
            ++i;
            continue;
        }
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
            lastSpace = std::string::npos;
            ++i;
            continue;
        }
        // A lead byte that ends the text counts as a single byte.
        const size_t n =
            vplat::isGbkLeadByte(static_cast<unsigned char>(c)) && i + 1 < text.size() ? 2 : 1;
        std::string next = line + text.substr(i, n);
        // An empty line takes its character even if that is too wide, so the loop always advances.
        if (!line.empty() && textWidth(dc, next) > width) {
            // With 10 pixels a character and a width of 50, "ab cdef" overflows at 'e': "ab" is
            // stored, the space dropped, and "cd" starts the next line. If the overflowing
            // character is itself a space, the whole line is stored and that space swallowed.
            if (lastSpace != std::string::npos && c != ' ') {
                lines.push_back(line.substr(0, lastSpace));
                line = line.substr(lastSpace + 1);
            } else {
                lines.push_back(line);
                line.clear();
            }
            lastSpace = std::string::npos;
            if (c == ' ') {
                ++i;
                continue;
            }
            next = line + text.substr(i, n);
        }
        if (c == ' ')
            lastSpace = line.size();
        line = next;
        i += n;
    }
    // Also stores an empty last line, so empty text gives one line and never an empty list.
    lines.push_back(line);
    return lines;
}

}  // namespace

void paintStatic(HWND hwnd, HANDLE image, UINT imageType, HFONT font) {
    ControlPainter p(hwnd, WM_CTLCOLORSTATIC, font);
    HDC dc = p.dc();
    if (!dc)
        return;
    const DWORD style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
    const DWORD kind = style & SS_TYPEMASK;
    // The style only says that there is an image; imageType decides how the handle is drawn.
    if (kind == SS_ICON || kind == SS_BITMAP) {
        if (imageType == IMAGE_BITMAP)
            drawBitmap(dc, 0, 0, static_cast<HBITMAP>(image));
        else
            drawIcon(dc, 0, 0, static_cast<HICON>(image));
        return;
    }
    if (kind == SS_ETCHEDHORZ) {
        frame(dc, RECT{0, 0, p.client().right, 2}, kShadowColour);
        return;
    }
    const std::string text =
        (style & SS_NOPREFIX) ? windowText(hwnd) : withoutPrefix(windowText(hwnd));
    const int width = p.client().right;
    std::vector<std::string> lines{text};
    // Other kinds keep their text in one line, even when it is too wide.
    if ((kind == SS_LEFT || kind == SS_CENTER || kind == SS_RIGHT) &&
        (textWidth(dc, text) > width || text.find('\n') != std::string::npos))
        lines = wrapLines(dc, text, width);
    int y = 0;
    for (const std::string& line : lines) {
        int x = 0;
        const int w = textWidth(dc, line);
        // In a width of 100, a line of 40 starts at 30 when centred and at 60 when right-aligned.
        if (kind == SS_CENTER)
            x = (width - w) / 2;
        else if (kind == SS_RIGHT)
            x = width - w;
        textLine(dc, x, y, line, p.textColour());
        y += lineHeight(dc);
        if (y >= p.client().bottom)
            break;
    }
}

void paintButton(HWND hwnd, DWORD type, int check, bool pushed, HFONT font) {
    ControlPainter p(hwnd, WM_CTLCOLORBTN, font);
    HDC dc = p.dc();
    if (!dc)
        return;
    const RECT rc = p.client();
    const std::string text = withoutPrefix(windowText(hwnd));
    const int h = lineHeight(dc);
    switch (type) {
        case BS_GROUPBOX:
            // The frame starts at half the text height. The fill then clears the piece behind the
            // caption, so the order frame, fill, text matters.
            frame(dc, RECT{0, h / 2, rc.right, rc.bottom}, kShadowColour);
            fillSolid(dc, RECT{6, 0, 8 + textWidth(dc, text), h}, kFaceColour);
            textLine(dc, 7, 0, text, p.textColour());
            return;
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE:
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: {
            // In a height of 20 the box runs from 3 to 16, and the 7-pixel mark sits 3 pixels
            // inside it.
            const int top = (rc.bottom - 13) / 2;
            const RECT box{0, top, 13, top + 13};
            fillSolid(dc, box, kWindowColour);
            frame(dc, box, kShadowColour);
            if (check)
                fillSolid(dc, RECT{3, top + 3, 10, top + 10},
                          check == BST_INDETERMINATE ? kShadowColour : kTextColour);
            textLine(dc, 17, (rc.bottom - h) / 2, text, p.textColour());
            return;
        }
        // Any type not listed is drawn as a push button, so type must come without other style
        // bits. A pushed one moves its text by one pixel both ways.
        default: {
            frame(dc, rc, pushed ? kShadowColour : kTextColour);
            const int off = pushed ? 1 : 0;
            textLine(dc, (rc.right - textWidth(dc, text)) / 2 + off, (rc.bottom - h) / 2 + off,
                     text, p.textColour());
            return;
        }
    }
}

void paintTextBox(HWND hwnd, const std::string& text, bool multiLine, char passwordChar,
                  HFONT font) {
    ControlPainter p(hwnd, WM_CTLCOLOREDIT, font);
    HDC dc = p.dc();
    if (!dc)
        return;
    // One mark per byte, so a double-byte character shows two.
    const std::string shown = passwordChar ? std::string(text.size(), passwordChar) : text;
    const int h = lineHeight(dc);
    if (!multiLine) {
        textLine(dc, 1, (p.client().bottom - h) / 2, shown, p.textColour());
        return;
    }
    // Lines end with "\r\n"; a lone line feed or carriage return shows
    // as nothing.
    int y = 0;
    size_t start = 0;
    // Using <= lets text that ends in "\r\n" have an empty last line; substr accepts a start equal
    // to the size.
    while (start <= shown.size() && y < p.client().bottom) {
        const size_t end = shown.find("\r\n", start);
        std::string line =
            shown.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::erase_if(line, [](char c) { return c == '\r' || c == '\n'; });
        textLine(dc, 1, y, line, p.textColour());
        y += h;
        if (end == std::string::npos)
            break;
        start = end + 2;
    }
}

void paintItems(HWND hwnd, const std::vector<std::string>& items, int top, int selected,
                HFONT font) {
    ControlPainter p(hwnd, WM_CTLCOLORLISTBOX, font);
    HDC dc = p.dc();
    if (!dc)
        return;
    const int h = 13;
    int y = 0;
    // A negative top starts at item 0. Rows are 13 pixels whatever the font: a height of 50 shows
    // rows at 0, 13, 26 and 39, the last one cut.
    for (int i = std::max(top, 0); i < static_cast<int>(items.size()) && y < p.client().bottom;
         ++i) {
        COLORREF colour = p.textColour();
        if (i == selected) {
            fillSolid(dc, RECT{0, y, p.client().right, y + h}, kHighlightColour);
            colour = kWindowColour;
        }
        textLine(dc, 2, y, items[static_cast<size_t>(i)], colour);
        y += h;
    }
}

}  // namespace vplat::mfc::ctl
