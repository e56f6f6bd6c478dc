// The class library's status bar: a bar along the bottom of its frame with
// panes made from indicator ids. An indicator names a string whose text is
// the pane's first text and sets its width; 0 (ID_SEPARATOR) makes a pane
// without text. A pane with the stretch style takes the room the others
// leave. The panes' states come from update handlers of their ids when the
// thread is idle.
//
// Window thread only.
#pragma once

#include <string>
#include <vector>

#include "platform/mfc/DialogMessages.h"
#include "platform/mfc/Frame.h"

#define ID_SEPARATOR 0

// Pane styles.
#define SBPS_NORMAL 0x0000
#define SBPS_NOBORDERS 0x0100
#define SBPS_POPOUT 0x0200
#define SBPS_OWNERDRAW 0x1000
#define SBPS_DISABLED 0x04000000
#define SBPS_STRETCH 0x08000000

#define SBARS_SIZEGRIP 0x0100

class CStatusBar : public CControlBar {
    DECLARE_DYNAMIC(CStatusBar)
  public:
    BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                UINT id = AFX_IDW_STATUS_BAR);
    BOOL CreateEx(CWnd* parent, DWORD ctrlStyle = 0,
                  DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT id = AFX_IDW_STATUS_BAR);
    // One pane per id; FALSE when an id other than ID_SEPARATOR has no
    // string (the pane is still made, without text).
    virtual BOOL SetIndicators(const UINT* ids, int count);

    int GetCount() const { return static_cast<int>(m_panes.size()); }
    int CommandToIndex(UINT id) const;
    UINT GetItemID(int index) const;
    // The pane's rectangle in the bar's client area, after the layout.
    void GetItemRect(int index, LPRECT rect) const;
    void GetPaneInfo(int index, UINT& id, UINT& style, int& width) const;
    void SetPaneInfo(int index, UINT id, UINT style, int width);
    UINT GetPaneStyle(int index) const;
    void SetPaneStyle(int index, UINT style);
    CString GetPaneText(int index) const;
    void GetPaneText(int index, CString& text) const;
    BOOL SetPaneText(int index, LPCSTR text, BOOL update = TRUE);

    // Draws a pane with SBPS_OWNERDRAW (itemID its index, rcItem its
    // rectangle inside the frame, itemData the value of SetPaneOwnerData);
    // the bar draws nothing of its own there.
    virtual void DrawItem(LPDRAWITEMSTRUCT item);
    // The value an owner-drawn pane is drawn with.
    void SetPaneOwnerData(int index, ULONG_PTR data);

    int CalcHeight() const override;
    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

    // The room between panes and around them, in pixels.
    static constexpr int kGap = 2;
    static constexpr int kBorder = 2;
    // The size grip at the right end when the frame is not maximised.
    static constexpr int kGripWidth = 17;

  protected:
    struct Pane {
        UINT id = 0;
        UINT style = SBPS_NORMAL;
        int width = 0;
        std::string text;
        ULONG_PTR ownerData = 0;
    };
    std::vector<Pane> m_panes;

    // Lays the panes out from the left; the stretch pane takes the rest.
    std::vector<RECT> paneRects() const;
    int textWidth(const std::string& text) const;
    HFONT barFont() const;
    void OnPaint();
    void OnSize(UINT type, int cx, int cy);
    LRESULT OnSetText(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};
