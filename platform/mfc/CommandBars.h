// The toolkit's command bars: a menu bar, tool bars and pop-up bars made of
// controls (buttons, pop-ups, split buttons, list boxes, statics), owned by
// one CXTPCommandBars object of a CXTPFrameWnd. Docked bars stand in rows in
// the frame's top dock bar; floating bars are windows of their own owned by
// the frame. Controls take their enabled and checked states from the update
// handlers along the frame's command route when the thread is idle, and a
// click sends the control's command to the frame. Bars are drawn by the
// current paint manager (PaintManager.h).
//
// Window thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/mfc/Frame.h"
#include "platform/mfc/Menu.h"

class CXTPCommandBar;
class CXTPCommandBars;
class CXTPControls;
class CXTPDockBar;
class CXTPPopupBar;
class CXTPImageManagerIcon;

enum XTPBarPosition {
    xtpBarTop = 0,
    xtpBarBottom = 1,
    xtpBarLeft = 2,
    xtpBarRight = 3,
    xtpBarFloating = 4,
    xtpBarPopup = 5,
    xtpBarNone = 6,
};

enum XTPBarType {
    xtpBarTypeMenuBar = 0,
    xtpBarTypeNormal = 1,
    xtpBarTypePopup = 2,
};

enum XTPControlType {
    xtpControlError = 0,
    xtpControlButton,
    xtpControlPopup,
    xtpControlButtonPopup,
    xtpControlSplitButtonPopup,
    xtpControlComboBox,
    xtpControlListBox,
    xtpControlStatic,
};

enum XTPButtonStyle {
    xtpButtonAutomatic = 0,
    xtpButtonCaption,
    xtpButtonIcon,
    xtpButtonIconAndCaption,
    xtpButtonIconAndCaptionBelow,
};

// The command of the toolkit's customisation sheet.
#define XTP_ID_CUSTOMIZE 35001
#define AFX_IDW_DOCKBAR_TOP 0xE81B
// Sent to the frame before the toolkit makes a control for a command of a
// tool bar resource or of customisation; lParam an XTP_COMMANDBARS_CREATECONTROL.
// A handler that sets pControl and returns TRUE has made the control.
#define WM_XTP_CREATECONTROL 1327

struct XTP_COMMANDBARS_CREATECONTROL {
    UINT nID = 0;
    CXTPCommandBar* pCommandBar = nullptr;
    XTPControlType controlType = xtpControlButton;
    BOOL bToolBar = FALSE;
    class CXTPControl* pControl = nullptr;  // out: owned by the bar it is added to
};

class CXTPControl : public CCmdTarget {
    DECLARE_DYNAMIC(CXTPControl)
  public:
    CXTPControl() = default;
    explicit CXTPControl(XTPControlType type) : m_type(type) {}

    XTPControlType GetType() const { return m_type; }
    void SetType(XTPControlType type) { m_type = type; }
    UINT GetID() const { return m_id; }
    void SetID(UINT id) { m_id = id; }
    CString GetCaption() const { return CString(m_caption.c_str()); }
    void SetCaption(LPCSTR caption);
    // The text after a tab in a menu caption.
    CString GetShortcutText() const;
    CString GetParameter() const { return CString(m_parameter.c_str()); }
    void SetParameter(LPCSTR parameter) { m_parameter = parameter ? parameter : ""; }

    BOOL GetEnabled() const { return m_enabled; }
    void SetEnabled(BOOL enabled);
    BOOL GetChecked() const { return m_checked; }
    void SetChecked(BOOL checked);
    BOOL IsVisible() const { return m_visible; }
    void SetVisible(BOOL visible);
    BOOL GetBeginGroup() const { return m_beginGroup; }
    void SetBeginGroup(BOOL beginGroup);
    XTPButtonStyle GetStyle() const { return m_style; }
    void SetStyle(XTPButtonStyle style) { m_style = style; }
    // Pixel width for list boxes and statics (0: from the caption).
    int GetWidth() const { return m_width; }
    void SetWidth(int width) { m_width = width; }

