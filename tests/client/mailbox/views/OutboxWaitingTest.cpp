/*
 * Follows a fax in the outbox whose SendPending mark is 1: the list shows a text in its flag
 * column, and sending it again by hand sets the mark to 0 and starts the sender. The mark is
 * checked twice, in the store and in account.xml on disk, because the two have to agree. The
 * parameterized cases cover the conditions under which the command must keep the mark and start
 * nothing.
 */
#include <fstream>
#include <sstream>

#include "client/mailbox/store/FaxRecords.h"
#include "client/resources/MailboxViewIds.h"
#include "tests/client/mailbox/views/ViewsFixture.h"

namespace viewstest {
namespace {

constexpr const char* kWaiting = "等待确认";
constexpr const char* kWaitingTime = "20240103090000";

// The outbox with a second fax whose "sendfax" went out unanswered; it is
// newer, so it is row 0.
Records withWaitingFax(const char* mark = "1") {
    Records r = defaultRecords();
    r.outbox += std::string("<Fax Caller=\"0898444\" Topic=\"待确认\" Name=\"赵六\" ") +
                "Date=\"2024-01-03 09:00:00\" CreateTime=\"" + kWaitingTime +
                "\" ReadFlag=\"1\" Pages=\"1\" SendPending=\"" + mark +
                "\"><AttachFile File=\"wait.tif\"/></Fax>";
    return r;
}

class OutboxWaiting : public ViewsFixture {
  protected:
    std::string cell(int row, int column) {
        return vplat::TestDriver::listRow(rows().GetSafeHwnd(), row).at(column);
    }
    // The mark as account.xml on disk holds it.
    std::string markOnDisk() {
        // Searches the raw text, so the answer does not come from the store in memory. The mark
        // has to lie between CreateTime and the end of that tag, or the mark of a later fax could
        // be taken for this one. 13 is the length of SendPending=" and the value is read as one
        // character.
        std::ifstream in(programFolder().file("account.xml"), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        const std::string text = s.str();
        const size_t fax = text.find(std::string("CreateTime=\"") + kWaitingTime);
        if (fax == std::string::npos)
            return "no fax";
        const size_t end = text.find('>', fax);
        const size_t at = text.find("SendPending=\"", fax);
        if (at == std::string::npos || at > end)
            return "";
        return text.substr(at + 13, 1);
    }
    // The fax is appended to the store, hence index 1 there, while the list sorts it to row 0.
    const std::string waitingFax = "Account[0]/Folder[2]/Fax[1]";
};

TEST_F(OutboxWaiting, TheFlagColumnShowsTheWaitingFaxOnly) {
    openMailbox(withWaitingFax());
    selectFolder(2);
    ASSERT_EQ(rows().GetItemCount(), 2);
    EXPECT_EQ(cell(0, 7), "待确认");
    EXPECT_EQ(cell(0, 1), kWaiting);
    EXPECT_EQ(cell(1, 1), "");
    // Wide enough for its text while it is listed, narrow again elsewhere.
    const int wide = rows().GetColumnWidth(1);
    EXPECT_GT(wide, 24);
    // Fitting the column again must change nothing, which shows that the width was already the
    // fitted one.
    rows().SetColumnWidth(1, LVSCW_AUTOSIZE);
    EXPECT_EQ(rows().GetColumnWidth(1), wide);
    selectFolder(0);
    EXPECT_EQ(rows().GetColumnWidth(1), 24);
}

TEST_F(OutboxWaiting, AnAnsweredOrUnmarkedFaxShowsNothing) {
    openMailbox(withWaitingFax("0"));
    selectFolder(2);
    ASSERT_EQ(rows().GetItemCount(), 2);
    EXPECT_EQ(cell(0, 1), "");
    EXPECT_EQ(rows().GetColumnWidth(1), 24);
}

TEST_F(OutboxWaiting, ResendByHandClearsTheMarkAndStartsTheSender) {
    openMailbox(withWaitingFax());
    selectFolder(2);
    selectRows({0});
    command(ID_FAX_SENDAGAIN);
    EXPECT_EQ(attr(waitingFax, FaxRecords::kSendPendingAttr), "0");
    EXPECT_EQ(markOnDisk(), "0");
    ASSERT_TRUE(driver->pumpUntil([] { return RecordingSenderThread::starts == 1; }));
    EXPECT_EQ(cell(0, 1), "");
    // Nothing else changes: both faxes stay in the outbox, no compose window.
    EXPECT_EQ(count("Account[0]/Folder[2]/Fax"), 2);
    EXPECT_EQ(RecordingComposeThread::starts, 0);
}

struct NoResendCase {
    const char* name;
    int row;
    bool online;
    int failAtFileStep;  // 0: the disk has room
    // The waiting fax's mark in the store afterwards, even when row picks the other fax.
    const char* markAfter;
};

const NoResendCase kNoResend[] = {
    {"AFaxNotWaitingIsLeftAlone", 1, true, 0, "1"},
    {"Offline", 0, false, 0, "1"},
    {"AFullDiskKeepsTheMark", 0, true, 1, "1"},
};

class OutboxNoResend : public OutboxWaiting, public ::testing::WithParamInterface<NoResendCase> {};

TEST_P(OutboxNoResend, StartsNoSender) {
    const NoResendCase& c = GetParam();
    openMailbox(withWaitingFax());
    selectFolder(2);
    theApp.setOnline(c.online ? 1 : 0);
    selectRows({c.row});
    // Set only around the command, so that opening the mailbox does not use up the failing step.
    vplat::failFileStepForTesting(c.failAtFileStep);
    command(ID_FAX_SENDAGAIN);
    vplat::failFileStepForTesting(0);
    // When the disk is full the store must still say 1, or it would differ from the file.
    EXPECT_EQ(attr(waitingFax, FaxRecords::kSendPendingAttr), c.markAfter);
    EXPECT_EQ(markOnDisk(), "1");
    // Gives a thread started by mistake the chance to show up before the counts are compared with
    // zero.
    driver->pump();
    EXPECT_EQ(RecordingSenderThread::starts, 0);
    EXPECT_EQ(RecordingComposeThread::starts, 0);
    EXPECT_EQ(cell(0, 1), kWaiting);
}

INSTANTIATE_TEST_SUITE_P(Cases, OutboxNoResend, ::testing::ValuesIn(kNoResend),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace viewstest
