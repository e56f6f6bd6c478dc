// The main window's session against the test fax server on loopback, on the
// manual clock. One world for the process: the program folder, the clock,
// the server and its account, because the stores, the configuration and the
// link are process-wide. Each test gets a fresh account file, a fresh main
// window and the server's script reset, and reads what happened from the
// log, stamped with the clock's time.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "client/resources/ResourceIds.h"
#include "client/resources/Resources.h"
#include "client/shell/AccountHelp.h"
#include "client/shell/Drelo1App.h"
#include "client/shell/FaxServerTable.h"
#include "client/shell/KeySettings.h"
#include "client/shell/ProxyConfig.h"
#include "client/shell/SysConfig.h"
#include "client/shell/frame/MainFrame.h"
#include "foundation/core/Event.h"
#include "foundation/core/Log.h"
#include "foundation/link/AgentHelp.h"
#include "platform/crypt/UserProtect.h"
#include "platform/mfc/Mfc.h"
#include "platform/testdriver/TestDriver.h"
#include "platform/win32/Clock.h"
#include "platform/win32/Console.h"
#include "platform/win32/Folders.h"
#include "platform/win32/Paths.h"
#include "platform/win32/Registry.h"
#include "tests/support/TempFolder.h"
#include "tools/faxserver/FaxAccount.h"

namespace sessiontest {

constexpr const char* kUser = "0755123456";

// What stays for the whole process.
struct World {
    testsupport::TempFolder folder;
    vplat::ManualClock clock;
    faxsrv::FaxServer server;
    faxsrv::FaxAccount account{server};
    std::string program;  // the program folder as the system names it

    static World& get() {
        // Never freed: the link's thread and the stores outlive every test.
        static World* world = new World;
        return *world;
    }

  private:
    World() {
        vplat::setClockForTesting(&clock);
        server.start();
        program = vplat::systemPath(folder.path());
    }
};

struct LogLine {
    int64_t tick;
    std::string text;
};

class SessionTest : public ::testing::Test {
  protected:
    World& world = World::get();
    vplat::ManualClock& clock = world.clock;
    faxsrv::FaxServer& server = world.server;
    faxsrv::FaxAccount& account = world.account;

    void SetUp() override {
        // As start-up sets it: every line of note is written.
        cpLogSetPriority(LAST_PRIORITY);
        vplat::setFoldersForTesting(world.folder.path());
        vplat::reloadRegistryForTesting();
        ASSERT_EQ(::chdir(world.folder.path().c_str()), 0);
        theApp.setAppDirectory(world.program.c_str());
        vplat::setCryptKeyFolder(world.folder.file("key"));
        resources::registerClientResources();
        KeySettings::setFile(world.folder.file("keys.ini"));
        account.reset();
        m_firstCommand = server.commands().size();
        writeAccountFile();
        writeConfig(kSoapConfig);
        useServer(server.port());
        MCP::Event* proxy = CProxyConfig::getInstance()->getSettings();
        proxy->setInt("use_velmora_proxy", 0);
        proxy->setInt("use_proxy", 0);
        theApp.setOnline(0);
        theApp.setUpgrading(0);
        theApp.setPhone("");
        {
            std::lock_guard<std::mutex> g(m_logMutex);
            m_log.clear();
        }
        vplat::setStderrSinkForTesting([this](std::string_view text) {
            std::lock_guard<std::mutex> g(m_logMutex);
            m_log.push_back({clock.tickMs(), std::string(text)});
        });
        driver = std::make_unique<vplat::TestDriver>(clock);
        m_start = clock.tickMs();
    }

