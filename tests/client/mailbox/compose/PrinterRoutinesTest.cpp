/*
 * Checks the default printer helpers against printers installed for one test at a time.
 * SpoolPrinters lives in the test's own scope and removes its printers at the end, which is why
 * the test without a printer simply creates none. The last test needs no printer and checks the
 * form of the module directory.
 */
#include <gtest/gtest.h>

#include "client/mailbox/compose/PrinterRoutines.h"
#include "tests/client/mailbox/compose/ComposeFixture.h"
#include "tests/client/mailbox/compose/SpoolPrinters.h"

namespace composetest {
namespace {

struct BufferCase {
    const char* printer;
    BOOL result;
    // Counts the terminating null: the size used on success, the size needed on failure.
    DWORD size;
    const char* buffer;
};

class PrinterRoutinesTest : public ::testing::TestWithParam<BufferCase> {
  protected:
    void SetUp() override { programFolder(); }
};

// Five bytes hold four characters and the null. "ABCD" fits with size 5, while "ABCDE" needs 6 and
// must leave "xxxx" in the buffer.
TEST_P(PrinterRoutinesTest, AFiveCharacterBufferTakesOnlyShorterNames) {
    const BufferCase& c = GetParam();
    SpoolPrinters printers({c.printer}, c.printer);
    char buffer[5] = "xxxx";
    DWORD size = 5;
    EXPECT_EQ(GetDefaultPrinterName(buffer, &size), c.result);
    EXPECT_EQ(size, c.size);
    EXPECT_STREQ(buffer, c.buffer);
}

// The last name has four double-byte characters: 8 bytes and the null make 9.
INSTANTIATE_TEST_SUITE_P(Names, PrinterRoutinesTest,
                         ::testing::Values(BufferCase{"A", TRUE, 2, "A"},
                                           BufferCase{"ABCD", TRUE, 5, "ABCD"},
                                           BufferCase{"ABCDE", FALSE, 6, "xxxx"},
                                           BufferCase{"打印机一", FALSE, 9, "xxxx"}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(PrinterRoutinesTest, AnUnknownPrinterIsNotMadeTheDefault) {
    SpoolPrinters printers({"A", "Lorvane"}, "A");
    EXPECT_FALSE(SetDefaultPrinterName("Nowhere"));
    EXPECT_FALSE(SetDefaultPrinterName(nullptr));
    EXPECT_EQ(printers.defaultPrinter(), "A");
    // Case is ignored, and the default then reads back in the installed spelling.
    EXPECT_TRUE(SetDefaultPrinterName("lorvane"));
    EXPECT_EQ(printers.defaultPrinter(), "Lorvane");
}

TEST_F(PrinterRoutinesTest, WithoutAPrinterThereIsNoDefault) {
    char buffer[16] = "kept";
    DWORD size = sizeof buffer;
    EXPECT_FALSE(GetDefaultPrinterName(buffer, &size));
    EXPECT_STREQ(buffer, "kept");
    EXPECT_FALSE(SetDefaultPrinterName("A"));
}

// Callers append a file name directly, as in GetModuleDirectory() + "printfile.tcl", so the
// closing backslash is needed.
TEST(PrinterRoutines, ModuleDirectoryEndsWithABackslash) {
    const std::string folder = GetModuleDirectory();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '\\');
    EXPECT_EQ(folder.rfind("Z:\\", 0), 0u);
}

}  // namespace
}  // namespace composetest
