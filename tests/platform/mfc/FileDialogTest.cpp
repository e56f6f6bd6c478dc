// The file dialog as a user meets it: its own window, worked through its
// controls, not answered by the hook.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/mfc/FileDialogFrame.h"
#include "platform/mfc/Mfc.h"
#include "platform/testdriver/TestDriver.h"
#include "platform/win32/Paths.h"
#include "tests/support/TempFolder.h"

namespace {

using vplat::TestDriver;

// Pairs of label and pattern separated by "|", closed by "||". Entries count from 1 in
// nFilterIndex but from 0 in the combo box.
constexpr char kFilter[] = "传真 (*.tif)|*.tif|所有文件 (*.*)|*.*||";

// Drive D is a fresh folder: D:\a.tif, D:\b.txt, D:\faxes\c.tif,
// D:\faxes\d.tif, D:\faxes\notes.txt, D:\faxes\old\ (and a hidden file).
class ShownFileDialogTest : public ::testing::Test {
  protected:
    // Maps the drive and fills the folder before a dialog lists it. showFileDialogs makes the
    // driver work the dialog's real window instead of having it answered or cancelled.
    void SetUp() override {
        vplat::setDriveRootForTesting('D', root.path());
        root.write("a.tif", "a");
        root.write("b.txt", "b");
        std::filesystem::create_directories(root.file("faxes/old"));
        root.write("faxes/c.tif", "c");
        root.write("faxes/d.tif", "d");
        root.write("faxes/notes.txt", "n");
        root.write(".hidden.tif", "h");
        driver.showFileDialogs();
    }
    // The mapping is set through a free function and not held by the fixture, so it is reset here,
    // while root still exists: the fixture's members are destroyed after TearDown.
    void TearDown() override { vplat::setDriveRootForTesting('D', ""); }

    // The ids are the common dialog's own: stc1 shows the current folder, edt1 the name, lst1 the
    // files, lst2 the folders, cmb1 the types and cmb2 the drives.
    static HWND item(CWnd* dialog, int id) { return ::GetDlgItem(dialog->m_hWnd, id); }
    static std::vector<std::string> items(CWnd* dialog, int id) {
        return TestDriver::info(item(dialog, id)).items;
    }
    static std::string text(CWnd* dialog, int id) {
        return TestDriver::info(item(dialog, id)).text;
    }
    // Types the name and presses the default button, as Enter would.
    void enter(CWnd* dialog, const std::string& name) {
        driver.type(item(dialog, edt1), name);
        driver.pressKey(item(dialog, edt1), VK_RETURN);
    }

