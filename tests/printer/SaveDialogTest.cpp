/*
 * Tests the tool's save dialog from the inside: its added button and links, the type text it
 * keeps, and the path that results. Some tests give a ready answer with answerFileDialog, whose
 * callback can inspect the frame before the dialog ends. Others call showFileDialogs, and handlers
 * given to onModalDialog type, pick and click as a user would. Handlers and answers must be queued
 * before the call that opens the dialog, because that call returns only when the dialog has
 * closed.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/mfc/FileDialogFrame.h"
#include "platform/shell/Shell.h"
#include "platform/testdriver/TestDriver.h"
#include "printer/FileDialogEx.h"
#include "printer/OutputPath.h"
#include "printer/PrinterSetup.h"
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
    // Screen coordinates let controls with different parents be compared.
    static RECT screenRect(HWND w) {
        RECT r{};
        ::GetWindowRect(w, &r);
        return r;
    }
    // The tool's template inside the dialog's frame.
    static HWND templateOf(HWND frame) {
        // The template is recognised by the properties button it holds, so the frame's children
        // are tried in turn. The result is null when none has it.
        for (HWND w = ::GetWindow(frame, GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT))
            if (::GetDlgItem(w, IDC_SAVE_PROPERTIES))
                return w;
        return nullptr;
    }
    static bool topmost(HWND w) { return ::GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_TOPMOST; }
    std::string outFolder() {
        std::filesystem::create_directories(root.file("out"));
        return vplat::systemPath(root.file("out"));
    }
};

TEST_F(SaveDialogTest, TheTemplateSitsBelowTheTopmostFrameWithItsButtonAndLinks) {
    setting("about", "web", "http://maker.example/");
    vplat::TestDriver driver;
    // Checks inside the callback would be skipped without notice if it never ran. The flag makes
    // that a failure.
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
        // A failed ASSERT leaves only the callback, not the test, and keeps the lines below from
        // using a null window.
        ASSERT_TRUE(child);
        HWND button = ::GetDlgItem(child, IDC_SAVE_PROPERTIES);
        EXPECT_EQ(vplat::TestDriver::info(button).text, "打印机属性");
        // At the top of the template area, below the standard controls, 4
        // pixels left of Cancel's left edge.
        EXPECT_EQ(screenRect(button).left, screenRect(cancel).left - 4);
        EXPECT_EQ(screenRect(button).top, screenRect(child).top);
        EXPECT_GT(screenRect(child).top, screenRect(cancel).bottom);
        // The web link shows the address from [about], while the mail link, with no key set, shows
        // its default.
        EXPECT_EQ(vplat::TestDriver::info(::GetDlgItem(child, IDC_SAVE_WEB_LINK)).text,
                  "http://maker.example/");
        EXPECT_EQ(vplat::TestDriver::info(::GetDlgItem(child, IDC_SAVE_MAIL_LINK)).text,
                  "mailto:support@velmora.example");
        // FromHandlePermanent returns only objects attached to the window, never a temporary
        // wrapper, so the cast proves that the control is run by a CStaticLink.
        EXPECT_TRUE(dynamic_cast<CStaticLink*>(
            CWnd::FromHandlePermanent(::GetDlgItem(child, IDC_SAVE_WEB_LINK))));
        // The type box shows the filter's types, the first one chosen.
        const auto types = vplat::TestDriver::info(::GetDlgItem(frame, cmb1));
        ASSERT_EQ(types.items.size(), 8u);
        EXPECT_EQ(types.items[1], "TIFF files (*.tif)");
        // The list counts from 0 and the dialog's answer from 1. The first type is selected at
        // this point, and answer 2 later makes it TIFF, which is items[1].
        EXPECT_EQ(types.selected, 0);
    });
    CFileDialogEx dialog("C__docs", OFN_EXPLORER, kSaveFilter);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(looked);
    // The dialog class returns the name as typed. The extension is added later, by
    // ChooseConfirmedOutputPath.
    EXPECT_EQ(dialog.GetPathName().str(), "D:\\out\\fax1");
    EXPECT_EQ(dialog.GetFileTypeText().str(), "TIFF files (*.tif)");
}

TEST_F(SaveDialogTest, TheKeptTypeTextIsAtMostNineteenBytes) {
    vplat::TestDriver driver;
    // Type 2 is chosen first, so the kept text must be that of the chosen type and not of the
    // first in the filter.
    driver.answerFileDialog("D:\\out\\x", 2);
    CFileDialogEx dialog("x", OFN_EXPLORER,
                         "A very long type name (*.abc)|*.abc|Short (*.s)|*.s||");
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetFileTypeText().str(), "Short (*.s)");
    CFileDialogEx first("x", OFN_EXPLORER, "A very long type name (*.abc)|*.abc||");
    driver.answerFileDialog("D:\\out\\x", 1);
    ASSERT_EQ(first.DoModal(), IDOK);
    // The type's text is cut after 19 bytes, here in the middle of "name", so the extension in
    // brackets is lost.
    EXPECT_EQ(first.GetFileTypeText().str(), "A very long type na");
}

TEST_F(SaveDialogTest, ALinkClickedOpensItsTargetAndTurnsVisited) {
    std::vector<std::vector<std::string>> opened;
    // The lambda refers to the local list opened, so the old spawner must be back before this test
    // returns.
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
        // The colour is read straight after the click, so the link has to change it while handling
        // the click.
        EXPECT_EQ(object->m_color, CStaticLink::kVisited);
    });
    CFileDialogEx dialog("x", OFN_EXPLORER, kSaveFilter);
    // EXPECT and not ASSERT, because a return here would skip putting the spawner back.
    EXPECT_EQ(dialog.DoModal(), IDOK);
    vplat::setShellSpawnerForTesting(old);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], (std::vector<std::string>{"xdg-open", "http://www.velmora.example/"}));
}

TEST_F(SaveDialogTest, InTheShownDialogTheUserSetsPreferencesTypesANameAndPicksTheType) {
    // Must come before the installation, as it puts the data files in place and makes this folder
    // the running program's.
    installToolFolder();
    ASSERT_TRUE(InstallPrinterSilently());
    const std::string folder = outFolder();
    vplat::TestDriver driver;
    driver.showFileDialogs();
    driver.onModalDialog([&](CWnd* dialog) {
        HWND frame = dialog->m_hWnd;
        EXPECT_TRUE(topmost(frame));
        EXPECT_EQ(vplat::TestDriver::info(::GetDlgItem(frame, edt1)).text, "C__docs_Budget 2004");
        HWND child = templateOf(frame);
        ASSERT_TRUE(child);
        EXPECT_TRUE(::IsWindowVisible(child));
        EXPECT_GT(screenRect(child).top, screenRect(::GetDlgItem(frame, cmb2)).bottom);
        // Only when the variable names a folder is a picture of the dialog saved there.
        if (const char* keep = std::getenv("TAMBLET_KEEP_PNG"))
            vplat::TestDriver::savePng(frame, std::string(keep) + "/save-dialog.png");
        // The inner handler is queued before the click on the properties button, since that click
        // returns only after the preferences dialog has closed.
        driver.onModalDialog([&](CWnd* preferences) {
            // Not hidden behind the frame.
            EXPECT_FALSE(topmost(frame));
            EXPECT_TRUE(driver.click(preferences->GetDlgItem(IDC_LANDSCAPE)->GetSafeHwnd()));
            EXPECT_TRUE(driver.click(preferences->GetDlgItem(IDOK)->GetSafeHwnd()));
        });
        EXPECT_TRUE(driver.click(::GetDlgItem(child, IDC_SAVE_PROPERTIES)));
        // The name is typed without an extension, so the .tif in the result must come from the
        // type picked next.
        driver.type(::GetDlgItem(frame, edt1), folder + "\\fax1");
        driver.pick(::GetDlgItem(frame, cmb1), "TIFF files (*.tif)");
        driver.click(::GetDlgItem(frame, IDOK));
    });
    std::string path;
    ASSERT_TRUE(ChooseConfirmedOutputPath("C:\\docs\\Budget 2004.xls", &path));
    EXPECT_EQ(path, folder + "\\fax1.tif");
    // pDevMode is expected to point into this buffer, so record must live as long as info is used.
    // The emptiness check below comes first so that nothing is read from an empty record.
    const auto record = printerRecord("Lorvane");
    const auto* info = reinterpret_cast<const PRINTER_INFO_2A*>(record.data());
    ASSERT_TRUE(!record.empty() && info->pDevMode);
    // The landscape choice made inside the save dialog is stored with the printer itself, not only
    // for this job.
    EXPECT_EQ(info->pDevMode->dmOrientation, DMORIENT_LANDSCAPE);
}

TEST_F(SaveDialogTest, InTheShownDialogBothQuestionsComeAndNoReopensItUntilCancel) {
    const std::string folder = outFolder();
    testsupport::writeBytes(root.file("out/old.tif"), "old");
    vplat::TestDriver driver;
    driver.showFileDialogs();
    // The dialog's own question (its flags ask to be warned), then the
    // tool's.
    driver.answerMessageBox(IDYES, folder + "\\old.tif 已存在。");
    // Yes to the first question leads to this one, and No here reopens the dialog.
    driver.answerMessageBox(IDNO, "\" " + folder + "\\old.tif \" 已经存在，你真的要继续吗？");
    driver.onModalDialog([&](CWnd* dialog) {
        HWND frame = dialog->m_hWnd;
        driver.type(::GetDlgItem(frame, edt1), folder + "\\old.tif");
        driver.click(::GetDlgItem(frame, IDOK));
    });
    // Each handler serves one dialog, in the order given: the first types the existing name, this
    // one meets the reopened dialog and cancels.
    driver.onModalDialog([&](CWnd* dialog) {
        HWND frame = dialog->m_hWnd;
        EXPECT_EQ(vplat::TestDriver::info(::GetDlgItem(frame, edt1)).text, "doc");
        driver.click(::GetDlgItem(frame, IDCANCEL));
    });
    std::string path = "unchanged";
    EXPECT_FALSE(ChooseConfirmedOutputPath("doc.txt", &path));
    EXPECT_EQ(path, "unchanged");
    // Both questions belong to the first round. Cancel in the second asks nothing.
    EXPECT_EQ(driver.messageBoxes().size(), 2u);
}

}  // namespace
