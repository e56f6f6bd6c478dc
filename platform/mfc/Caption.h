// The toolkit's caption bar: a strip with an optional icon and a text, drawn
// in three colours (border, face, text) and placed by its static styles
// (SS_CENTER centres the text, SS_CENTERIMAGE centres it vertically).
//
// Window thread only.
#pragma once

#include <string>

#include "platform/mfc/GdiClasses.h"
#include "platform/mfc/Wnd.h"

#ifndef SS_CENTER
#define SS_CENTER 0x00000001L
#endif
#ifndef SS_CENTERIMAGE
#define SS_CENTERIMAGE 0x00000200L
#endif

class CXTCaption : public CWnd {
    DECLARE_DYNAMIC(CXTCaption)
  public:
    CXTCaption();
    // A child of the parent with the id; FALSE when it cannot be made.
    BOOL Create(CWnd* parent, LPCSTR text, DWORD style, const RECT& rect, UINT id);

    void SetCaptionColors(COLORREF border, COLORREF face, COLORREF text);
    COLORREF GetBorderColor() const { return m_border; }
    COLORREF GetFaceColor() const { return m_face; }
    COLORREF GetTextColor() const { return m_textColour; }
    // The border width, the font (nullptr keeps the current one; the caption
    // copies it), the text (nullptr keeps it) and the icon (nullptr: none).
    void ModifyCaptionStyle(int borderSize, CFont* font = nullptr, LPCSTR text = nullptr,
                            HICON icon = nullptr);
    // A new text and icon, repainted.
    void UpdateCaption(LPCSTR text, HICON icon);
    CString GetCaptionText() const { return CString(m_text.c_str()); }
    HICON GetCaptionIcon() const { return m_icon; }
    // The toolkit's theme style (0 default, 1 Office XP, 2 Office 2003):
    // Office styles draw a flat face without the raised edge.
    void SetTheme(int themeStyle);
    int GetTheme() const { return m_theme; }

  protected:
    std::string m_text;
    HICON m_icon = nullptr;
    COLORREF m_border;
    COLORREF m_face;
    COLORREF m_textColour;
    int m_borderSize = 0;
    CFont m_font;
    int m_theme = 0;

    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    LRESULT OnSetText(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};
