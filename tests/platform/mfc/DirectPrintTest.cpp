// The print commands of a view: print asks the print dialog, direct print
// takes the default printer without it (and asks only when there is none).
#include <gtest/gtest.h>

#include "platform/mfc/Mfc.h"
#include "platform/mfc/Printing.h"
#include "platform/testdriver/TestDriver.h"
#include "tests/platform/mfc/PrintViewFixture.h"

namespace {

class PrintingView : public CView {
  public:
    int jobs = 0;
    void OnBeginPrinting(CDC*, CPrintInfo*) override { ++jobs; }
    void OnPrintCommand() { OnFilePrint(); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(PrintingView, CView)
ON_COMMAND(ID_FILE_PRINT, OnPrintCommand)
ON_COMMAND(ID_FILE_PRINT_DIRECT, OnPrintCommand)
END_MESSAGE_MAP()

class DirectPrintTest : public mfctest::PrintViewFixture<PrintingView> {
  protected:
    vplat::TestDriver driver;
};

TEST_F(DirectPrintTest, DirectPrintTakesTheDefaultPrinterWithoutTheDialog) {
    ASSERT_TRUE(installPrinter());
    ASSERT_TRUE(SetDefaultPrinterA("Lorvane"));
    command(ID_FILE_PRINT_DIRECT);
    EXPECT_TRUE(driver.printDialogs().empty());
    EXPECT_EQ(view->jobs, 1);

    driver.answerPrintDialog("");  // cancelled
    command(ID_FILE_PRINT);
    EXPECT_EQ(driver.printDialogs().size(), 1u);
    EXPECT_EQ(view->jobs, 1);
}

TEST_F(DirectPrintTest, DirectPrintWithoutAPrinterAsksTheDialog) {
    driver.answerPrintDialog("");
    command(ID_FILE_PRINT_DIRECT);
    EXPECT_EQ(driver.printDialogs().size(), 1u);
    EXPECT_EQ(view->jobs, 0);
}

}  // namespace
