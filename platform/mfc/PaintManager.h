// How command bars are drawn: the toolkit's paint managers (themes). One
// paint manager is current for the process; SetTheme installs a new one of
// the toolkit's themes, SetCustomTheme one the program made (the toolkit
// owns it from then on and deletes it when another replaces it). The bars
// call the drawing operations below whenever they paint; a theme overrides
// the ones it draws differently.
//
// The toolkit's colour table: indexes below 30 are the system colours of the
// same number, the ones from 30 on the toolkit's own, made from them
// (RefreshXtremeColors recomputes them). A paint manager may set its own
// value for an entry.
//
// Window thread only.
#pragma once

#include <map>

#include "platform/mfc/CommandBars.h"
#include "platform/mfc/GdiClasses.h"

enum XTPPaintTheme {
    xtpThemeOfficeXP = 0,
    xtpThemeOffice2000 = 1,
    xtpThemeOffice2003 = 2,
    xtpThemeNativeWinXP = 3,
    xtpThemeWhidbey = 4,
    xtpThemeCustom = 5,
};

enum XTPSpecialControl {
    xtpButtonExpandToolbar = 0,
    xtpButtonHideFloating,
};

// Entries of the toolkit's colour table from 30 on.
#define XPCOLOR_TOOLBAR_FACE 30
#define XPCOLOR_HIGHLIGHT 31
#define XPCOLOR_HIGHLIGHT_BORDER 32
#define XPCOLOR_HIGHLIGHT_PUSHED 33
#define XPCOLOR_MENUBAR_TEXT 34
#define XPCOLOR_HIGHLIGHT_TEXT 35
#define XPCOLOR_HIGHLIGHT_CHECKED 36
#define XPCOLOR_HIGHLIGHT_CHECKED_BORDER 37
#define XPCOLOR_TOOLBAR_GRIPPER 38
#define XPCOLOR_SEPARATOR 39
#define XPCOLOR_DISABLED 40
#define XPCOLOR_MENUBAR_FACE 41
#define XPCOLOR_MENUBAR_EXPANDED 42
#define XPCOLOR_MENUBAR_BORDER 43
#define XPCOLOR_TOOLBAR_TEXT 44
#define XPCOLOR_FRAME 46
#define XPCOLOR_PUSHED_TEXT 47
#define XPCOLOR_HIGHLIGHT_PUSHED_BORDER 50
#define XPCOLOR_LAST 52

COLORREF GetXtremeColor(int index);
// Recomputes the table from the system colours now.
void RefreshXtremeColors();

// The three icon options of a paint manager.
struct XTP_ICONS_INFO {
    BOOL bUseFadedIcons = FALSE;
    BOOL bIconsWithShadow = FALSE;
    BOOL bUseDisabledIcons = FALSE;
};

// The toolkit's theme style for its other controls (caption bars, splitters,
// buttons): 0 default, 1 Office XP, 2 Office 2003.
class CXTThemeManager {
  public:
    void SetTheme(int style) { m_style = style; }
    int GetTheme() const { return m_style; }

  private:
    int m_style = 0;
};
CXTThemeManager* XTThemeManager();

class CXTPPaintManager : public CObject {
  public:
    CXTPPaintManager();
    ~CXTPPaintManager() override;

    // Installs a new paint manager of the toolkit's theme (xtpThemeCustom
    // keeps the custom one in place when there is one).
    static void SetTheme(XTPPaintTheme theme);
    // Installs the program's theme object; the toolkit owns it from now on.
    static void SetCustomTheme(CXTPPaintManager* theme);
    static XTPPaintTheme GetCurrentTheme();
    // The current paint manager (made as the Office XP theme when none was
    // installed).
    static CXTPPaintManager* current();
    // Tells the current paint manager that the system colours changed.
    static void refreshCurrent();

    XTP_ICONS_INFO* GetIconsInfo() { return &m_iconsInfo; }
    // Reads the colours and fonts again.
    virtual void RefreshMetrics();
    // The entry of the colour table as this theme has it.
    COLORREF GetColor(int index) const;
    void SetColor(int index, COLORREF color);
    CFont* GetRegularFont() { return &m_regularFont; }
    CFont* GetRegularBoldFont() { return &m_boldFont; }
    // Text height of the bars' font.
    int GetTextHeight() const { return m_textHeight; }