    // Declared before the driver, so the folder is removed after the driver is gone.
    testsupport::TempFolder root;
    TestDriver driver;
};

TEST_F(ShownFileDialogTest, TheUserWalksIntoAFolderPicksATypeAndTypesTheName) {
    // Shows that the step really ran; its expectations would otherwise be skipped in silence.
    bool worked = false;
    driver.onModalDialog([&](CWnd* d) {
        worked = true;
        EXPECT_EQ(text(d, stc1), "D:\\");
        EXPECT_EQ(text(d, edt1), "new");
        EXPECT_EQ(items(d, lst2), (std::vector<std::string>{"faxes"}));
        // b.txt does not match the first type, and .hidden.tif matches it but is not listed.
        EXPECT_EQ(items(d, lst1), (std::vector<std::string>{"a.tif"}));
        EXPECT_EQ(items(d, cmb1), (std::vector<std::string>{"传真 (*.tif)", "所有文件 (*.*)"}));
        // Enter in the folder list opens the folder picked there.
        driver.pick(item(d, lst2), "faxes");
        driver.pressKey(item(d, lst2), VK_RETURN);
        EXPECT_EQ(text(d, stc1), "D:\\faxes");
        EXPECT_EQ(items(d, lst2), (std::vector<std::string>{"..", "old"}));
        EXPECT_EQ(items(d, lst1), (std::vector<std::string>{"c.tif", "d.tif"}));
        driver.pick(item(d, cmb1), 1);
        EXPECT_EQ(items(d, lst1), (std::vector<std::string>{"c.tif", "d.tif", "notes.txt"}));
        // A picked file gives its name to the field.
        driver.pick(item(d, lst1), "d.tif");
        EXPECT_EQ(text(d, edt1), "d.tif");
        // No extension typed: the default "tif" is added, giving page.tif even though the type is
        // now all files. That file does not exist, so the overwrite prompt stays away.
        driver.type(item(d, edt1), "page");
        driver.click(item(d, IDOK));
    });
    CFileDialog save(FALSE, "tif", "D:\\new", OFN_OVERWRITEPROMPT, kFilter);
    ASSERT_EQ(save.DoModal(), IDOK);
    EXPECT_TRUE(worked);
    EXPECT_EQ(save.GetPathName(), "D:\\faxes\\page.tif");
    // Entry 1 of the combo box, counted from 0, is filter 2 here.
    EXPECT_EQ(save.m_ofn.nFilterIndex, 2u);
}

TEST_F(ShownFileDialogTest, TypedFoldersPatternsAndDrivesMoveTheListsUntilANameIsTyped) {
    driver.onModalDialog([&](CWnd* d) {
        EXPECT_EQ(text(d, stc1), "D:\\faxes");
        enter(d, "*.txt");  // a pattern lists what matches it
        EXPECT_EQ(text(d, edt1), "*.txt");
        EXPECT_EQ(items(d, lst1), (std::vector<std::string>{"notes.txt"}));
        enter(d, "..");
        EXPECT_EQ(text(d, stc1), "D:\\");
        // The typed pattern outlasts the change of folder: b.txt is listed and a.tif is not,
        // although the chosen type is still *.tif.
        EXPECT_EQ(items(d, lst1), (std::vector<std::string>{"b.txt"}));
        enter(d, "faxes\\old");
        EXPECT_EQ(text(d, stc1), "D:\\faxes\\old");
        driver.pick(item(d, cmb2), "Z:");
        EXPECT_EQ(text(d, stc1), "Z:\\");
        const auto top = items(d, lst2);
        // The drive's root has no parent, so a step up must not be offered.
        EXPECT_TRUE(std::find(top.begin(), top.end(), "..") == top.end());
        // A full path leads back from drive Z. Its ".." is resolved, so D:\faxes\..\b.txt comes
        // out as D:\b.txt, and as that is a file the dialog closes.
        enter(d, "D:\\faxes\\..\\b.txt");
    });
    CFileDialog open(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST, kFilter);
    open.m_ofn.lpstrInitialDir = "D:\\faxes";
    ASSERT_EQ(open.DoModal(), IDOK);
    EXPECT_EQ(open.GetPathName(), "D:\\b.txt");
}

// One run of the save dialog: the flags it opens with, the replies the user gives and the path
// expected at the end.
struct ReplaceCase {
    DWORD flags;
    std::vector<int> answers;  // of the question "已存在", in turn
    std::string chosen;        // "" for none
};

class ShownFileDialogReplaceTest : public ShownFileDialogTest,
                                   public ::testing::WithParamInterface<ReplaceCase> {};

TEST_P(ShownFileDialogReplaceTest, AnExistingFileIsReplacedOnlyWhenTheUserSaysSo) {
    const ReplaceCase& c = GetParam();
    // "a" becomes a.tif through the default extension, and that file exists, so each attempt asks
    // about D:\a.tif. All replies are queued before the dialog opens.
    for (int answer : c.answers) driver.answerMessageBox(answer, "D:\\a.tif 已存在。");
    driver.onModalDialog([&](CWnd* d) {
        for (int answer : c.answers) {
            enter(d, "a");
            // Yes closes the dialog, so its controls must not be touched any more.
            if (answer == IDYES)
                return;
            // Refused: still open, the name ready to be typed over.
            EXPECT_TRUE(TestDriver::info(item(d, edt1)).focused);
        }
        // Reached when no reply was Yes. Either the user gives up, or, with no flag and no
        // replies, the name is entered once and accepted without a question.
        if (c.chosen.empty())
            driver.click(item(d, IDCANCEL));
        else
            enter(d, "a");
    });
    CFileDialog save(FALSE, "tif", nullptr, c.flags, kFilter);
    save.m_ofn.lpstrInitialDir = "D:\\";
    EXPECT_EQ(save.DoModal(), c.chosen.empty() ? IDCANCEL : IDOK);
    EXPECT_EQ(save.GetPathName(), c.chosen.c_str());
}

// Yes at once; No twice and then Cancel; No and then Yes; and no prompt flag, where the existing
// file is taken without asking.
INSTANTIATE_TEST_SUITE_P(Cases, ShownFileDialogReplaceTest,
                         ::testing::Values(ReplaceCase{OFN_OVERWRITEPROMPT, {IDYES}, "D:\\a.tif"},
                                           ReplaceCase{OFN_OVERWRITEPROMPT, {IDNO, IDNO}, ""},
                                           ReplaceCase{
                                               OFN_OVERWRITEPROMPT, {IDNO, IDYES}, "D:\\a.tif"},
                                           ReplaceCase{0, {}, "D:\\a.tif"}));

TEST_F(ShownFileDialogTest, OpenRefusesMissingNamesAndTakesEveryFilePicked) {
    // Two different refusals: e.tif is missing from a folder that exists, while in the second the
    // folder D:\none is itself missing.
    driver.answerMessageBox(IDOK, "D:\\faxes\\e.tif\n找不到文件。");
    driver.answerMessageBox(IDOK, "D:\\none\\c.tif\n路径不存在。");
    driver.onModalDialog([&](CWnd* d) {
        enter(d, "e.tif");
        enter(d, "..\\none\\c.tif");
        // Both refusals must leave the dialog open; the picks below need its window.
        ASSERT_TRUE(::IsWindow(d->m_hWnd));
        driver.pick(item(d, lst1), "c.tif");
        // With OFN_ALLOWMULTISELECT the second pick adds to the first, and the field lists both
        // names in quotes.
        driver.pick(item(d, lst1), "d.tif");
        EXPECT_EQ(text(d, edt1), "\"c.tif\" \"d.tif\"");
        driver.click(item(d, IDOK));
    });
    CFileDialog open(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT, kFilter);
    open.m_ofn.lpstrInitialDir = "D:\\faxes";
    ASSERT_EQ(open.DoModal(), IDOK);
    POSITION pos = open.GetStartPosition();
    EXPECT_EQ(open.GetNextPathName(pos), "D:\\faxes\\c.tif");
    EXPECT_EQ(open.GetNextPathName(pos), "D:\\faxes\\d.tif");
    // The position turns null after the last file, which is how a caller's loop knows to stop.
    EXPECT_EQ(pos, nullptr);
}

// Uses neither the fixture nor a driver, so nothing can answer. The two asserts make sure that no
// earlier test left a hook or shown dialogs behind; the suggested "x" must not come back as a
// path.
TEST(UnansweredFileDialogTest, NobodyToAnswerCancelsAtOnce) {
    ASSERT_FALSE(vplat::mfc::fileDialogHook());
    ASSERT_FALSE(vplat::mfc::fileDialogsShown());
    CFileDialog save(FALSE, "tif", "x", OFN_OVERWRITEPROMPT, kFilter);
    EXPECT_EQ(save.DoModal(), IDCANCEL);
    EXPECT_EQ(save.GetPathName(), "");
}

}  // namespace
