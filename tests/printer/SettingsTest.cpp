/*
 * Checks the lorvane setting readers against the fixture's Windows folder: what they return when
 * nothing has been written, and how values written through setting() come back. The readers take
 * no arguments, so a test first writes section, key and value and then calls them.
 */
#include <gtest/gtest.h>

#include <functional>

#include "printer/LorvaneSettings.h"
#include "tests/printer/PrinterFixture.h"

namespace {

using printertest::PrinterFixture;

class SettingsTest : public PrinterFixture {};

TEST_F(SettingsTest, WithoutTheFileEveryDefaultHolds) {
    struct Default {
        const char* key;
        std::function<int()> read;
        int value;
    };
    // The key text only labels a failure; the "save" or "run" in front tells apart keys found in
    // both sections.
    const Default ints[] = {
        {"savemode", lorvane::saveMode, 0},
        {"autosaveformat", lorvane::autoSaveFormat, 0},
        {"save chech1", lorvane::saveOpenResult, 1},
        {"save chech3", lorvane::saveAskOverwrite, 1},
        {"textcode", lorvane::textCode, 0},
        {"jpgcompresspos", lorvane::jpegQuality, 90},
        {"bmpcolor", lorvane::bmpColor, 3},
        {"fillorder", lorvane::fillOrder, 1},
        {"tiffshpare", lorvane::tiffDithered, 1},
        {"tiffresolution", lorvane::tiffFine, 1},
        {"PrintTime", lorvane::printTime, 1},
        {"enablerun", lorvane::enableRun, 0},
        {"CmdShow", lorvane::cmdShow, 0},
        {"PassParameter", lorvane::passParameter, 0},
        {"run chech1", lorvane::passDocumentName, 0},
        {"run chech2", lorvane::passPageNumber, 0},
        {"run chech3", lorvane::passOutputPath, 0},
    };
    for (const Default& d : ints) EXPECT_EQ(d.read(), d.value) << d.key;
    EXPECT_EQ(lorvane::autoSaveDir(), windows);
    EXPECT_EQ(lorvane::clientFolder(), windows);
}

// Each value is the opposite of its default (1 and 0), so a reader that ignored the section or the
// file would fail.
TEST_F(SettingsTest, TheSameKeyInSaveAndRunIsTwoSettings) {
    setting("save", "chech1", "0");
    setting("run", "chech1", "1");
    EXPECT_EQ(lorvane::saveOpenResult(), 0);
    EXPECT_EQ(lorvane::passDocumentName(), 1);
}

TEST_F(SettingsTest, EveryUseReadsTheFileAgain) {
    // Nothing is reset between the two writes, so a remembered 1 would fail the second check.
    setting("save", "savemode", "1");
    EXPECT_EQ(lorvane::saveMode(), 1);
    setting("save", "savemode", "2");
    EXPECT_EQ(lorvane::saveMode(), 2);
}

TEST_F(SettingsTest, AnEmptyAutoSaveFolderStaysEmptyAndAnEmptyClientFolderIsTheWindowsFolder) {
    setting("save", "autosavedir", "");
    // An empty value differs from a missing key only for autoSaveDir, which gives the Windows
    // folder when the key is missing.
    setting("run", "exefilename", "");
    EXPECT_EQ(lorvane::autoSaveDir(), "");
    EXPECT_EQ(lorvane::clientFolder(), windows);
}

}  // namespace
