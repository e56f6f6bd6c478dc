// A static text that is a hyperlink: drawn underlined in the link colour,
// opened with the shell when clicked, then shown in the visited colour.
#pragma once

#include <string>

#include "platform/mfc/Mfc.h"

// A link's target: a text the shell opens.
class LinkTarget {
  public:
    CString m_text;
    // The shell's "open" on the text; 0 (nothing done) for an empty one,
    // else the shell's result (32 or less is a failure).
    HINSTANCE Navigate() const;
};

class CStaticLink : public CStatic {
    DECLARE_DYNAMIC(CStaticLink)
  public:
    static constexpr COLORREF kUnvisited = RGB(0, 0, 255);
    static constexpr COLORREF kVisited = RGB(128, 0, 128);

    // deleteOnDestroy: the object deletes itself once its window is gone.
    explicit CStaticLink(LPCSTR target = nullptr, bool deleteOnDestroy = false);

    // Turns the parent's text control into a link to the target, showing the
    // target; the link deletes itself with its window. nullptr when the
    // parent has no such control.
    static CStaticLink* Attach(CWnd* parent, int id, const std::string& target);

    LinkTarget m_link;
    COLORREF m_color = kUnvisited;

  protected:
    void PreSubclassWindow() override;
    void PostNcDestroy() override;
    void OnPaint();
    void OnLButtonDown(UINT flags, CPoint point);
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);

    CFont m_font;  // the control's font underlined, made on first paint
    bool m_deleteOnDestroy;

    DECLARE_MESSAGE_MAP()
};
