// Frames, views and tool bars. A frame routes each command to its active
// view first (and the view to its document), then handles it itself, then
// hands it to the application; the states of its menus (when a pop-up
// opens) and of its tool bars (when the thread is idle) come from the
// update handlers along the same route.
#pragma once

#include <vector>

#include "platform/mfc/App.h"
#include "platform/mfc/Document.h"
#include "platform/mfc/Wnd.h"

class CView;
class CControlBar;

class CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)
  public:
    CFrameWnd() = default;

    // A top-level frame with the title of string resource id (up to its
    // first '\n'), the menu and the icon of the same id when there are, and
    // the view the context names. FALSE when it cannot be made.
    virtual BOOL LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW,
                           CWnd* parent = nullptr, CCreateContext* context = nullptr);
    BOOL Create(LPCSTR className, LPCSTR title, DWORD style = WS_OVERLAPPEDWINDOW,
                const RECT& rect = RECT{CW_USEDEFAULT, CW_USEDEFAULT, 0, 0}, CWnd* parent = nullptr,
                LPCSTR menuName = nullptr, DWORD exStyle = 0, CCreateContext* context = nullptr);
    virtual BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context);
    CWnd* CreateView(CCreateContext* context, UINT id = AFX_IDW_PANE_FIRST);

    CView* GetActiveView() const { return m_pActiveView; }
    void SetActiveView(CView* view, BOOL notify = TRUE);
    virtual CDocument* GetActiveDocument();
    void InitialUpdateFrame(CDocument* doc, BOOL makeVisible);
    // Lays the bars and the view out over the client area.
    virtual void RecalcLayout(BOOL notify = TRUE);
    void AddControlBar(CControlBar* bar);
    void RemoveControlBar(CControlBar* bar);
    // Asks the bars to take their states from the route now.
    void UpdateControlBars();

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // Key presses that the frame's accelerator table holds become its
    // commands (LoadFrame takes the table of its resource id).
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL LoadAccelTable(LPCSTR resourceName);

    BOOL m_bAutoMenuEnable = TRUE;
    HACCEL m_hAccelTable = nullptr;

  protected:
    // Pixels at the top of the client area kept for bars laid out elsewhere.
    virtual int topReserved() { return 0; }
    int OnCreate(LPCREATESTRUCT cs);
    void OnClose();
    void OnSize(UINT type, int cx, int cy);
    void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);
    LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    void PostNcDestroy() override;

    CView* m_pActiveView = nullptr;
    std::vector<CControlBar*> m_bars;
    CCreateContext* m_pCreatingContext = nullptr;

    DECLARE_MESSAGE_MAP()
};

class CPrintInfo;
class CPreviewFrame;

class CView : public CWnd {
    DECLARE_DYNAMIC(CView)
  public:
    CView() = default;
    ~CView() override;
    CDocument* GetDocument() const { return m_pDocument; }
    virtual void OnDraw(CDC*) {}
    // Called before every OnDraw of a paint; the scroll view sets its origin.
    virtual void OnPrepareDC(CDC*) {}
    // The print loop (Printing.h): OnFilePrint (ID_FILE_PRINT and
    // ID_FILE_PRINT_DIRECT, routed by the views that print) runs these for
    // the chosen printer and pages.
    virtual BOOL OnPreparePrinting(CPrintInfo* info);
    virtual void OnBeginPrinting(CDC*, CPrintInfo*) {}
    virtual void OnPrint(CDC* dc, CPrintInfo* info);
    virtual void OnEndPrinting(CDC*, CPrintInfo*) {}
    // The print dialog and the printer's context; FALSE for Cancel.
    BOOL DoPreparePrinting(CPrintInfo* info);
    void OnFilePrint();
    // The same loop a page at a time onto a memory context shown in a
    // preview frame (PrintPreview.h), without the print dialog.
    void OnFilePrintPreview();
    CPreviewFrame* GetPreviewFrame() const { return m_pPreviewFrame; }
    virtual void OnInitialUpdate();
    virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject);
    virtual void OnActivateView(BOOL activate, CView* activeView, CView* deactiveView);
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    CDocument* m_pDocument = nullptr;

  protected:
    friend class CPreviewFrame;
    CPreviewFrame* m_pPreviewFrame = nullptr;

    int OnCreate(LPCREATESTRUCT cs);
    void OnDestroy();
    void OnPaint();
    void PostNcDestroy() override;

    DECLARE_MESSAGE_MAP()
};

// A bar of a frame (tool bars); the frame lays the bars out along its top.
class CControlBar : public CWnd {
    DECLARE_DYNAMIC(CControlBar)
  public:
    // The height the bar takes in the frame.
    virtual int CalcHeight() const { return 26; }
    virtual void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) = 0;
    // CBRS_TOP or CBRS_BOTTOM: the edge of the frame the bar stands on.
    DWORD GetBarStyle() const { return m_dwStyle; }
    void SetBarStyle(DWORD style) { m_dwStyle = style; }

  protected:
    DWORD m_dwStyle = 0x1000;  // CBRS_TOP
    LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()
};

#define TBBS_BUTTON 0x0000
#define TBBS_SEPARATOR 0x0001
#define TBBS_CHECKBOX 0x0002
#define TBBS_CHECKED 0x0100
#define TBBS_DISABLED 0x0400
#define TBSTYLE_FLAT 0x0800
#define CBRS_TOP 0x1000
#define CBRS_BOTTOM 0x8000
#define CBRS_TOOLTIPS 0x0010
#define CBRS_FLYBY 0x0020

class CToolBar : public CControlBar {
    DECLARE_DYNAMIC(CToolBar)
  public:
    BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT id = 0xE800);
    BOOL CreateEx(CWnd* parent, DWORD ctrlStyle = TBSTYLE_FLAT,
                  DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT id = 0xE800);
    // The buttons of the tool bar resource; FALSE when there is none.
    BOOL LoadToolBar(UINT id);
    // Each id a button, 0 a separator.
    BOOL SetButtons(const UINT* ids, int count);
    int GetCount() const { return static_cast<int>(m_buttons.size()); }
    UINT GetItemID(int index) const;
    int CommandToIndex(UINT id) const;
    UINT GetButtonStyle(int index) const;
    void SetButtonStyle(int index, UINT style);
    void GetItemRect(int index, LPRECT rect) const;
    // The state shown: enabled and checked as the last update set them.
    BOOL IsButtonEnabled(UINT id) const;
    int GetButtonCheck(UINT id) const;
    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

  protected:
    struct Button {
        UINT id = 0;
        UINT style = TBBS_BUTTON;
    };
    std::vector<Button> m_buttons;
    int m_buttonWidth = 23;
    int m_pressed = -1;

    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnPaint();
    int ButtonAt(CPoint point) const;
    friend class CToolCmdUI;
    DECLARE_MESSAGE_MAP()
};
