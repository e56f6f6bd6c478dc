// The voice prompt dialog with the test driver, the fake sound device and a
// fax server on loopback.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "client/addressbook/voice/RecordDlg.h"
#include "client/resources/Resources.h"
#include "client/shell/AccountHelp.h"
#include "client/shell/Drelo1App.h"
#include "client/shell/Help.h"
#include "client/shell/settings/SettingsText.h"
#include "foundation/core/Event.h"
#include "foundation/link/AgentHelp.h"
#include "foundation/link/ClientEventListener.h"
#include "platform/mfc/Mfc.h"
#include "platform/sound/FakeSound.h"
#include "platform/sound/SoundBackend.h"
#include "platform/testdriver/TestDriver.h"
#include "platform/win32/Clock.h"
#include "platform/win32/Paths.h"
#include "tests/support/LinkedFaxServer.h"
#include "tests/support/TempFolder.h"
#include "tools/faxserver/FaxServer.h"

namespace {

const char* const kFaxUser = "0025000000001288886666";

// One account, reached as Account[0]. The user goes into the attribute as it is, so it must not
// contain quotes, ampersands or angle brackets.
std::string accountXml(const std::string& faxUser) {
    return "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<Accounts>\n<Account Name=\"Office\" "
           "Default=\"yes\" FaxUser=\"" +
           faxUser + "\" Directory=\"data\">\n</Account>\n</Accounts>\n";
}

// Builds once, for all tests of the program, what they share: the clock, the folder with the
// account and help files, and the link to the fax server. The fixture reaches these through the
// static members.
class Environment : public ::testing::Environment {
  public:
    void SetUp() override {
        clock = std::make_unique<vplat::ScopedManualClock>();
        temp = std::make_unique<testsupport::TempFolder>();
        program = temp->path() + "/program";
        std::filesystem::create_directories(program);
        ASSERT_EQ(::chdir(program.c_str()), 0);
        theApp.setAppDirectory(vplat::systemPath(program).c_str());
        // Written before CAccountHelp is first asked for below, where the assert checks that the
        // account was loaded.
        testsupport::writeBytes(program + "/account.xml", accountXml(kFaxUser));
        testsupport::writeBytes(program + "/help.xml",
                                "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<root><help>"
                                "<faxcolorring title=\"t\" text=\"Record a prompt.\"/>"
                                "</help></root>\n");
        resources::registerClientResources();
        ASSERT_TRUE(CAccountHelp::getInstance()->isLoaded());
        CHelp::getInstance();
        // The link takes its user from here, so it stays the same when a test writes another user
        // into the account file.
        AgentHelp::setFaxUserSource([] { return std::string(kFaxUser); });
        ASSERT_NO_FATAL_FAILURE(testsupport::connectLink(server));
    }
    void TearDown() override {
        // The link is closed while the clock still exists, since disconnecting needs it; the clock
        // is therefore released last.
        testsupport::disconnectLink(clock->get(), server);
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

// Runs the real dialog against the server and the fake device. DoModal does not return until the
// dialog closes, so a test puts its steps into the onModalDialog lambda, which works the controls
// and ends with a click on IDCANCEL. An ASSERT in that lambda leaves the lambda alone, not the
// test, so the code after DoModal still runs.
class RecordDlgTest : public ::testing::Test {
  protected:
    void SetUp() override {
        vsound::setBackend(vsound::Backend::Fake);
        vsound::fake::reset();
        // Written again for each test, because HostileFaxUserTest puts other users into the file.
        writeAccount(kFaxUser);
        theApp.setCurAccountPath("Account[0]");
        // Set anew for each test, since some replace it with a handler that holds or fails the
        // transfer.
        server().setTransferHandler(
            [](const faxsrv::TransferRequest&) { return faxsrv::TransferAction::Answer; });
        // Commands are recorded and not answered, so a test decides itself when and how the server
        // replies.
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
        // Released in the reverse order of SetUp, the driver before the application.
        driver.reset();
        app.reset();
        std::filesystem::remove_all(folder);
        // The command handler and the upload sink capture this fixture, so they are replaced
        // before it is destroyed.
        server().setCommandHandler(&faxsrv::FaxServer::defaultAnswer);
        server().setUploadSink(nullptr);
        EXPECT_TRUE(vsound::fake::settle());
        EXPECT_EQ(vsound::fake::openDevices(), 0);
        vsound::fake::reset();
    }

    static faxsrv::FaxServer& server() { return Environment::server; }
    // Writing the file is not enough: the account object keeps what it loaded until reload is
    // called.
    static void writeAccount(const std::string& faxUser) {
        testsupport::writeBytes(Environment::program + "/account.xml", accountXml(faxUser));
        ASSERT_EQ(CAccountHelp::getInstance()->reload(), 1);
    }
    // Returns a copy taken under the lock, so that a test can look through it while the server
    // adds more commands.
    std::vector<faxsrv::Command> held() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_held;
    }
    std::vector<std::pair<std::string, std::vector<uint8_t>>> uploads() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_uploads;
    }
    bool stepUntil(const std::function<bool()>& done, int steps = 1000) {
        return testsupport::stepUntil(*driver, done, steps);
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
        // copy_file throws if the target exists, so this can be called once per test; TearDown
        // removes the folder.
        std::filesystem::copy_file(std::string(VOICE_TEST_DATA) + "/tone22k.wav", path);
        return path;
    }
    // Chooses the file and uploads it; the task id the link gave.
    void chooseAndUpload(CRecordDlg& dialog, const std::string& wav) {
        // The answer is queued before the click, because the click is what opens the file dialog.
        driver->answerFileDialog(std::vector<std::string>{vplat::systemPath(wav)});
        driver->click(item(dialog, IDC_REC_CHOOSE));
        driver->click(item(dialog, IDC_REC_UPLOAD));
    }
    // Addresses an answer to this dialog's window. The pairs must end with a bar: "event=x|"
    // becomes "event=x|invokeid=5|" for a window whose id is 5.
    static std::string answer(CRecordDlg& dialog, const std::string& pairs) {
        return pairs + "invokeid=" + std::to_string(settings::invokeIdOf(dialog.m_hWnd)) + "|";
    }
    // Holds every upload block at the server; the task id of the first.
    void holdUploads() {
        server().setTransferHandler([this](const faxsrv::TransferRequest& request) {
            std::lock_guard<std::mutex> guard(m_lock);
            // Zero means that no upload has arrived yet; requests after the first leave the id as
            // it is.
            if (m_heldTask == 0)
                m_heldTask = request.taskId;
            return faxsrv::TransferAction::Hold;
        });
    }
    int heldTask() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_heldTask;
    }
    // Lets the link forget the held upload, so the next test starts clean.
    void dropHeldUpload() {
        // Does nothing when no upload was held.
        if (heldTask() > 0)
            AgentHelp::getInstance()->removeTask(heldTask());
    }
    // Sends the answers, then a marker to a listener of the test's own: once
    // the marker arrived, every answer before it has been handed to every
    // listener, and the dialog's posts are in its queue.
    bool deliver(const std::vector<std::string>& answers) {
        Marker marker;
        // Added before anything is sent, so the marker cannot be missed.
        AgentHelp::getInstance()->addEventListener(&marker);
        for (const std::string& a : answers) EXPECT_TRUE(server().sendAnswer(a));
        EXPECT_TRUE(server().sendAnswer("event=voice-test-marker|invokeid=1|"));
        const bool seen = stepUntil([&] { return marker.seen.load(); });
        // The marker lives on this function's stack and must be off the link's list before the
        // function returns, whether or not it was seen.
        AgentHelp::getInstance()->removeEventListener(&marker);
        // Runs the posts that the answers left in the dialog's queue, so that the caller sees
        // their effect on the controls.
        driver->pump();
        return seen;
    }
    // Notes the one event it waits for and ignores the rest. The flag is atomic, so it may be set
    // from a thread other than the one stepping the driver.
    struct Marker : ClientEventListener {
        int onDisconnect() override { return 1; }
        int onReceive(MCP::Event* event) override {
            if (std::string(event->getString("event")) == "voice-test-marker")
                seen = true;
            return 1;
        }
        int onProcess(MCP::Event*) override { return 1; }
        std::atomic<bool> seen{false};
    };
    // Moves the clock in steps of a buffer's time, the fake device keeping up.
    void runSound(int64_t ms) {
        // The steps are always 20 ms, so a time that is no multiple of 20 is rounded up. Pumping
        // after each step lets the dialog handle what the sound device reported.
        for (int64_t done = 0; done < ms; done += 20) {
            ASSERT_TRUE(vsound::fake::settle());
            driver->clock().advance(20);
            driver->pump();
        }
        ASSERT_TRUE(vsound::fake::settle());
        driver->pump();
    }
    static int commandCount(const std::vector<faxsrv::Command>& commands, const char* name) {
        int n = 0;
        for (const faxsrv::Command& c : commands) n += c.get("command") == name;
        return n;
    }