    // States of the pointer and the user: 0 or 1; selected 2 means chosen
    // from the keyboard.
    int GetSelected() const { return m_selected; }
    BOOL GetPressed() const { return m_pressed; }
    BOOL GetPopuped() const { return m_popuped; }
    void SetSelected(int selected) { m_selected = selected; }
    void SetPressed(BOOL pressed) { m_pressed = pressed; }
    void SetPopuped(BOOL popuped) { m_popuped = popuped; }

    // The rectangle in the bar's client area from the last layout.
    CRect GetRect() const { return m_rect; }
    void SetRect(const CRect& rect) { m_rect = rect; }
    CXTPCommandBar* GetParent() const { return m_parent; }
    // The image of the command in the bar's image list; nullptr when none.
    CXTPImageManagerIcon* GetImage() const;
    // The bar of a pop-up or split-button control (owned by the control).
    CXTPCommandBar* GetCommandBar() const { return m_popupBar.get(); }
    void SetCommandBar(CXTPCommandBar* bar);
    BOOL IsPopup() const;

    // List-box controls.
    void SetLinesMinMax(int minimum, int maximum);
    void SetMultiplSel(BOOL multiple) { m_multipleSelection = multiple; }
    int GetLinesMin() const { return m_linesMin; }
    int GetLinesMax() const { return m_linesMax; }
    BOOL GetMultiplSel() const { return m_multipleSelection; }

  private:
    friend class CXTPControls;
    XTPControlType m_type = xtpControlButton;
    UINT m_id = 0;
    std::string m_caption;
    std::string m_parameter;
    BOOL m_enabled = TRUE;
    BOOL m_checked = FALSE;
    BOOL m_visible = TRUE;
    BOOL m_beginGroup = FALSE;
    XTPButtonStyle m_style = xtpButtonAutomatic;
    int m_width = 0;
    int m_selected = 0;
    BOOL m_pressed = FALSE;
    BOOL m_popuped = FALSE;
    int m_linesMin = 1;
    int m_linesMax = 1;
    BOOL m_multipleSelection = FALSE;
    CRect m_rect;
    CXTPCommandBar* m_parent = nullptr;
    std::unique_ptr<CXTPCommandBar> m_popupBar;
    void changed();
};

class CXTPControls {
  public:
    explicit CXTPControls(CXTPCommandBar* bar) : m_bar(bar) {}
    // A new control of the type for the command, before the control at the
    // index (-1: at the end). The caption comes from the string of the id
    // (up to its '\n'), when there is one.
    CXTPControl* Add(XTPControlType type, UINT id, LPCSTR parameter = nullptr, int before = -1);
    // Takes the control; sets its id and parameter.
    CXTPControl* Add(CXTPControl* control, UINT id, LPCSTR parameter = nullptr, int before = -1);
    int GetCount() const { return static_cast<int>(m_controls.size()); }
    CXTPControl* GetAt(int index) const;
    CXTPControl* FindControl(UINT id) const;
    void Remove(int index);
    void RemoveAll();

  private:
    CXTPCommandBar* m_bar;
    std::vector<std::unique_ptr<CXTPControl>> m_controls;
};

// A bar of controls. Tool bars and the menu bar are windows; a pop-up bar
// is a window only while it is shown.
class CXTPCommandBar : public CControlBar {
    DECLARE_DYNAMIC(CXTPCommandBar)
  public:
    CXTPCommandBar();
    ~CXTPCommandBar() override;

    CXTPControls* GetControls() { return &m_controls; }
    const CXTPControls* GetControls() const { return &m_controls; }
    CString GetTitle() const { return CString(m_title.c_str()); }
    void SetTitle(LPCSTR title);
    XTPBarType GetType() const { return m_barType; }
    XTPBarPosition GetPosition() const { return m_position; }
    CXTPCommandBars* GetCommandBars() const { return m_commandBars; }
    UINT GetBarID() const { return m_barId; }

