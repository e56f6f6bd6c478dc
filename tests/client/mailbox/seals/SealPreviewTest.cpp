// The seal manager's preview: the seal stretched inside a grey border as the
// screen shows it (read back from a PNG), its scrolling, and seals it cannot
// show.
#include <climits>

#include "client/mailbox/seals/ZManagerDlg1.h"
#include "imaging/zentu/Zentu.h"
#include "tests/client/mailbox/seals/SealFixture.h"
#include "tests/imaging/zentu/ImageFileTestSupport.h"

namespace settingstest {
namespace {

using filetest::Rgb;

// The preview has no name here, so it is found in the dialog by this control number.
constexpr UINT kPreviewId = 1182;
// The seal is not square, so a mix-up of width and height would show in the size text and in the
// picture.
constexpr int kSealWidth = 64, kSealHeight = 48;
const Rgb kGrey{128, 128, 128}, kBlack{0, 0, 0}, kWhite{255, 255, 255};

// White squares of 8 pixels on black, so that every shift shows.
bool checkerWhite(int x, int y) {
    // (0, 0) gives 0 and is black, (8, 0) gives 1 and is white, (8, 8) gives 2 and is black again.
    // The pattern repeats every 16 pixels.
    return (x / 8 + y / 8) % 2 == 1;
}

// The window's pixels as a PNG shows them.
class Shot {
  public:
    // A constructor cannot use the ASSERT macros, so a failed save or read only records a failure
    // and leaves m_image null. Callers have to ask ok() before they read sizes or pixels.
    Shot(HWND window, const std::string& path) {
        EXPECT_TRUE(vplat::TestDriver::savePng(window, path));
        ImageFileInfo info{};
        EXPECT_EQ(ZTUOpenImageFile(path.c_str(), &info, &m_image, 1), 1);
    }
    ~Shot() {
        if (m_image)
            GlobalFree(m_image);
    }
    // The handle is freed in the destructor, so a copy would free the same memory twice.
    Shot(const Shot&) = delete;
    Shot& operator=(const Shot&) = delete;
    bool ok() const { return m_image != nullptr; }
    int width() const { return filetest::widthOf(m_image); }
    int height() const { return filetest::heightOf(m_image); }
    Rgb at(int x, int y) const { return filetest::pixel(m_image, x, y); }

