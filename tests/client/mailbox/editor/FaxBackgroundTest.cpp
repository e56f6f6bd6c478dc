// The page engine's background beside and below a page, and rotation both
// ways, through the preview pane over pages made here.
#include "client/mailbox/editor/EditorIds.h"
#include "client/mailbox/editor/FaxContentView.h"
#include "tests/client/mailbox/editor/EditorTestSupport.h"

namespace {

using editortest::Host;
using editortest::monoPage;
using editortest::PagesDocument;

constexpr int kClientWidth = 400, kClientHeight = 300;
constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF;

DibHandle whitePage(int width, int height) {
    return monoPage(width, height, [](int, int) { return false; });
}

struct BackgroundCase {
    const char* name;
    int width, height;  // 0 x 0: no page
};

class FaxBackground : public ::testing::TestWithParam<BackgroundCase> {};

// At zoom 1.0 over a white page: the background rectangle, drawn with the
// context's black pen and white brush, beside or below the page.
TEST_P(FaxBackground, TheRectangleFollowsThePagesPlaceInTheClient) {
    const BackgroundCase& c = GetParam();
    vplat::TestDriver driver;
    auto* doc = new PagesDocument;
    if (c.width)
        doc->pages.push_back(whitePage(c.width, c.height));
    {
        Host<CFaxContentView> host(kClientWidth, kClientHeight, doc);
        CFaxContentView& view = *host.view;
        view.OnInitialUpdate();
        host.command(ID_PREVIEW_ZOOM_ACTUAL);
        view.UpdateWindow();  // the scroll sizes follow the page
        CRect client;
        view.GetClientRect(&client);
        const std::vector<uint32_t> got = host.pixels(client.Width(), client.Height());

        // The rule, from the page's size and the client's.
        const int w = c.width, h = c.height < c.width ? c.height * 2 : c.height;
        const int cw = client.Width(), ch = client.Height();
        bool back = true;
        CPoint corner(0, 0);
        if (!c.width)
            corner = CPoint(0, 0);
        else if (w < cw && h > ch)
            corner = CPoint(w, 0);
        else if (w < cw && h < ch)
            corner = CPoint(0, 0);
        else if (w > cw && h < ch)
            corner = CPoint(0, h);
        else
            back = false;
        // Page and rectangle are white but for the rectangle's outline;
        // what neither covers is left unpainted, so never the fill's white.
        int wrong = 0;
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x < cw; ++x) {
                const uint32_t p = got[size_t(y) * cw + x];
                const bool onPage = x < w && y < h;
                const bool inRect = back && x >= corner.x && y >= corner.y;
                const bool outline = inRect && (x == corner.x || y == corner.y);
                if (onPage)
                    wrong += p != kWhite;
                else if (outline)
                    wrong += p != kBlack;
                else
                    wrong += (p == kWhite) != inRect;
            }
        EXPECT_EQ(wrong, 0);
        if (wrong)
            vplat::TestDriver::savePng(
                view.m_hWnd, testing::TempDir() + "/background-" + std::string(c.name) + ".png");
    }
    delete doc;
}

INSTANTIATE_TEST_SUITE_P(Cases, FaxBackground,
                         ::testing::Values(BackgroundCase{"NoPage", 0, 0},
                                           BackgroundCase{"NarrowAndTall", 200, 400},
                                           BackgroundCase{"NarrowAndShort", 200, 250},
                                           // Wider than tall: shown at 240 rows.
                                           BackgroundCase{"WideAndShort", 500, 120},
                                           BackgroundCase{"WideAndTall", 500, 600},
                                           // As wide as the client, shown at 240 rows:
                                           // no background, though the client shows more.
                                           BackgroundCase{"ClientWideAndShort", kClientWidth, 120}),
                         [](const auto& info) { return std::string(info.param.name); });

// The picture turned a quarter turn to each side, clockwise for "右旋".
struct RotationCase {
    const char* name;
    UINT command;
    bool clockwise;
};

class FaxRotation : public ::testing::TestWithParam<RotationCase> {};

TEST_P(FaxRotation, TurnsThePageAQuarterTurnToItsSide) {
    const RotationCase& c = GetParam();
    constexpr int kWidth = 40, kHeight = 64;
    // An asymmetric mark: a block at the top-left and a bar down the right.
    const auto black = [](int x, int y) { return (x < 10 && y < 6) || (x >= 36 && y >= 20); };
    vplat::TestDriver driver;
    auto* doc = new PagesDocument;
    doc->pages.push_back(monoPage(kWidth, kHeight, black));
    {
        Host<CFaxContentView> host(kClientWidth, kClientHeight, doc);
        host.view->OnInitialUpdate();
        host.command(c.command);
        DibHandle turned = host.view->GetWorkingImage();
        ASSERT_EQ(filetest::widthOf(turned), kHeight);
        ASSERT_EQ(filetest::heightOf(turned), kWidth);
        int wrong = 0;
        for (int y = 0; y < kWidth; ++y)
            for (int x = 0; x < kHeight; ++x) {
                // Clockwise, the page's left column becomes the top row.
                const bool want =
                    c.clockwise ? black(y, kHeight - 1 - x) : black(kWidth - 1 - y, x);
                wrong += (filetest::pixel(turned, x, y) == filetest::Rgb{0, 0, 0}) != want;
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_TRUE(doc->IsModifiedFlag());
        // The page before the turn is what undo returns to.
        DibHandle undo = host.view->UndoImage();
        ASSERT_EQ(filetest::widthOf(undo), kWidth);
        wrong = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                wrong += (filetest::pixel(undo, x, y) == filetest::Rgb{0, 0, 0}) != black(x, y);
        EXPECT_EQ(wrong, 0);
    }
    delete doc;
}

INSTANTIATE_TEST_SUITE_P(Sides, FaxRotation,
                         ::testing::Values(RotationCase{"Right", ID_PREVIEW_ROTATE_RIGHT, true},
                                           RotationCase{"Left", ID_PREVIEW_ROTATE_LEFT, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
