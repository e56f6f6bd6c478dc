#include "tests/client/shell/session/SessionFixture.h"

namespace {

using sessiontest::SessionTest;

TEST_F(SessionTest, LogsInAndFillsTheApplicationObject) {
    account.setLoginPairs(
        "netfaxno=075588887777|phone=13900001111|emails=a@b.example|id=42|"
        "gjflag=1|enabletask=1|sms=139|fj=88|faxtransferlist=t1|");
    openFrame();
    ASSERT_TRUE(runUntil([&] { return online(); }, 5000));
    EXPECT_EQ(theApp.getNetFaxNo(), "075588887777");
    EXPECT_EQ(theApp.getPhone(), "13900001111");
    EXPECT_EQ(theApp.getEmails(), "a@b.example");
    EXPECT_EQ(theApp.getId(), "42");
    EXPECT_EQ(theApp.getGjFlag(), 1);
    EXPECT_EQ(theApp.getEnableTask(), 1);
    EXPECT_EQ(theApp.getSms(), "139");
    EXPECT_EQ(theApp.getFj(), 88);
    EXPECT_EQ(theApp.getFaxTransferList(), "t1");
    EXPECT_EQ(frame->GetOnlineState(), 1);
    EXPECT_EQ(frame->GetAutoReceiveFlag(), 1);
    std::string fromFaxNum;
    CAccountHelp::getInstance()->readAttrString(
        CAccountHelp::getInstance()->getDefaultAccountPath(), "FromFaxNum", fromFaxNum);
    EXPECT_EQ(fromFaxNum, "075588887777");
    // Then the update check and the list of waiting faxes.
    ASSERT_TRUE(runUntil([&] { return sent("queryfaxlist") == 1; }, 2000));
    EXPECT_EQ(sent("update"), 1);
}

}  // namespace