  private:
    DibHandle m_image = nullptr;
};

// What the preview shows at (x, y) of a width x height client: the pen's
// outline, the grey brush, and inside a 3-pixel border the seal stretched
// from the source origin (nothing where the source has no pixel).
Rgb expectedAt(int x, int y, int width, int height, CPoint origin, bool loaded) {
    // The outline is tested first because these pixels also lie in the 3-pixel border, which would
    // otherwise make them grey.
    if (x == 0 || y == 0 || x == width - 1 || y == height - 1)
        return kBlack;
    // Three pixels go on each side, so a client 134 wide leaves 128 for the seal.
    const int iw = width - 6, ih = height - 6;
    if (!loaded || x < 3 || y < 3 || x >= width - 3 || y >= height - 3)
        return kGrey;
    // Samples at the centre of each target pixel. With iw 128, x = 3 gives 64 / 256 = 0, x = 5
    // gives 320 / 256 = 1 and the last one, x = 130, gives 16320 / 256 = 63. The sum is 64 bits
    // wide, so an origin of INT_MAX does not overflow.
    const long long sx = origin.x + (2LL * (x - 3) + 1) * kSealWidth / (2LL * iw);
    const long long sy = origin.y + (2LL * (y - 3) + 1) * kSealHeight / (2LL * ih);
    // Only the upper end is tested, as the origins used here are not negative. With origin 16 the
    // last quarter of the width lies past the source and stays grey.
    if (sx >= kSealWidth || sy >= kSealHeight)
        return kGrey;
    return checkerWhite(int(sx), int(sy)) ? kWhite : kBlack;
}

// Compares the whole client area, pixel by pixel, with expectedAt. Its ASSERTs leave only this
// function, and the caller goes on after them.
void expectPicture(HWND preview, CPoint origin, bool loaded) {
    Shot shot(preview, vplat::systemPath(Environment::program + "/in/preview.png"));
    ASSERT_TRUE(shot.ok());
    CRect client;
    ::GetClientRect(preview, &client);
    ASSERT_EQ(shot.width(), client.Width());
    ASSERT_EQ(shot.height(), client.Height());
    // Keeps the inner size well above zero, since expectedAt divides by it.
    ASSERT_GT(client.Width(), 20);
    // The count grows at every wrong pixel, but only the first four are printed, so a wholly wrong
    // picture does not flood the log.
    int wrong = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.at(x, y) !=
                    expectedAt(x, y, client.Width(), client.Height(), origin, loaded) &&
                ++wrong < 5)
                ADD_FAILURE() << "at " << x << "," << y << ": " << shot.at(x, y);
    EXPECT_EQ(wrong, 0);
}

class SealPreviewTest : public SealManagerFixture {
  protected:
    // Runs the manager with one checkered seal added and previewed.
    void withPreview(const std::function<void(CWnd* manager, CScrollBitmap& preview)>& steps) {
        const std::string seal =
            input("checker.bmp", bmp(kSealWidth, kSealHeight, 1, checkerWhite));
        CZManagerDlg1 manager;
        // The handler has to be set before DoModal, which does not return until the dialog closes.
        // It runs inside that call, so the locals it holds by reference are still alive.
        driver->onModalDialog([&](CWnd* d) {
            addSeal(d, "方章", seal);
            driver->pick(item(d, IDC_SEAL_LIST), 0);
            // FromHandlePermanent finds only objects already attached to a window, so a result
            // here shows that the manager itself bound a CScrollBitmap to the control.
            auto* preview =
                dynamic_cast<CScrollBitmap*>(CWnd::FromHandlePermanent(item(d, kPreviewId)));
            ASSERT_NE(preview, nullptr);
            steps(d, *preview);
            driver->click(item(d, IDCANCEL));
        });
        manager.DoModal();
    }
};

TEST_F(SealPreviewTest, SealIsStretchedThreePixelsInsideTheGreyBackground) {
    withPreview([&](CWnd* d, CScrollBitmap& preview) {
        // The expected output size is an eighth of the pixel size: 64 / 8 = 8 and 48 / 8 = 6.
        EXPECT_EQ(text(d, IDC_SEAL_SIZE), "规格:64X48(像数) 输出:8X6(毫米)");
        EXPECT_EQ(preview.GetBitmapWidth(), kSealWidth);
        expectPicture(preview.m_hWnd, CPoint(0, 0), true);
    });
}

TEST_F(SealPreviewTest, ScrollBarsAreMadeHiddenWithTheirIds) {
    withPreview([&](CWnd*, CScrollBitmap& preview) {
        for (auto [bar, id, style] : {std::tuple{&preview.HorizontalBar(), 100, SBS_HORZ},
                                      std::tuple{&preview.VerticalBar(), 101, SBS_VERT}}) {
            ASSERT_TRUE(::IsWindow(bar->m_hWnd));
            EXPECT_EQ(::GetParent(bar->m_hWnd), preview.m_hWnd);
            EXPECT_EQ(::GetDlgCtrlID(bar->m_hWnd), id);
            // SBS_HORZ is 0 and SBS_VERT is 1, so masking with SBS_VERT tells the two directions
            // apart.
            EXPECT_EQ(::GetWindowLongA(bar->m_hWnd, GWL_STYLE) & SBS_VERT, style);
            EXPECT_FALSE(::IsWindowVisible(bar->m_hWnd));
        }
    });
}

// One scroll message and the source origin it should leave. PrintTo makes a failing case print its
// name instead of its raw bytes.
struct ScrollCase {
    const char* name;
    bool vertical;
    UINT code;
    UINT pos;
    CPoint origin;  // after a thumb track to (16, 8)
    friend void PrintTo(const ScrollCase& c, std::ostream* os) { *os << c.name; }
};

class SealPreviewScrollTest : public SealPreviewTest,
                              public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(SealPreviewScrollTest, ScrollStepMovesTheSourceOriginAndRepaints) {
    const ScrollCase& c = GetParam();
    withPreview([&](CWnd*, CScrollBitmap& preview) {
        // Sends what a real scroll bar sends its parent: code in the low word, position in the
        // high word, and the bar's handle in lParam.
        const auto scroll = [&](bool vertical, UINT code, UINT pos) {
            CScrollBar& bar = vertical ? preview.VerticalBar() : preview.HorizontalBar();
            preview.SendMessage(vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, pos),
                                reinterpret_cast<LPARAM>(bar.m_hWnd));
        };
        // Both axes start away from 0, so a case that sets one axis also shows that the other is
        // kept: Top turns (16, 8) into (16, 0).
        scroll(false, SB_THUMBTRACK, 16);
        scroll(true, SB_THUMBTRACK, 8);
        scroll(c.vertical, c.code, c.pos);
        EXPECT_EQ(preview.ScrollOrigin(), c.origin);
        // The bars' range is empty: they stay at 0 whatever they are told.
        EXPECT_EQ(preview.HorizontalBar().GetScrollPos(), 0);
        EXPECT_EQ(preview.VerticalBar().GetScrollPos(), 0);
        // At INT_MAX no source pixel is left, so the whole inside is expected grey.
        expectPicture(preview.m_hWnd, c.origin, true);
    });
}

