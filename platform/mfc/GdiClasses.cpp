/*
 * Creates drawing objects and device contexts through the platform's drawing calls and ties their
 * handles to C++ lifetimes. Pens, brushes, fonts and bitmaps pass a new handle to
 * CGdiObject::Attach, which deletes the one it replaces; the destructors delete what is still
 * held, so Detach is the way to keep a handle alive past its object. CDC methods forward to the
 * platform with m_hDC. Calls that hand back an object selected earlier mostly go through
 * FromHandle, which returns a wrapper from a per-thread map; such a pointer is for immediate use,
 * not for storing.
 */
#include "platform/mfc/GdiClasses.h"

#include <cstring>

#include "platform/mfc/Resources.h"
#include "platform/mfc/TempMap.h"
#include "platform/mfc/Wnd.h"

IMPLEMENT_DYNAMIC(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)
IMPLEMENT_DYNAMIC(CDC, CObject)

namespace {

template <class T, class H>
vplat::mfc::TempMap<T, H>& tempMap() {
    // Each thread has its own map for each pair of T and H, so a lookup needs no lock and a
    // wrapper belongs to the thread that asked for it.
    thread_local vplat::mfc::TempMap<T, H> map;
    // Registration happens once per type pair for the whole process, not once per thread. The
    // cleaner captures no map: it calls tempMap again and so clears the map of whichever thread
    // runs it.
    static const bool registered = [] {
        vplat::mfc::addTempMapCleaner([] { tempMap<T, H>().clear(); });
        return true;
    }();
    (void)registered;
    return map;
}

}  // namespace

// A wrapper over a borrowed handle must have m_hObject cleared (detachTemporary) before it gets
// here, or the real owner's object would be deleted.
CGdiObject::~CGdiObject() {
    DeleteObject();
}

// A null handle is refused before anything is deleted, so a failed create call leaves the previous
// object in place and shows up as FALSE.
BOOL CGdiObject::Attach(HGDIOBJ obj) {
    if (!obj)
        return FALSE;
    DeleteObject();
    m_hObject = obj;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
    HGDIOBJ h = m_hObject;
    m_hObject = nullptr;
    return h;
}

BOOL CGdiObject::DeleteObject() {
    if (!m_hObject)
        return FALSE;
    // Detaching first leaves m_hObject null even when the platform call fails, so a handle is not
    // deleted twice.
    HGDIOBJ h = Detach();
    return ::DeleteObject(h);
}

BOOL CPen::CreatePen(int style, int width, COLORREF color) {
    return Attach(::CreatePen(style, width, color));
}

CPen* CPen::FromHandle(HPEN pen) {
    return pen ? tempMap<CPen, HGDIOBJ>().get(pen) : nullptr;
}

BOOL CBrush::CreateSolidBrush(COLORREF color) {
    return Attach(::CreateSolidBrush(color));
}

CBrush* CBrush::FromHandle(HBRUSH brush) {
    return brush ? tempMap<CBrush, HGDIOBJ>().get(brush) : nullptr;
}

BOOL CFont::CreateFontIndirect(const LOGFONTA* lf) {
    return lf && Attach(::CreateFontIndirectA(lf));
}

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight,
                       BYTE italic, BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                       BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, LPCSTR face) {
    return Attach(::CreateFontA(height, width, escapement, orientation, weight, italic, underline,
                                strikeOut, charSet, outPrecision, clipPrecision, quality,
                                pitchAndFamily, face));
}

BOOL CFont::CreatePointFont(int pointSize, LPCSTR face, CDC* dc) {
    // The zeroed record supplies the terminator: strncpy writes at most LF_FACESIZE - 1
    // characters, so the last byte of the face name stays zero even for a long name.
    LOGFONTA lf{};
    lf.lfHeight = pointSize;
    lf.lfCharSet = DEFAULT_CHARSET;
    if (face)
        std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreatePointFontIndirect(&lf, dc);
}

// The height in lf is read as tenths of a point, not as pixels. The context argument is ignored,
// since the scale is fixed.
BOOL CFont::CreatePointFontIndirect(const LOGFONTA* lf, CDC*) {
    if (!lf)
        return FALSE;
    // Tenths of a point to a character height in pixels of a 96 dpi screen,
    // rounded as the platform rounds.
    LOGFONTA copy = *lf;
    const int tenths = lf->lfHeight;
    // The 360 is half the divisor and rounds to the nearest pixel. For 10 points, 100 * 96 + 360 =
    // 9960, and 9960 / 720 gives 13, stored as -13. The minus sign asks for a character height
    // rather than a cell height.
    copy.lfHeight = -((tenths * 96 + 360) / 720);
    return CreateFontIndirect(&copy);
}