    std::unique_ptr<CWinApp> app;
    std::unique_ptr<vplat::TestDriver> driver;
    std::string folder;
    std::mutex m_lock;
    std::vector<faxsrv::Command> m_held;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> m_uploads;
    // Guarded by m_lock, as are the two lists above.
    int m_heldTask = 0;
};

TEST_F(RecordDlgTest, ChosenFileIsCopiedUploadedAndRegistered) {
    const std::string wav = pickedWav();
    // The copy lies beside the chosen file with the fax user as a further ending, and the copy is
    // what gets uploaded.
    const std::string copy = wav + "." + kFaxUser;
    CRecordDlg dialog;
    driver->onModalDialog([&](CWnd*) {
        EXPECT_EQ(info(dialog, IDC_REC_HELP).text, "Record a prompt.");
        chooseAndUpload(dialog, wav);
        EXPECT_EQ(info(dialog, IDC_REC_PATH).text, vplat::systemPath(copy));
        EXPECT_EQ(testsupport::readBytes(copy), testsupport::readBytes(wav));
        EXPECT_FALSE(info(dialog, IDC_REC_UPLOAD).enabled);
        // The command is sent after the upload succeeded, so once it is here the uploaded bytes
        // are complete and can be compared.
        ASSERT_TRUE(stepUntil([&] { return held().size() >= 1; }));
        const std::string bytes = testsupport::readBytes(wav);
        EXPECT_EQ(uploads().size(), 1u);
        EXPECT_EQ(uploads()[0].first, vplat::systemPath(copy));
        EXPECT_EQ(uploads()[0].second, std::vector<uint8_t>(bytes.begin(), bytes.end()));
        // The server gets the bare file name, without the folder, and the window's id, which its
        // answer has to carry back.
        EXPECT_EQ(held()[0].text, "command=validatefaxprompt|faxuser=" + std::string(kFaxUser) +
                                      "|filename=prompt.wav." + kFaxUser + "|invokeid=" +
                                      std::to_string(settings::invokeIdOf(dialog.m_hWnd)) + "|");
        server().sendAnswer(answer(dialog, "event=validatefaxprompt|result=success|"));
        // One line each for uploading, for setting and for the result; the button is enabled again
        // with the last.
        ASSERT_TRUE(stepUntil([&] { return lines(dialog).size() >= 3; }));
        EXPECT_EQ(lines(dialog),
                  (std::vector<std::string>{"正在上传... ...", "上传成功！，正在设置... ...",
                                            "设置成功！"}));
        EXPECT_TRUE(info(dialog, IDC_REC_UPLOAD).enabled);
        driver->click(item(dialog, IDCANCEL));
    });
    dialog.DoModal();
}

