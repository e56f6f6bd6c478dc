// The outbox sender and the receive dialog against the fax server on
// loopback, on the manual clock. One program folder and one server for the
// test program (the stores and the link are process-wide); each test gets a
// fresh account.xml with its outbox, the server's script reset, the test
// driver and a stand-in main window that keeps the notices.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "client/resources/Resources.h"
#include "client/shell/AccountHelp.h"
#include "client/shell/Drelo1App.h"
#include "client/shell/SysConfig.h"
#include "client/shell/session/SessionMessages.h"
#include "foundation/link/AgentHelp.h"
#include "platform/crypt/UserProtect.h"
#include "platform/mfc/Mfc.h"
#include "platform/testdriver/TestDriver.h"
#include "platform/win32/Files.h"
#include "platform/win32/Folders.h"
#include "platform/win32/Paths.h"
#include "platform/win32/Registry.h"
#include "tests/support/LinkedFaxServer.h"
#include "tests/support/TempFolder.h"
#include "tools/faxserver/FaxServer.h"

namespace transfertest {

// Serves both as the link's fax user and as FaxUser in the account.xml that writeOutbox writes, so
// the two agree.
constexpr const char* kUser = "0898123456789";

// The members are static because the fixtures reach them by class name, without a pointer to the
// registered object. They are filled in SetUp and not at program start, except for the server,
// which is built as a static object.
class Environment : public ::testing::Environment {
  public:
    // The order matters. The clock is made manual before anything else runs, the folders, registry
    // and key folder are pointed into the temporary folder before the client code is set up, and
    // the link is connected last, when the user source it may ask is in place.
    void SetUp() override {
        clock = std::make_unique<vplat::ScopedManualClock>();
        temp = std::make_unique<testsupport::TempFolder>();
        program = temp->path() + "/program";
        std::filesystem::create_directories(program);
        vplat::setFoldersForTesting(temp->path() + "/os");
        vplat::reloadRegistryForTesting();
        vplat::setCryptKeyFolder(temp->path() + "/key");
        // The program folder becomes the working directory as well as the application directory,
        // so relative and absolute file names lead to the same place.
        ASSERT_EQ(::chdir(program.c_str()), 0);
        theApp.setAppDirectory(vplat::systemPath(program).c_str());
        resources::registerClientResources();
        CAccountHelp::setMessageBox([](const char*) {});
        AgentHelp::setFaxUserSource([] { return std::string(kUser); });
        testsupport::connectLink(server);
    }
    // Runs against the order of SetUp: the link is taken down while the clock it is handed still
    // exists, and the process steps out of the temporary folder before the object that holds it is
    // destroyed.
    void TearDown() override {
        testsupport::disconnectLink(clock->get(), server);
        ::chdir("/");
        CAccountHelp::setMessageBox(nullptr);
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

// Registered during static initialisation, so it is in place before the tests are run. Being
// inline, the variable is initialised once even when several test files include this header; the
// test framework takes ownership of the object and deletes it.
inline ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new Environment);

// The main window as far as the notices go.
class NoticeWindow : public CWnd {
  public:
    // Hands out a copy made under the lock, so a test can go through it while further notices
    // arrive.
    std::vector<std::string> notices() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_notices;
    }

  protected:
    // Takes the notice over from its sender: wParam carries a text allocated with new[], which is
    // copied and then deleted here. A null text is kept as an empty notice, so the number of
    // notices still matches the number of messages. Other messages go on to CWnd.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != WM_SESSIONNOTICE)
            return CWnd::WindowProc(message, wParam, lParam);
        char* text = reinterpret_cast<char*>(wParam);
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_notices.emplace_back(text ? text : "");
        }
        delete[] text;
        return 1;
    }

  private:
    std::mutex m_lock;
    std::vector<std::string> m_notices;
};