    BOOL IsVisible() const;
    void SetVisible(BOOL visible);
    // Docks a floating bar at the top again or floats a docked one.
    BOOL SetPosition(XTPBarPosition position);
    void ShowTextBelowIcons(BOOL show = TRUE);
    BOOL IsTextBelowIcons() const { return m_textBelowIcons; }
    void EnableCustomization(BOOL enable) { m_customizable = enable; }
    BOOL IsCustomizable() const { return m_customizable; }
    void SetBorders(int left, int top, int right, int bottom);
    CRect GetBorders() const { return m_borders; }
    void SetShowGripper(BOOL show) { m_showGripper = show; }
    BOOL GetShowGripper() const { return m_showGripper; }
    void SetShadow(BOOL shadow) { m_shadow = shadow; }
    BOOL GetShadow() const { return m_shadow; }

    // Lays the controls out from the paint manager's sizes; the bar's size.
    virtual CSize CalcLayout();
    // Paints the whole bar (fill, gripper, controls) into the context at
    // the bar's client rectangle.
    void DrawCommandBar(CDC* dc);
    CXTPControl* HitTest(CPoint point) const;
    // Sends the control's command to the frame (or opens its pop-up).
    void ExecuteControl(CXTPControl* control);
    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;
    int CalcHeight() const override;

    // For the bars' makers.
    void setCommandBars(CXTPCommandBars* bars) { m_commandBars = bars; }
    void setBarID(UINT id) { m_barId = id; }
    void setType(XTPBarType type) { m_barType = type; }
    void setPosition(XTPBarPosition position) { m_position = position; }
    void controlsChanged();

  protected:
    CXTPControls m_controls;
    std::string m_title;
    XTPBarType m_barType = xtpBarTypeNormal;
    XTPBarPosition m_position = xtpBarTop;
    CXTPCommandBars* m_commandBars = nullptr;
    UINT m_barId = 0;
    BOOL m_textBelowIcons = FALSE;
    BOOL m_customizable = TRUE;
    BOOL m_showGripper = TRUE;
    BOOL m_shadow = TRUE;
    BOOL m_visible = TRUE;
    CRect m_borders{2, 2, 2, 2};
    BOOL m_bordersSet = FALSE;
    CSize m_size{0, 0};
    CXTPControl* m_pressedControl = nullptr;

    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void PostNcDestroy() override {}
    DECLARE_MESSAGE_MAP()
};

class CXTPToolBar : public CXTPCommandBar {
    DECLARE_DYNAMIC(CXTPToolBar)
  public:
    // The buttons of the tool bar resource, each made through the frame's
    // create-control notification first; with loadIcons the resource's
    // images become the commands' icons. FALSE when there is no such
    // resource.
    BOOL LoadToolBar(UINT id, BOOL loadIcons = TRUE);
};

class CXTPMenuBar : public CXTPToolBar {
    DECLARE_DYNAMIC(CXTPMenuBar)
  public:
    // One pop-up control per item of the menu resource's bar; FALSE when
    // there is no such menu.
    BOOL LoadMenuBar(UINT menuId);
    // The menu the bar was made from (its pop-ups are what the controls
    // open).
    CMenu* GetMenu() { return &m_menu; }

  private:
    CMenu m_menu;
};

class CXTPPopupBar : public CXTPCommandBar {
    DECLARE_DYNAMIC(CXTPPopupBar)
  public:
    static CXTPPopupBar* CreatePopupBar(CXTPCommandBars* commandBars);
    // The controls of the menu's items (pop-ups become pop-up controls).
    void LoadMenu(CMenu* menu);
};

// The strip along the frame's top holding the docked bars.
class CXTPDockBar : public CWnd {
    DECLARE_DYNAMIC(CXTPDockBar)
  public:
    explicit CXTPDockBar(CXTPCommandBars* bars) : m_commandBars(bars) {}
    CXTPCommandBars* GetCommandBars() const { return m_commandBars; }
    // Places the docked bars in rows; the strip's height.
    int LayoutBars(int width);

  protected:
    CXTPCommandBars* m_commandBars;
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void PostNcDestroy() override {}
    DECLARE_MESSAGE_MAP()
};

// The images of a command: normal, hot (the normal one here) and a greyed
// disabled one, pixels 0xAARRGGBB.
class CXTPImageManagerIcon {
  public:
    CXTPImageManagerIcon(int width, int height, std::vector<uint32_t> pixels);
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    enum Kind { normal, hot, disabled };
    // Draws the image with its top left at the point (pixels with alpha 0
    // are left out).
    void Draw(CDC* dc, CPoint point, Kind kind) const;

