/*
 * Checks the texts of the status bar's panes, with their labels in two languages, and the online
 * state shown by pane, tray and frame icon. Setters called on the window thread take effect at
 * once, while those called from another thread arrive only when the window thread pumps.
 */
#include <thread>

#include "tests/client/shell/frame/FrameFixture.h"

namespace {

using frametest::Config;
using frametest::FrameFixture;

class StatusTextTest : public FrameFixture {
  protected:
    void TearDown() override {
        // Registered strings and the fax number outlive the frame, so both are put back for the
        // next test.
        setLanguage("CN");
        theApp.setNetFaxNo("");
        FrameFixture::TearDown();
    }
    static void setLanguage(const char* language) {
        const vplat::mfc::StringEntry entry[] = {{IDS_LANGUAGE, language}};
        vplat::mfc::registerStrings(entry);
    }
};

TEST_F(StatusTextTest, ChineseLabels) {
    ASSERT_NE(openFrame(), nullptr);
    frame->SetMessagePaneText("hello");
    frame->SetStatePaneText("联机");
    frame->SetAccountPaneText("8001");
    frame->SetFaxStatePaneText("空闲");
    frame->SetAddressPaneText("10.0.0.1");
    EXPECT_EQ(paneText(0), "hello");
    EXPECT_EQ(paneText(1), "状态:联机");
    EXPECT_EQ(paneText(2), "网络传真号:8001");
    EXPECT_EQ(paneText(3), "传真状态:空闲");
    EXPECT_EQ(paneText(4), "IP:10.0.0.1");
    // The number overload writes plain decimal digits after the same label.
    frame->SetAddressPaneText(42);
    EXPECT_EQ(paneText(4), "IP:42");
}

TEST_F(StatusTextTest, EnglishLabelsWhenTheLanguageIsNotCn) {
    setLanguage("en");
    ASSERT_NE(openFrame(), nullptr);
    frame->SetStatePaneText("x");
    frame->SetAccountPaneText("8001");
    frame->SetFaxStatePaneText("idle");
    EXPECT_EQ(paneText(1), "State:x");
    EXPECT_EQ(paneText(2), "NetFaxNo:8001");
    EXPECT_EQ(paneText(3), "FaxState:idle");
}

TEST_F(StatusTextTest, FostarEditionTellsTheServiceByTheNumberLength) {
    Config c;
    c.name = "FOSTAR";
    ASSERT_NE(openFrame(c), nullptr);
    theApp.setNetFaxNo("05711234567");
    frame->SetAccountPaneText("05711234567");
    // Eleven digits give the first suffix and ten the second.
    EXPECT_EQ(paneText(2), "网络传真号:05711234567(增强版)");
    theApp.setNetFaxNo("1234567890");
    frame->SetAccountPaneText("1234567890");
    EXPECT_EQ(paneText(2), "网络传真号:1234567890(普通版)");
    setLanguage("en");
    frame->SetAccountPaneText("1");
    // The language is read at each call, so the open frame switches its label; the English text
    // has no suffix.
    EXPECT_EQ(paneText(2), "NetFaxNo:1");
}

TEST_F(StatusTextTest, OnlineStateReachesPaneTrayAndFrameIcon) {
    ASSERT_NE(openFrame(), nullptr);
    struct Row {
        int state;
        const char* shown;
    };
    for (const Row& r :
         {Row{1, "状态:联机"}, Row{2, "状态:注册失败"}, Row{5, "状态:脱机"}, Row{0, "状态:脱机"}}) {
        frame->SetOnlineState(r.state);
        EXPECT_EQ(paneText(1), r.shown) << r.state;
        // State 5 reads as offline in the pane like 0, but the tray keeps the number itself.
        EXPECT_EQ(frame->GetTray().GetCurrentIndex(), r.state);
    }
    frame->SetOnlineState(2);
    const auto small = reinterpret_cast<HICON>(frame->SendMessage(WM_GETICON, ICON_SMALL, 0));
    EXPECT_EQ(small, vplat::mfc::loadIconResource(IDI_TRAY_FAILED));
}

TEST_F(StatusTextTest, ChangesFromAnotherThreadArriveByPost) {
    ASSERT_NE(openFrame(), nullptr);
    std::thread other([this] {
        frame->SetOnlineState(1);
        frame->SetFaxStatePaneText("busy");
    });
    other.join();
    // The other thread has ended, yet the pane is still empty: its changes wait as posted messages
    // until the pump below.
    EXPECT_EQ(paneText(3), "");
    EXPECT_TRUE(driver->pumpUntil([&] { return paneText(3) == "传真状态:busy"; }));
    EXPECT_EQ(paneText(1), "状态:联机");
    EXPECT_EQ(frame->GetOnlineState(), 1);
}

TEST_F(StatusTextTest, AppForwardsItsStatusTextAndFrameFlag) {
    ASSERT_NE(openFrame(), nullptr);
    // The application reaches the frame through this pointer, which closeFrame() clears again.
    theApp.m_pMainWnd = frame;
    theApp.setStatusText("from the app");
    EXPECT_EQ(paneText(0), "from the app");
    EXPECT_EQ(theApp.setFrameFlag(1), 1);
    EXPECT_EQ(frame->GetAutoReceiveFlag(), 1);
    closeFrame();
    theApp.setStatusText("nobody");
    // Without a main window the call still returns 1, so the result does not tell whether a frame
    // received the flag.
    EXPECT_EQ(theApp.setFrameFlag(0), 1);
}

}  // namespace
