// The class library's drawing objects over the drawing layer's handles: a
// device context (CDC, with the painting and client contexts of a window),
// pens, brushes, fonts, bitmaps and regions. An object deletes the handle it
// made or was given with Attach when it is destroyed; FromHandle wrappers are
// temporary and delete nothing.
#pragma once

#include "platform/gdi/Gdi.h"
// Before the class: DrawText is the platform's macro for DrawTextA.
#include "platform/gdi/GdiColour.h"
#include "platform/gdi/GdiRegion.h"
#include "platform/mfc/Geometry.h"
#include "platform/mfc/Object.h"
#include "platform/mfc/String.h"
#include "platform/user/User.h"

class CWnd;

class CGdiObject : public CObject {
    DECLARE_DYNAMIC(CGdiObject)
  public:
    CGdiObject() = default;
    ~CGdiObject() override;
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    HGDIOBJ m_hObject = nullptr;
    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    BOOL Attach(HGDIOBJ obj);
    HGDIOBJ Detach();
    BOOL DeleteObject();

    // For the temporary wrappers.
    void attachTemporary(HGDIOBJ obj) { m_hObject = obj; }
    void detachTemporary() { m_hObject = nullptr; }
};

class CPen : public CGdiObject {
    DECLARE_DYNAMIC(CPen)
  public:
    CPen() = default;
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    BOOL CreatePen(int style, int width, COLORREF color);
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }  // NOLINT
    static CPen* FromHandle(HPEN pen);
};

class CBrush : public CGdiObject {
    DECLARE_DYNAMIC(CBrush)
  public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    BOOL CreateSolidBrush(COLORREF color);
    BOOL CreatePatternBrush(class CBitmap* bitmap);
    BOOL CreateHatchBrush(int hatch, COLORREF color);
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }  // NOLINT
    static CBrush* FromHandle(HBRUSH brush);
};

class CFont : public CGdiObject {
    DECLARE_DYNAMIC(CFont)
  public:
    BOOL CreateFontIndirect(const LOGFONTA* lf);
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                    BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                    BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, LPCSTR face);
    // pointSize in tenths of a point, at the screen's 96 pixels per inch.
    BOOL CreatePointFont(int pointSize, LPCSTR face, class CDC* dc = nullptr);
    BOOL CreatePointFontIndirect(const LOGFONTA* lf, class CDC* dc = nullptr);
    int GetLogFont(LOGFONTA* lf) const;
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }  // NOLINT
    static CFont* FromHandle(HFONT font);
};

class CBitmap : public CGdiObject {
    DECLARE_DYNAMIC(CBitmap)
  public:
    // The bitmap resource of the program's tables (Resources.h); FALSE when
    // there is none.
    BOOL LoadBitmap(UINT id);
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits);
    BOOL CreateCompatibleBitmap(class CDC* dc, int width, int height);
    int GetBitmap(BITMAP* bm) const;
    CSize GetBitmapDimension() const;
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }  // NOLINT
    static CBitmap* FromHandle(HBITMAP bitmap);
};

class CRgn : public CGdiObject {
    DECLARE_DYNAMIC(CRgn)
  public:
    ~CRgn() override;
    BOOL CreateRectRgn(int left, int top, int right, int bottom);
    BOOL CreateRectRgnIndirect(LPCRECT rect);
    int CombineRgn(CRgn* a, CRgn* b, int mode);
    BOOL PtInRegion(int x, int y) const;
    BOOL PtInRegion(POINT p) const { return PtInRegion(p.x, p.y); }
    int GetRgnBox(LPRECT rect) const;
    BOOL DeleteObject();
    HRGN DetachRgn();
    operator HRGN() const { return static_cast<HRGN>(m_hObject); }  // NOLINT
};

