/*
 * Checks how the path of a saved job is chosen: from the settings alone, from a typed name and a
 * file type, or through the save dialog with its overwrite question. ChooseOutputPath takes the
 * document name and returns the path in the same string, while ChooseConfirmedOutputPath takes
 * them apart and leaves the path alone on Cancel. The automatic cases come from a table of
 * settings and expected paths. The dialog tests queue their answers in a TestDriver first, then
 * compare the path and the requests it recorded.
 */
#include <gtest/gtest.h>

#include "platform/testdriver/TestDriver.h"
#include "printer/OutputPath.h"
#include "printer/TambletResources.h"
#include "tests/printer/PrinterFixture.h"

namespace {

using printertest::PrinterFixture;

struct AutoCase {
    const char* name;
    std::string document;
    const char* format;    // autosaveformat, nullptr: not set
    // The two empty forms differ: nullptr leaves the key out and gives the Windows folder, while
    // "" writes an empty value and gives temp below it.
    const char* folder;    // autosavedir, nullptr: not set
    std::string expected;  // "<win>" stands for the Windows folder
};

class AutomaticPathTest : public PrinterFixture, public ::testing::WithParamInterface<AutoCase> {};

TEST_P(AutomaticPathTest, FollowsTheSettings) {
    const AutoCase& c = GetParam();
    // Mode 1 takes the path from the settings without a dialog, so no driver is needed.
    setting("save", "savemode", "1");
    if (c.format)
        setting("save", "autosaveformat", c.format);
    if (c.folder)
        setting("save", "autosavedir", c.folder);
    std::string path = c.document;
    ASSERT_TRUE(ChooseOutputPath(&path));
    std::string expected = c.expected;
    // The marker has five characters, so substr(5) begins at the backslash. It is replaced here
    // because the Windows folder is known only after SetUp, later than the table is built.
    if (expected.rfind("<win>", 0) == 0)
        expected = windows + expected.substr(5);
    EXPECT_EQ(path, expected);
}

// A short ending such as .xls is cut, but in archive.backup the dot becomes an underscore and the
// ending stays. Without a format the result is .bmp, and the unknown format 9 gives .txt. In the
// last case only the third byte, a real backslash, is replaced.
INSTANTIATE_TEST_SUITE_P(
    Table, AutomaticPathTest,
    ::testing::Values(
        AutoCase{"extensionCutAndSeparatorsReplaced", "C:\\docs\\Budget 2004.xls", "1", nullptr,
                 "<win>\\C__docs_Budget 2004.tif"},
        AutoCase{"longLastPartKept", "archive.backup", nullptr, nullptr,
                 "<win>\\archive_backup.bmp"},
        AutoCase{"everyUnsafeCharacter", "a\"b*c/d:e<f>g?h|i.txt", "2", nullptr,
                 "<win>\\a_b_c_d_e_f_g_h_i.jpg"},
        AutoCase{"emptyFolderIsTempUnderWindows", "report.doc", "3", "", "<win>\\temp\\report.gif"},
        AutoCase{"folderWithTrailingBackslash", "r", "6", "D:\\out\\", "D:\\out\\r.emf"},
        AutoCase{"folderWithADot", "r.doc", "1", "D:\\v1.2", "D:\\v1.2\\r.tif"},
        AutoCase{"unknownFormatIsText", "r", "9", "D:\\o", "D:\\o\\r.txt"},
        // 0x81 0x5C is one character whose second byte is a backslash.
        AutoCase{"doubleByteTrailKept", "\x81\x5C\\x", "5", "D:\\o", "D:\\o\\\x81\x5C_x.png"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrinterFixture, AutomaticPathStaysWithinTheLongestPath) {
    setting("save", "savemode", "1");
    std::string path = std::string(400, 'n');
    ASSERT_TRUE(ChooseOutputPath(&path));
    // The limit covers the extension as well: the 400-character name is shortened and .bmp stays
    // whole.
    EXPECT_EQ(path.size(), kMaxOutputPath);
    EXPECT_EQ(path.substr(path.size() - 4), ".bmp");
}

TEST(ChosenTypeTest, ANameWithoutDotTakesTheTypesExtension) {
    EXPECT_EQ(PathWithChosenType("D:\\f\\fax1", "TIFF files (*.tif)"), "D:\\f\\fax1.tif");
    // An extension already typed wins over the chosen type. A dot in a folder name, as in the next
    // case, does not count as one.
    EXPECT_EQ(PathWithChosenType("D:\\f\\fax1.tif", "BMP  files (*.bmp)"), "D:\\f\\fax1.tif");
    EXPECT_EQ(PathWithChosenType("D:\\f.d\\fax1", "JPEG files (*.jpg)"), "D:\\f.d\\fax1.jpg");
    EXPECT_EQ(PathWithChosenType("D:\\f\\fax1", ""), "D:\\f\\fax1");
}

class SaveDialogPathTest : public PrinterFixture {
  protected:
    void SetUp() override {
        PrinterFixture::SetUp();
        registerTambletResources();
        // The same folder in two forms: folder is the system path given to the dialog, root.file
        // the operating-system path used to create it.
        folder = vplat::systemPath(root.file("out"));
        std::filesystem::create_directories(root.file("out"));
    }
    std::string folder;
};

TEST_F(SaveDialogPathTest, ANameTypedWithTheTiffTypeGetsItsExtension) {
    vplat::TestDriver driver;
    driver.answerFileDialog(folder + "\\fax1", 2);
    std::string path;
    ASSERT_TRUE(ChooseConfirmedOutputPath("C:\\docs\\Budget 2004.xls", &path));
    EXPECT_EQ(path, folder + "\\fax1.tif");
    ASSERT_EQ(driver.fileDialogs().size(), 1u);
    const auto& req = driver.fileDialogs()[0];
    EXPECT_FALSE(req.open);
    // The proposed name is cleaned like an automatic one but has no extension.
    EXPECT_EQ(req.fileName, "C__docs_Budget 2004");
    EXPECT_EQ(req.filter, kSaveFilter);
    EXPECT_EQ(req.filterIndex, 1);
    // With no default extension the dialog itself adds nothing. The .tif comes from the chosen
    // type, number 2.
    EXPECT_EQ(req.defaultExt, "");
    // Masking with the five flags ignores others that may be set, yet fails if one of the five is
    // absent.
    EXPECT_EQ(req.flags & (OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT |
                           OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT),
              DWORD(OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY |
                    OFN_ALLOWMULTISELECT));
}

TEST_F(SaveDialogPathTest, ANameTypedWithItsExtensionIsKept) {
    vplat::TestDriver driver;
    // Type 1 is not TIFF, so this shows that the typed .tif is kept against the chosen type.
    driver.answerFileDialog(folder + "\\fax1.tif", 1);
    std::string path;
    ASSERT_TRUE(ChooseConfirmedOutputPath("doc", &path));
    EXPECT_EQ(path, folder + "\\fax1.tif");
}

TEST_F(SaveDialogPathTest, NoToOverwritingReopensTheDialog) {
    // The file has to exist, as the question is asked only about a path already in use.
    testsupport::writeBytes(root.file("out/old.tif"), "old");
    vplat::TestDriver driver;
    driver.answerFileDialog(folder + "\\old.tif", 2);
    driver.answerMessageBox(IDNO, "\" " + folder + "\\old.tif \" 已经存在，你真的要继续吗？");
    driver.answerFileDialog(folder + "\\new", 2);
    std::string path;
    ASSERT_TRUE(ChooseConfirmedOutputPath("doc.txt", &path));
    EXPECT_EQ(path, folder + "\\new.tif");
    ASSERT_EQ(driver.messageBoxes().size(), 1u);
    EXPECT_EQ(driver.messageBoxes()[0].caption, "另存为");
    EXPECT_EQ(driver.messageBoxes()[0].type, UINT(MB_ICONWARNING | MB_YESNO));
    EXPECT_EQ(driver.messageBoxes()[0].owner, nullptr);
    ASSERT_EQ(driver.fileDialogs().size(), 2u);
    // The reopened dialog proposes the document's name again, not the name just refused.
    EXPECT_EQ(driver.fileDialogs()[1].fileName, "doc");
}

TEST_F(SaveDialogPathTest, YesToOverwritingKeepsThePath) {
    testsupport::writeBytes(root.file("out/old.tif"), "old");
    vplat::TestDriver driver;
    driver.answerFileDialog(folder + "\\old.tif", 2);
    driver.answerMessageBox(IDYES);
    std::string path;
    ASSERT_TRUE(ChooseConfirmedOutputPath("doc", &path));
    EXPECT_EQ(path, folder + "\\old.tif");
}

TEST_F(SaveDialogPathTest, SaveModeTwoAsksNoQuestion) {
    // The chosen file exists here too, so the missing question is due to the mode alone.
    setting("save", "savemode", "2");
    testsupport::writeBytes(root.file("out/old.tif"), "old");
    vplat::TestDriver driver;
    driver.answerFileDialog(folder + "\\old.tif", 2);
    std::string path;
    ASSERT_TRUE(ChooseConfirmedOutputPath("doc", &path));
    EXPECT_EQ(path, folder + "\\old.tif");
    EXPECT_TRUE(driver.messageBoxes().empty());
}

TEST_F(SaveDialogPathTest, NoQuestionWhenTheSettingSaysSo) {
    // This is chech3 of [save]. The [run] section has a key of the same name, which is set
    // separately.
    setting("save", "chech3", "0");
    testsupport::writeBytes(root.file("out/old.tif"), "old");
    vplat::TestDriver driver;
    driver.answerFileDialog(folder + "\\old.tif", 2);
    std::string path;
    ASSERT_TRUE(ChooseConfirmedOutputPath("doc", &path));
    EXPECT_TRUE(driver.messageBoxes().empty());
}

TEST_F(SaveDialogPathTest, CancelChoosesNothing) {
    vplat::TestDriver driver;
    driver.answerFileDialog(std::vector<std::string>{});
    // A recognisable value shows that Cancel leaves the caller's string untouched.
    std::string path = "unchanged";
    EXPECT_FALSE(ChooseConfirmedOutputPath("doc", &path));
    EXPECT_EQ(path, "unchanged");
}

}  // namespace
