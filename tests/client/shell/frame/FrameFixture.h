// For tests of the main window: one program folder for the test program
// (the account store lives as long as the process), a configuration written
// and loaded for each test, the client's resources, and a main window made
// as start-up makes it, 1024 pixels of client area wide.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "client/resources/FrameIds.h"
#include "client/resources/Resources.h"
#include "client/shell/AccountHelp.h"
#include "client/shell/Drelo1App.h"
#include "client/shell/FaxServerTable.h"
#include "client/shell/SysConfig.h"
#include "client/shell/frame/FrameParts.h"
#include "client/shell/frame/StatusBar.h"
#include "platform/mfc/Resources.h"
#include "platform/testdriver/TestDriver.h"
#include "platform/win32/Folders.h"
#include "platform/win32/Paths.h"
#include "platform/win32/Registry.h"
#include "tests/client/shell/frame/StandInPanes.h"
#include "tests/support/TempFolder.h"

namespace frametest {

struct Config {
    std::string loginMode = "soap";
    std::string name = "corvel";
    std::string adUrl;
    std::string adminUrl;
    std::string bbsUrl;
    std::string webLoginCheckUrl;
    std::string webLoginSuccessUri;
    // A closed port unless a test runs a fax server: a session that starts
    // never leaves the machine.
    std::string serverPort = "1";
};

// The program folder of the whole test program.
inline testsupport::TempFolder& programFolder() {
    static testsupport::TempFolder* folder = [] {
        auto* f = new testsupport::TempFolder;
        vplat::setFoldersForTesting(f->path());
        vplat::reloadRegistryForTesting();
        f->write("account.xml",
                 "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<Accounts>\r\n<Account "
                 "Name=\"t\" Default=\"yes\" FaxUser=\"u1\" Directory=\"" +
                     vplat::systemPath(f->path()) +
                     "\\data\">\r\n<Folder Name=\"out\" Type=\"outbox\" "
                     "Directory=\"outbox\"/>\r\n</Account>\r\n</Accounts>\r\n");
        ::chdir(f->path().c_str());
        theApp.setAppDirectory(vplat::systemPath(f->path()).c_str());
        CAccountHelp::getInstance()->ensureFolders("CN");
        return f;
    }();
    return *folder;
}

class FrameFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        programFolder();
        resources::registerClientResources();
        theApp.SetRegistryKey("VELMORA");
        theApp.setOnline(0);
        driver = std::make_unique<vplat::TestDriver>();
    }
    void TearDown() override {
        closeFrame();
        driver.reset();
    }

    void loadConfig(const Config& c) {
        std::string xml = "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<Config><System>";
        xml += "<UIManager><AdUrl>" + c.adUrl + "</AdUrl><AdminUrl>" + c.adminUrl +
               "</AdminUrl><Logo>Logo</Logo><Title>FrameTitle</Title><BBSUrl>" + c.bbsUrl +
               "</BBSUrl></UIManager><SysId>7</SysId><Name>" + c.name + "</Name><LoginMode>" +
               c.loginMode + "</LoginMode><WebLoginCheckUrl>" + c.webLoginCheckUrl +
               "</WebLoginCheckUrl><WebLoginSuccessUri>" + c.webLoginSuccessUri +
               "</WebLoginSuccessUri>";
        if (!c.serverPort.empty())
            xml += "<FaxServers><FaxServer Address=\"127.0.0.1\" Port=\"" + c.serverPort +
                   "\" Caption=\"t\"/></FaxServers>";
        xml += "</System></Config>\n";
        programFolder().write("config.xml", xml);
        SysConfig* config = SysConfig::getInstance();
        if (config->isLoaded())
            ASSERT_TRUE(config->reloadForTesting());
        else
            ASSERT_TRUE(
                config->loadFile(vplat::systemPath(programFolder().file("config.xml")).c_str()));
        config->loadFaxServers();
    }

    // A main window as the template makes it, sized to a client area of
    // 1024 x 700 pixels.
    CMainFrame* openFrame(const Config& c = {}) {
        loadConfig(c);
        auto* f = new CMainFrame;
        CCreateContext context;
        context.m_pCurrentFrame = f;
        if (!f->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW, nullptr, &context))
            return nullptr;
        CRect window, client;
        f->GetWindowRect(&window);
        f->GetClientRect(&client);
        f->MoveWindow(0, 0, 1024 + window.Width() - client.Width(),
                      700 + window.Height() - client.Height(), TRUE);
        f->ShowWindow(SW_SHOWNORMAL);
        frame = f;
        driver->pump();
        return f;
    }

    void closeFrame() {
        // Not the application's main window any more: its end would end the
        // test thread's loop.
        theApp.m_pMainWnd = nullptr;
        if (frame && ::IsWindow(frame->GetSafeHwnd()))
            frame->DestroyWindow();
        frame = nullptr;
        theApp.m_pMainWnd = nullptr;
        if (driver)
            driver->pump();
    }

    XStatusBar& bar() { return *frame->GetStatusBar(); }
    std::string paneText(int pane) { return bar().GetPaneInfo(pane).m_text[1]; }

    std::unique_ptr<vplat::TestDriver> driver;
    CMainFrame* frame = nullptr;
};

}  // namespace frametest
