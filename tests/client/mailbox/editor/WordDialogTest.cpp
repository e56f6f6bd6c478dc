// The text annotation dialog, played through the test driver.
#include <gtest/gtest.h>

#include <functional>

#include "client/mailbox/editor/WordDialog.h"
#include "client/resources/EditorIds.h"
#include "client/resources/Resources.h"
#include "platform/mfc/DialogMessages.h"
#include "platform/mfc/FontDialog.h"
#include "platform/testdriver/TestDriver.h"

namespace {

// Fixture that plays the text annotation dialog without a user. The driver is declared before the
// dialog, so it is constructed first and is still alive when the dialog is destroyed.
class WordDialogTest : public ::testing::Test {
  protected:
    void SetUp() override { resources::registerClientResources(); }
    // Runs the dialog with the step as the user; its DoModal result.
    int run(const std::function<void(CWnd*)>& step) {
        // The step has to be registered before DoModal, because DoModal does not return until the
        // dialog has closed. For the same reason a step ends by clicking IDOK or IDCANCEL.
        driver.onModalDialog(step);
        return dialog.DoModal();
    }
    vplat::TestDriver driver;
    CWordDialog dialog;
};

TEST_F(WordDialogTest, OkWithAnEmptyTextReportsThePromptText) {
    EXPECT_EQ(run([&](CWnd* d) { driver.click(::GetDlgItem(d->m_hWnd, IDOK)); }), IDOK);
    EXPECT_EQ(dialog.m_text, CString("请输入文本"));
    // The length counts bytes, not characters: the five Chinese characters of the prompt take two
    // bytes each, which gives 10.
    EXPECT_EQ(dialog.GetTextLength(), 10);
}

TEST_F(WordDialogTest, DateTwiceAppendsTwiceWithoutSeparators) {
    // Month, day, hour and minute have one digit here, so the expected text also shows that they
    // are padded with a zero: 2026-03-05 and 08:09.
    driver.clock().setLocal(2026, 3, 5, 8, 9, 10);
    EXPECT_EQ(run([&](CWnd* d) {
                  driver.type(::GetDlgItem(d->m_hWnd, IDC_WORD_TEXT), "ab");
                  driver.click(::GetDlgItem(d->m_hWnd, IDC_WORD_DATE));
                  driver.click(::GetDlgItem(d->m_hWnd, IDC_WORD_DATE));
                  driver.click(::GetDlgItem(d->m_hWnd, IDC_WORD_TIME));
                  // The header button leaves the edit text alone: the text expected below ends
                  // with the time.
                  driver.click(::GetDlgItem(d->m_hWnd, IDC_WORD_HEADER));
                  EXPECT_EQ(vplat::TestDriver::info(::GetDlgItem(d->m_hWnd, IDC_WORD_TEXT)).text,
                            "ab2026-03-052026-03-0508:09:10");
                  driver.click(::GetDlgItem(d->m_hWnd, IDOK));
              }),
              IDOK);
    EXPECT_EQ(dialog.m_text, CString("ab2026-03-052026-03-0508:09:10"));
    // 2 bytes for "ab", 10 for each of the two dates and 8 for the time make 30.
    EXPECT_EQ(dialog.GetTextLength(), 30);
}

TEST_F(WordDialogTest, WithoutAFontChoiceTheMeasuresAreThirtyAndTwentySix) {
    EXPECT_EQ(run([&](CWnd* d) {
                  // An empty optional plays a user who leaves the font dialog without choosing.
                  // The dialog must then still report usable measures and hold a valid font, as
                  // checked below.
                  driver.answerFontDialog(std::nullopt);
                  driver.click(::GetDlgItem(d->m_hWnd, IDC_WORD_FONT));
                  driver.click(::GetDlgItem(d->m_hWnd, IDOK));
              }),
              IDOK);
    EXPECT_EQ(dialog.GetLineHeight(), 30);
    EXPECT_EQ(dialog.GetCharWidth(), 26);
    LOGFONTA lf{};
    ASSERT_TRUE(dialog.m_font.GetLogFont(&lf));
    EXPECT_EQ(lf.lfHeight, 20);
    EXPECT_EQ(lf.lfWidth, 18);
    EXPECT_EQ(lf.lfPitchAndFamily, 0x22);
    EXPECT_STREQ(lf.lfFaceName, "宋体");
}

TEST_F(WordDialogTest, AChosenFontGivesItsOwnMeasures) {
    LOGFONTA chosen{};
    chosen.lfHeight = 48;
    chosen.lfWeight = 700;
    std::snprintf(chosen.lfFaceName, sizeof chosen.lfFaceName, "%s", "宋体");
    // What the drawing layer measures for that font.
    CFont font;
    // The expected measures come from the same font made here, not from fixed numbers, so the test
    // holds whatever face the system supplies for the name. GetTextMetricsA reports on the font
    // selected into the DC, hence the SelectObject before it.
    ASSERT_TRUE(font.CreateFontIndirect(&chosen));
    HDC screen = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(screen, static_cast<HFONT>(font));
    TEXTMETRICA want{};
    ASSERT_TRUE(::GetTextMetricsA(screen, &want));
    ::SelectObject(screen, old);
    ::DeleteDC(screen);

    driver.answerFontDialog(chosen);
    EXPECT_EQ(run([&](CWnd* d) {
                  driver.click(::GetDlgItem(d->m_hWnd, IDC_WORD_FONT));
                  // The dialog is cancelled on purpose: the chosen font and its measures are in
                  // force from the font button on and do not wait for IDOK.
                  driver.click(::GetDlgItem(d->m_hWnd, IDCANCEL));
              }),
              IDCANCEL);
    ASSERT_EQ(driver.fontDialogs().size(), 1u);
    EXPECT_EQ(driver.fontDialogs()[0].flags, DWORD(0x101));
    EXPECT_FALSE(driver.fontDialogs()[0].hasInitial);
    // Line height is the character height plus the external leading, the gap the font asks for
    // between rows.
    EXPECT_EQ(dialog.GetLineHeight(), int(want.tmHeight + want.tmExternalLeading));
    EXPECT_EQ(dialog.GetCharWidth(), int(want.tmAveCharWidth));
    // 30 is the height reported without a choice, so this would catch a chosen font that was
    // ignored.
    EXPECT_NE(dialog.GetLineHeight(), 30);
    LOGFONTA now{};
    ASSERT_TRUE(dialog.m_font.GetLogFont(&now));
    EXPECT_EQ(now.lfHeight, 48);
}

}  // namespace
