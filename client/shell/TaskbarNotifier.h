// Pop-up windows that rise from the taskbar. The main window makes one
// hidden CTaskbarNotifier with its skin, fonts, colours and text area; no
// part of the client shows it. CStatusBarMsgWnd (a message window that
// slides in at the edge of the work area next to the taskbar and out again)
// and CTBalloon (a balloon with a text) stand beside it; nothing in the
// client makes either.
#pragma once

#include "client/shell/Gradient.h"
#include "platform/mfc/Mfc.h"

class CTaskbarNotifier : public CWnd {
    DECLARE_DYNAMIC(CTaskbarNotifier)
  public:
    CTaskbarNotifier() = default;

    // A hidden pop-up at 0, 0 of size 0 owned by the owner's window, of a
    // class with no class style, the arrow cursor and the window-background
    // brush. Non-zero on success.
    int Create(CWnd* owner);
    // The skin bitmap (its size becomes the text area); with none of the
    // colour values -1 the window takes the bitmap's shape without the
    // pixels of that colour. 1, or 0 when the bitmap does not load (the old
    // skin is gone then).
    int SetSkin(UINT bitmapId, short red = -1, short green = -1, short blue = -1);
    // size in tenths of a point; each style: 1 bold, 2 italic, 4 underline.
    void SetTextFont(LPCSTR face, int size, int normalStyle, int selectedStyle);
    void SetTextColor(COLORREF normal, COLORREF selected);
    void SetTextRect(int left, int top, int right, int bottom);

    CWnd* GetOwnerWnd() const { return m_pOwner; }
    int GetSkinWidth() const { return m_nSkinWidth; }
    int GetSkinHeight() const { return m_nSkinHeight; }
    BOOL HasSkin() const { return m_biSkin.m_hObject != nullptr; }
    const CRect& GetTextRect() const { return m_rcText; }
    COLORREF GetNormalTextColor() const { return m_crNormal; }
    COLORREF GetSelectedTextColor() const { return m_crSelected; }
    CFont& GetNormalFont() { return m_fontNormal; }
    CFont& GetSelectedFont() { return m_fontSelected; }
    const CString& GetText() const { return m_strText; }

  protected:
    BOOL OnEraseBkgnd(CDC* dc);
    void OnPaint();
    // The shape of the bitmap without the pixels of the colour.
    HRGN RegionOf(CBitmap& bitmap, COLORREF transparent) const;

    CWnd* m_pOwner = nullptr;
    CFont m_fontNormal;
    CFont m_fontSelected;
    COLORREF m_crNormal = 0;
    COLORREF m_crSelected = 0;
    CBitmap m_biSkin;
    int m_nSkinWidth = 0;
    int m_nSkinHeight = 0;
    CRect m_rcText;
    CString m_strText;

    DECLARE_MESSAGE_MAP()
};

// A message window that places itself at the edge of the work area next to
// the taskbar, moves in step by step, waits, and moves out again and goes;
// while the pointer is over it, it stays.
class CStatusBarMsgWnd : public CWnd {
    DECLARE_DYNAMIC(CStatusBarMsgWnd)
  public:
    // A new window with the title and message, of the size, taking stepMs
    // per step of stepPixels, staying waitMs once in. The window owns
    // itself: it deletes itself once it has moved out (or is destroyed).
    static CStatusBarMsgWnd* CreateObject(LPCSTR title, LPCSTR message, int width, int height,
                                          UINT waitMs = 4000, UINT stepMs = 20, int stepPixels = 4);
    // Starts moving in.
    void PopMsg();

    enum class Edge { Bottom, Top, Left, Right };
    Edge GetTaskbarEdge() const { return m_edge; }
    bool IsTracking() const { return m_bTracking; }
    const CString& GetTitle() const { return m_strTitle; }
    const CString& GetMessage() const { return m_strMessage; }
    // The window's rectangle when fully in.
    const CRect& GetShownRect() const { return m_rcShown; }

    static constexpr UINT kTimerMoveIn = 1;
    static constexpr UINT kTimerWait = 2;
    static constexpr UINT kTimerMoveOut = 3;

  protected:
    CStatusBarMsgWnd() = default;
    void OnTimer(UINT_PTR id);
    void OnMouseMove(UINT flags, CPoint point);
    void OnPaint();
    void PostNcDestroy() override;
    // Moves the window one step; true once it reached the end.
    bool Step(bool in);

    CString m_strTitle;
    CString m_strMessage;
    int m_nWidth = 0;
    int m_nHeight = 0;
    UINT m_nWaitMs = 0;
    UINT m_nStepMs = 0;
    int m_nStepPixels = 0;
    int m_nShown = 0;  // pixels of the window inside the work area
    Edge m_edge = Edge::Bottom;
    CRect m_rcShown;
    bool m_bTracking = false;
    bool m_bLeaving = false;

    DECLARE_MESSAGE_MAP()
};

// A balloon window that shows a text near a point of the screen.
class CTBalloon : public CWnd {
    DECLARE_DYNAMIC(CTBalloon)
  public:
    // The background runs from white at the top through the tip colour to a
    // deeper yellow at the bottom.
    static constexpr COLORREF kTopColour = RGB(255, 255, 255);
    static constexpr COLORREF kMiddleColour = RGB(255, 255, 225);
    static constexpr COLORREF kBottomColour = RGB(255, 236, 160);

    CTBalloon();
    // The hidden balloon, owned by the owner's window; non-zero on success.
    BOOL Create(CWnd* owner);
    // Shows the text with the balloon's tip at the screen point.
    void ShowBalloon(LPCSTR text, CPoint tip);
    void HideBalloon();
    const CString& GetText() const { return m_strText; }
    const CGradient& GetGradient() const { return m_gradient; }

  protected:
    void OnPaint();
    CString m_strText;
    CGradient m_gradient;
    DECLARE_MESSAGE_MAP()
};