// One outbox fax: its attributes and its stored files (name, bytes).
struct OutboxFax {
    // Also the suffix of the stored attachments: "page1.tif" with 20240101120000 lies in the
    // outbox as "page1.tif.20240101120000".
    std::string createTime;
    std::string caller = "0898333";
    std::string toCC;
    std::string topic = "合同";
    std::vector<std::pair<std::string, std::string>> files;
    // Attachments listed but not on disk.
    std::vector<std::string> missing;
    std::string batchFile;  // a batch fax's number file (bare name in the outbox)
    bool waiting = false;   // its "sendfax" went out without an answer
};

// A test typically scripts the server, calls writeOutbox to lay down its faxes, starts the code
// under test and then drives it with stepUntil. What happened is read back from the store (count,
// attr), the disk (dataExists), the server (commands) and the window (frame.notices).
class TransferTest : public ::testing::Test {
  protected:
    void SetUp() override {
        vplat::failFileStepForTesting(0);
        server().setCommandHandler(&faxsrv::FaxServer::defaultAnswer);
        server().setTransferHandler(nullptr);
        // The server outlives the test and keeps its command list, so the length at this moment
        // marks where the test's own commands begin.
        m_firstCommand = server().commands().size();
        useEdition("dantry");
        theApp.setCurAccountPath("Account[0]");
        // Has to exist before the window is created and before the first stepUntil, which
        // dereferences it.
        driver = std::make_unique<vplat::TestDriver>(Environment::clock->get());
        ASSERT_TRUE(frame.CreateEx(0, AfxRegisterWndClass(0), "主窗口", WS_OVERLAPPEDWINDOW, 0, 0,
                                   400, 300, nullptr, nullptr));
        theApp.m_pMainWnd = &frame;
    }
    void TearDown() override {
        vplat::failFileStepForTesting(0);
        // Cleared before the window is destroyed, so code still running in the steps below does
        // not find a dying main window through theApp.
        theApp.m_pMainWnd = nullptr;
        // Let what the link still carries end before the next test.
        stepUntil([] { return false; }, 30);
        frame.DestroyWindow();
        driver.reset();
    }

    static faxsrv::FaxServer& server() { return Environment::server; }
    static std::string programFile(const std::string& name) {
        return Environment::program + "/" + name;
    }
    static std::string dataFile(const std::string& relative) {
        return programFile("data/" + relative);
    }
    static bool dataExists(const std::string& relative) {
        return std::filesystem::exists(dataFile(relative));
    }

    // Writes config.xml anew and makes the SysConfig singleton read it again; without the reload
    // the edition of an earlier test would stay in force.
    static void useEdition(const std::string& edition) {
        const std::string xml =
            "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<Config><System><Name>" + edition +
            "</Name><Version>3200</Version></System></Config>\r\n";
        testsupport::writeBytes(programFile("config.xml"), xml);
        ASSERT_EQ(SysConfig::getInstance()->reloadFileForTesting(
                      vplat::systemPath(programFile("config.xml")).c_str()),
                  1);
    }

    // The values are pasted in without escaping, so they must not contain quotes, ampersands or
    // angle brackets. A batchFile switches bachMode to 1 and is written as a full system path,
    // while the attachments are listed by bare name. Missing files get a record here, but
    // writeOutbox stores no bytes for them.
    static std::string faxXml(const OutboxFax& fax) {
        std::string xml = "<Fax Caller=\"" + fax.caller + "\" ToCC=\"" + fax.toCC + "\" Topic=\"" +
                          fax.topic +
                          "\" Name=\"李四\" Company=\"工厂\" Date=\"2024-01-01 12:00:00\" "
                          "CreateTime=\"" +
                          fax.createTime +
                          "\" ReadFlag=\"1\" SendTimer=\"2024-01-01 12:00:00\" TimerFlag=\"0\" "
                          "bachMode=\"" +
                          (fax.batchFile.empty() ? "0" : "1") + "\" bachFile=\"" +
                          (fax.batchFile.empty() ? "" : outboxSystemPath(fax.batchFile)) +
                          "\" Pages=\"2\"" + (fax.waiting ? " SendPending=\"1\"" : "") + ">";
        for (const auto& [name, bytes] : fax.files)
            xml += "<AttachFile File=\"" + name + "\" HeadFlag=\"1\"/>";
        for (const std::string& name : fax.missing) xml += "<AttachFile File=\"" + name + "\"/>";
        return xml + "</Fax>";
    }
    static std::string outboxSystemPath(const std::string& name) {
        return vplat::systemPath(dataFile("outbox/" + name));
    }

