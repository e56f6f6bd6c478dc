// The toolkit's pop-up notice: a small window over a corner of its parent
// holding items (texts, hyperlinks, buttons with images) at fixed places. It
// shows in three steps on the clock: it appears over the animation time,
// stays for the show time, then fades out over the animation time and
// closes; while the pointer is over it, it stays. A click on an item
// notifies the parent with XTPWM_POPUPCONTROL_NOTIFY, wParam XTP_PCN_ITEMCLICK
// and lParam the item; every change of state with XTP_PCN_STATECHANGED.
//
// Window thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/mfc/GdiClasses.h"
#include "platform/mfc/Wnd.h"

#define XTPWM_POPUPCONTROL_NOTIFY 35359
#define XTP_PCN_ITEMCLICK 1
#define XTP_PCN_STATECHANGED 2

enum XTPPopupPaintTheme {
    xtpPopupThemeOffice2000 = 0,
    xtpPopupThemeOfficeXP = 1,
    xtpPopupThemeOffice2003 = 2,
    xtpPopupThemeMSN = 3,
};

enum XTPPopupAnimation {
    xtpPopupAnimationNone = 0,
    xtpPopupAnimationFade,
    xtpPopupAnimationSlide,
    xtpPopupAnimationUnfold,
};

enum XTPPopupState {
    xtpPopupStateClosed = 0,
    xtpPopupStateExpanding,
    xtpPopupStateShow,
    xtpPopupStateCollapsing,
};

class CXTPPopupControl;

class CXTPPopupItem {
  public:
    // rect in pixels inside the pop-up; colours -1 for the theme's.
    CXTPPopupItem(LPCRECT rect, LPCSTR caption = nullptr, COLORREF background = COLORREF(-1),
                  COLORREF border = COLORREF(-1));
    CString GetCaption() const { return CString(m_caption.c_str()); }
    void SetCaption(LPCSTR caption) { m_caption = caption ? caption : ""; }
    CRect GetRect() const { return m_rect; }
    void SetRect(const CRect& rect) { m_rect = rect; }
    void SetTextAlignment(UINT format) { m_format = format; }
    UINT GetTextAlignment() const { return m_format; }
    void SetHyperLink(BOOL hyperLink) { m_hyperLink = hyperLink; }
    BOOL IsHyperLink() const { return m_hyperLink; }
    void SetTextColor(COLORREF color) { m_textColour = color; }
    void SetBold(BOOL bold) { m_bold = bold; }
    void SetID(int id) { m_id = id; }
    int GetID() const { return m_id; }
    void SetButton(BOOL button) { m_button = button; }
    BOOL IsButton() const { return m_button; }
    // A bitmap resource holding the item's normal, hot and pressed images
    // side by side; the transparent colour is left out when drawn.
    void SetIcons(UINT bitmapId, COLORREF transparent);
    UINT GetIconsBitmap() const { return m_iconsBitmap; }
    // Fits the height (or, for left-aligned single lines, the size) to the
    // caption in the pop-up's font.
    void CalculateHeight();
    void CalculateWidth();
    void Draw(CDC* dc, BOOL hot, BOOL pressed);

  private:
    friend class CXTPPopupControl;
    CXTPPopupControl* m_control = nullptr;
    CRect m_rect;
    std::string m_caption;
    COLORREF m_background;
    COLORREF m_border;
    COLORREF m_textColour = COLORREF(-1);
    UINT m_format = 0;
    BOOL m_hyperLink = FALSE;
    BOOL m_bold = FALSE;
    BOOL m_button = FALSE;
    int m_id = 0;
    UINT m_iconsBitmap = 0;
    COLORREF m_transparent = 0;
};

class CXTPPopupControl : public CWnd {
    DECLARE_DYNAMIC(CXTPPopupControl)
  public:
    CXTPPopupControl();
    ~CXTPPopupControl() override;

    // The control owns the item.
    CXTPPopupItem* AddItem(CXTPPopupItem* item);
    void RemoveAllItems();
    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    CXTPPopupItem* GetItem(int index) const;

    void SetTheme(XTPPopupPaintTheme theme);
    XTPPopupPaintTheme GetTheme() const { return m_theme; }
    void SetPopupAnimation(XTPPopupAnimation animation) { m_animation = animation; }
    XTPPopupAnimation GetPopupAnimation() const { return m_animation; }
    void SetShowDelay(UINT ms) { m_showDelay = ms; }
    UINT GetShowDelay() const { return m_showDelay; }
    void SetAnimateDelay(UINT ms) { m_animateDelay = ms; }
    UINT GetAnimateDelay() const { return m_animateDelay; }
    // 0 (clear) to 255 (opaque) once fully shown.
    void SetTransparency(BYTE alpha) { m_transparency = alpha; }
    BYTE GetTransparency() const { return m_transparency; }
    void SetPopupSize(CSize size) { m_size = size; }
    CSize GetPopupSize() const { return m_size; }
    // The user may drag the pop-up by a place without an item.
    void AllowMove(BOOL allow) { m_allowMove = allow; }
    BOOL IsMoveAllowed() const { return m_allowMove; }

    // Makes the window over the bottom right of the parent's window and
    // starts showing; FALSE when it is shown already or cannot be made.
    BOOL Show(CWnd* parent);
    // Closes at once (no fading).
    void Close();
    XTPPopupState GetPopupState() const { return m_state; }
    // The alpha the window has now (0 to the transparency).
    BYTE GetCurrentAlpha() const;
    void RedrawControl();
    CFont* GetFont() { return &m_font; }

  protected:
    std::vector<std::unique_ptr<CXTPPopupItem>> m_items;
    XTPPopupPaintTheme m_theme = xtpPopupThemeOffice2000;
    XTPPopupAnimation m_animation = xtpPopupAnimationNone;
    UINT m_showDelay = 5000;
    UINT m_animateDelay = 256;
    BYTE m_transparency = 255;
    CSize m_size{170, 130};
    BOOL m_allowMove = FALSE;
    XTPPopupState m_state = xtpPopupStateClosed;
    DWORD m_stateStart = 0;
    CWnd* m_notifyWnd = nullptr;
    CFont m_font;
    int m_hot = -1;
    int m_pressed = -1;
    // Moving by the user: the screen point the drag is at.
    bool m_dragging = false;
    CPoint m_dragAt;

    void setState(XTPPopupState state);
    int itemAt(CPoint point) const;
    void OnTimer(UINT_PTR id);
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()
};
