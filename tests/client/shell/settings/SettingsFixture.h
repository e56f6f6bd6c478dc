// For tests of the account settings sheet and the password dialogs: one
// program folder for the test program (the stores are process-wide and keep
// the file they first loaded), filled from the fixture files; a fax server
// on loopback with the link connected to it; and per test a fresh copy of
// the fixtures, the edition, an application object, the test driver and a
// stand-in for the main window.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/resources/Resources.h"
#include "client/resources/SettingsIds.h"
#include "client/shell/AccountHelp.h"
#include "client/shell/Drelo1App.h"
#include "client/shell/FaxServerTable.h"
#include "client/shell/Help.h"
#include "client/shell/ProxyConfig.h"
#include "client/shell/SysConfig.h"
#include "client/shell/settings/AccountAttrSheet.h"
#include "client/shell/settings/AccountPropertiesCommand.h"
#include "foundation/link/AgentHelp.h"
#include "platform/crypt/UserProtect.h"
#include "platform/mfc/Mfc.h"
#include "platform/testdriver/TestDriver.h"
#include "platform/win32/Folders.h"
#include "platform/win32/Paths.h"
#include "platform/win32/Registry.h"
#include "tests/support/LinkedFaxServer.h"
#include "tests/support/TempFolder.h"
#include "tools/faxserver/FaxServer.h"

namespace settingstest {

inline std::string fixture(const std::string& name) {
    return testsupport::readBytes(std::string(SETTINGS_FIXTURES) + "/" + name);
}

// Set up once for the test program.
class Environment : public ::testing::Environment {
  public:
    void SetUp() override {
        // One clock for the whole program: the link's worker sleeps on it
        // between tests too.
        clock = std::make_unique<vplat::ScopedManualClock>();
        temp = std::make_unique<testsupport::TempFolder>();
        program = temp->path() + "/program";
        std::filesystem::create_directories(program);
        vplat::setFoldersForTesting(temp->path() + "/os");
        vplat::reloadRegistryForTesting();
        vplat::setCryptKeyFolder(temp->path() + "/key");
        ASSERT_EQ(::chdir(program.c_str()), 0);
        theApp.setAppDirectory(vplat::systemPath(program).c_str());
        for (const char* name : {"account.xml", "config.xml", "help.xml"})
            testsupport::writeBytes(program + "/" + name, fixture(name));
        resources::registerClientResources();
        ASSERT_TRUE(CAccountHelp::getInstance()->isLoaded());
        CHelp::getInstance();
        CProxyConfig::getInstance();
        ASSERT_NO_FATAL_FAILURE(testsupport::connectLink(server));
    }
    void TearDown() override {
        testsupport::disconnectLink(clock->get(), server);
        ::chdir("/");
        vplat::setCryptKeyFolder("");
        vplat::setFoldersForTesting("");
        temp.reset();
        clock.reset();
    }

    static inline std::unique_ptr<vplat::ScopedManualClock> clock;
    static inline std::unique_ptr<testsupport::TempFolder> temp;
    static inline std::string program;
    static inline faxsrv::FaxServer server;
};

inline ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new Environment);

// What the account properties command needs of the main window, noted.
class FrameStandIn : public AccountPropertiesHost {
  public:
    CWnd* window() override { return &wnd; }
    bool hasFolderTree() override { return tree; }
    std::string folderTreeAccountPath() override { return treePath; }
    void RefreshBoxViews() override { calls.push_back("RefreshBoxViews"); }
    void SetAddressPaneText(const char* text) override { addressPane = text; }
    void SetAccountPaneText(const char* text) override { accountPane = text; }
    void SetOnlineState(int state) override {
        calls.push_back("SetOnlineState " + std::to_string(state));
    }
    void keepAccountPropertiesEnabled() override { calls.push_back("keepEnabled"); }
    bool isConnected() override { return connected; }
    void setConnected(bool value) override { connected = value; }
    void setLoggedIn(bool value) override { loggedIn = value; }
    void SendLogout() override { calls.push_back("SendLogout"); }
    void closeFaxServer() override { calls.push_back("closeFaxServer"); }

    CWnd wnd;
    bool tree = true;
    std::string treePath = "Account[0]";
    bool connected = true;
    bool loggedIn = true;
    std::string addressPane;
    std::string accountPane;
    std::vector<std::string> calls;
};

// Counts what the link delivers, so that a test knows an answer arrived.
class AnswerCounter : public ClientEventListener {
  public:
    int onDisconnect() override { return 1; }
    int onReceive(MCP::Event*) override {
        ++count;
        return 1;
    }
    int onProcess(MCP::Event*) override { return -1; }
    std::atomic<int> count{0};
};

class SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        AgentHelp::getInstance()->addEventListener(&answers);
        writeAccount(fixture("account.xml"));
        useEdition("dantry");
        theApp.setEmails("");
        theApp.setSms("");
        theApp.setFaxTransferList("");
        theApp.setNetFaxNo("02588886666");
        theApp.setCurAccountPath("");
        CProxyConfig::getInstance()->getSettings()->clear();
        std::filesystem::remove(windowsFile("Lorvane.ini"));
        std::filesystem::remove(programFile("proxy.cfg"));
        server().setCommandHandler(&faxsrv::FaxServer::defaultAnswer);
        app = std::make_unique<CWinApp>("Velmora");
        app->SetRegistryKey("VELMORA");
        driver = std::make_unique<vplat::TestDriver>(Environment::clock->get());
        ASSERT_TRUE(frame.wnd.CreateEx(0, AfxRegisterWndClass(0), "主窗口", WS_OVERLAPPEDWINDOW, 0,
                                       0, 400, 300, nullptr, nullptr));
    }
    void TearDown() override {
        AgentHelp::getInstance()->removeEventListener(&answers);
        frame.wnd.DestroyWindow();
        driver.reset();
        app.reset();
    }

    static faxsrv::FaxServer& server() { return Environment::server; }
    static std::string programFile(const std::string& name) {
        return Environment::program + "/" + name;
    }
    static std::string windowsFile(const std::string& name) {
        return vplat::osPath(vplat::windowsFolder()) + "/" + name;
    }
    static std::string onDisk(const std::string& name) {
        return testsupport::readBytes(programFile(name));
    }
    // account.xml anew, and the store reloaded from it.
    static void writeAccount(const std::string& xml) {
        testsupport::writeBytes(programFile("account.xml"), xml);
        ASSERT_EQ(CAccountHelp::getInstance()->reload(), 1);
    }
    // The fixture account with some attributes replaced (name="value").
    static std::string accountWith(const std::vector<std::pair<std::string, std::string>>& attrs) {
        std::string xml = fixture("account.xml");
        for (const auto& [name, value] : attrs) {
            const std::string key = " " + name + "=\"";
            const size_t at = xml.find(key);
            if (at == std::string::npos) {
                xml.insert(xml.find("<Account ") + 9, name + "=\"" + value + "\" ");
                continue;
            }
            const size_t end = xml.find('"', at + key.size());
            xml.replace(at + key.size(), end - at - key.size(), value);
        }
        return xml;
    }
    static std::string accountAttr(const char* name) {
        std::string value;
        CAccountHelp::getInstance()->readAttrString("Account[0]", name, value);
        return value;
    }
    static void useEdition(const std::string& edition) {
        std::string xml = fixture("config.xml");
        xml.replace(xml.find("dantry"), 6, edition);
        testsupport::writeBytes(programFile("config.xml"), xml);
        ASSERT_EQ(SysConfig::getInstance()->reloadFileForTesting(
                      vplat::systemPath(programFile("config.xml")).c_str()),
                  1);
        resetFaxServerTableForTesting();
        SysConfig::getInstance()->loadFaxServers();
    }

    // Runs the command; steps play the user while the sheet is open.
    void runSheet(const std::function<void(CAccountAttrSheet&)>& steps) {
        driver->onModalDialog([&](CWnd* dialog) {
            auto* sheet = dynamic_cast<CAccountAttrSheet*>(dialog);
            ASSERT_NE(sheet, nullptr);
            steps(*sheet);
        });
        settings::runAccountProperties(frame);
    }
    static HWND item(CWnd& page, int id) { return ::GetDlgItem(page.m_hWnd, id); }
    static HWND button(CAccountAttrSheet& sheet, int id) { return ::GetDlgItem(sheet.m_hWnd, id); }
    static vplat::ControlInfo info(CWnd& page, int id) {
        return vplat::TestDriver::info(item(page, id));
    }

    // Moves the clock in small steps while the link and the server talk.
    bool stepUntil(const std::function<bool()>& done, int steps = 1000) {
        return testsupport::stepUntil(*driver, done, steps);
    }

    // Steps until the link delivered n answers since the test began, then
    // handles what they posted. The counter is told before listeners added
    // after it; a listener added and removed again waits, on the link's
    // listener lock, for the delivery under way to reach them all.
    bool waitForAnswers(int n) {
        const bool arrived = stepUntil([&] { return answers.count >= n; });
        AgentHelp::getInstance()->addEventListener(&deliveryEnd);
        AgentHelp::getInstance()->removeEventListener(&deliveryEnd);
        driver->pump();
        return arrived;
    }

    std::unique_ptr<CWinApp> app;
    std::unique_ptr<vplat::TestDriver> driver;
    FrameStandIn frame;
    AnswerCounter answers;
    AnswerCounter deliveryEnd;
};

}  // namespace settingstest