// The thumb position is absolute: 24 after 16 gives 24, not 40. The bottom and right ends are
// expected as INT_MAX, not cut to the seal's size.
INSTANTIATE_TEST_SUITE_P(
    Steps, SealPreviewScrollTest,
    ::testing::Values(ScrollCase{"ThumbTrack", false, SB_THUMBTRACK, 24, CPoint(24, 8)},
                      ScrollCase{"Top", true, SB_TOP, 0, CPoint(16, 0)},
                      ScrollCase{"LeftEdge", false, SB_TOP, 0, CPoint(0, 8)},
                      ScrollCase{"Bottom", true, SB_BOTTOM, 0, CPoint(16, INT_MAX)},
                      ScrollCase{"RightEdge", false, SB_BOTTOM, 0, CPoint(INT_MAX, 8)},
                      ScrollCase{"LineStepIsIgnored", false, SB_LINEDOWN, 0, CPoint(16, 8)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SealPreviewTest, TwoPageTiffSealIsAcceptedButShowsNoPictureNorSize) {
    // The bitmap seal goes in first so that a size text is on show before the TIFF is picked.
    // Otherwise an empty text would prove nothing.
    const std::string bmpSeal = input("checker.bmp", bmp(kSealWidth, kSealHeight, 1, checkerWhite));
    filetest::FaxPage page;
    page.width = 80;
    page.height = 40;
    filetest::writeFaxTiff(programFile("in/seal.tif"), {page, page});
    const std::string tiffSeal = vplat::systemPath(programFile("in/seal.tif"));
    CZManagerDlg1 manager;
    std::string stored;
    driver->onModalDialog([&](CWnd* d) {
        addSeal(d, "方章", bmpSeal);
        addSeal(d, "圆章", tiffSeal);
        ASSERT_EQ(::SendMessageA(item(d, IDC_SEAL_LIST), LB_GETCOUNT, 0, 0), 2);
        // Taken before the TIFF is previewed, to be compared after the dialog closes: a preview
        // that fails must leave the stored file as it was.
        stored = testsupport::readBytes(vplat::osPath(sealPath("圆章")));
        driver->pick(item(d, IDC_SEAL_LIST), 0);
        ASSERT_NE(text(d, IDC_SEAL_SIZE), "");
        driver->pick(item(d, IDC_SEAL_LIST), 1);
        EXPECT_EQ(text(d, IDC_SEAL_SIZE), "");
        // With loaded false only the outline and grey are expected, so a leftover of the checkered
        // seal would fail here.
        expectPicture(item(d, kPreviewId), CPoint(0, 0), false);
        driver->click(item(d, IDCANCEL));
    });
    manager.DoModal();
    EXPECT_EQ(testsupport::readBytes(vplat::osPath(sealPath("圆章"))), stored);
    // Stored scrambled: the head is not the TIFF's own.
    EXPECT_NE(stored.substr(0, 4), testsupport::readBytes(programFile("in/seal.tif")).substr(0, 4));
}

}  // namespace
}  // namespace settingstest