TEST_F(RecordDlgTest, FailedUploadAndFailedSettingAreListed) {
    // Replaces the handler from SetUp, so that the server turns the upload down.
    server().setTransferHandler(
        [](const faxsrv::TransferRequest&) { return faxsrv::TransferAction::Fail; });
    const std::string wav = pickedWav();
    CRecordDlg dialog;
    driver->onModalDialog([&](CWnd*) {
        chooseAndUpload(dialog, wav);
        ASSERT_TRUE(stepUntil([&] { return lines(dialog).size() >= 2; }));
        EXPECT_EQ(lines(dialog), (std::vector<std::string>{"正在上传... ...", "Upload Failed!"}));
        EXPECT_TRUE(info(dialog, IDC_REC_UPLOAD).enabled);
        // The server answers the setting alone: anything but success fails.
        ASSERT_TRUE(deliver({answer(dialog, "event=validatefaxprompt|result=failure|")}));
        EXPECT_EQ(lines(dialog).back(), "设置失败！");
        // After a failed upload the dialog must not ask for the setting. The failure line above
        // comes from an answer that the test sent unasked.
        EXPECT_EQ(commandCount(held(), "validatefaxprompt"), 0);
        driver->click(item(dialog, IDCANCEL));
    });
    dialog.DoModal();
}

TEST_F(RecordDlgTest, UploadTheLinkRefusesSaysSoAtOnce) {
    // A folder passes the dialog's check for a file, but the link takes only
    // regular files.
    CRecordDlg dialog;
    driver->onModalDialog([&](CWnd*) {
        // Typed into the path field, since the file dialog's route would copy the file first.
        driver->type(item(dialog, IDC_REC_PATH), vplat::systemPath(folder));
        driver->click(item(dialog, IDC_REC_UPLOAD));
        // Checked without any stepping: the refusal has to show during the click itself.
        EXPECT_EQ(lines(dialog), std::vector<std::string>{"Upload Failed!"});
        EXPECT_TRUE(info(dialog, IDC_REC_UPLOAD).enabled);
        driver->click(item(dialog, IDCANCEL));
    });
    dialog.DoModal();
    EXPECT_TRUE(uploads().empty());
}