    void TearDown() override {
        if (::getenv("SESSION_TEST_LOG") && HasFailure()) {
            std::lock_guard<std::mutex> g(m_logMutex);
            for (const LogLine& l : m_log)
                std::fprintf(stdout, "%8lld %s", static_cast<long long>(l.tick - m_start),
                             l.text.c_str());
        }
        // The session thread and the link must get to the end of their turns
        // while the window goes.
        std::atomic<bool> done{false};
        std::thread ticker([&] {
            while (!done) {
                clock.advance(5);
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
        // Commands still queued would go out on the next test's connection
        // and their answers reach its window.
        AgentHelp* link = AgentHelp::getInstance();
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (link->isConnected() && !link->linkForTesting().queuedTextsForTesting().empty() &&
               std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        link->removeAllEventListeners();
        link->disconnect();
        link->linkForTesting().discardQueuedForTesting();
        if (frame && ::IsWindow(frame->GetSafeHwnd()))
            frame->DestroyWindow();
        frame = nullptr;
        done = true;
        ticker.join();
        driver.reset();
        vplat::setStderrSinkForTesting(nullptr);
        KeySettings::setFile("");
    }

    // --- the world's files

    // The default account with the folders of an installation; its data
    // lies under the program folder.
    void writeAccountFile(const std::string& user = kUser, const std::string& more = "") {
        const std::string data = world.program + "\\data";
        world.folder.write(
            "account.xml",
            "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<Accounts>\r\n"
            "<Account Name=\"测试\" Default=\"yes\" FaxUser=\"" +
                user +
                "\" FaxPassword=\"c2VjcmV0\" FromFaxNum=\"\" UpdateFlag=\"0\" UpdateData=\"v1\" "
                "Directory=\"" +
                data + "\"" + (more.empty() ? "" : " " + more) +
                ">\r\n"
                "<Folder Name=\"收件箱\" Type=\"faxbox\" Directory=\"faxbox\"/>\r\n"
                "<Folder Name=\"回执箱\" Type=\"inbox\" Directory=\"inbox\"/>\r\n"
                "<Folder Name=\"发件箱\" Type=\"outbox\" Directory=\"outbox\"/>\r\n"
                "<Folder Name=\"已发件箱\" Type=\"overbox\" Directory=\"overbox\"/>\r\n"
                "<Folder Name=\"失败箱\" Type=\"failedbox\" Directory=\"failedbox\"/>\r\n"
                "<Folder Name=\"废件箱\" Type=\"deposebox\" Directory=\"deposebox\"/>\r\n"
                "</Account>\r\n</Accounts>\r\n");
        std::filesystem::remove_all(world.folder.file("data"));
        std::filesystem::create_directories(world.folder.file("data/faxbox"));
        static bool loaded = false;
        if (loaded)
            CAccountHelp::getInstance()->reload();
        loaded = true;
        CAccountHelp::getInstance();
    }
    // config.xml with these elements under System, loaded again.
    void writeConfig(const std::string& system) {
        world.folder.write("config.xml",
                           "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<Config><System>" +
                               system + "</System></Config>\r\n");
        ASSERT_EQ(
            SysConfig::getInstance()->reloadForTesting((world.program + "\\config.xml").c_str()),
            1);
    }
    static constexpr const char* kSoapConfig =
        "<Name>quillane</Name><Version>3300</Version><LoginMode>soap</LoginMode>"
        "<SoapServiceUrl>http://soap.example/fax</SoapServiceUrl><ApId>ap7</ApId>"
        "<WebLoginUrl>http://web.example/fax</WebLoginUrl>"
        "<UIManager><AdminUrl>http://admin.example/self</AdminUrl></UIManager>";
    // The configured fax server.
    void useServer(int port) {
        FaxServerTable& table = faxServerTable();
        std::snprintf(table.address[0], sizeof table.address[0], "127.0.0.1");
        std::snprintf(table.port[0], sizeof table.port[0], "%d", port);
        table.count = 1;
        table.currentIndex = 0;
    }
    // A loopback port where nothing listens.
    static int closedPort() {
        faxsrv::Listener l;
        l.open(0);
        const int port = l.port();
        l.close();
        return port;
    }
    std::string dataFile(const std::string& relative) const {
        return world.folder.file("data/" + relative);
    }

    // The records of the received-fax folder: faxid and their files.
    struct Record {
        std::string faxId;
        std::vector<std::string> files;
    };
    std::vector<Record> records(const char* type = "faxbox") {
        CAccountHelp* store = CAccountHelp::getInstance();
        std::string folder;
        store->getBoxPath(type, folder);
        std::vector<Record> out;
        const int n = store->getNodeCount((folder + "/Fax").c_str());
        for (int i = 0; i < n; ++i) {
            const std::string fax = folder + "/Fax[" + std::to_string(i) + "]";
            Record r;
            store->readAttrString(fax.c_str(), "faxid", r.faxId);
            const int files = store->getNodeCount((fax + "/AttachFile").c_str());
            for (int k = 0; k < files; ++k) {
                std::string file;
                store->readAttrString((fax + "/AttachFile[" + std::to_string(k) + "]").c_str(),
                                      "File", file);
                r.files.push_back(file);
            }
            out.push_back(r);
        }
        return out;
    }
    // The names in the received-fax folder.
    std::vector<std::string> faxboxFiles() {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dataFile("faxbox")))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The command names the server received after the login, in order,
    // with the faxid of those that carry one.
    std::vector<std::string> fetchCommands() {
        std::vector<std::string> out;
        for (const auto& c : commands()) {
            const std::string name = c.get("command");
            if (name == "login" || name == "update" || name.empty())
                continue;
            const std::string id = c.get("faxid");
            out.push_back(id.empty() ? name : name + " " + id);
        }
        return out;
    }

    // --- the window

    void openFrame() {
        frame = new CMainFrame;
        CCreateContext context;
        ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW, nullptr, &context));
        m_start = clock.tickMs();
    }
    int64_t elapsed() const { return clock.tickMs() - m_start; }

    // --- time

    // Moves the clock and lets every thread take its turn, then pumps. A
    // turn is over when no wait on the clock is left past its deadline, the
    // session thread, when it runs, has ended a pass or waits on the clock,
    // the link's thread waits on the clock again, and the server has
    // answered all that reached it: real work (a file flushed, a socket
    // opened, a frame read or sent, an answer on its way) is waited for
    // before the clock moves on, so each step is one turn of every thread
    // however slow the machine.
    void step(int64_t ms) {
        const bool session = frame && frame->SessionRunningForTesting();
        const long passes = session ? frame->SessionPassesForTesting() : 0;
        Client& link = AgentHelp::getInstance()->linkForTesting();
        clock.advance(ms);
        // A loaded machine may take long over a turn; the cap only guards a turn that never ends.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(5000);
        const auto busy = [&] {
            if (clock.dueWaiters() > 0 || !server.idle())
                return true;
            if (link.isRunning() && !clock.isParked(link.threadId()))
                return true;
            // Mid-pass the thread may wait on the clock itself (a connect,
            // the link's start): that ends its turn too.
            return session && frame->SessionPassesForTesting() == passes &&
                   !clock.isParked(frame->threadId());
        };
        while (busy() && std::chrono::steady_clock::now() < limit) {
            // Serves what the other threads send to this one's windows and
            // wait for meanwhile; posted messages stay for the pump.
            MSG msg;
            ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        driver->pump();
    }
    // Steps until done holds or the clock moved maxMs; done's value.
    bool runUntil(const std::function<bool()>& done, int64_t maxMs, int64_t stepMs = 10) {
        const int64_t end = clock.tickMs() + maxMs;
        while (!done()) {
            if (clock.tickMs() >= end)
                return false;
            step(stepMs);
        }
        return true;
    }
    void runFor(int64_t ms, int64_t stepMs = 10) {
        runUntil([] { return false; }, ms, stepMs);
    }
    bool online() { return frame && frame->IsLoggedIn() && theApp.isOnline(); }

    // --- what happened

    // Clock ticks (since openFrame) of the log lines holding the text.
    std::vector<int64_t> when(const std::string& text) {
        std::lock_guard<std::mutex> g(m_logMutex);
        std::vector<int64_t> ticks;
        for (const LogLine& l : m_log)
            if (l.text.find(text) != std::string::npos)
                ticks.push_back(l.tick - m_start);
        return ticks;
    }
    int logged(const std::string& text) { return static_cast<int>(when(text).size()); }
    std::string logText() {
        std::lock_guard<std::mutex> g(m_logMutex);
        std::string all;
        for (const LogLine& l : m_log) all += l.text;
        return all;
    }
    // The commands the server received in this test.
    std::vector<faxsrv::Command> commands() {
        std::vector<faxsrv::Command> all = server.commands();
        return std::vector<faxsrv::Command>(all.begin() + static_cast<long>(m_firstCommand),
                                            all.end());
    }
    int sent(const std::string& name) {
        int n = 0;
        for (const auto& c : commands()) n += c.get("command") == name;
        return n;
    }

    std::unique_ptr<vplat::TestDriver> driver;
    CMainFrame* frame = nullptr;

  private:
    std::mutex m_logMutex;
    std::vector<LogLine> m_log;
    size_t m_firstCommand = 0;
    int64_t m_start = 0;
};

}  // namespace sessiontest
