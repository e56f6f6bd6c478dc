/*
 * Checks which bars and panes the main window shows in each login mode, and how panes are swapped,
 * shown and restored afterwards. The panes sit in nested splitters, so a hidden pane is seen as a
 * hidden row or column of its splitter. Expected widths rely on the 1024 pixel client area that
 * openFrame() sets.
 */
#include "client/shell/frame/BrowserView.h"
#include "tests/client/shell/frame/FrameFixture.h"

namespace {

using frametest::Config;
using frametest::FrameFixture;

struct ModeCase {
    // Serves both as the configured LoginMode and as the suffix of the test's name.
    const char* mode;
    UINT firstMainButton;  // the main tool bar's first command
    int toolBars;          // main, picture, web
    bool navigationShown;
    bool webPaneInPreview;
    bool hasFaxMenu;
};

class LoginModeTest : public FrameFixture, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(LoginModeTest, BarsAndPanesFollowTheMode) {
    const ModeCase& m = GetParam();
    Config c;
    c.loginMode = m.mode;
    ASSERT_NE(openFrame(c), nullptr);
    CXTPCommandBars* bars = frame->GetCommandBars();
    ASSERT_EQ(bars->GetCount(), m.toolBars);
    EXPECT_STREQ(bars->GetAt(0)->GetTitle(), "工具栏");
    EXPECT_EQ(bars->GetAt(0)->GetControls()->GetAt(0)->GetID(), m.firstMainButton);
    EXPECT_STREQ(bars->GetAt(1)->GetTitle(), "图片查看");
    // The picture bar exists in all three modes but starts hidden.
    EXPECT_FALSE(bars->GetAt(1)->IsVisible());
    // The web bar comes last, so it can be asked for only when there are three bars.
    if (m.toolBars == 3) {
        EXPECT_STREQ(bars->GetAt(2)->GetTitle(), "WEBTOOLBAR");
    }
    EXPECT_STREQ(bars->GetMenuBar()->GetTitle(), "主菜单");
    bool faxMenu = false;
    const CXTPControls* menus = bars->GetMenuBar()->GetControls();
    for (int i = 0; i < menus->GetCount(); ++i)
        faxMenu = faxMenu || CString(menus->GetAt(i)->GetCaption()) == "传真(&X)";
    EXPECT_EQ(faxMenu, m.hasFaxMenu);