TEST_F(RecordDlgTest, EmptyOrMissingPathUploadsNothing) {
    CRecordDlg dialog;
    driver->onModalDialog([&](CWnd*) {
        // Neither path names an existing file. The list must stay empty and the button enabled, as
        // if it had not been clicked.
        for (const std::string& path : {std::string(), vplat::systemPath(folder + "/none.wav")}) {
            driver->type(item(dialog, IDC_REC_PATH), path);
            driver->click(item(dialog, IDC_REC_UPLOAD));
            EXPECT_TRUE(lines(dialog).empty()) << path;
            EXPECT_TRUE(info(dialog, IDC_REC_UPLOAD).enabled) << path;
        }
        driver->click(item(dialog, IDCANCEL));
    });
    dialog.DoModal();
    EXPECT_TRUE(uploads().empty());
}

TEST_F(RecordDlgTest, AnswersForAnotherWindowOrTaskAreIgnored) {
    holdUploads();
    const std::string wav = pickedWav();
    CRecordDlg dialog;
    driver->onModalDialog([&](CWnd*) {
        chooseAndUpload(dialog, wav);
        ASSERT_TRUE(stepUntil([&] { return heldTask() > 0; }));
        const std::string task = std::to_string(heldTask());
        // Any number other than the held task's id would do; the same goes for the window id
        // below.
        const std::string other = std::to_string(heldTask() + 7);
        const std::string stranger = std::to_string(settings::invokeIdOf(dialog.m_hWnd) + 1);
        // The first two answers have the right window but a wrong task, the third the right task
        // but a wrong window, and the last a wrong window for the setting. If one got through, a
        // line would be added, the button enabled or a command sent.
        ASSERT_TRUE(deliver({
            answer(dialog, "event=upload-success|taskid=" + other + "|"),
            answer(dialog, "event=upload-failed|taskid=" + other + "|"),
            "event=upload-success|taskid=" + task + "|invokeid=" + stranger + "|",
            "event=validatefaxprompt|result=success|invokeid=" + stranger + "|",
        }));
        EXPECT_EQ(lines(dialog), std::vector<std::string>{"正在上传... ..."});
        EXPECT_FALSE(info(dialog, IDC_REC_UPLOAD).enabled);
        EXPECT_EQ(commandCount(held(), "validatefaxprompt"), 0);
        // Its own task's answer still counts.
        ASSERT_TRUE(deliver({answer(dialog, "event=upload-failed|taskid=" + task + "|")}));
        EXPECT_EQ(lines(dialog), (std::vector<std::string>{"正在上传... ...", "Upload Failed!"}));
        EXPECT_TRUE(info(dialog, IDC_REC_UPLOAD).enabled);
        driver->click(item(dialog, IDCANCEL));
    });
    dialog.DoModal();
    // The server never finishes a held upload, so the task is taken off the link by hand.
    dropHeldUpload();
}

