// The toolkit's tip window: a small pop-up with a title and a text, shown
// at a point of the screen and hidden again after a time on the clock (a
// window timer) or when asked. Window thread.
#pragma once

#include <string>

#include "platform/mfc/Wnd.h"

class CXTTipWindow : public CWnd {
    DECLARE_DYNAMIC(CXTTipWindow)
  public:
    CXTTipWindow() = default;
    // Made hidden, owned by the parent.
    BOOL Create(CWnd* parent);
    // Texts in GBK; "\n" in the text breaks the line.
    void SetTipText(LPCSTR title, LPCSTR text, BOOL redraw = FALSE);
    void SetMargins(const CSize& margins) { m_margins = margins; }
    void SetLineSpace(int space) { m_lineSpace = space; }
    // Shows the tip with its top left at the point (screen coordinates);
    // style is the toolkit's tip style, delay the ms before it shows (this
    // model shows at once), elapse the ms it stays (0: until hidden).
    BOOL ShowTipWindow(const CPoint& point, DWORD style = 0, UINT delay = 0, UINT elapse = 5000);
    void HideTipWindow();

    const std::string& GetTitleForTesting() const { return m_title; }
    const std::string& GetTextForTesting() const { return m_text; }
    DWORD GetStyleForTesting() const { return m_style; }

  protected:
    void OnTimer(UINT_PTR id);
    void OnPaint();
    CSize textSize();
    DECLARE_MESSAGE_MAP()

  private:
    std::string m_title;
    std::string m_text;
    CSize m_margins{1, 1};
    int m_lineSpace = 1;
    DWORD m_style = 0;
};
