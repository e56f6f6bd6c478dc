/*
 * Registers menu and tool bar resources, opens a frame that loads its bars from them, and reads
 * painted colours back from windows or from a memory bitmap. SetUp registers the resources before
 * it creates the frame, because OnCreate loads the bars by the same ids and fails the creation if
 * a load fails. TearDown destroys the frame before the driver and the application object, then
 * puts back the system colours and the theme, which would otherwise carry over into the next test.
 */
#include "tests/client/shell/frame/themes/ThemeFixture.h"

#include "platform/gdi/GdiColour.h"

namespace themetest {

// ID_PLAIN and ID_CHECKED need a command handler, even an empty one, because MFC by default greys
// a command that has none.
IMPLEMENT_DYNCREATE(ThemeFrame, CXTPFrameWnd)
BEGIN_MESSAGE_MAP(ThemeFrame, CXTPFrameWnd)
ON_WM_CREATE()
ON_COMMAND(ID_PLAIN, OnPlain)
ON_COMMAND(ID_CHECKED, OnPlain)
ON_UPDATE_COMMAND_UI(ID_CHECKED, OnUpdateChecked)
ON_UPDATE_COMMAND_UI(ID_OFF, OnUpdateOff)
END_MESSAGE_MAP()

int ThemeFrame::OnCreate(LPCREATESTRUCT cs) {
    // A return of -1 makes the window creation fail, so a missing bar stops SetUp at its
    // ASSERT_TRUE.
    if (CFrameWnd::OnCreate(cs) == -1 || !InitCommandBars())
        return -1;
    CXTPCommandBars* bars = GetCommandBars();
    if (!bars->SetMenu("Menu", IDR_THEMEBARS))
        return -1;
    first = bars->Add("First", xtpBarTop);
    second = bars->Add("Second", xtpBarTop);
    floating = bars->Add("Floating", xtpBarFloating);
    if (!first || !second || !floating || !first->LoadToolBar(IDR_THEMEBARS) ||
        !second->LoadToolBar(IDR_SECOND) || !floating->LoadToolBar(IDR_FLOATING))
        return -1;
    return 0;
}

void registerThemeResources() {
    // In an MFC command string the text before the newline is the status bar prompt, the text
    // after it the tool tip.
    static const vplat::mfc::StringEntry strings[] = {{ID_CHECKED, "勾选\n勾选"},
                                                      {ID_PLAIN, "普通\n普通"},
                                                      {ID_OFF, "禁用\n禁用"},
                                                      {ID_OTHER, "其他\n其他"}};
    vplat::mfc::registerStrings(strings);
    static const vplat::MenuTemplateItem menu[] = {
        {0, MF_POPUP, 0, "文件"},       {1, MF_STRING, ID_PLAIN, "普通\tCtrl+P"},
        {1, MF_SEPARATOR, 0, nullptr},  {1, MF_STRING, ID_CHECKED, "勾选"},
        {1, MF_STRING, ID_OFF, "禁用"},
    };
    vplat::registerMenuTemplate(IDR_THEMEBARS, menu);
    vplat::mfc::ToolBarResource first;
    first.id = IDR_THEMEBARS;
    first.commands = {ID_PLAIN, ID_CHECKED, 0, ID_OFF};
    vplat::mfc::registerToolBar(first);
    vplat::mfc::ToolBarResource second;
    second.id = IDR_SECOND;
    second.commands = {ID_OTHER, ID_PLAIN};
    vplat::mfc::registerToolBar(second);
    vplat::mfc::ToolBarResource floating;
    floating.id = IDR_FLOATING;
    floating.commands = {ID_PLAIN};
    vplat::mfc::registerToolBar(floating);
}

void ThemeTest::SetUp() {
    registerThemeResources();
    app = std::make_unique<CWinApp>("Themes");
    driver = std::make_unique<vplat::TestDriver>();
    CXTPPaintManager::SetTheme(xtpThemeOfficeXP);
    // No delete matches this new: CFrameWnd frees itself once its window is destroyed.
    frame = new ThemeFrame;
    ASSERT_TRUE(frame->Create(nullptr, "Themes", WS_OVERLAPPEDWINDOW, RECT{0, 0, 900, 500}));
    app->m_pMainWnd = frame;
    frame->ShowWindow(SW_SHOW);
    driver->pump();
}

void ThemeTest::TearDown() {
    if (frame && ::IsWindow(frame->m_hWnd))
        frame->DestroyWindow();
    driver.reset();
    app.reset();
    MSG msg;
    // Destroying the main window posts WM_QUIT, which would end the next test's message loop if it
    // stayed queued.
    while (::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    vplat::resetSysColorsForTesting();
    RefreshXtremeColors();
    CXTPPaintManager::SetTheme(xtpThemeOfficeXP);
}

COLORREF ThemeTest::pixel(CWnd* wnd, int x, int y) {
    // Paints at once, so that GetPixel reads the current state and not an older picture.
    wnd->Invalidate(FALSE);
    wnd->UpdateWindow();
    HDC dc = ::GetDC(wnd->m_hWnd);
    const COLORREF c = ::GetPixel(dc, x, y);
    ::ReleaseDC(wnd->m_hWnd, dc);
    return c;
}

CPoint ThemeTest::inFrame(CWnd* wnd, CPoint p) const {
    wnd->ClientToScreen(&p);
    frame->ScreenToClient(&p);
    return p;
}

Canvas::Canvas(COLORREF fill) {
    // A new memory DC holds a 1 x 1 monochrome bitmap, so a 32-bit one must be selected before
    // colours can be drawn.
    m_dc.CreateCompatibleDC(nullptr);
    m_bitmap.CreateBitmap(64, 48, 1, 32, nullptr);
    m_old = m_dc.SelectObject(&m_bitmap);
    m_dc.FillSolidRect(0, 0, 64, 48, fill);
}

Canvas::~Canvas() {
    // m_bitmap is destroyed before m_dc, and GDI does not delete a bitmap that is still selected.
    m_dc.SelectObject(m_old);
}

}  // namespace themetest
