// Print preview: CView::OnFilePrintPreview runs the print loop for one page
// at a time onto a memory context sized as the default printer's page at
// its resolution, and this modeless frame shows that page scaled to fit,
// with previous page, next page and close buttons. Closing it ends the
// printing. Window thread only.
#pragma once

#include <memory>

#include "platform/mfc/Controls.h"
#include "platform/mfc/Frame.h"
#include "platform/mfc/GdiClasses.h"
#include "platform/mfc/Printing.h"

#define AFX_ID_PREVIEW_CLOSE 0xE300
#define AFX_ID_PREVIEW_NEXT 0xE301
#define AFX_ID_PREVIEW_PREV 0xE302

class CPreviewFrame : public CFrameWnd {
    DECLARE_DYNAMIC(CPreviewFrame)
  public:
    // Takes the prepared print info; the page is width x height pixels at
    // dpiX x dpiY.
    CPreviewFrame(CView* view, std::unique_ptr<CPrintInfo> info, CSize page, CSize dpi);
    ~CPreviewFrame() override;

    // Makes the window and the page context and draws the first page.
    BOOL Open();
    UINT GetCurrentPage() const { return m_info->m_nCurPage; }
    // Where the page shows in the client area.
    CRect GetPageRect() const;
    void OnNextPage();
    void OnPrevPage();
    void OnPreviewClose();

  protected:
    int OnCreate(LPCREATESTRUCT cs);
    void OnPaint();
    void OnClose();
    void OnDestroy();

  private:
    void RenderPage();
    void UpdateButtons();

    CView* m_view;
    std::unique_ptr<CPrintInfo> m_info;
    CSize m_page;
    CSize m_dpi;
    CDC m_pageDc;
    CBitmap m_pageBitmap;
    CBitmap* m_oldBitmap = nullptr;
    CButton m_prev;
    CButton m_next;
    CButton m_close;

    DECLARE_MESSAGE_MAP()
};
