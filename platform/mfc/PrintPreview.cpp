/*
 * Renders one page of a view into a bitmap of printer-page size and stretches that bitmap into the
 * client area on each paint. OnFilePrintPreview prepares the print info and hands it to a new
 * frame, whose Open has to succeed before pages can be turned, as it makes the bitmap and calls
 * OnBeginPrinting. Turning a page changes m_nCurPage in the print info and renders again; painting
 * never calls the view. OnDestroy calls OnEndPrinting and clears the view's pointer to the frame.
 */
#include "platform/mfc/PrintPreview.h"

#include <algorithm>

#include "platform/gdi/GdiMapping.h"
#include "platform/spool/PrinterDc.h"
#include "platform/spool/Spool.h"

IMPLEMENT_DYNAMIC(CPreviewFrame, CFrameWnd)

// clang-format off
BEGIN_MESSAGE_MAP(CPreviewFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_CLOSE()
    ON_WM_DESTROY()
    ON_BN_CLICKED(AFX_ID_PREVIEW_NEXT, OnNextPage)
    ON_BN_CLICKED(AFX_ID_PREVIEW_PREV, OnPrevPage)
    ON_BN_CLICKED(AFX_ID_PREVIEW_CLOSE, OnPreviewClose)
END_MESSAGE_MAP()
// clang-format on

namespace {

constexpr int kBarHeight = 32;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 24;
constexpr int kMargin = 4;
constexpr COLORREF kBackground = RGB(128, 128, 128);

// The default printer's page in pixels and its resolution; FALSE without one.
bool defaultPage(CSize* page, CSize* dpi) {
    char name[256] = {};
    DWORD size = sizeof name;
    if (!GetDefaultPrinterA(name, &size))
        return false;
    HDC dc = ::CreateDCA(nullptr, name, nullptr, nullptr);
    if (!dc)
        return false;
    *page = CSize(::GetDeviceCaps(dc, HORZRES), ::GetDeviceCaps(dc, VERTRES));
    *dpi = CSize(::GetDeviceCaps(dc, LOGPIXELSX), ::GetDeviceCaps(dc, LOGPIXELSY));
    ::DeleteDC(dc);
    // GetPageRect divides by the page size, so a device that reports zero is turned down here.
    return page->cx > 0 && page->cy > 0 && dpi->cx > 0 && dpi->cy > 0;
}

}  // namespace

CPreviewFrame::CPreviewFrame(CView* view, std::unique_ptr<CPrintInfo> info, CSize page, CSize dpi)
    : m_view(view), m_info(std::move(info)), m_page(page), m_dpi(dpi) {}

CPreviewFrame::~CPreviewFrame() {
    // Members are destroyed in reverse order, the bitmap before its context, so the bitmap has to
    // be selected out first.
    if (m_oldBitmap)
        m_pageDc.SelectObject(m_oldBitmap);
}

BOOL CPreviewFrame::Open() {
    if (!Create(nullptr, "打印预览", WS_OVERLAPPEDWINDOW, CRect(0, 0, 640, 800)))
        return FALSE;
    CClientDC screen(this);
    // The bitmap is made to match the screen and not the new memory context, which would give a
    // monochrome one.
    if (!m_pageDc.CreateCompatibleDC(&screen) ||
        !m_pageBitmap.CreateCompatibleBitmap(&screen, m_page.cx, m_page.cy)) {
        DestroyWindow();
        return FALSE;
    }
    m_oldBitmap = m_pageDc.SelectObject(&m_pageBitmap);
    // The printing flag and the resolution are set before OnBeginPrinting, so the view meets them
    // from its first call on.
    m_pageDc.m_bPrinting = TRUE;
    vplat::gdi::setLogPixels(m_pageDc.GetSafeHdc(), m_dpi.cx, m_dpi.cy);
    m_view->OnBeginPrinting(&m_pageDc, m_info.get());
    m_info->m_rectDraw.SetRect(0, 0, m_page.cx, m_page.cy);
    RenderPage();
    ShowWindow(SW_SHOW);
    return TRUE;
}

int CPreviewFrame::OnCreate(LPCREATESTRUCT cs) {
    if (CFrameWnd::OnCreate(cs) == -1)
        return -1;
    const struct {
        CButton* button;
        const char* text;
        UINT id;
    } buttons[] = {{&m_prev, "上一页", AFX_ID_PREVIEW_PREV},
                   {&m_next, "下一页", AFX_ID_PREVIEW_NEXT},
                   {&m_close, "关闭", AFX_ID_PREVIEW_CLOSE}};
    // The buttons start at x = 4, 88 and 172, each 80 wide with a gap of 4.
    int x = kMargin;
    for (const auto& b : buttons) {
        if (!b.button->Create(b.text, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                              CRect(x, kMargin, x + kButtonWidth, kMargin + kButtonHeight), this,
                              b.id))
            return -1;
        x += kButtonWidth + kMargin;
    }
    return 0;
}

CRect CPreviewFrame::GetPageRect() const {
    CRect client;
    GetClientRect(&client);
    // Clamped at zero, so a window smaller than the bar and margins gives an empty page rectangle,
    // which OnPaint skips.
    const int areaW = std::max(0L, static_cast<long>(client.Width()) - 2 * kMargin);
    const int areaH = std::max(0L, static_cast<long>(client.Height()) - kBarHeight - kMargin);
    // The whole page in the area, its proportions kept.
    const double scale =
        std::min(static_cast<double>(areaW) / m_page.cx, static_cast<double>(areaH) / m_page.cy);
    // For a client area of 640 x 800 the space is 632 x 764. A page of 2000 x 3056 gets the
    // smaller scale, 0.25, and becomes 500 x 764 with its corner at (70, 32).
    const int w = static_cast<int>(m_page.cx * scale);
    const int h = static_cast<int>(m_page.cy * scale);
    const int left = client.left + (client.Width() - w) / 2;
    const int top = client.top + kBarHeight + (areaH - h) / 2;
    return CRect(left, top, left + w, top + h);
}

void CPreviewFrame::RenderPage() {
    m_pageDc.FillSolidRect(0, 0, m_page.cx, m_page.cy, RGB(255, 255, 255));
    // Undoes what the view does to the context, such as its mapping; left in place, it would
    // distort the white fill of the next page and the copy in OnPaint.
    const int saved = m_pageDc.SaveDC();
    m_view->OnPrepareDC(&m_pageDc);
    m_view->OnPrint(&m_pageDc, m_info.get());
    m_pageDc.RestoreDC(saved);
    // The limits are read after the view has drawn, so a page range it changes while printing
    // shows in the buttons at once.
    UpdateButtons();
    Invalidate(TRUE);
}

void CPreviewFrame::UpdateButtons() {
    m_prev.EnableWindow(m_info->m_nCurPage > m_info->GetMinPage());
    m_next.EnableWindow(m_info->m_nCurPage < m_info->GetMaxPage());
}

void CPreviewFrame::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, kBackground);
    const CRect page = GetPageRect();
    if (page.IsRectEmpty())
        return;
    dc.StretchBlt(page.left, page.top, page.Width(), page.Height(), &m_pageDc, 0, 0, m_page.cx,
                  m_page.cy, SRCCOPY);
}

