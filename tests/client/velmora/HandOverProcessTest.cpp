// Hand-over between two real instances of the client: the later one copies
// its file, lists it in addfile.temp and broadcasts the registered message,
// which this test process receives too, as every window of the user does.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "client/shell/FileHeadScramble.h"
#include "client/shell/HandOver.h"
#include "platform/mfc/Mfc.h"
#include "platform/win32/Folders.h"
#include "tests/client/velmora/ProgramFolder.h"

namespace {

using velmoratest::ProgramFolder;

// A top-level window of this process that notes the registered messages.
class Listener : public CFrameWnd {
  public:
    // Both parameters are kept as received. In these tests wParam is 1 for a file put in the list
    // and 2 for a compose window already open, whose handle is then in lParam.
    struct Seen {
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Seen> seen;
    // Registering the same string gives the same number in every process, so this window
    // recognises the clients' broadcast.
    UINT message = ::RegisterWindowMessageA("VELMORA");

  protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == message)
            seen.push_back({wParam, lParam});
        return CFrameWnd::WindowProc(msg, wParam, lParam);
    }
};

// Handles this thread's messages until done() or the time is up.
bool pumpUntil(const std::function<bool()>& done, int maxMs = 15000) {
    // Only the sleeps are counted, so handling slow messages can stretch the wait beyond maxMs.
    // 15000 means up to 3000 rounds.
    for (int waited = 0; waited < maxMs; waited += 5) {
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        // Tested after the queue is drained, so a message handled in this round already counts.
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

class HandOverProcessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        prog.writeConfig();
        prog.writeAccount();
        // The children get "run" as XDG_RUNTIME_DIR. This process must use the same folder before
        // it creates a window, or the two sides would not find each other's windows.
        vplat::setRuntimeFolder(prog.file("run/velmora"));
        listener = new Listener;
        ASSERT_TRUE(listener->Create(nullptr, "listener"));
        first = prog.start({}, "first.log", {"VELMORA_DEMO_SECONDS=60"});
        ASSERT_GT(first, 0);
        // The next instance must not start before this window exists, or it could not be told from
        // a first one. The title is the default of ConfigOptions.
        ASSERT_TRUE(pumpUntil([] { return ::FindWindowA(nullptr, "Velmora测试") != nullptr; }))
            << prog.log("first.log");
    }
    void TearDown() override {
        if (HWND main = ::FindWindowA(nullptr, "Velmora测试"))
            ::PostMessageA(main, WM_CLOSE, 0, 0);
        // The first instance must have ended before the run-time folder is reset. One that ignores
        // WM_CLOSE is killed after 20 s, and the -1 fails the test.
        EXPECT_EQ(ProgramFolder::wait(first), 0) << prog.log("first.log");
        listener->DestroyWindow();
        vplat::setRuntimeFolder("");
    }
    std::vector<std::string> handedOver() {
        // "data" is the Directory that accountXml gives the account.
        return handover::takeList(prog.systemFolder() + "\\data");
    }

    ProgramFolder prog;
    Listener* listener = nullptr;
    pid_t first = -1;
};

TEST_F(HandOverProcessTest, ScrambledQuotedPathWithABlankIsTakenOverAndAnnounced) {
    std::filesystem::create_directories(prog.file("in dir"));
    const std::string original(2000, 'P');
    prog.dir().write("in dir/scan.page.bmp", original);
    // Applied to plain bytes, this call is what scrambles the file. The client is later expected
    // to restore the source itself, not just its copy.
    ASSERT_TRUE(unscrambleFileHead(prog.file("in dir/scan.page.bmp").c_str()));
    EXPECT_EQ(prog.run({"=\"" + prog.file("in dir/scan.page.bmp") + "\""}, "second.log"), 0);
    // run() returns after the client has ended, but the broadcast reaches the listener only when
    // this thread handles its messages.
    EXPECT_TRUE(pumpUntil([&] { return !listener->seen.empty(); })) << prog.log("second.log");
    ASSERT_EQ(listener->seen.size(), 1u);
    EXPECT_EQ(listener->seen[0].wParam, 1u);
    EXPECT_EQ(prog.dir().read("in dir/scan.page.bmp"), original);

    // The path is cut at its blank into ".../in" and "dir/scan.page.bmp", as an unquoted command
    // line would arrive. The client has to join the two again to find the file.
    EXPECT_EQ(prog.run({prog.file("in dir/scan.page.bmp").substr(0, prog.file("in").size()),
                        "dir/scan.page.bmp"},
                       "third.log"),
              0);
    // The compose window the first instance opened for the announcement may
    // have taken the list already; the copies stay in the temp folder.
    std::vector<std::string> copies;
    for (const auto& entry : std::filesystem::directory_iterator(prog.file("temp")))
        copies.push_back(prog.systemFolder() + "\\temp\\" + entry.path().filename().string());
    // One copy for each run: the same source name must not overwrite the earlier copy.
    ASSERT_EQ(copies.size(), 2u) << prog.log("third.log");
    for (const std::string& copy : copies) {
        EXPECT_EQ(copy.rfind(prog.systemFolder() + "\\temp\\scan", 0), 0u) << copy;
        // Only the length is compared: "scan", seven characters and ".tif" make 15, whatever the
        // seven are. The ".page.bmp" of the source is gone.
        EXPECT_EQ(copy.size(), (prog.systemFolder() + "\\temp\\scan1234567.tif").size()) << copy;
        EXPECT_EQ(testsupport::readBytes(vplat::osPath(copy)), original);
    }
}

TEST_F(HandOverProcessTest, AnOpenComposeWindowGetsTheFileByItsHandle) {
    // A plain frame of the test process with the compose window's title is enough: the later
    // instance has to find it across processes.
    auto* compose = new CFrameWnd;
    ASSERT_TRUE(compose->Create(nullptr, "撰写传真"));
    prog.dir().write("page.tif", "TIFF");
    EXPECT_EQ(prog.run({prog.file("page.tif")}, "second.log"), 0);
    EXPECT_TRUE(pumpUntil([&] { return !listener->seen.empty(); })) << prog.log("second.log");
    ASSERT_FALSE(listener->seen.empty());
    EXPECT_EQ(listener->seen[0].wParam, 2u);
    EXPECT_EQ(listener->seen[0].lParam,
              static_cast<LPARAM>(reinterpret_cast<intptr_t>(compose->GetSafeHwnd())));
    // This frame does not read the list, so the entry is still there to be counted.
    EXPECT_EQ(handedOver().size(), 1u);
    compose->DestroyWindow();
}

TEST_F(HandOverProcessTest, ALaterInstanceWithoutArgumentEndsAndLeavesTheFirstAlone) {
    EXPECT_EQ(prog.run({}, "second.log"), 0);
    EXPECT_NE(prog.log("second.log").find("VELMORA is Active"), std::string::npos);
    EXPECT_NE(::FindWindowA(nullptr, "Velmora测试"), nullptr);
    // The condition is never true, so this handles messages for the full 100 ms and gives an
    // unwanted broadcast time to arrive before the check for none.
    pumpUntil([] { return false; }, 100);
    EXPECT_TRUE(listener->seen.empty());
    EXPECT_TRUE(handedOver().empty());
}

}  // namespace
