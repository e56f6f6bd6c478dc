// The main window's preview pane: the pages of the fax image document, with
// zoom, paging and rotation; the document keeps the pages and the modified
// flag and, when it saves, takes the pane's working image.
#pragma once

#include "client/mailbox/editor/FaxPageView.h"
#include "client/mailbox/editor/PreviewEdit.h"

class CFaxContentView : public CFaxPageView {
    DECLARE_DYNCREATE(CFaxContentView)
  public:
    CFaxContentView();
    ~CFaxContentView() override;

    // The current page with its rotations; owned by the pane.
    DibHandle GetWorkingImage() const { return WorkingImage(); }
    // The clear after saving; the hand tool stays off until the next reset.
    void ClearMarks() { CFaxPageView::ClearMarks(); }
    CPreviewEdit* GetPreviewEdit() { return &m_edit; }

  protected:
    // The document, when it offers its pages.
    FaxPageSource* Source() override;
    // The pane's rich-edit child; failure to make it fails the creation.
    int OnCreate(LPCREATESTRUCT cs);

    void OnPrevPage();
    void OnNextPage();
    void OnFirstPage() { GotoPage(0); }
    void OnLastPage();
    void OnZoomIn() { ZoomIn(); }
    void OnZoomOut() { ZoomOut(); }
    void OnZoomActual() { ZoomActual(); }
    void OnTop() { ScrollHome(); }
    void OnEnd() { ScrollEnd(); }
    void OnRotateRight() { Rotate(90.0f); }
    void OnRotateLeft() { Rotate(270.0f); }
    void OnUpdatePrevPage(CCmdUI* ui);
    void OnUpdateNextPage(CCmdUI* ui);
    void OnUpdateZoomIn(CCmdUI* ui) { ui->Enable(CanZoomIn()); }
    void OnUpdateZoomOut(CCmdUI* ui) { ui->Enable(CanZoomOut()); }
    void OnUpdateZoomActual(CCmdUI* ui) { ui->Enable(Zoom() != 1.0); }
    void OnUpdateRotate(CCmdUI* ui) { ui->Enable(WorkingImage() != nullptr); }

    DECLARE_MESSAGE_MAP()

  private:
    CPreviewEdit m_edit;
};
