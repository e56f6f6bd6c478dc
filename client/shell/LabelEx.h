// The hyperlink label: a static control that draws its text red and
// underlined, turns blue and shows the hand cursor while the pointer is over
// it, and tells its parent of a click.
#pragma once

#include "platform/mfc/Mfc.h"

class CLabelEx : public CStatic {
    DECLARE_DYNAMIC(CLabelEx)
  public:
    CLabelEx();

    void SetTextColor(COLORREF colour);
    void SetUnderline(BOOL underline, COLORREF colour);
    // Underline only while the pointer is over the label: the underline flag
    // is saved and cleared.
    void SetHoverUnderline(BOOL hoverUnderline);
    void SetHoverColor(BOOL hoverColour);
    void SetBkColor(COLORREF colour);
    // Bitmap slot 0 to 5 from a bitmap resource; FALSE when it does not load.
    BOOL SetBitmap(int slot, UINT bitmapId);

    BOOL IsHovering() const { return m_bHovering; }
    BOOL IsClicked() const { return m_bClicked; }
    COLORREF GetTextColor() const { return m_crText; }
    BOOL HasUnderline() const { return m_bUnderline; }
    COLORREF GetUnderlineColor() const { return m_crUnderline; }
    HCURSOR GetHandCursor() const { return m_hHandCursor; }

    static constexpr COLORREF kBlue = 0xFF0000;

  protected:
    void PreSubclassWindow() override;
    void OnPaint();
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonDown(UINT flags, CPoint point);
    void Redraw();

    HCURSOR m_hHandCursor = nullptr;
    BOOL m_bClicked = FALSE;
    BOOL m_bHovering = FALSE;
    BOOL m_bUnderline = TRUE;
    BOOL m_bSavedUnderline = TRUE;
    BOOL m_bHoverUnderline = FALSE;
    BOOL m_bHoverColor = TRUE;
    COLORREF m_crText = 255;
    COLORREF m_crSaved = 255;
    COLORREF m_crUnderline = kBlue;
    COLORREF m_crBk = 0;
    BOOL m_bBkSet = FALSE;
    CBitmap m_bitmaps[6];

    DECLARE_MESSAGE_MAP()
};
