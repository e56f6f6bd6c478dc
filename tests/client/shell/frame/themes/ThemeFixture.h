// For the paint theme tests: a frame with command bars (a menu bar, two
// docked tool bars side by side and a floating one), a memory canvas, and
// pixel reads of windows.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/mfc/Mfc.h"
#include "platform/testdriver/TestDriver.h"
#include "tests/support/TempFolder.h"

namespace themetest {

constexpr UINT IDR_THEMEBARS = 9500;
constexpr UINT IDR_SECOND = 9501;
constexpr UINT IDR_FLOATING = 9502;
constexpr UINT ID_CHECKED = 43001;
constexpr UINT ID_PLAIN = 43002;
constexpr UINT ID_OFF = 43003;
constexpr UINT ID_OTHER = 43004;

class ThemeFrame : public CXTPFrameWnd {
    DECLARE_DYNCREATE(ThemeFrame)
  public:
    CXTPToolBar* first = nullptr;
    CXTPToolBar* second = nullptr;
    CXTPToolBar* floating = nullptr;
    int OnCreate(LPCREATESTRUCT cs);
    void OnPlain() {}
    void OnUpdateChecked(CCmdUI* ui) { ui->SetCheck(1); }
    void OnUpdateOff(CCmdUI* ui) { ui->Enable(FALSE); }
    DECLARE_MESSAGE_MAP()
};

void registerThemeResources();

class ThemeTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // The colour of a pixel of the window's client area as it shows now.
    static COLORREF pixel(CWnd* wnd, int x, int y);
    // A point of a window's client area in the frame's client coordinates.
    CPoint inFrame(CWnd* wnd, CPoint p) const;
    std::string pngPath(const std::string& name) const { return temp.path() + "/" + name; }

    testsupport::TempFolder temp;
    std::unique_ptr<CWinApp> app;
    std::unique_ptr<vplat::TestDriver> driver;
    ThemeFrame* frame = nullptr;
};

// A 64 x 48 colour canvas filled with one colour.
class Canvas {
  public:
    explicit Canvas(COLORREF fill = RGB(1, 2, 3));
    ~Canvas();
    CDC* dc() { return &m_dc; }
    COLORREF at(int x, int y) const { return ::GetPixel(m_dc.m_hDC, x, y); }

  private:
    CDC m_dc;
    CBitmap m_bitmap;
    CBitmap* m_old = nullptr;
};

}  // namespace themetest