class CDC : public CObject {
    DECLARE_DYNAMIC(CDC)
  public:
    CDC() = default;
    ~CDC() override;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    HDC m_hDC = nullptr;
    operator HDC() const { return m_hDC; }  // NOLINT
    HDC GetSafeHdc() const { return m_hDC; }
    static CDC* FromHandle(HDC hdc);
    BOOL Attach(HDC hdc);
    HDC Detach();
    BOOL CreateCompatibleDC(CDC* dc);
    BOOL DeleteDC();
    // A printer's or a print preview's page (the print loop sets it).
    BOOL IsPrinting() const { return m_bPrinting; }
    BOOL m_bPrinting = FALSE;

    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    CBitmap* SelectObject(CBitmap* bitmap);
    HGDIOBJ SelectObject(HGDIOBJ obj);
    CGdiObject* SelectStockObject(int index);
    CFont* GetCurrentFont() const;

    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const;
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const;
    int SetBkMode(int mode);
    int GetBkMode() const;

    BOOL TextOut(int x, int y, LPCSTR text, int count);
    BOOL TextOut(int x, int y, const CString& text);
    CSize GetTextExtent(LPCSTR text, int count) const;
    CSize GetTextExtent(const CString& text) const;
    BOOL GetTextMetrics(TEXTMETRICA* tm) const;
    BOOL Rectangle(int l, int t, int r, int b);
    BOOL Rectangle(LPCRECT rect);
    BOOL Ellipse(int l, int t, int r, int b);
    COLORREF GetPixel(int x, int y) const;
    COLORREF SetPixel(int x, int y, COLORREF color);
    COLORREF SetPixel(POINT p, COLORREF color) { return SetPixel(p.x, p.y, color); }

    // The drawing layer's calls on this context (GdiClassesDraw.cpp).
    int FillRect(LPCRECT rect, CBrush* brush);
    void FillSolidRect(LPCRECT rect, COLORREF color);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
    void FrameRect(LPCRECT rect, CBrush* brush);
    // A one-pixel frame: top and left in one colour, bottom and right in the
    // other.
    void Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight);
    BOOL DrawEdge(LPRECT rect, UINT edge, UINT flags);
    void DrawFocusRect(LPCRECT rect);
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
    BOOL LineTo(int x, int y);
    BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
    BOOL Polyline(const POINT* points, int count);
    BOOL RoundRect(int l, int t, int r, int b, int cornerWidth, int cornerHeight);
    BOOL RoundRect(LPCRECT rect, POINT corner);
    int DrawText(LPCSTR text, int count, LPRECT rect, UINT format);
    int DrawText(const CString& text, LPRECT rect, UINT format);
    BOOL BitBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY, DWORD rop);
    BOOL StretchBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY, int srcWidth,
                    int srcHeight, DWORD rop);
    BOOL PatBlt(int x, int y, int width, int height, DWORD rop);
    int SaveDC();
    BOOL RestoreDC(int saved);
    int IntersectClipRect(int l, int t, int r, int b);
    int IntersectClipRect(LPCRECT rect);
    int ExcludeClipRect(int l, int t, int r, int b);
    int ExcludeClipRect(LPCRECT rect);
    int SelectClipRgn(CRgn* region);
    int GetClipBox(LPRECT rect) const;
    BOOL DrawIcon(int x, int y, HICON icon);
    BOOL DrawIcon(POINT p, HICON icon) { return DrawIcon(p.x, p.y, icon); }

    void attachTemporary(HDC hdc) { m_hDC = hdc; }
    void detachTemporary() { m_hDC = nullptr; }
};

// The painting context of a window's WM_PAINT.
class CPaintDC : public CDC {
  public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;
    PAINTSTRUCT m_ps{};

  protected:
    HWND m_hWnd = nullptr;
};

// A context over a window's client area outside of painting.
class CClientDC : public CDC {
  public:
    explicit CClientDC(CWnd* wnd);
    ~CClientDC() override;

  protected:
    HWND m_hWnd = nullptr;
};
using CWindowDC = CClientDC;
