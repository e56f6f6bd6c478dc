/*
 * Clicks into a compose window's recipients field and follows the tip that appears: its text, its
 * place and, on the driver's simulated clock, the moment it goes.
 */
#include "tests/client/mailbox/compose/ComposeFixture.h"

namespace composetest {
namespace {

using TipTest = ComposeFixture;

TEST_F(TipTest, TheRecipientsFieldShowsItsHelpBelowItForFiveSeconds) {
    openWindow();
    CXTTipWindow& tip = frame->tipWindow();
    EXPECT_FALSE(tip.IsTipShown());
    driver->click(sendTo());
    ASSERT_TRUE(tip.IsTipShown());
    EXPECT_STREQ(tip.GetTitle(), kTipTitle);
    EXPECT_EQ(tip.GetLines(), (std::vector<std::string>{"用逗号分隔", "淺n号码"}));
    CRect field;
    CRect shown;
    ::GetWindowRect(sendTo(), &field);
    tip.GetWindowRect(&shown);
    EXPECT_EQ(shown.TopLeft(), CPoint(field.left - 5, field.bottom + 5));
    EXPECT_GT(shown.Width(), 2);
    driver->advance(4999);
    EXPECT_TRUE(tip.IsTipShown());
    // Focus back on the field shows the tip anew, for five seconds again.
    driver->click(copyTo());
    driver->click(sendTo());
    // 4999 ms had already passed before the second click, so a timer not started anew would run
    // out 1 ms into this step.
    driver->advance(4999);
    EXPECT_TRUE(tip.IsTipShown());
    driver->advance(1);
    EXPECT_FALSE(tip.IsTipShown());
}

}  // namespace
}  // namespace composetest