// Gives 0 when no font is held, and lf is then left as it was.
int CFont::GetLogFont(LOGFONTA* lf) const {
    return m_hObject ? ::GetObjectA(m_hObject, sizeof(LOGFONTA), lf) : 0;
}

CFont* CFont::FromHandle(HFONT font) {
    return font ? tempMap<CFont, HGDIOBJ>().get(font) : nullptr;
}

BOOL CBitmap::LoadBitmap(UINT id) {
    HBITMAP bm = vplat::mfc::loadBitmapResource(id);
    return bm ? Attach(bm) : FALSE;
}

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits) {
    return Attach(::CreateBitmap(width, height, planes, bitCount, bits));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
    return Attach(::CreateCompatibleBitmap(dc ? dc->m_hDC : nullptr, width, height));
}

int CBitmap::GetBitmap(BITMAP* bm) const {
    return m_hObject ? ::GetObjectA(m_hObject, sizeof(BITMAP), bm) : 0;
}

CSize CBitmap::GetBitmapDimension() const {
    BITMAP bm{};
    // Without a bitmap the answer is a 0 by 0 size, not an error.
    if (!GetBitmap(&bm))
        return CSize();
    return CSize(bm.bmWidth, bm.bmHeight);
}

CBitmap* CBitmap::FromHandle(HBITMAP bitmap) {
    return bitmap ? tempMap<CBitmap, HGDIOBJ>().get(bitmap) : nullptr;
}

// Runs before the base destructor, which then finds m_hObject null and does nothing.
CRgn::~CRgn() {
    DeleteObject();
}

// Hides the base version, which is not virtual: calls made inside CGdiObject, such as the one in
// Attach, still reach the base one.
BOOL CRgn::DeleteObject() {
    if (!m_hObject)
        return FALSE;
    return ::DeleteObject(static_cast<HRGN>(Detach()));
}

HRGN CRgn::DetachRgn() {
    return static_cast<HRGN>(Detach());
}

BOOL CRgn::CreateRectRgn(int left, int top, int right, int bottom) {
    // The old region goes before the new one is made, so unlike the creators that use Attach, a
    // failure here leaves the object empty.
    DeleteObject();
    m_hObject = ::CreateRectRgn(left, top, right, bottom);
    return m_hObject != nullptr;
}

