// The seal password gate when the fax server cannot be reached: the typed
// password is compared with the one account.xml keeps sealed. Run from the
// main window's seal command 32879, which opens the manager after it.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "client/mailbox/seals/PasswordDlg1.h"
#include "client/mailbox/seals/ZManagerDlg1.h"
#include "client/resources/FrameIds.h"
#include "client/resources/Resources.h"
#include "client/shell/AccountHelp.h"
#include "client/shell/Drelo1App.h"
#include "client/shell/SealedPassword.h"
#include "client/shell/SysConfig.h"
#include "client/shell/frame/MainFrame.h"
#include "foundation/link/AgentHelp.h"
#include "platform/crypt/UserProtect.h"
#include "platform/mfc/Mfc.h"
#include "platform/testdriver/TestDriver.h"
#include "platform/win32/Folders.h"
#include "platform/win32/Paths.h"
#include "platform/win32/Registry.h"
#include "tests/client/shell/frame/SoapMainFrame.h"
#include "tests/support/TempFolder.h"

namespace {

// A loopback port that nothing listens on: bound, noted and closed again.
int closedPort() {
    // Port 0 in the zeroed address lets the system choose a free port, and getsockname reads back
    // which one it was. The result is 0 if either call fails, which SetUp checks for.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0;
    ::close(fd);
    return ok ? ntohs(a.sin_port) : 0;
}

// Made once and shared by all tests of the process, because the folders, registry, key folder,
// working directory and application directory set here are process-wide. What a test leaves in it
// is still there for the next one.
testsupport::TempFolder& programFolder() {
    static testsupport::TempFolder* folder = [] {
        // Held by pointer and not deleted, so the folder stays in place while other static objects
        // are torn down at exit.
        auto* f = new testsupport::TempFolder;
        vplat::setFoldersForTesting(f->path() + "/os");
        vplat::reloadRegistryForTesting();
        vplat::setCryptKeyFolder(f->path() + "/key");
        ::chdir(f->path().c_str());
        theApp.setAppDirectory(vplat::systemPath(f->path()).c_str());
        return f;
    }();
    return *folder;
}

class OfflineGateTest : public ::testing::Test {
  protected:
    // The shared folder comes first, as the registry key, the account file and the link all build
    // on the process state it sets.
    void SetUp() override {
        programFolder();
        resources::registerClientResources();
        theApp.SetRegistryKey("VELMORA");
        theApp.setOnline(0);
        theApp.setCurAccountPath("Account[0]");
        driver = std::make_unique<vplat::TestDriver>();
        // An earlier test may have made a seal list. Tests here take the presence of seal.xml as
        // the sign that the manager opened, so it has to start out absent.
        for (const char* name : {"seal.xml", "seal-bak.xml", "Seal"})
            std::filesystem::remove_all(programFolder().file(name));
        writeAccount("Pass123");
        // The server is out of reach: the link does not run.
        const int port = closedPort();
        ASSERT_GT(port, 0);
        // The failed connect is part of the set-up: the link must be seen not running before the
        // gate is tried.
        EXPECT_FALSE(AgentHelp::getInstance()->connect("127.0.0.1", port));
        ASSERT_FALSE(AgentHelp::getInstance()->isRunning());
    }
    // The application forgets the main window before it is destroyed. Messages left over from that
    // are pumped while the driver still exists, and the driver goes last. frame stays null in
    // tests that open no main window.
    void TearDown() override {
        theApp.m_pMainWnd = nullptr;
        if (frame && ::IsWindow(frame->GetSafeHwnd()))
            frame->DestroyWindow();
        driver->pump();
        driver.reset();
    }
    // account.xml with the account's password sealed, as the store keeps it.
    static void writeAccount(const char* password) {
        // The file gets the sealed text, not the password itself, so the gate has to deal with the
        // same form as in use.
        std::string sealed;
        ASSERT_TRUE(sealPassword(password, &sealed));
        testsupport::TempFolder& f = programFolder();
        f.write("account.xml",
                "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<Accounts>\r\n<Account "
                "Name=\"t\" Default=\"yes\" FaxUser=\"u1\" FaxPassword=\"" +
                    sealed + "\" Directory=\"" + vplat::systemPath(f.path()) +
                    "\\data\">\r\n<Folder Name=\"out\" Type=\"outbox\" "
                    "Directory=\"outbox\"/>\r\n</Account>\r\n</Accounts>\r\n");
        // The account store is a single shared object, so it has to read the new file before a
        // test can rely on it.
        ASSERT_TRUE(CAccountHelp::getInstance()->reload());
    }
    // Gives null when the main window cannot be loaded, which callers assert on. Otherwise the
    // window is kept in frame so that TearDown can destroy it.
    CMainFrame* openFrame() {
        velmoratest::loadSoapConfig(programFolder());
        CMainFrame* f = velmoratest::loadMainFrame();
        if (!f)
            return nullptr;
        f->ShowWindow(SW_SHOWNORMAL);
        frame = f;
        theApp.m_pMainWnd = f;
        driver->pump();
        return f;
    }
    static HWND item(CWnd* d, int id) { return ::GetDlgItem(d->m_hWnd, id); }
    // Types into the gate and presses OK. A message box that this brings up must have its answer
    // set beforehand, as the click does not return until the box is gone.
    void typeAndCheck(CWnd* gate, const char* password) {
        driver->type(item(gate, IDC_SEAL_PASSWORD), password);
        driver->click(item(gate, IDOK));
    }

