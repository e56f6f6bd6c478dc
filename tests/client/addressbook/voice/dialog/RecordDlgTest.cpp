// The voice prompt dialog with the test driver, the fake sound device and a
// fax server on loopback.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "client/addressbook/voice/RecordDlg.h"
#include "client/resources/Resources.h"
#include "client/shell/AccountHelp.h"
#include "client/shell/Drelo1App.h"
#include "client/shell/Help.h"
#include "client/shell/settings/SettingsText.h"
#include "foundation/link/AgentHelp.h"
#include "platform/mfc/Mfc.h"
#include "platform/sound/FakeSound.h"
#include "platform/sound/SoundBackend.h"
#include "platform/testdriver/TestDriver.h"
#include "platform/win32/Clock.h"
#include "platform/win32/Paths.h"
#include "tests/support/TempFolder.h"
#include "tools/faxserver/FaxServer.h"

namespace {

const char* const kFaxUser = "0025000000001288886666";

std::string accountXml(const std::string& faxUser) {
    return "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<Accounts>\n<Account Name=\"Office\" "
           "Default=\"yes\" FaxUser=\"" +
           faxUser + "\" Directory=\"data\">\n</Account>\n</Accounts>\n";
}

class Environment : public ::testing::Environment {
  public:
    void SetUp() override {
        clock = std::make_unique<vplat::ScopedManualClock>();
        temp = std::make_unique<testsupport::TempFolder>();
        program = temp->path() + "/program";
        std::filesystem::create_directories(program);
        ASSERT_EQ(::chdir(program.c_str()), 0);
        theApp.setAppDirectory(vplat::systemPath(program).c_str());
        testsupport::writeBytes(program + "/account.xml", accountXml(kFaxUser));
        testsupport::writeBytes(program + "/help.xml",
                                "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<root><help>"
                                "<faxcolorring title=\"t\" text=\"Record a prompt.\"/>"
                                "</help></root>\n");
        resources::registerClientResources();
        ASSERT_TRUE(CAccountHelp::getInstance()->isLoaded());
        CHelp::getInstance();
        AgentHelp::setFaxUserSource([] { return std::string(kFaxUser); });
        ASSERT_TRUE(server.start());
        AgentHelp* help = AgentHelp::getInstance();
        ASSERT_TRUE(help->connect("127.0.0.1", server.port()));
        help->start();
    }
    void TearDown() override {
        std::atomic<bool> stopped{false};
        std::thread ticking([&] {
            while (!stopped) {
                clock->get().advance(10);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        AgentHelp::getInstance()->stop();
        stopped = true;
        ticking.join();
        server.stop();
        AgentHelp::setFaxUserSource(nullptr);
        ::chdir("/");
        temp.reset();
        clock.reset();
    }

    static inline std::unique_ptr<vplat::ScopedManualClock> clock;
    static inline std::unique_ptr<testsupport::TempFolder> temp;
    static inline std::string program;
    static inline faxsrv::FaxServer server;
};

::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new Environment);

class RecordDlgTest : public ::testing::Test {
  protected:
    void SetUp() override {
        vsound::setBackend(vsound::Backend::Fake);
        vsound::fake::reset();
        writeAccount(kFaxUser);
        theApp.setCurAccountPath("Account[0]");
        server().setTransferHandler(
            [](const faxsrv::TransferRequest&) { return faxsrv::TransferAction::Answer; });
        server().setCommandHandler([this](faxsrv::FaxServer&, const faxsrv::Command& command) {
            std::lock_guard<std::mutex> guard(m_lock);
            m_held.push_back(command);
        });
        server().setUploadSink([this](const std::string& name, const std::vector<uint8_t>& bytes) {
            std::lock_guard<std::mutex> guard(m_lock);
            m_uploads.emplace_back(name, bytes);
        });
        app = std::make_unique<CWinApp>("Velmora");
        driver = std::make_unique<vplat::TestDriver>(Environment::clock->get());
        folder = Environment::temp->path() + "/voice";
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        driver.reset();
        app.reset();
        std::filesystem::remove_all(folder);
        server().setCommandHandler(&faxsrv::FaxServer::defaultAnswer);
        server().setUploadSink(nullptr);
        EXPECT_TRUE(vsound::fake::settle());
        EXPECT_EQ(vsound::fake::openDevices(), 0);
        vsound::fake::reset();
    }

    static faxsrv::FaxServer& server() { return Environment::server; }
    static void writeAccount(const std::string& faxUser) {
        testsupport::writeBytes(Environment::program + "/account.xml", accountXml(faxUser));
        ASSERT_EQ(CAccountHelp::getInstance()->reload(), 1);
    }
    std::vector<faxsrv::Command> held() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_held;
    }
    std::vector<std::pair<std::string, std::vector<uint8_t>>> uploads() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_uploads;
    }
    bool stepUntil(const std::function<bool()>& done, int steps = 1000) {
        for (int i = 0; i < steps; ++i) {
            if (done())
                return true;
            driver->clock().advance(10);
            driver->pumpUntil(done, 2);
        }
        return done();
    }
    static HWND item(CRecordDlg& dialog, int id) { return ::GetDlgItem(dialog.m_hWnd, id); }
    static vplat::ControlInfo info(CRecordDlg& dialog, int id) {
        return vplat::TestDriver::info(item(dialog, id));
    }
    static std::vector<std::string> lines(CRecordDlg& dialog) {
        return info(dialog, IDC_REC_LINES).items;
    }
    // The WAV the user picks, placed in the scratch folder.
    std::string pickedWav() {
        const std::string path = folder + "/prompt.wav";
        std::filesystem::copy_file(std::string(VOICE_TEST_DATA) + "/tone22k.wav", path);
        return path;
    }
    // Chooses the file and uploads it; the task id the link gave.
    void chooseAndUpload(CRecordDlg& dialog, const std::string& wav) {
        driver->answerFileDialog(std::vector<std::string>{vplat::systemPath(wav)});
        driver->click(item(dialog, IDC_REC_CHOOSE));
        driver->click(item(dialog, IDC_REC_UPLOAD));
    }
    static std::string answer(CRecordDlg& dialog, const std::string& pairs) {
        return pairs + "invokeid=" + std::to_string(settings::invokeIdOf(dialog.m_hWnd)) + "|";
    }