BOOL CRgn::CreateRectRgnIndirect(LPCRECT rect) {
    return rect && CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

// The result is written into the region this object already holds; no handle is created here, so
// call CreateRectRgn first.
int CRgn::CombineRgn(CRgn* a, CRgn* b, int mode) {
    return ::CombineRgn(*this, a ? static_cast<HRGN>(*a) : nullptr,
                        b ? static_cast<HRGN>(*b) : nullptr, mode);
}

BOOL CRgn::PtInRegion(int x, int y) const {
    return ::PtInRegion(*this, x, y);
}

int CRgn::GetRgnBox(LPRECT rect) const {
    return ::GetRgnBox(*this, rect);
}

CDC::~CDC() {
    DeleteDC();
}

CDC* CDC::FromHandle(HDC hdc) {
    return hdc ? tempMap<CDC, HDC>().get(hdc) : nullptr;
}

// The object takes the handle over: ~CDC passes it to DeleteDC unless Detach takes it back first.
// A null handle is refused and the current one stays.
BOOL CDC::Attach(HDC hdc) {
    if (!hdc)
        return FALSE;
    m_hDC = hdc;
    return TRUE;
}

HDC CDC::Detach() {
    HDC h = m_hDC;
    m_hDC = nullptr;
    return h;
}

BOOL CDC::CreateCompatibleDC(CDC* dc) {
    DeleteDC();
    m_hDC = ::CreateCompatibleDC(dc ? dc->m_hDC : nullptr);
    return m_hDC != nullptr;
}

BOOL CDC::DeleteDC() {
    if (!m_hDC)
        return FALSE;
    return ::DeleteDC(Detach());
}

// Returns a temporary wrapper for the pen that was selected before, so that the caller can select
// it again when done. The context does not own the new pen, which must outlive its selection.
CPen* CDC::SelectObject(CPen* pen) {
    return CPen::FromHandle(
        static_cast<HPEN>(::SelectObject(m_hDC, pen ? pen->m_hObject : nullptr)));
}

CBrush* CDC::SelectObject(CBrush* brush) {
    return CBrush::FromHandle(
        static_cast<HBRUSH>(::SelectObject(m_hDC, brush ? brush->m_hObject : nullptr)));
}

CFont* CDC::SelectObject(CFont* font) {
    return CFont::FromHandle(
        static_cast<HFONT>(::SelectObject(m_hDC, font ? font->m_hObject : nullptr)));
}

CBitmap* CDC::SelectObject(CBitmap* bitmap) {
    return CBitmap::FromHandle(
        static_cast<HBITMAP>(::SelectObject(m_hDC, bitmap ? bitmap->m_hObject : nullptr)));
}

HGDIOBJ CDC::SelectObject(HGDIOBJ obj) {
    return ::SelectObject(m_hDC, obj);
}

// The replaced object's kind depends on the index, so it is wrapped as a plain CGdiObject. That
// map is separate from those of CPen or CFont, so one handle can have a wrapper in each.
CGdiObject* CDC::SelectStockObject(int index) {
    HGDIOBJ old = ::SelectObject(m_hDC, ::GetStockObject(index));
    return old ? tempMap<CGdiObject, HGDIOBJ>().get(old) : nullptr;
}

CFont* CDC::GetCurrentFont() const {
    return CFont::FromHandle(static_cast<HFONT>(::GetCurrentObject(m_hDC, OBJ_FONT)));
}

COLORREF CDC::SetTextColor(COLORREF color) {
    return ::SetTextColor(m_hDC, color);
}
COLORREF CDC::GetTextColor() const {
    return ::GetTextColor(m_hDC);
}
COLORREF CDC::SetBkColor(COLORREF color) {
    return ::SetBkColor(m_hDC, color);
}
COLORREF CDC::GetBkColor() const {
    return ::GetBkColor(m_hDC);
}
int CDC::SetBkMode(int mode) {
    return ::SetBkMode(m_hDC, mode);
}
int CDC::GetBkMode() const {
    return ::GetBkMode(m_hDC);
}

BOOL CDC::TextOut(int x, int y, LPCSTR text, int count) {
    return ::TextOutA(m_hDC, x, y, text, count);
}

BOOL CDC::TextOut(int x, int y, const CString& text) {
    return TextOut(x, y, text, text.GetLength());
}

CSize CDC::GetTextExtent(LPCSTR text, int count) const {
    // Starting from zero gives an empty size if the platform call fails, as its result is not
    // checked.
    SIZE s{0, 0};
    ::GetTextExtentPoint32A(m_hDC, text, count, &s);
    return CSize(s);
}

CSize CDC::GetTextExtent(const CString& text) const {
    return GetTextExtent(text, text.GetLength());
}

BOOL CDC::GetTextMetrics(TEXTMETRICA* tm) const {
    return ::GetTextMetricsA(m_hDC, tm);
}

BOOL CDC::Rectangle(int l, int t, int r, int b) {
    return ::Rectangle(m_hDC, l, t, r, b);
}

BOOL CDC::Rectangle(LPCRECT rect) {
    return rect && Rectangle(rect->left, rect->top, rect->right, rect->bottom);
}

BOOL CDC::Ellipse(int l, int t, int r, int b) {
    return ::Ellipse(m_hDC, l, t, r, b);
}

COLORREF CDC::GetPixel(int x, int y) const {
    return ::GetPixel(m_hDC, x, y);
}

COLORREF CDC::SetPixel(int x, int y, COLORREF color) {
    return ::SetPixel(m_hDC, x, y, color);
}

CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr) {
    m_hDC = ::BeginPaint(m_hWnd, &m_ps);
}

CPaintDC::~CPaintDC() {
    ::EndPaint(m_hWnd, &m_ps);
    // The handle was given back by EndPaint. Clearing it keeps ~CDC, which runs next, from calling
    // DeleteDC on it.
    m_hDC = nullptr;
}

CClientDC::CClientDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr) {
    m_hDC = ::GetDC(m_hWnd);
}

// A window's context is released, not deleted, and to the same window it came from; m_hWnd is kept
// for that. The null m_hDC then stops ~CDC from deleting it.
CClientDC::~CClientDC() {
    if (m_hDC)
        ::ReleaseDC(m_hWnd, m_hDC);
    m_hDC = nullptr;
}