    // account.xml with the faxes in the outbox, their files, and the store
    // reloaded. Extra account attributes go in front.
    void writeOutbox(const std::vector<OutboxFax>& faxes, const std::string& attrs = "") {
        // The whole data folder goes first, so files left by an earlier test or an earlier call
        // cannot satisfy a check on the disk.
        std::filesystem::remove_all(programFile("data"));
        for (const char* dir : {"outbox", "overbox"})
            std::filesystem::create_directories(dataFile(dir));
        std::string records;
        for (const OutboxFax& fax : faxes) {
            records += faxXml(fax);
            for (const auto& [name, bytes] : fax.files)
                testsupport::writeBytes(dataFile("outbox/" + name + "." + fax.createTime), bytes);
            // Unlike an attachment, the number file is stored under its bare name without the
            // CreateTime suffix, matching the path in bachFile.
            if (!fax.batchFile.empty())
                testsupport::writeBytes(dataFile("outbox/" + fax.batchFile),
                                        "0898111\r\n0898222\r\n");
        }
        // attrs is placed directly before Name=, so text passed in has to end with a space.
        // Folder[0] is the outbox and Folder[1] the overbox in the record paths that follow from
        // this order.
        const std::string xml =
            "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<Accounts>\r\n<Account " + attrs +
            "Name=\"测试\" Default=\"yes\" FaxUser=\"" + kUser +
            "\" FaxPassword=\"c2VjcmV0\" FromName=\"发件人\" FromFaxNum=\"0898999\" IsToName=\"1\" "
            "IsToFaxNum=\"0\" IsUse=\"0\" Tag=\"3\" TagContent=\"标记\" Directory=\"" +
            vplat::systemPath(programFile("data")) +
            "\">\r\n"
            "<Folder Name=\"发件箱\" Type=\"outbox\" Directory=\"outbox\">" +
            records +
            "</Folder>\r\n"
            "<Folder Name=\"已发件箱\" Type=\"overbox\" Directory=\"overbox\"/>\r\n"
            "</Account>\r\n</Accounts>\r\n";
        testsupport::writeBytes(programFile("account.xml"), xml);
        // Comes after the files are written, so the store never shows a record whose attachment is
        // still on its way to the disk.
        ASSERT_EQ(CAccountHelp::getInstance()->reload(), 1);
    }

    static int count(const char* path) { return CAccountHelp::getInstance()->getNodeCount(path); }
    static std::string attr(const std::string& path, const char* name) {
        // Starts empty, so an attribute the read leaves unfilled comes back as "".
        std::string value;
        CAccountHelp::getInstance()->readAttrString(path.c_str(), name, value);
        return value;
    }

    // Commands the server got since the test began.
    std::vector<faxsrv::Command> commands(const std::string& name) const {
        std::vector<faxsrv::Command> out;
        // A copy of the list taken once, so the loop's bound and its elements stay consistent if
        // the server takes further commands meanwhile.
        const auto all = server().commands();
        for (size_t i = m_firstCommand; i < all.size(); ++i)
            if (all[i].get("command") == name)
                out.push_back(all[i]);
        return out;
    }

    // Moves the clock in small steps while the link and the server talk.
    bool stepUntil(const std::function<bool()>& done, int steps = 1000) {
        // Ends when done returns true or the steps are used up. A predicate that stays false, as
        // in TearDown, simply runs the given number of steps.
        return testsupport::stepUntil(*driver, done, steps);
    }

    std::unique_ptr<vplat::TestDriver> driver;
    NoticeWindow frame;
    // Index into the server's command list, not a count of this test's commands.
    size_t m_firstCommand = 0;
};

}  // namespace transfertest