TEST_F(RecordDlgTest, ClosingDuringAnUploadLeavesNoListener) {
    holdUploads();
    const std::string wav = pickedWav();
    int invokeId = 0;
    {
        CRecordDlg dialog;
        driver->onModalDialog([&](CWnd*) {
            chooseAndUpload(dialog, wav);
            ASSERT_TRUE(stepUntil([&] { return heldTask() > 0; }));
            // Kept for after the dialog is gone, when its window can no longer be asked for the
            // id.
            invokeId = settings::invokeIdOf(dialog.m_hWnd);
            driver->click(item(dialog, IDCANCEL));
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }
    // Stays 0 if an assert ended the lambda early; the answers below would then prove nothing.
    ASSERT_NE(invokeId, 0);
    // The answers for the gone dialog reach no one (the sanitizers watch).
    const std::string task = std::to_string(heldTask());
    const std::string to = "|invokeid=" + std::to_string(invokeId) + "|";
    ASSERT_TRUE(deliver({"event=upload-success|taskid=" + task + to,
                         "event=validatefaxprompt|result=success" + to}));
    // An upload-success that still reached the dialog would have made it send this command.
    EXPECT_EQ(commandCount(held(), "validatefaxprompt"), 0);
    dropHeldUpload();
}

// The fax user becomes part of the copy's file name, so one with path characters could lead the
// copy into another folder. These users must be turned down before anything is written.
class HostileFaxUserTest : public RecordDlgTest,
                           public ::testing::WithParamInterface<const char*> {};

TEST_P(HostileFaxUserTest, MakesNoCopyAndSaysSo) {
    // Replaces the user that SetUp wrote, before the dialog is created.
    writeAccount(GetParam());
    const std::string wav = pickedWav();
    CRecordDlg dialog;
    driver->onModalDialog([&](CWnd*) {
        driver->answerFileDialog(std::vector<std::string>{vplat::systemPath(wav)});
        driver->click(item(dialog, IDC_REC_CHOOSE));
        EXPECT_EQ(lines(dialog), std::vector<std::string>{"传真用户名含有路径字符，未复制文件！"});
        EXPECT_EQ(info(dialog, IDC_REC_PATH).text, "");
        driver->click(item(dialog, IDC_REC_UPLOAD));
        // The path field stayed empty, so the upload does nothing and the message remains the sole
        // line.
        EXPECT_EQ(lines(dialog).size(), 1u);
        driver->click(item(dialog, IDCANCEL));
    });
    dialog.DoModal();
    // Nothing was written beside the chosen file nor anywhere above it.
    std::vector<std::string> names;
    // Walks the whole shared folder and not just the voice folder, so that a copy placed higher up
    // is found as well.
    for (const auto& e : std::filesystem::recursive_directory_iterator(Environment::temp->path()))
        if (e.is_regular_file())
            names.push_back(e.path().filename().string());
    // The dot at the end matters: the chosen prompt.wav itself is in the folder and must not
    // match.
    for (const std::string& n : names) EXPECT_EQ(n.find("prompt.wav."), std::string::npos) << n;
    EXPECT_TRUE(uploads().empty());
}

INSTANTIATE_TEST_SUITE_P(Users, HostileFaxUserTest,
                         ::testing::Values("../0025", "..", "a/b", "a\\b", "..\\..\\x"));

TEST_F(RecordDlgTest, RecordedPromptIsUploadedWithoutAName) {
    const std::string wav = folder + "/mine.wav";
    CRecordDlg dialog;
    driver->onModalDialog([&](CWnd*) {
        // No file dialog is used here; recording creates the file at the typed path.
        driver->type(item(dialog, IDC_REC_PATH), vplat::systemPath(wav));
        driver->click(item(dialog, IDC_REC_RECORD));
        // While recording, Stop is the one button of the four that may be used; stopping turns all
        // four round.
        EXPECT_FALSE(info(dialog, IDC_REC_RECORD).enabled);
        EXPECT_FALSE(info(dialog, IDC_REC_LISTEN).enabled);
        EXPECT_FALSE(info(dialog, IDC_REC_UPLOAD).enabled);
        EXPECT_TRUE(info(dialog, IDC_REC_STOP).enabled);
        // One second is 44100 bytes, of which the 100 that do not fill a buffer are left out of
        // the file.
        runSound(1000);
        driver->click(item(dialog, IDC_REC_STOP));
        EXPECT_TRUE(info(dialog, IDC_REC_RECORD).enabled);
        EXPECT_TRUE(info(dialog, IDC_REC_LISTEN).enabled);
        EXPECT_TRUE(info(dialog, IDC_REC_UPLOAD).enabled);
        EXPECT_FALSE(info(dialog, IDC_REC_STOP).enabled);
        // 22 whole buffers of 2000 bytes after the 46-byte head.
        EXPECT_EQ(testsupport::readBytes(wav).size(), 46u + 44000u);
        driver->click(item(dialog, IDC_REC_LISTEN));
        // 22 buffers of 46 ms take 1012 ms, so 1200 ms is enough for playback to end by itself and
        // close the device.
        runSound(1200);
        EXPECT_EQ(vsound::fake::openDevices(), 0);
        size_t played = 0;
        for (const vsound::fake::Played& p : vsound::fake::played()) played += p.bytes.size();
        // The sound data alone is played, without the 46 bytes of the head.
        EXPECT_EQ(played, 44000u);
        driver->click(item(dialog, IDC_REC_UPLOAD));
        ASSERT_TRUE(stepUntil([&] { return commandCount(held(), "validatefaxprompt") == 1; }));
        // The name is sent for files picked through the file dialog; a recorded one goes up with
        // an empty name.
        EXPECT_EQ(held().back().get("filename"), "");
        EXPECT_EQ(uploads().at(0).second.size(), 46u + 44000u);
        driver->click(item(dialog, IDCANCEL));
    });
    dialog.DoModal();
}

TEST_F(RecordDlgTest, WithoutACurrentAccountTheDialogClosesAtOnce) {
    theApp.setCurAccountPath("");
    CRecordDlg dialog;
    // No onModalDialog steps are set, because the dialog has to close without a click.
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(vsound::fake::devicesOpened(), 0);
}

}  // namespace
