// The platform's font dialog as the class library offers it. The user's
// answer comes through the font dialog hook (Hooks.h); without a hook the
// dialog is cancelled.
#pragma once

#include "platform/gdi/Gdi.h"
#include "platform/mfc/Dialog.h"
#include "platform/mfc/String.h"

#define CF_SCREENFONTS 0x00000001
#define CF_PRINTERFONTS 0x00000002
#define CF_BOTH (CF_SCREENFONTS | CF_PRINTERFONTS)
#define CF_INITTOLOGFONTSTRUCT 0x00000040
#define CF_EFFECTS 0x00000100

struct CHOOSEFONTA {
    DWORD lStructSize;
    HWND hwndOwner;
    LOGFONTA* lpLogFont;
    INT iPointSize;  // tenths of a point of the chosen font
    DWORD Flags;
    COLORREF rgbColors;
};

class CFontDialog : public CDialog {
    DECLARE_DYNAMIC(CFontDialog)
  public:
    // initial: the font the dialog opens with, or none.
    explicit CFontDialog(const LOGFONTA* initial = nullptr,
                         DWORD flags = CF_EFFECTS | CF_SCREENFONTS, CDC* printer = nullptr,
                         CWnd* parent = nullptr);
    // IDOK with the chosen font, IDCANCEL.
    int DoModal() override;

    void GetCurrentFont(LOGFONTA* font) const;
    CString GetFaceName() const { return CString(m_lf.lfFaceName); }
    int GetSize() const { return m_cf.iPointSize; }
    int GetWeight() const { return static_cast<int>(m_lf.lfWeight); }
    BOOL IsItalic() const { return m_lf.lfItalic ? TRUE : FALSE; }

    CHOOSEFONTA m_cf{};
    LOGFONTA m_lf{};
};
