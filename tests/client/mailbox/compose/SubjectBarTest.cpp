/*
 * Checks the bar above the page: recipient fields, send time, attachments and the timer button.
 * The tests call the bar's methods or click its controls in an open window, then compare what the
 * controls show with what the getters return. The two may differ, as a long recipient text is cut
 * only for display.
 */
#include "tests/client/mailbox/compose/ComposeFixture.h"

namespace composetest {
namespace {

class SubjectBarTest : public ComposeFixture {};

TEST_F(SubjectBarTest, LongRecipientsShowTheirStartAndAreKeptWhole) {
    openWindow();
    // One above the limit: 1000 characters and "..." are shown, while GetSendTo returns all 1001.
    const std::string numbers(1001, '1');
    bar().SetSendTo(numbers.c_str());
    EXPECT_EQ(shown(sendTo()), std::string(1000, '1') + "...");
    EXPECT_EQ(bar().GetSendTo(), numbers);
    bar().SetCopyTo("123");
    EXPECT_EQ(shown(copyTo()), "123");
}

TEST_F(SubjectBarTest, ACutNeverSplitsADoubleByteCharacter) {
    openWindow();
    // The first double-byte character fills bytes 1000 and 1001. A cut after 1000 would halve it,
    // so the shown text ends after 999.
    const std::string text = std::string(999, '1') + "号码";
    bar().SetSendTo(text.c_str());
    EXPECT_EQ(shown(sendTo()), std::string(999, '1') + "...");
}

TEST_F(SubjectBarTest, SendTimerIsReadAndSetOnlyWhenComplete) {
    openWindow();
    bar().SetSendTimer("2024-03-05 06:07:08");
    EXPECT_STREQ(bar().GetSendTimer(), "2024-03-05 06:07:08");
    // An empty time, or one without seconds as below, changes nothing: the earlier value stays
    // whole.
    bar().SetSendTimer("");
    EXPECT_STREQ(bar().GetSendTimer(), "2024-03-05 06:07:08");
    bar().SetSendTimer("2024-03-05 06:07");
    EXPECT_STREQ(bar().GetSendTimer(), "2024-03-05 06:07:08");
}

TEST_F(SubjectBarTest, AttachmentsKeepTheirInsertOrderAfterADelete) {
    openWindow();
    ASSERT_TRUE(bar().AddAttachFile("Z:\\f\\1.tif", 0));
    ASSERT_TRUE(bar().AddAttachFile("Z:\\f\\2.tif", 1));
    ASSERT_TRUE(bar().AddAttachFile("Z:\\f\\3.tif", 0));
    std::string selected = "untouched";
    // With nothing selected the result is 0 and the string is not written.
    EXPECT_EQ(bar().GetSelectedAttachFile(&selected), 0);
    EXPECT_EQ(selected, "untouched");
    bar().attachList().SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    ASSERT_EQ(bar().GetSelectedAttachFile(&selected), 1);
    EXPECT_EQ(selected, "Z:\\f\\2.tif");
    bar().DeleteSelectedAttachFiles();
    // The second of three files is gone, so two remain. The new one must come third and not fill
    // the gap.
    ASSERT_TRUE(bar().AddAttachFile("Z:\\f\\4.tif", 1));
    const std::vector<AttachEntry> files = bar().GetAttachFiles();
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0].path, "Z:\\f\\1.tif");
    EXPECT_EQ(files[1].path, "Z:\\f\\3.tif");
    EXPECT_EQ(files[2].path, "Z:\\f\\4.tif");
    EXPECT_EQ(files[2].headFlag, 1);
    // A null path is refused and adds no entry.
    EXPECT_FALSE(bar().AddAttachFile(nullptr, 0));
}

TEST_F(SubjectBarTest, AHundredAndFirstAttachmentIsRefused) {
    openWindow();
    for (int i = 0; i < CFaxSubjectBar::kMaxAttachFiles; ++i)
        ASSERT_TRUE(bar().AddAttachFile(("Z:\\f\\" + std::to_string(i) + ".tif").c_str(), 0));
    // The hundred before were accepted without a message; only the next one brings up the box and
    // leaves the count at 100.
    driver->answerMessageBox(IDOK, "附件不能超过100个！");
    EXPECT_FALSE(bar().AddAttachFile("Z:\\f\\x.tif", 0));
    EXPECT_EQ(bar().getFileCount(), 100);
}

// The timer label is itself the button. The date field is enabled exactly while the flag is 1, so
// both are checked after each click, going 0, 1, 0.
TEST_F(SubjectBarTest, TimerButtonTogglesTheTimeFields) {
    openWindow();
    HWND date = bar().GetDlgItem(IDC_SEND_DATE)->GetSafeHwnd();
    EXPECT_FALSE(vplat::TestDriver::info(date).enabled);
    ASSERT_TRUE(driver->click(bar().GetDlgItem(IDC_LABEL_TIMER)->GetSafeHwnd()));
    driver->pump();
    EXPECT_EQ(bar().GetTimerFlag(), 1);
    EXPECT_TRUE(vplat::TestDriver::info(date).enabled);
    ASSERT_TRUE(driver->click(bar().GetDlgItem(IDC_LABEL_TIMER)->GetSafeHwnd()));
    driver->pump();
    EXPECT_EQ(bar().GetTimerFlag(), 0);
    EXPECT_FALSE(vplat::TestDriver::info(date).enabled);
}

}  // namespace
}  // namespace composetest
