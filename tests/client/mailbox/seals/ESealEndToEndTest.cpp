// The page view's e-seal with the real seal dialogs: the password gate
// checked by the fax server on loopback, the manager as chooser, the seal
// stamped on a fax page made here, one line in LogIt.txt, and the stored
// seal as it was.
#include <filesystem>

#include "client/mailbox/editor/EditorIds.h"
#include "client/mailbox/editor/FaxView.h"
#include "client/mailbox/seals/ZManagerDlg1.h"
#include "tests/client/mailbox/editor/EditorTestSupport.h"
#include "tests/client/mailbox/seals/SealFixture.h"

namespace settingstest {
namespace {

constexpr int kSealWidth = 64, kSealHeight = 48;

bool checkerWhite(int x, int y) {
    return (x / 8 + y / 8) % 2 == 1;
}

// The folders of the user's temporary folder: where plain copies are read.
std::vector<std::string> tempEntries() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(vplat::osPath(vplat::tempFolder())))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class ESealEndToEndTest : public SealManagerFixture {
  protected:
    void SetUp() override {
        SealManagerFixture::SetUp();
        theApp.setCurAccountPath("Account[0]");
        vplat::setProgramPathForTesting(vplat::systemPath(programFile("velmora")));
        std::filesystem::remove(programFile("LogIt.txt"));
        // The server knows the account's password.
        server().setCommandHandler([](faxsrv::FaxServer& s, const faxsrv::Command& c) {
            if (c.get("command") != "checkpassword-z")
                return faxsrv::FaxServer::defaultAnswer(s, c);
            s.sendAnswer("event=checkpassword-z|result=" +
                         std::string(c.get("password") == "pass123" ? "success" : "fail") +
                         "|invokeid=" + c.get("invokeid") + "|");
        });
        Environment::clock->get().setLocal(2008, 3, 3, 9, 5, 0);
        // A fax page in a folder of Chinese name: its path is logged as GBK.
        folder = vplat::systemPath(programFile("in")) + "\\传真";
        std::filesystem::create_directories(vplat::osPath(folder));
        faxPath = folder + "\\第一页.tif";
        filetest::FaxPage page;
        page.height = 2290;
        filetest::writeFaxTiff(vplat::osPath(faxPath), {page});
    }
    void TearDown() override {
        vplat::setProgramPathForTesting("");
        SealManagerFixture::TearDown();
    }
    // Two seals added through the manager, as the user keeps them.
    void addSeals() {
        const std::string black = input("black.bmp", bmp(20, 20, 1));
        const std::string checker =
            input("checker.bmp", bmp(kSealWidth, kSealHeight, 1, checkerWhite));
        CZManagerDlg1 manager;
        manager.SetCloseCaption("退出");
        driver->onModalDialog([&](CWnd* d) {
            addSeal(d, "黑章", black);
            addSeal(d, "方章", checker);
            driver->click(item(d, IDOK));
        });
        ASSERT_EQ(manager.DoModal(), IDOK);
    }

    std::string folder;
    std::string faxPath;
};

TEST_F(ESealEndToEndTest, GateChooserStampAndLogLine) {
    addSeals();
    const std::string stored = testsupport::readBytes(vplat::osPath(sealPath("方章")));
    const std::vector<std::string> tempBefore = tempEntries();
    editortest::Host<CFaxView> host(800, 600);
    CFaxView& view = *host.view;
    ASSERT_EQ(view.OpenFile(faxPath.c_str()), 1);
    const int checks = server().countCommands("checkpassword-z");

    int chooserRuns = 0;
    driver->onModalDialog([&](CWnd* gate) {
        // A wrong password first: the server refuses, the gate stays.
        driver->answerMessageBox(IDOK, "密码错误");
        driver->type(item(gate, IDC_SEAL_PASSWORD), "wrong");
        driver->click(item(gate, IDOK));
        EXPECT_TRUE(waitForAnswers(1));
        EXPECT_TRUE(::IsWindowVisible(gate->m_hWnd));
        driver->onModalDialog([&](CWnd* chooser) {
            ++chooserRuns;
            EXPECT_EQ(text(chooser, IDOK), "选择");
            driver->pick(item(chooser, IDC_SEAL_LIST), 1);
            EXPECT_EQ(text(chooser, IDC_SEAL_SIZE), "规格:64X48(像数) 输出:8X6(毫米)");
            driver->click(item(chooser, IDOK));
        });
        driver->type(item(gate, IDC_SEAL_PASSWORD), "pass123");
        driver->click(item(gate, IDOK));
        EXPECT_TRUE(waitForAnswers(2));
    });
    host.command(ID_FAXVIEW_SEAL);
    driver->pump();
    EXPECT_EQ(chooserRuns, 1);
    EXPECT_EQ(server().countCommands("checkpassword-z"), checks + 2);
    EXPECT_EQ(driver->messageBoxes().size(), 1u);

    // Stamped 200 pixels left of the client's right edge, 100 image rows
    // below the top of what is shown after scrolling to the end.
    ASSERT_TRUE(view.MarkPlacement());
    const int left = 800 - 200;
    const int top = int(view.GetDeviceScrollPosition().y / view.Zoom()) + 100;
    EXPECT_GT(view.GetDeviceScrollPosition().y, 0);
    EXPECT_EQ(view.MarkRect(), CRect(left, top, left + kSealWidth, top + kSealHeight));
    // The seal's black squares are painted; its white ones let the page show.
    DibHandle page = view.WorkingImage();
    int wrong = 0;
    for (int y = top - 4; y < top + kSealHeight + 4; ++y)
        for (int x = left - 4; x < left + kSealWidth + 4; ++x) {
            const bool onSeal =
                x >= left && x < left + kSealWidth && y >= top && y < top + kSealHeight;
            const bool black = (onSeal && !checkerWhite(x - left, y - top)) ||
                               filetest::faxBlackAt(uint32_t(x), uint32_t(y), 0);
            const filetest::Rgb want =
                black ? filetest::Rgb{0, 0, 0} : filetest::Rgb{255, 255, 255};
            if (filetest::pixel(page, x, y) != want && ++wrong < 5)
                ADD_FAILURE() << "at " << x << "," << y;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(view.IsModified());

    EXPECT_EQ(onDisk("LogIt.txt"), "2008-3-3 9:5  " + faxPath + ", " + sealPath("方章") + "\r\n");
    EXPECT_EQ(testsupport::readBytes(vplat::osPath(sealPath("方章"))), stored);
    EXPECT_EQ(tempEntries(), tempBefore);
}

TEST_F(ESealEndToEndTest, CancelledChooserStampsAndLogsNothing) {
    addSeals();
    editortest::Host<CFaxView> host(800, 600);
    CFaxView& view = *host.view;
    ASSERT_EQ(view.OpenFile(faxPath.c_str()), 1);
    driver->onModalDialog([&](CWnd* gate) {
        driver->onModalDialog([&](CWnd* chooser) { driver->click(item(chooser, IDCANCEL)); });
        driver->type(item(gate, IDC_SEAL_PASSWORD), "pass123");
        driver->click(item(gate, IDOK));
        EXPECT_TRUE(waitForAnswers(1));
    });
    host.command(ID_FAXVIEW_SEAL);
    driver->pump();
    EXPECT_FALSE(view.MarkPlacement());
    EXPECT_FALSE(view.IsModified());
    EXPECT_FALSE(std::filesystem::exists(programFile("LogIt.txt")));
}

}  // namespace
}  // namespace settingstest
