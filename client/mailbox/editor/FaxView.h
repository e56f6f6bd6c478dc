// The compose window's page view and editor over its own page list.
#pragma once

#include "client/mailbox/compose/ComposePageView.h"
#include "client/mailbox/editor/FaxPageList.h"
#include "client/mailbox/editor/FaxPageView.h"

class CFaxView : public CFaxPageView, public ComposePageView {
    DECLARE_DYNCREATE(CFaxView)
  public:
    CFaxView();
    ~CFaxView() override;

    int OpenFile(const char* path) override;
    void CloseFile() override;
    // 1 when the caller may go on, 0 when the user cancelled or the save
    // failed (the edits stay and the view stays modified).
    int SaveIfModified() override;
    // The save command: ends the modes, then saves when modified.
    void SaveCommand();
    const FaxPageList& Pages() const { return m_pages; }
    bool IsModified() const { return m_pages.IsModified(); }

  protected:
    FaxPageSource* Source() override { return &m_pages; }

    void OnPrevPage() { GotoPage(m_pages.CurrentPage() - 1); }
    void OnNextPage() { GotoPage(m_pages.CurrentPage() + 1); }
    void OnFirstPage() { GotoPage(0); }
    void OnLastPage() { GotoPage(m_pages.PageCount() - 1); }
    void OnZoomIn() { ZoomIn(); }
    void OnZoomOut() { ZoomOut(); }
    void OnZoomActual() { ZoomActual(); }
    void OnTop() { ScrollHome(); }
    void OnEnd() { ScrollEnd(); }
    void OnUndo() { Undo(); }
    void OnCrop() { ToggleCropMode(); }
    void OnUpdateCrop(CCmdUI* ui);
    void OnText() { ToggleTextMode(); }
    void OnUpdateText(CCmdUI* ui);
    void OnUpdateSeal(CCmdUI* ui);
    // The e-seal command: gate, chooser, stamp and the seal-use log.
    void OnSeal();
    void OnSave() { SaveCommand(); }
    void OnUpdatePrevPage(CCmdUI* ui);
    void OnUpdateNextPage(CCmdUI* ui);
    void OnUpdateZoomIn(CCmdUI* ui) { ui->Enable(CanZoomIn()); }
    void OnUpdateZoomOut(CCmdUI* ui) { ui->Enable(CanZoomOut()); }
    void OnUpdateZoomActual(CCmdUI* ui) { ui->Enable(Zoom() != 1.0); }
    void OnUpdateRotate(CCmdUI* ui) { ui->Enable(FALSE); }
    // A double click on the header bar's attachment list opens the selected
    // attachment.
    void OnDblClkAttachList(NMHDR* header, LRESULT* result);

    DECLARE_MESSAGE_MAP()

  private:
    // Commits the working image and writes; true when written.
    bool savePages();

    FaxPageList m_pages;
};
