#include <gtest/gtest.h>

#include "platform/shell/Shell.h"
#include "platform/testdriver/TestDriver.h"
#include "printer/FileDialogEx.h"
#include "printer/OutputPath.h"
#include "printer/StaticLink.h"
#include "printer/TambletResources.h"
#include "tests/printer/PrinterFixture.h"

namespace {

using printertest::PrinterFixture;

class SaveDialogTest : public PrinterFixture {
  protected:
    void SetUp() override {
        PrinterFixture::SetUp();
        registerTambletResources();
    }
    static RECT screenRect(HWND w) {
        RECT r{};
        ::GetWindowRect(w, &r);
        return r;
    }
};

TEST_F(SaveDialogTest, TheTemplateSitsBelowTheTopmostFrameWithItsButtonAndLinks) {
    setting("about", "web", "http://maker.example/");
    vplat::TestDriver driver;
    bool looked = false;
    driver.answerFileDialog("D:\\out\\fax1", 2, [&](HWND frame) {
        looked = true;
        EXPECT_TRUE(::GetWindowLongA(frame, GWL_EXSTYLE) & WS_EX_TOPMOST);
        EXPECT_TRUE(::IsWindowVisible(frame));
        HWND cancel = ::GetDlgItem(frame, IDCANCEL);
        HWND child = nullptr;
        for (HWND w = ::GetWindow(frame, GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT))
            if (::GetDlgItem(w, IDC_SAVE_PROPERTIES))
                child = w;
        ASSERT_TRUE(child);
        HWND button = ::GetDlgItem(child, IDC_SAVE_PROPERTIES);
        EXPECT_EQ(vplat::TestDriver::info(button).text, "打印机属性");
        // At the top of the template area, below the standard controls, 4
        // pixels left of Cancel's left edge.
        EXPECT_EQ(screenRect(button).left, screenRect(cancel).left - 4);
        EXPECT_EQ(screenRect(button).top, screenRect(child).top);
        EXPECT_GT(screenRect(child).top, screenRect(cancel).bottom);
        EXPECT_EQ(vplat::TestDriver::info(::GetDlgItem(child, IDC_SAVE_WEB_LINK)).text,
                  "http://maker.example/");
        EXPECT_EQ(vplat::TestDriver::info(::GetDlgItem(child, IDC_SAVE_MAIL_LINK)).text,
                  "mailto:support@velmora.example");
        EXPECT_TRUE(dynamic_cast<CStaticLink*>(
            CWnd::FromHandlePermanent(::GetDlgItem(child, IDC_SAVE_WEB_LINK))));
        // The type box shows the filter's types, the first one chosen.
        const auto types = vplat::TestDriver::info(::GetDlgItem(frame, cmb1));
        ASSERT_EQ(types.items.size(), 8u);
        EXPECT_EQ(types.items[1], "TIFF files (*.tif)");
        EXPECT_EQ(types.selected, 0);
    });
    CFileDialogEx dialog("C__docs", OFN_EXPLORER, kSaveFilter);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(looked);
    EXPECT_EQ(dialog.GetPathName().str(), "D:\\out\\fax1");
    EXPECT_EQ(dialog.GetFileTypeText().str(), "TIFF files (*.tif)");
}

TEST_F(SaveDialogTest, TheKeptTypeTextIsAtMostNineteenBytes) {
    vplat::TestDriver driver;
    driver.answerFileDialog("D:\\out\\x", 2);
    CFileDialogEx dialog("x", OFN_EXPLORER,
                         "A very long type name (*.abc)|*.abc|Short (*.s)|*.s||");
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetFileTypeText().str(), "Short (*.s)");
    CFileDialogEx first("x", OFN_EXPLORER, "A very long type name (*.abc)|*.abc||");
    driver.answerFileDialog("D:\\out\\x", 1);
    ASSERT_EQ(first.DoModal(), IDOK);
    EXPECT_EQ(first.GetFileTypeText().str(), "A very long type na");
}

TEST_F(SaveDialogTest, ALinkClickedOpensItsTargetAndTurnsVisited) {
    std::vector<std::vector<std::string>> opened;
    auto old = vplat::setShellSpawnerForTesting([&](const std::vector<std::string>& argv) {
        opened.push_back(argv);
        return true;
    });
    vplat::TestDriver driver;
    driver.answerFileDialog("D:\\out\\x", 1, [&](HWND frame) {
        HWND child = ::GetWindow(frame, GW_CHILD);
        while (child && !::GetDlgItem(child, IDC_SAVE_WEB_LINK))
            child = ::GetWindow(child, GW_HWNDNEXT);
        ASSERT_TRUE(child);
        HWND link = ::GetDlgItem(child, IDC_SAVE_WEB_LINK);
        auto* object = dynamic_cast<CStaticLink*>(CWnd::FromHandlePermanent(link));
        ASSERT_TRUE(object);
        EXPECT_EQ(object->m_color, CStaticLink::kUnvisited);
        EXPECT_TRUE(driver.click(link));
        EXPECT_EQ(object->m_color, CStaticLink::kVisited);
    });
    CFileDialogEx dialog("x", OFN_EXPLORER, kSaveFilter);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    vplat::setShellSpawnerForTesting(old);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], (std::vector<std::string>{"xdg-open", "http://www.velmora.example/"}));
}

}  // namespace
