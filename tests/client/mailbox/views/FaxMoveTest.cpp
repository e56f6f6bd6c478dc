/*
 * Drives the delete and resend commands through the fax list and checks three places afterwards:
 * the records in the account store, the page files on disk, and the list and tree on screen. A
 * test opens a mailbox on chosen records, picks a folder and usually some rows, then sends the
 * command. Folders are addressed by position: 0 inbox, 2 outbox, 3 sent, 4 failed and 5 trash. The
 * last test repeats two commands with a disk failure at each file step in turn.
 */
#include <fstream>
#include <set>
#include <sstream>

#include "client/resources/MailboxViewIds.h"
#include "tests/client/mailbox/views/ViewsFixture.h"

namespace viewstest {
namespace {

// The faxbox with a fourth, oldest record.
Records withOldFax() {
    Records r = defaultRecords();
    r.faxbox +=
        "<Fax Caller=\"0898000\" Topic=\"最旧\" ReadFlag=\"1\" Flag=\"0\" "
        "Date=\"2023-01-01 00:00:00\" CreateTime=\"01010000000009\" Pages=\"1\"/>";
    return r;
}

class FaxMove : public ViewsFixture {
  protected:
    // A file that cannot be opened reads as an empty string, so comparing with the expected text
    // also proves that the file exists.
    std::string read(const std::string& relative) {
        std::ifstream in(dataFile(relative));
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Every CreateTime of the default account, once per folder it is in.
    std::multiset<std::string> createTimes() {
        // A multiset keeps repeats, so a fax left in two folders counts twice here, whereas
        // folderOf stops at its first match.
        std::multiset<std::string> all;
        for (int j = 0; j < 8; ++j) {
            const std::string folder = "Account[0]/Folder[" + std::to_string(j) + "]";
            for (int i = 0; i < count(folder + "/Fax"); ++i)
                all.insert(attr(folder + "/Fax[" + std::to_string(i) + "]", "CreateTime"));
        }
        return all;
    }
    // The folder position holding the record, -1 when none.
    int folderOf(const std::string& createTime) {
        for (int j = 0; j < 8; ++j) {
            const std::string folder = "Account[0]/Folder[" + std::to_string(j) + "]";
            for (int i = 0; i < count(folder + "/Fax"); ++i)
                if (attr(folder + "/Fax[" + std::to_string(i) + "]", "CreateTime") == createTime)
                    return j;
        }
        return -1;
    }
};

TEST_F(FaxMove, DeletingThreeRowsWritesThreeTrashRecordsWithTheirFiles) {
    openMailbox(withOldFax());
    selectFolder(0);
    ASSERT_EQ(rows().GetItemCount(), 4);
    selectRows({0, 1, 2});
    list()->SendMessage(WM_COMMAND, ID_FAX_DELETE, 0);
    // The row after the deleted ones, before the main window refills the
    // list on the store's notice.
    ASSERT_EQ(rows().GetItemCount(), 1);
    EXPECT_TRUE(rows().GetItemState(0, LVIS_SELECTED) & LVIS_SELECTED);
    driver->pump();
    EXPECT_EQ(count("Account[0]/Folder[0]/Fax"), 1);
    // One record was in the trash before, and three joined it.
    EXPECT_EQ(count("Account[0]/Folder[5]/Fax"), 4);
    for (const char* t : {"12011230450001", "11300800000002", "12021000000003"})
        EXPECT_EQ(folderOf(t), 5) << t;
    EXPECT_EQ(read("trashbox/in.tif.12011230450001"), "in page");
    EXPECT_EQ(read("trashbox/in2.tif.12011230450001"), "in page 2");
    EXPECT_EQ(read("trashbox/scan.TIF.11300800000002"), "scan");
    // The page files carry their fax's CreateTime as a suffix; this body file does not and moves
    // under its bare name.
    EXPECT_EQ(read("trashbox/body-v.html"), "<html>old</html>");
    EXPECT_FALSE(dataExists("faxbox/in.tif.12011230450001"));
    EXPECT_FALSE(dataExists("faxbox/body-v.html"));
    EXPECT_EQ(std::string(tree().GetItemText(folderItem(0, 5))), "垃圾箱(4)");
    EXPECT_EQ(std::string(tree().GetItemText(folderItem(0, 0))), "收件箱(1)");
    // Reading the store again shows that the move was saved and not only made in memory.
    ASSERT_TRUE(CAccountHelp::getInstance()->reload());
    EXPECT_EQ(count("Account[0]/Folder[5]/Fax"), 4);
}

TEST_F(FaxMove, DeletingInTheTrashKeepsTheFiles) {
    openMailbox();
    selectFolder(5);
    selectRows({0});
    command(ID_FAX_DELETE);
    EXPECT_EQ(count("Account[0]/Folder[5]/Fax"), 0);
    EXPECT_TRUE(dataExists("trashbox/trash.tif.20230101000000"));
}

TEST_F(FaxMove, DeleteAllEmptiesTheFolderIntoTheTrash) {
    openMailbox();
    selectFolder(4);
    command(ID_FAX_DELETE_ALL);
    EXPECT_EQ(count("Account[0]/Folder[4]/Fax"), 0);
    EXPECT_EQ(count("Account[0]/Folder[5]/Fax"), 4);
    EXPECT_EQ(rows().GetItemCount(), 0);
}

TEST_F(FaxMove, AMissingTrashFolderRefusesTheDelete) {
    Records r = defaultRecords();
    openMailbox(r);
    // The folder keeps its position and loses only its Type, so the delete must look the trash up
    // by type, find none and leave record and file alone.
    CAccountHelp::getInstance()->setAttr("Account[0]/Folder[5]", "Type", "gone");
    selectFolder(0);
    selectRows({1});
    command(ID_FAX_DELETE);
    EXPECT_EQ(count("Account[0]/Folder[0]/Fax"), 3);
    EXPECT_TRUE(dataExists("faxbox/in.tif.12011230450001"));
}

TEST_F(FaxMove, ResendOfFailedFaxesStopsAtAMissingSentFax) {
    openMailbox();
    selectFolder(4);
    ASSERT_EQ(rows().GetItemCount(), 3);
    selectRows({0, 1, 2});
    command(ID_FAX_RESEND_FAILED);
    EXPECT_EQ(noticeText(), "找不到相关的原始传真件，或者原始的传真件已经被删除！");
    // Row 0 has its sent original and goes to the outbox. Row 1 has none, which stops the run with
    // the notice, so row 2 stays in the failed folder as well.
    EXPECT_EQ(folderOf("12310905000003"), 2);
    EXPECT_EQ(folderOf("12310805000006"), 4);
    EXPECT_EQ(folderOf("12310705000007"), 4);
    EXPECT_EQ(read("outbox/sent.tif.12310905000003"), "sent page");
    // The sent page is copied, not moved: the original keeps its file and its record, and the copy
    // takes the failed fax's CreateTime as suffix.
    EXPECT_EQ(read("overbox/sent.tif.20231231090000"), "sent page");
    EXPECT_EQ(count("Account[0]/Folder[3]/Fax"), 2);
    // The outbox held one fax, so the resent one is appended at index 1. Its SendFaxTime still
    // names the sent original by that fax's CreateTime.
    const std::string copy = "Account[0]/Folder[2]/Fax[1]";
    EXPECT_EQ(attr(copy, "CreateTime"), "12310905000003");
    EXPECT_EQ(attr(copy + "/AttachFile[0]", "File"), "sent.tif");
    EXPECT_EQ(attr(copy, "SendFaxTime"), "20231231090000");
    ASSERT_TRUE(driver->pumpUntil([] { return RecordingSenderThread::starts == 1; }));
}

TEST_F(FaxMove, ResendAllTakesTheRowsBeforeTheMissingOne) {
    openMailbox();
    selectFolder(4);
    // No rows are picked: the command works on the whole folder. One of the three faxes leaves,
    // and the stop at the second keeps two.
    command(ID_FAX_RESEND_ALL_FAILED);
    EXPECT_EQ(folderOf("12310905000003"), 2);
    EXPECT_EQ(folderOf("12310805000006"), 4);
    EXPECT_EQ(folderOf("12310705000007"), 4);
    EXPECT_EQ(rows().GetItemCount(), 2);
}

TEST_F(FaxMove, ResendInTheTrashLeavesTheRecord) {
    Records r = defaultRecords();
    // Its SendFaxTime names a sent fax that exists, so a missing original cannot be what stops the
    // resend here.
    r.trashbox +=
        "<Fax Caller=\"1\" Topic=\"t\" SendFaxTime=\"20231231090000\" ReadFlag=\"1\" "
        "Flag=\"1\" Date=\"2023-02-01 00:00:00\" CreateTime=\"02010000000010\"/>";
    openMailbox(r);
    selectFolder(5);
    selectRows({0, 1});
    command(ID_FAX_RESEND_FAILED);
    EXPECT_EQ(count("Account[0]/Folder[5]/Fax"), 2);
    EXPECT_EQ(count("Account[0]/Folder[2]/Fax"), 1);
}

TEST_F(FaxMove, ARecordNamingAPathIsListedButNotMoved) {
    Records r = defaultRecords();
    // Dated latest, so it is row 0. Its attachment name leads out of the fax folder.
    r.faxbox +=
        "<Fax Topic=\"bad\" ReadFlag=\"1\" Flag=\"0\" Date=\"2024-05-01 00:00:00\" "
        "CreateTime=\"05010000000011\"><AttachFile File=\"..\\..\\x\"/></Fax>";
    openMailbox(r);
    selectFolder(0);
    ASSERT_EQ(rows().GetItemCount(), 4);
    selectRows({0});
    command(ID_FAX_DELETE);
    EXPECT_EQ(folderOf("05010000000011"), 0);
    EXPECT_EQ(rows().GetItemCount(), 4);
}

// The disk fills at file step N of a delete of two faxes, then of a
// resend: each fax ends in exactly one folder with its files, and
// account.xml loads.
TEST_F(FaxMove, AFullDiskAtAnyStepLosesNoFax) {
    const std::vector<std::string> all = {
        "12011230450001", "11300800000002", "12021000000003", "12310905000003", "12310805000006",
        "12310705000007", "20240101120000", "20231231090000", "20231231100000", "20230101000000",
        "20240102080000", "12311000000004", "12311100000005"};
    for (int kind = 0; kind < 2; ++kind) {
        // n rises until a run ends without reaching step n. A command of 7 file steps fails at n =
        // 1 to 7; n = 8 completes undisturbed, is still checked, and ends the loop.
        for (int n = 1;; ++n) {
            openMailbox();
            selectFolder(kind == 0 ? 0 : 4);
            selectRows({0, 1});
            vplat::failFileStepForTesting(n);
            command(kind == 0 ? ID_FAX_DELETE : ID_FAX_RESEND_FAILED);
            const bool fired = vplat::fileStepsForTesting() >= n;
            // Switched off before the reload and the checks, which must not hit the failure
            // themselves.
            vplat::failFileStepForTesting(0);
            ASSERT_TRUE(CAccountHelp::getInstance()->reload()) << "step " << n;
            for (const std::string& t : all) {
                const int where = folderOf(t);
                ASSERT_GE(where, 0) << t << " lost at step " << n;
                // folderOf returns the first match, so only the count reveals a fax left in both
                // source and target.
                EXPECT_EQ(createTimes().count(t), 1u) << t << " at step " << n;
            }
            // The deleted faxes' page files lie in the folder holding them.
            const int in = folderOf("12011230450001");
            if (kind == 0) {
                EXPECT_TRUE(dataExists(std::string(in == 0 ? "faxbox" : "trashbox") +
                                       "/in.tif.12011230450001"))
                    << "step " << n;
            }
            // The resent fax may be in the outbox only together with its copied page.
            if (kind == 1 && folderOf("12310905000003") == 2) {
                EXPECT_TRUE(dataExists("outbox/sent.tif.12310905000003")) << "step " << n;
            }
            closeFrame();
            if (!fired)
                break;
            ASSERT_LT(n, 200);
        }
    }
}

}  // namespace
}  // namespace viewstest