    std::unique_ptr<vplat::TestDriver> driver;
    CMainFrame* frame = nullptr;
};

TEST_F(OfflineGateTest, SealCommandPassesTheStoredPasswordInOtherCaseThenShowsTheManager) {
    ASSERT_NE(openFrame(), nullptr);
    bool managerShown = false;
    driver->onModalDialog([&](CWnd* gate) {
        EXPECT_NE(dynamic_cast<CPasswordDlg1*>(gate), nullptr);
        // The manager's handler is set from within the gate's, before OK is pressed, because the
        // same command opens the manager as soon as the gate has passed.
        driver->onModalDialog([&](CWnd* manager) {
            managerShown = dynamic_cast<CZManagerDlg1*>(manager) != nullptr;
            EXPECT_EQ(vplat::TestDriver::info(item(manager, IDOK)).text, "退出");
            driver->click(item(manager, IDOK));
        });
        // Every letter has the other case than in the stored "Pass123", so this passes only if the
        // comparison ignores case.
        typeAndCheck(gate, "pASS123");
    });
    frame->SendMessage(WM_COMMAND, ID_SEAL_MANAGER, 0);
    driver->pump();
    EXPECT_TRUE(managerShown);
    EXPECT_TRUE(driver->messageBoxes().empty());
    // The manager's first opening made the seal list.
    EXPECT_TRUE(std::filesystem::exists(programFolder().file("seal.xml")));
}

TEST_F(OfflineGateTest, AWrongPasswordKeepsTheGateAndCancelOpensNoManager) {
    ASSERT_NE(openFrame(), nullptr);
    driver->onModalDialog([&](CWnd* gate) {
        // The answer is set before the click that raises the box. The gate has to stay visible
        // afterwards, ready for another try.
        driver->answerMessageBox(IDOK, "密码错误");
        typeAndCheck(gate, "Pass12");
        EXPECT_TRUE(::IsWindowVisible(gate->m_hWnd));
        driver->click(item(gate, IDCANCEL));
    });
    frame->SendMessage(WM_COMMAND, ID_SEAL_MANAGER, 0);
    driver->pump();
    EXPECT_EQ(driver->messageBoxes().size(), 1u);
    // SetUp removed the seal list and the manager's opening would make it, so its absence shows
    // that no manager ran.
    EXPECT_FALSE(std::filesystem::exists(programFolder().file("seal.xml")));
}

TEST_F(OfflineGateTest, AnEmptyStoredPasswordPassesWithAnEmptyEntry) {
    // Replaces the account SetUp wrote. An empty entry passes only because the stored password is
    // empty as well; the next test shows it refused against "Pass123".
    writeAccount("");
    CPasswordDlg1 gate;
    driver->onModalDialog([&](CWnd* d) { typeAndCheck(d, ""); });
    EXPECT_EQ(gate.DoModal(), IDOK);
}

TEST_F(OfflineGateTest, APasswordCutShortOrLongerDoesNotPass) {
    CPasswordDlg1 gate;
    driver->onModalDialog([&](CWnd* d) {
        // Nothing typed, one character short, one too many, and a trailing space, which must not
        // be trimmed away. Each try costs one message box, hence the four counted below.
        for (const char* typed : {"", "Pass12", "Pass1234", "Pass123 "}) {
            driver->answerMessageBox(IDOK, "密码错误");
            typeAndCheck(d, typed);
        }
        driver->click(item(d, IDCANCEL));
    });
    EXPECT_EQ(gate.DoModal(), IDCANCEL);
    EXPECT_EQ(driver->messageBoxes().size(), 4u);
}

TEST_F(OfflineGateTest, NeitherAccountFileRefusesTheGate) {
    // Both files go, so no backup is left to fall back on. The store is not reloaded here, so the
    // refusal comes from the files being gone.
    for (const char* name : {"account.xml", "account-bak.xml"})
        std::filesystem::remove(programFolder().file(name));
    CPasswordDlg1 gate;
    // No dialog handler is set: DoModal shows only this message and ends with IDCANCEL, without
    // the gate appearing.
    driver->answerMessageBox(IDOK, "该版本不支持印章功能!");
    EXPECT_EQ(gate.DoModal(), IDCANCEL);
    EXPECT_EQ(driver->messageBoxes().size(), 1u);
}

TEST_F(OfflineGateTest, SealPasswordChangeDoesNothingOffline) {
    // The manager is opened directly, without the gate, since only its change-password button
    // matters here.
    CZManagerDlg1 manager;
    driver->onModalDialog([&](CWnd* d) {
        // No dialog and no message: the driver fails on any it is not told of.
        driver->click(item(d, IDC_SEAL_CHANGE_PASSWORD));
        driver->pump();
        driver->click(item(d, IDCANCEL));
    });
    EXPECT_EQ(manager.DoModal(), IDCANCEL);
    EXPECT_TRUE(driver->messageBoxes().empty());
}

}  // namespace