    std::unique_ptr<CWinApp> app;
    std::unique_ptr<vplat::TestDriver> driver;
    std::string folder;
    std::mutex m_lock;
    std::vector<faxsrv::Command> m_held;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> m_uploads;
};

TEST_F(RecordDlgTest, ChosenFileIsCopiedUploadedAndRegistered) {
    const std::string wav = pickedWav();
    const std::string copy = wav + "." + kFaxUser;
    CRecordDlg dialog;
    driver->onModalDialog([&](CWnd*) {
        EXPECT_EQ(info(dialog, IDC_REC_HELP).text, "Record a prompt.");
        chooseAndUpload(dialog, wav);
        EXPECT_EQ(info(dialog, IDC_REC_PATH).text, vplat::systemPath(copy));
        EXPECT_EQ(testsupport::readBytes(copy), testsupport::readBytes(wav));
        EXPECT_FALSE(info(dialog, IDC_REC_UPLOAD).enabled);
        ASSERT_TRUE(stepUntil([&] { return held().size() >= 1; }));
        const std::string bytes = testsupport::readBytes(wav);
        EXPECT_EQ(uploads().size(), 1u);
        EXPECT_EQ(uploads()[0].first, vplat::systemPath(copy));
        EXPECT_EQ(uploads()[0].second, std::vector<uint8_t>(bytes.begin(), bytes.end()));
        EXPECT_EQ(held()[0].text, "command=validatefaxprompt|faxuser=" + std::string(kFaxUser) +
                                      "|filename=prompt.wav." + kFaxUser + "|invokeid=" +
                                      std::to_string(settings::invokeIdOf(dialog.m_hWnd)) + "|");
        server().sendAnswer(answer(dialog, "event=validatefaxprompt|result=success|"));
        ASSERT_TRUE(stepUntil([&] { return lines(dialog).size() >= 3; }));
        EXPECT_EQ(lines(dialog),
                  (std::vector<std::string>{"正在上传... ...", "上传成功！，正在设置... ...",
                                            "设置成功！"}));
        EXPECT_TRUE(info(dialog, IDC_REC_UPLOAD).enabled);
        driver->click(item(dialog, IDCANCEL));
    });
    dialog.DoModal();
}

}  // namespace
