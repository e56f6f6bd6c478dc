// The page-view engine of the compose window's page view and the preview
// pane: one page of a page source drawn at a zoom, paging, scrolling by keys
// and by the hand tool, and the working and undo images that edits act on.
#pragma once

#include "client/mailbox/editor/FaxPageSource.h"
#include "platform/mfc/RectTracker.h"
#include "platform/mfc/ScrollView.h"

// What tells the two views apart.
struct FaxPagePolicy {
    double zoomFactor = 1.5;
    // The edit-state reset leaves the hand tool on (preview pane).
    bool handAfterReset = false;
    // The right button's pop-up: this sub-menu of menu 231.
    int popupIndex = 4;
};

class CFaxPageView : public CScrollView {
    DECLARE_DYNAMIC(CFaxPageView)
  public:
    explicit CFaxPageView(FaxPagePolicy policy) : m_policy(policy) {}
    ~CFaxPageView() override;

    double Zoom() const { return m_zoom; }
    DibHandle WorkingImage() const { return m_working; }
    DibHandle UndoImage() const { return m_undo; }
    bool HandTool() const { return m_handTool; }

    // Page change: true when page < page count (see GotoPage in the .cpp).
    bool GotoPage(int page);
    void ZoomIn();
    void ZoomOut();
    void ZoomActual();
    bool CanZoomIn() const { return m_zoom < 32.0; }
    bool CanZoomOut() const { return m_zoom > 0.03125; }
    void ScrollHome();
    void ScrollEnd();
    // angle 90.0 turns right, 270.0 left; false (with a message) on failure.
    bool Rotate(float angle);
    void Undo();

    // Crop mode and its rectangle (image coordinates, doubled vertically on
    // pages wider than tall); CropToRect is the right click on the frame.
    void ToggleCropMode();
    bool CropMode() const { return m_cropMode; }
    void SetCropRect(const CRect& rect);
    const CRect& CropRect() const { return m_cropRect; }
    bool CropToRect();
    // Starts a movable mark (the view takes the handle) at image point
    // (x, y); MarkSeal pastes it again onto the base image.
    bool StartMark(DibHandle mark, int x, int y);
    // The same for a seal image, pasted at its own size.
    bool StartSeal(DibHandle seal, int x, int y);
    bool MarkSeal(int x, int y);
    bool MarkPlacement() const { return m_markPlacement; }
    const CRect& MarkRect() const { return m_markRect; }
    DibHandle MarkImage() const { return m_mark; }
    // Text mode: the next left click asks for a text and stamps it there.
    void ToggleTextMode();
    bool TextMode() const { return m_textMode; }
    // Asks for the text and stamps it movable at image point (x, y).
    void StampText(int x, int y);
    HCURSOR CurrentCursor() const { return m_cursor; }

    void OnDraw(CDC* dc) override;
    void OnInitialUpdate() override;
    void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;
    // Draws page (0-based) of the source to fill the page's size at the
    // context's LOGPIXELSX/Y; a page of resolution 0 prints one image pixel
    // per device pixel. False when the slot is empty or too large.
    bool PrintPage(CDC* dc, int page);
    // The print loop's: every page of the source; each page as PrintPage
    // draws it. The view's own drawing prints nothing, so CView's OnPrint
    // is not run.
    BOOL OnPreparePrinting(CPrintInfo* info) override;
    void OnPrint(CDC* dc, CPrintInfo* info) override;

  protected:
    virtual FaxPageSource* Source() = 0;
    const FaxPageSource* Source() const { return const_cast<CFaxPageView*>(this)->Source(); }
    // Releases the working and undo images and resets the edit state.
    void ResetEditState();
    // The clear after saving: modes off, images and zoom kept.
    void ClearMarks();
    void EndMarkPlacement();
    // The view takes the mark; base and undo images become copies of the
    // working image. False (the mark freed) without a working image.
    bool takeMark(DibHandle mark);
    void MakeWorkingCopy();
    void CommitWorkingImage();

    // Image rectangle x zoom, each edge truncated; and between the scrolled
    // (logical) and client (device) coordinates.
    CRect Scaled(const CRect& image) const;
    CRect ToDevice(const CRect& logical);
    CRect ToLogical(const CRect& device);
    CPoint ToLogical(CPoint device);
    // The frames: the crop frame's rubber band or move, the mark's move or
    // resize, both from a left button down at the device point.
    void TrackCropFrame(CPoint point);
    void TrackMarkFrame(CPoint point);
    void DrawFrames(CDC* dc);
    // The cursor of a frame's hit code; outside gives the fallback.
    HCURSOR FrameCursor(int hit, HCURSOR outside) const;

    void OnLButtonDown(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    void OnRButtonUp(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);

    DECLARE_MESSAGE_MAP()

    FaxPagePolicy m_policy;
    double m_zoom = 1.0;
    DibHandle m_working = nullptr;
    DibHandle m_undo = nullptr;
    bool m_handTool = false;
    bool m_dragging = false;
    CPoint m_dragPoint{0, 0};
    HCURSOR m_cursor = nullptr;
    DibHandle m_base = nullptr;
    DibHandle m_mark = nullptr;
    CRect m_markRect{0, 0, 0, 0};
    bool m_markPlacement = false;
    bool m_markFrameVisible = false;
    CRectTracker m_markFrame;
    bool m_cropMode = false;
    CRect m_cropRect{0, 0, 0, 0};
    CRectTracker m_cropFrame;
    bool m_textMode = false;
    CPoint m_lastClick{0, 0};
    // Whether the pages were modified before the edit that undo returns
    // over, so that undo clears the flag only when nothing else changed.
    bool m_modifiedBeforeUndoPoint = false;

  private:
    void drawBackground(CDC* dc, const CRect& client);
    // Modes off and frames emptied (both resets and the clear after saving).
    void resetModes();
};

// A page wider than tall (a standard-resolution fax page) shows at twice its
// height.
bool isWiderThanTall(DibHandle dib);
// A page whose width or height reads as 2^31 or more; kept out of drawing,
// printing and saving.
bool isTooLarge(DibHandle dib);
