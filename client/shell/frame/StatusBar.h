// The main window's status bar: a class-library status bar whose panes each
// carry a description of their own (texts, colours, font and drawing mode
// for the bar's enabled and disabled look) and which paints every pane
// itself, double-buffered. Window thread only.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/mfc/Mfc.h"
#include "platform/mfc/StatusBar.h"

class CProgressCtrl;

// Pane modes: the kind in 0x00F00000, the animation and stretch bits above
// it; the low 20 bits are the draw-text format (text and number panes) or
// the alignment (bitmap panes: 1 centre, 2 right, 4 centre vertically,
// 8 bottom).
#define XSB_TEXT 0x00100000
#define XSB_NUMBER 0x00200000
#define XSB_BITMAP 0x00400000
#define XSB_PROGRESS 0x00800000
#define XSB_HSCROLL 0x01000000
#define XSB_VSCROLL 0x02000000
#define XSB_REPEAT 0x10000000
#define XSB_STRETCH 0x20000000
#define XSB_SMOOTH 0x40000000
#define XSB_KIND_MASK 0x00F00000
#define XSB_SCROLL_MASK 0x0F000000
#define XSB_FORMAT_MASK 0x000FFFFF

// The description of one pane; index 0 is the disabled look, 1 the enabled.
class XPaneInfo : public CObject {
  public:
    XPaneInfo();
    // The copy has no progress control of its own.
    XPaneInfo(const XPaneInfo& other);
    XPaneInfo& operator=(const XPaneInfo& other);
    ~XPaneInfo() override;

    void SetText(LPCSTR enabled, LPCSTR disabled);
    void SetBitmap(LPCSTR enabled, LPCSTR disabled);
    void SetNumber(int enabled, int disabled);
    // disabled -1: the system menu colour halved.
    void SetFgColor(COLORREF enabled, COLORREF disabled = COLORREF(-1));
    // disabled -1: the system menu colour.
    void SetBkColor(COLORREF enabled, COLORREF disabled = COLORREF(-1));
    // size in tenths of a point.
    void SetFont(LPCSTR face, int size);
    // Makes or deletes the progress control as the kind asks.
    void SetMode(DWORD mode);

    COLORREF m_textColor[2];
    COLORREF m_bkColor[2];
    std::string m_text[2];
    CProgressCtrl* m_pProgress = nullptr;
    LOGFONTA m_font{};
    DWORD m_mode = XSB_TEXT;
    int m_hOffset = 0;
    int m_vOffset = 0;

  private:
    void copyFrom(const XPaneInfo& other);
};

class XStatusBar : public CStatusBar {
    DECLARE_DYNAMIC(XStatusBar)
  public:
    XStatusBar();
    ~XStatusBar() override;

    // A visible child at the bottom of the parent with a top border and the
    // id 59393, with the indicators; pane 0 gets style0. Shows "Unable to
    // create Statusbar." when it cannot be made.
    BOOL Create(CWnd* parent, const UINT* ids, int count, UINT style0 = SBPS_STRETCH);
    BOOL SetIndicators(const UINT* ids, int count) override;

    XPaneInfo& GetPaneInfo(int index);
    void SetPaneText(int index, LPCSTR enabled, LPCSTR disabled);
    void SetPaneFont(int index, LPCSTR face, int size);
    void SetPaneMode(int index, DWORD mode);
    // The old value.
    UINT SetPaneStyle(int index, UINT style);
    int SetPaneWidth(int index, int width);
    UINT GetPaneStyle(int index) const;
    int GetPaneWidth(int index) const;
    UINT GetPaneID(int index) const;
    void SavePane(int index);
    void RestorePane(int index);
    // The pane holding the point, -1 none; a dialog parent's client
    // coordinates are taken for the point.
    int HitTest(CPoint point) const;
    BOOL IsAnimating() const { return m_animTimer != 0; }

    static constexpr UINT kAnimationTimer = 20000;

  protected:
    std::vector<XPaneInfo> m_panes;
    std::map<int, XPaneInfo> m_saved;
    UINT_PTR m_animTimer = 0;
    bool m_enabled = true;
    CWnd* m_parent = nullptr;

    void OnPaint();
    void OnTimer(UINT_PTR id);
    void OnDestroy();
    LRESULT OnMouseForward(WPARAM wParam, LPARAM lParam);
    // One pane into the off-screen context; true when it scrolls.
    bool DrawPane(CDC* dc, int index);
    void DrawTextPane(CDC* dc, XPaneInfo& info, CRect rect, int index);
    void DrawBitmapPane(CDC* dc, XPaneInfo& info, CRect rect);
    void DrawSizeGrip(CDC* dc, const CRect& client);
    DECLARE_MESSAGE_MAP()
};
