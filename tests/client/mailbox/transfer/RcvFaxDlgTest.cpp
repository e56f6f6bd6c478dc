// The receive dialog against the fax server on loopback.
#include "client/mailbox/transfer/RcvFaxDlg.h"
#include "foundation/core/Event.h"
#include "tests/client/mailbox/transfer/TransferFixture.h"

namespace transfertest {
namespace {

class RcvFaxTest : public TransferTest {
  protected:
    void SetUp() override {
        TransferTest::SetUp();
        writeOutbox({});
        std::filesystem::create_directories(dataFile("faxbox"));
        CAccountHelp* store = CAccountHelp::getInstance();
        store->addFolder("Account[0]", "收件箱", "faxbox", "faxbox");
        store->addFolder("Account[0]", "回执箱", "inbox", "inbox");
        // The server's faxes: n of them, each with its files.
        server().setCommandHandler([this](faxsrv::FaxServer& s, const faxsrv::Command& c) {
            const std::string name = c.get("command");
            const std::string tail = "invokeid=" + c.get("invokeid") + "|";
            if (name == "queryfaxlist") {
                std::string answer =
                    "event=queryfaxlist|result=success|count=" + std::to_string(faxes.size()) + "|";
                for (size_t i = 0; i < faxes.size(); ++i)
                    answer += "faxlist[" + std::to_string(i) + "].faxid=U" + std::to_string(i) +
                              "|faxlist[" + std::to_string(i) + "].type=30|";
                s.sendAnswer(answer + tail);
            } else if (name == "queryfax") {
                const size_t i = std::stoul(c.get("faxid").substr(1));
                std::string answer =
                    "event=queryfax|result=success|faxtype=30|faxid=" + c.get("faxid") +
                    "|faxserial=S" + c.get("faxid") +
                    "|caller=0898111|called=0898222|pages=1|attachfilecount=" +
                    std::to_string(faxes[i].size()) + "|";
                for (size_t f = 0; f < faxes[i].size(); ++f)
                    answer +=
                        "attachfile.items[" + std::to_string(f) + "].filename=" + faxes[i][f] + "|";
                s.sendAnswer(answer + tail);
            } else {
                faxsrv::FaxServer::defaultAnswer(s, c);
            }
        });
    }
    void runReceiver() {
        CRcvFaxDlg dialog;
        driver->onModalDialog([&](CWnd*) {
            if (!stepUntil([&] { return dialog.ended(); }, 3000)) {
                ADD_FAILURE() << "the receiver did not end";
                driver->click(::GetDlgItem(dialog.m_hWnd, IDCANCEL));
            }
        });
        dialog.DoModal();
        driver->pump();
    }
    std::vector<std::vector<std::string>> faxes;
};

TEST_F(RcvFaxTest, EachFaxIsQueriedAfterTheUpdateOfTheOneBefore) {
    faxes = {{"a.tif"}, {"b.tif", "dir\\C:z.tif"}, {"c.tif"}};
    for (const char* name : {"a.tif", "b.tif", "dir\\C:z.tif", "c.tif"})
        server().serveFile(name, std::vector<uint8_t>(3000, 0x42));
    runReceiver();
    const auto all = server().commands();
    std::vector<std::string> order;
    for (size_t i = m_firstCommand; i < all.size(); ++i)
        order.push_back(all[i].get("command") + " " + all[i].get("faxid"));
    EXPECT_EQ(order, (std::vector<std::string>{"queryfaxlist ", "queryfax U0", "updatefax U0",
                                               "queryfax U1", "updatefax U1", "queryfax U2",
                                               "updatefax U2"}));
    EXPECT_EQ(count("Account[0]/Folder[2]/Fax"), 3);
    EXPECT_TRUE(dataExists("faxbox/z.tif"));
    EXPECT_FALSE(dataExists("faxbox/b.tif.download"));
    EXPECT_EQ(frame.notices().back(), "您有传真件，请阅览！");
}

TEST_F(RcvFaxTest, AFailedDownloadLeavesTheFaxOnTheServerAndTheNextIsFetched) {
    faxes = {{"a.tif", "missing.tif"}, {"c.tif"}, {"../x"}};
    for (const char* name : {"a.tif", "c.tif"})
        server().serveFile(name, std::vector<uint8_t>(3000, 0x42));
    runReceiver();
    EXPECT_EQ(commands("updatefax").size(), 1u);
    EXPECT_EQ(commands("updatefax")[0].get("faxid"), "U1");
    EXPECT_EQ(count("Account[0]/Folder[2]/Fax"), 1);
    EXPECT_FALSE(dataExists("faxbox/a.tif"));
    EXPECT_FALSE(std::filesystem::exists(programFile("data/x")));
    const auto notices = frame.notices();
    EXPECT_EQ(std::count(notices.begin(), notices.end(), "下载文件失败！"), 2);
}

}  // namespace
}  // namespace transfertest