  private:
    int m_width;
    int m_height;
    std::vector<uint32_t> m_normal;
    std::vector<uint32_t> m_disabled;
};

class CXTPPaintManager;

class CXTPCommandBars : public CCmdTarget {
    DECLARE_DYNCREATE(CXTPCommandBars)
  public:
    CXTPCommandBars();
    ~CXTPCommandBars() override;

    // The menu bar built from the menu resource, with the title; nullptr
    // when the menu is missing.
    CXTPMenuBar* SetMenu(LPCSTR title, UINT menuId);
    CXTPMenuBar* GetMenuBar() const { return m_menuBar; }
    // A new empty tool bar at the position (top or floating).
    CXTPToolBar* Add(LPCSTR title, XTPBarPosition position);
    int GetCount() const { return static_cast<int>(m_bars.size()); }
    CXTPToolBar* GetAt(int index) const;
    CXTPToolBar* FindToolBar(UINT barId) const;
    CFrameWnd* GetSite() const { return m_site; }
    CXTPDockBar* GetDockBar() const { return m_dockBar.get(); }

    // The paint manager now in use (PaintManager.h).
    CXTPPaintManager* GetPaintManager() const;
    // Lays out and repaints every bar.
    void RedrawCommandBars();
    void RecalcFrameLayout();

    // Visibility, position and place of each bar under the profile's
    // section of that name (the application's registry key); loading leaves
    // bars without a stored state alone.
    void SaveBarState(LPCSTR profileName) const;
    void LoadBarState(LPCSTR profileName);

    // A pop-up bar of the menu at the screen point, its items' states from
    // the owner's route; the user's choice goes to the owner as a command,
    // or is returned with TPM_RETURNCMD. 0 when nothing was chosen.
    UINT TrackPopupMenu(CMenu* menu, UINT flags, int x, int y, CWnd* owner,
                        LPCRECT exclude = nullptr);
    // The images of the commands, from the tool bar resources loaded with
    // icons.
    CXTPImageManagerIcon* GetImage(UINT id) const;
    void setImage(UINT id, std::unique_ptr<CXTPImageManagerIcon> icon);

    // Made by the frame's InitCommandBars.
    BOOL attach(CFrameWnd* site);
    void updateStates(BOOL disableIfNoHandler);
    // Asks the frame to make the control; nullptr when it leaves it to us.
    CXTPControl* createControlByFrame(CXTPCommandBar* bar, UINT id, BOOL toolBar);

  private:
    CFrameWnd* m_site = nullptr;
    CXTPMenuBar* m_menuBar = nullptr;
    std::vector<std::unique_ptr<CXTPToolBar>> m_bars;
    std::unique_ptr<CXTPDockBar> m_dockBar;
    std::vector<std::pair<UINT, std::unique_ptr<CXTPImageManagerIcon>>> m_images;
    BOOL makeBarWindow(CXTPToolBar* bar, XTPBarPosition position);
};

// The toolkit's frame: the class library's frame with command bars over its
// top and the frame's bars (a status bar) along the bottom.
class CXTPFrameWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CXTPFrameWnd)
  public:
    CXTPFrameWnd() = default;
    ~CXTPFrameWnd() override;
    // Makes the command bars object of the class (a CXTPCommandBars) and its
    // dock bar; FALSE when it cannot be made or exists already.
    BOOL InitCommandBars(const CRuntimeClass* commandBarsClass = nullptr);
    CXTPCommandBars* GetCommandBars() const { return m_commandBars.get(); }
    void LoadCommandBars(LPCSTR profileName);
    void SaveCommandBars(LPCSTR profileName);

  protected:
    std::unique_ptr<CXTPCommandBars> m_commandBars;
    // Lays the dock bar out over the top; its height.
    int topReserved() override;
    void OnSysColorChange();
    LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};

#ifndef WM_SYSCOLORCHANGE
#define WM_SYSCOLORCHANGE 0x0015
#endif
#define ON_WM_SYSCOLORCHANGE() AFX_WM_ENTRY(WM_SYSCOLORCHANGE, self->OnSysColorChange(); return 0;)