void CPreviewFrame::OnNextPage() {
    // The method is public and can be called without the button, so the limit is checked here as
    // well.
    if (m_info->m_nCurPage >= m_info->GetMaxPage())
        return;
    ++m_info->m_nCurPage;
    RenderPage();
}

void CPreviewFrame::OnPrevPage() {
    if (m_info->m_nCurPage <= m_info->GetMinPage())
        return;
    --m_info->m_nCurPage;
    RenderPage();
}

void CPreviewFrame::OnPreviewClose() {
    DestroyWindow();
}

void CPreviewFrame::OnClose() {
    OnPreviewClose();
}

void CPreviewFrame::OnDestroy() {
    // However the frame goes, the view's printing ends once.
    if (m_view) {
        // Cleared before OnEndPrinting, so the view no longer refers to a frame that is going
        // away. The page context is still alive for the call.
        m_view->m_pPreviewFrame = nullptr;
        m_view->OnEndPrinting(&m_pageDc, m_info.get());
        m_view = nullptr;
    }
    CWnd::OnDestroy();
}

void CView::OnFilePrintPreview() {
    // A view has one preview at a time; asking again brings it to the front.
    if (m_pPreviewFrame) {
        m_pPreviewFrame->SetForegroundWindow();
        return;
    }
    auto info = std::make_unique<CPrintInfo>();
    // Has to be set before OnPreparePrinting, where it makes DoPreparePrinting skip the print
    // dialog.
    info->m_bPreview = TRUE;
    if (!OnPreparePrinting(info.get()))
        return;
    CSize page, dpi;
    if (!defaultPage(&page, &dpi))
        return;
    // Starts on the first page of the range, or on page 1 when the view set a minimum of 0.
    info->m_nCurPage = std::max(1u, info->GetMinPage());
    auto* frame = new CPreviewFrame(this, std::move(info), page, dpi);
    m_pPreviewFrame = frame;
    if (!frame->Open())
        m_pPreviewFrame = nullptr;
}