    // Fill and frame of a bar's client area.
    virtual void FillCommandBarEntry(CDC* dc, CXTPCommandBar* bar);
    // The strip holding the docked bars.
    virtual void FillDockBar(CDC* dc, CXTPDockBar* dockBar);
    // The gripper of a bar; its size (0 when it has none).
    virtual CSize DrawCommandBarGripper(CDC* dc, CXTPCommandBar* bar, BOOL draw = TRUE);
    // A separator before the control; its size along the bar.
    virtual CSize DrawCommandBarSeparator(CDC* dc, CXTPCommandBar* bar, CXTPControl* control,
                                          BOOL draw = TRUE);
    // Room kept free inside the bar's edges.
    virtual CRect GetCommandBarBorders(CXTPCommandBar* bar);
    // Draws (or only measures, draw FALSE) a control of a pop-up bar or of a
    // tool bar or menu bar; its size.
    virtual CSize DrawControlPopupParent(CDC* dc, CXTPControl* control, BOOL draw);
    virtual CSize DrawControlToolBarParent(CDC* dc, CXTPControl* control, BOOL draw);
    virtual CSize DrawSpecialControl(CDC* dc, XTPSpecialControl what, CXTPControl* control,
                                     CXTPCommandBar* bar, BOOL draw, LPVOID param);
    // The frame and fill of a button that is hot, pressed, checked or opened.
    virtual void DrawRectangle(CDC* dc, CRect rect, BOOL selected, BOOL pressed, BOOL enabled,
                               BOOL checked, BOOL popuped, XTPBarType barType,
                               XTPBarPosition barPosition);
    // The rectangle of a control that a pop-up opening from it leaves free.
    virtual void AdjustExcludeRect(CRect& rect, CXTPControl* control, BOOL vertical);
    virtual void DrawImage(CDC* dc, CPoint point, CSize size, CXTPImageManagerIcon* image,
                           BOOL selected, BOOL pressed, BOOL enabled, BOOL checked, BOOL popuped,
                           BOOL toolBar);

    // A control of any bar: the pop-up or tool-bar form.
    CSize DrawControl(CDC* dc, CXTPControl* control, BOOL draw);

    // Helpers for themes.
    static void FillSolid(CDC* dc, const CRect& rect, COLORREF color);
    static void FrameSolid(CDC* dc, const CRect& rect, COLORREF color);
    // A gradient from one colour to the other, top to bottom or (horizontal)
    // left to right.
    static void GradientFill(CDC* dc, const CRect& rect, COLORREF from, COLORREF to,
                             BOOL horizontal);
    static void Line(CDC* dc, int x1, int y1, int x2, int y2, COLORREF color);
    static COLORREF BlendColors(COLORREF a, COLORREF b, double weightOfA);
    // The toolkit's check mark, centred in the box.
    static void DrawCheckMark(CDC* dc, const CRect& box, COLORREF color);

  protected:
    XTP_ICONS_INFO m_iconsInfo;
    std::map<int, COLORREF> m_colors;
    CFont m_regularFont;
    CFont m_boldFont;
    int m_textHeight = 13;

    // Caption and shortcut of a control with the colours already chosen.
    void DrawControlText(CDC* dc, CXTPControl* control, CRect rect, UINT format);
    // A tool bar or menu bar control: its state's rectangle, image and
    // caption in the text colour.
    void DrawToolBarControl(CDC* dc, CXTPControl* control, COLORREF text);
    CSize ToolBarControlSize(CDC* dc, CXTPControl* control);
};

// The toolkit's themes: classic 3-D buttons (the default theme, Office 2000
// look), the flat Office XP look, Office 2003 with gradient bars, the native
// look of Windows XP and Visual Studio 2005.
class CXTPDefaultTheme : public CXTPPaintManager {
  public:
    void FillCommandBarEntry(CDC* dc, CXTPCommandBar* bar) override;
    void DrawRectangle(CDC* dc, CRect rect, BOOL selected, BOOL pressed, BOOL enabled, BOOL checked,
                       BOOL popuped, XTPBarType barType, XTPBarPosition barPosition) override;
    CSize DrawControlPopupParent(CDC* dc, CXTPControl* control, BOOL draw) override;
};

class CXTPOfficeTheme : public CXTPDefaultTheme {
  public:
    void FillCommandBarEntry(CDC* dc, CXTPCommandBar* bar) override;
    void FillDockBar(CDC* dc, CXTPDockBar* dockBar) override;
    void DrawRectangle(CDC* dc, CRect rect, BOOL selected, BOOL pressed, BOOL enabled, BOOL checked,
                       BOOL popuped, XTPBarType barType, XTPBarPosition barPosition) override;
    CSize DrawControlPopupParent(CDC* dc, CXTPControl* control, BOOL draw) override;
    CSize DrawCommandBarSeparator(CDC* dc, CXTPCommandBar* bar, CXTPControl* control,
                                  BOOL draw = TRUE) override;
};

class CXTPOffice2003Theme : public CXTPOfficeTheme {
  public:
    void RefreshMetrics() override;
    void FillCommandBarEntry(CDC* dc, CXTPCommandBar* bar) override;
    void FillDockBar(CDC* dc, CXTPDockBar* dockBar) override;

  protected:
    COLORREF m_gradientLight = RGB(227, 239, 255);
    COLORREF m_gradientDark = RGB(123, 164, 224);
};

class CXTPNativeXPTheme : public CXTPDefaultTheme {
  public:
    void DrawRectangle(CDC* dc, CRect rect, BOOL selected, BOOL pressed, BOOL enabled, BOOL checked,
                       BOOL popuped, XTPBarType barType, XTPBarPosition barPosition) override;
};

class CXTPWhidbeyTheme : public CXTPOffice2003Theme {
  public:
    void RefreshMetrics() override;
};