    // The navigation panes lie in three splitters, whose first column or rows must be hidden or
    // shown together.
    EXPECT_EQ(!frame->GetSplitter(kRootSplitter)->IsColumnHidden(0), m.navigationShown);
    EXPECT_EQ(!frame->GetSplitter(kWorkSplitter)->IsRowHidden(0), m.navigationShown);
    EXPECT_EQ(!frame->GetSplitter(kPreviewSplitter)->IsRowHidden(0), m.navigationShown);
    EXPECT_EQ(frame->GetBrowserView() != nullptr, m.webPaneInPreview);
    EXPECT_TRUE(frame->GetSplitter(kContentSplitter)->IsColumnHidden(1));
}

// The webfax row, for example, expects the web back button first, two bars, no navigation, a
// browser in the preview place and no fax menu.
INSTANTIATE_TEST_SUITE_P(Modes, LoginModeTest,
                         ::testing::Values(ModeCase{"soap", ID_RECEIVE_FAX, 2, true, false, true},
                                           ModeCase{"web", ID_RECEIVE_FAX, 3, false, true, true},
                                           ModeCase{"webfax", ID_WEB_BACK, 2, false, true, false}),
                         [](const auto& info) { return std::string(info.param.mode); });

TEST_F(FrameFixture, PanesStandInTheirPlacesAndAccessorsAreNullBefore) {
    // A frame object without a window: its accessors must give null, since its panes do not exist
    // yet.
    CMainFrame unmade;
    EXPECT_EQ(unmade.GetListView(), nullptr);
    EXPECT_EQ(unmade.GetLeftView(), nullptr);
    EXPECT_EQ(unmade.GetAttachFileView(), nullptr);
    EXPECT_EQ(unmade.GetBrowserView(), nullptr);
    ASSERT_NE(openFrame(), nullptr);
    EXPECT_NE(dynamic_cast<CLeftView*>(frame->GetLeftView()), nullptr);
    EXPECT_NE(DYNAMIC_DOWNCAST(CDrelo1View, frame->GetListView()), nullptr);
    EXPECT_EQ(frame->GetAttachFileView(), nullptr);
    EXPECT_TRUE(frame->GetPreviewPlace()->IsKindOf(RUNTIME_CLASS(CFaxContentView)));
    EXPECT_TRUE(isKindOfClassName(frame->GetPortalPane(), "CAdView"));
    int width = 0, minimum = 0;
    frame->GetSplitter(kRootSplitter)->GetColumnInfo(0, width, minimum);
    EXPECT_EQ(width, 175);
}

TEST_F(FrameFixture, ShowAttachPaneOnA1024WideFrame) {
    ASSERT_NE(openFrame(), nullptr);
    frame->ShowAttachPane();
    CXTPSplitterWnd* content = frame->GetSplitter(kContentSplitter);
    // Of the 1024 pixels the content keeps 789, which leaves 235 for the attachment pane and the
    // borders. The minimum is 100 less than the ideal width.
    EXPECT_EQ(content->GetColumnIdeal(0), 789);
    int current = 0, minimum = 0;
    content->GetColumnInfo(0, current, minimum);
    EXPECT_EQ(minimum, 689);
    EXPECT_NE(frame->GetAttachFileView(), nullptr);
    frame->HideAttachPane();
    EXPECT_EQ(frame->GetAttachFileView(), nullptr);
}

TEST_F(FrameFixture, BrowserAndPreviewSwapInThePreviewPlace) {
    ASSERT_NE(openFrame(), nullptr);
    CXTPToolBar* picture = frame->GetPictureToolBar();
    EXPECT_EQ(frame->ShowBrowserPane(), 1);
    EXPECT_NE(frame->GetBrowserView(), nullptr);
    EXPECT_FALSE(picture->IsVisible());
    CBrowserView* first = frame->GetBrowserView();
    frame->ShowBrowserPane();
    // A second call keeps the existing view instead of making a new one.
    EXPECT_EQ(frame->GetBrowserView(), first);
    EXPECT_EQ(frame->ShowFaxContentPane(), 1);
    // Showing the fax content removes the browser view, so first must not be used from here on.
    EXPECT_EQ(frame->GetBrowserView(), nullptr);
    EXPECT_TRUE(frame->GetPreviewPlace()->IsKindOf(RUNTIME_CLASS(CFaxContentView)));
    EXPECT_TRUE(picture->IsVisible());
}

TEST_F(FrameFixture, RestoredNavigationAfterWebLogin) {
    Config c;
    c.loginMode = "web";
    ASSERT_NE(openFrame(c), nullptr);
    frame->RestoreNavigationPanes();
    EXPECT_FALSE(frame->GetSplitter(kRootSplitter)->IsColumnHidden(0));
    int width = 0, minimum = 0;
    frame->GetSplitter(kRootSplitter)->GetColumnInfo(0, width, minimum);
    // Web mode starts with this column hidden; restoring it gives the same 175 that soap mode has
    // from the start.
    EXPECT_EQ(width, 175);
    EXPECT_EQ(frame->GetSplitter(kWorkSplitter)->GetRowIdeal(0), 250);
}

TEST_F(FrameFixture, TitleIsTheConfiguredOne) {
    ASSERT_NE(openFrame(), nullptr);
    CString title;
    frame->GetWindowText(title);
    EXPECT_STREQ(title, "FrameTitle");
}

}  // namespace
