// The toolkit's tip window: a small pop-up with a bold title above lines of
// text, shown at once with its top left at a point and hidden after its time
// on the clock (or when hidden or shown anew). Window thread only.
#pragma once

#include <string>
#include <vector>

#include "platform/mfc/GdiClasses.h"
#include "platform/mfc/Wnd.h"

class CXTTipWindow : public CWnd {
  public:
    CXTTipWindow() = default;
    ~CXTTipWindow() override;

    // The pop-up, hidden, owned by the parent.
    BOOL Create(CWnd* parent);
    // Pixels between the border and the text.
    void SetMargins(CSize margins) { m_margins = margins; }
    // Pixels between two lines.
    void SetLineSpace(int pixels) { m_lineSpace = pixels; }
    // Line feeds in the text break its lines.
    void SetTipText(LPCSTR title, LPCSTR text);
    // Shows the tip at the screen point, sized to its text, for elapseMs.
    void ShowTipWindow(CPoint screenPoint, UINT elapseMs);
    void HideTipWindow();
    BOOL IsTipShown() const;
    CString GetTitle() const { return CString(m_title.c_str()); }
    // The lines below the title.
    const std::vector<std::string>& GetLines() const { return m_lines; }

  protected:
    void OnPaint();
    void OnTimer(UINT_PTR id);
    BOOL OnEraseBkgnd(CDC* dc);
    void PostNcDestroy() override {}
    DECLARE_MESSAGE_MAP()

  private:
    CSize Measure();

    std::string m_title;
    std::vector<std::string> m_lines;
    CSize m_margins{0, 0};
    int m_lineSpace = 0;
    CFont m_boldFont;
};
