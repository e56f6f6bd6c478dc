// What the server sends, dispatched by the main window: one case a row.
#include "client/resources/FrameIds.h"
#include "client/shell/frame/StatusBar.h"
#include "platform/mfc/CmdTarget.h"
#include "tests/client/shell/session/SessionFixture.h"

namespace {

using sessiontest::SessionTest;

// The name does more than label the row: HandlesTheEvent also checks that no command was sent when
// it contains "Other" or equals "Unknown". LoginInOtherLetters falls under that check as well, so
// renaming a row can change what it tests.
struct DispatchCase {
    const char* name;
    // The pushed pair text; "%h" stands for the frame's handle, "%o" for
    // another window's.
    const char* pairs;
    // Polled after each step of the clock until it holds, so it must not change anything.
    std::function<bool(SessionTest&, CMainFrame*)> done;  // what it leads to
};

// The using lines make protected members of SessionTest public here. The row functions are no
// members and receive a SessionTest&, so they cast it to this class to reach them. The cast is
// valid because HandlesTheEvent passes itself.
class SessionDispatch : public SessionTest, public ::testing::WithParamInterface<DispatchCase> {
  public:
    std::string paneText(int pane) { return frame->GetStatusBar()->GetPaneInfo(pane).m_text[1]; }
    using SessionTest::commands;
    using SessionTest::logged;
    using SessionTest::records;
    using SessionTest::sent;
};

// Puts window handles into the pair text as decimal numbers. With a handle of 100, "%h" becomes
// "100" and "%o" becomes "101", which just has to differ from the frame's own. The loop ends
// because the digits put in never contain a mark.
std::string fill(std::string text, HWND own) {
    const auto put = [&](const std::string& mark, const std::string& value) {
        for (size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, 2, value);
    };
    put("%h", std::to_string(reinterpret_cast<intptr_t>(own)));
    put("%o", std::to_string(reinterpret_cast<intptr_t>(own) + 1));
    return text;
}

TEST_P(SessionDispatch, HandlesTheEvent) {
    const DispatchCase& c = GetParam();
    openFrame();
    ASSERT_TRUE(runUntil([&] { return online(); }, 5000));
    // Lets the login's own traffic finish first, so that commands counted from here on come from
    // the pushed event.
    runUntil([&] { return sent("queryfaxlist") == 1; }, 1000);
    runFor(200);
    const size_t before = commands().size();
    // Set before the push, so that the update rows can see the event clear it.
    theApp.setUpgrading(1);
    ASSERT_TRUE(server.pushEvent(fill(c.pairs, frame->GetSafeHwnd())));
    // The fourth received event is taken as the pushed one, after those of the login. Without this
    // count, rows that expect something not to happen could pass before the event has arrived.
    ASSERT_TRUE(
        runUntil([&] { return logged("OnReceive Event=<") >= 4 && c.done(*this, frame); }, 3000))
        << c.pairs;
    // Answers for other windows and unknown events send nothing.
    if (std::string(c.name).find("Other") != std::string::npos ||
        std::string(c.name) == "Unknown") {
        EXPECT_EQ(commands().size(), before);
    }
}

// True for exactly one such notice; a repeated one keeps the row waiting until it times out.
bool notice(SessionTest& t, const char* text) {
    return static_cast<SessionDispatch&>(t).logged(std::string("notice <") + text + ">") == 1;
}

const DispatchCase kCases[] = {
    {"LoginInOtherLetters", "event=LOGIN|result=success|user=0755123456|netfaxno=0755999|",
     [](SessionTest&, CMainFrame*) { return theApp.getNetFaxNo() == "0755999"; }},
    {"Logout", "event=logout|result=success|",
     [](SessionTest&, CMainFrame* f) {
         // State 2 is what the frame reports after a logout; the Unknown row shows 1 while the
         // login stands.
         return f->GetOnlineState() == 2 &&
                vplat::mfc::queryCommandState(f, ID_ACCOUNT_PROPERTIES).enabled;
     }},
    {"Notify", "event=notify|state=正在发送|",
     [](SessionTest& t, CMainFrame*) {
         return static_cast<SessionDispatch&>(t).paneText(3) == "传真状态:正在发送";
     }},
    {"EmailsChanged", "event=updatefaxuser|result=success|type=email|value=a@b.example|",
     [](SessionTest&, CMainFrame*) { return theApp.getEmails() == "a@b.example"; }},
    {"UpdateLast", "event=update-last|result=success|",
     [](SessionTest& t, CMainFrame*) {
         // The login's own update check had the first one.
         return static_cast<SessionDispatch&>(t).logged(
                    "notice <您当前使用的程序已经是最新版本！>") == 2 &&
                !theApp.isUpgrading();
     }},
    {"UpdateFailed", "event=update|result=failed|",
     [](SessionTest& t, CMainFrame*) {
         return notice(t, "系统升级失败！") && !theApp.isUpgrading();
     }},
    {"UpdateWithoutFiles", "event=update|result=success|attachfilecount=0|",
     [](SessionTest& t, CMainFrame*) {
         return notice(t, "没有最新的版本！") && !theApp.isUpgrading();
     }},
    {"NetAddress", "event=netaddress|group_id=g1|address_id=a9|",
     [](SessionTest& t, CMainFrame*) { return notice(t, "正在同步网络地址... ...[g1]->[a9]"); }},
    {"NetAddressOver", "event=netaddress_over|",
     [](SessionTest& t, CMainFrame*) { return notice(t, "网络地址同步完成，请查阅！"); }},
    {"FaxReplyAccepted",
     "event=faxreply-accept|faxid=r7|called=0201111|sendfaxflag=1|createtime=x|",
     [](SessionTest& t, CMainFrame*) {
         // The reply is filed in "inbox" and confirmed straight from the event, with no file to
         // fetch.
         auto& d = static_cast<SessionDispatch&>(t);
         return d.records("inbox").size() == 1 && d.sent("updatefax") == 1;
     }},
    {"Unknown", "event=somethingnew|result=success|",
     [](SessionTest& t, CMainFrame* f) {
         // An unknown event leaves its log line and does not disturb the online state.
         return static_cast<SessionDispatch&>(t).logged("OnReceive Event=<somethingnew>") == 1 &&
                f->GetOnlineState() == 1;
     }},
    {"ListForOtherWindow",
     "event=queryfaxlist|result=success|count=1|faxlist[0].faxid=z|faxlist[0].type=30|"
     "invokeid=%o|",
     [](SessionTest& t, CMainFrame*) {
         // The login's own list answer wrote the first of the two lines.
         return static_cast<SessionDispatch&>(t).logged("OnReceive Event=<queryfaxlist>") == 2;
     }},
    {"FaxForOtherWindow",
     "event=queryfax|result=success|faxid=z|faxtype=30|attachfilecount=1|"
     "attachfile.items[0].filename=z.tif|invokeid=%o|",
     [](SessionTest& t, CMainFrame* f) {
         // The event offers a file, but nothing may be queued for download, since the invokeid is
         // not this window's.
         return static_cast<SessionDispatch&>(t).logged("OnReceive Event=<queryfax>") == 1 &&
                f->PendingCountForTesting() == 0;
     }},
    {"ConfirmForOtherWindow", "event=updatefax|result=failed|invokeid=%o|",
     [](SessionTest& t, CMainFrame*) {
         // The answer is logged as received, yet its failure must not be shown to the user of this
         // window.
         auto& d = static_cast<SessionDispatch&>(t);
         return d.logged("OnReceive Event=<updatefax>") == 1 &&
                d.logged("notice <接收传真件失败！>") == 0;
     }},
    {"DownloadOfNoEntry", "event=download-success|taskid=987|invokeid=%h|",
     [](SessionTest& t, CMainFrame*) {
         // The invokeid is this window's, so handling gets as far as looking up task 987, which
         // does not exist.
         return static_cast<SessionDispatch&>(t).logged("findEvent Failed") == 1;
     }},
    {"DownloadOfOtherWindow", "event=download-failed|taskid=987|invokeid=%o|",
     [](SessionTest& t, CMainFrame*) {
         // Here the foreign invokeid is what gets reported, not the unknown task.
         return static_cast<SessionDispatch&>(t).logged("invalidate invokeid") == 1;
     }},
};

INSTANTIATE_TEST_SUITE_P(Events, SessionDispatch, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SessionTest, ProgressIsBoundedAndOnlyForThisWindow) {
    openFrame();
    ASSERT_TRUE(runUntil([&] { return online(); }, 5000));
    const std::string own = std::to_string(reinterpret_cast<intptr_t>(frame->GetSafeHwnd()));
    struct Progress {
        const char* pairs;
        int percent;
    };
    // 1024 of 2048 gives 50. A length of zero or less gives 0 and must not be divided by, 9000 of
    // 100 is held at 100, and a negative offset at 0.
    const Progress cases[] = {
        {"offset=1024|length=2048|", 50}, {"offset=10|length=0|", 0},
        {"offset=10|length=-5|", 0},      {"offset=9000|length=100|", 100},
        {"offset=-50|length=100|", 0},
    };
    // One event object serves all the rows, so it is cleared before each parse.
    MCP::Event e;
    for (const Progress& p : cases) {
        e.clear();
        e.parse(("event=download-process|filename=f.tif|invokeid=" + own + "|" + p.pairs).c_str());
        EXPECT_EQ(frame->onProcess(&e), 1);
    }
    // The invokeid 1 is not the frame's handle, so onProcess returns 0 where it returned 1 for its
    // own.
    e.clear();
    e.parse("event=download-process|filename=f.tif|offset=1|length=2|invokeid=1|");
    EXPECT_EQ(frame->onProcess(&e), 0);
    runFor(100);
    // Three rows share the value 0, so a line may occur more than once and the check is for at
    // least one.
    for (const Progress& p : cases)
        EXPECT_GE(logged("download Pos=<" + std::to_string(p.percent) + ">"), 1) << p.pairs;
    EXPECT_GE(logged("f.tif ... ...50％！>"), 1);
}

TEST_F(SessionTest, RegisteredMessageReachesOnlyComposeWindowsOfThisProcess) {
    openFrame();
    // A window of this process with another title, and a handle of none.
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, "Static", "其他窗口", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    // The number of a registered message is known at run time only; 0 would mean that the
    // registration failed.
    const UINT message = frame->m_hBroadCastHandle;
    ASSERT_NE(message, 0u);
    ::SendMessage(frame->GetSafeHwnd(), message, 2,
                  static_cast<LPARAM>(reinterpret_cast<intptr_t>(other.GetSafeHwnd())));
    ::SendMessage(frame->GetSafeHwnd(), message, 2, 0x7ffffff0);
    // One line for the window with the wrong title and one for the handle that belongs to no
    // window.
    EXPECT_EQ(logged("no compose window of this process has that handle"), 2);
    CWnd compose;
    ASSERT_TRUE(
        compose.CreateEx(0, "Static", "撰写传真", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    ::SendMessage(frame->GetSafeHwnd(), message, 2,
                  static_cast<LPARAM>(reinterpret_cast<intptr_t>(compose.GetSafeHwnd())));
    // Still two: the window titled as a compose window was accepted.
    EXPECT_EQ(logged("no compose window of this process has that handle"), 2);
    MSG msg;
    // The message is posted to the compose window, so it waits in this thread's queue. The filter
    // takes out just that message and leaves others alone.
    EXPECT_TRUE(::PeekMessageA(&msg, compose.GetSafeHwnd(), WM_ADDPRINTEDFILES, WM_ADDPRINTEDFILES,
                               PM_REMOVE));
    // wParam 3 in "soap" mode only logs.
    ::SendMessage(frame->GetSafeHwnd(), message, 3, 0);
    EXPECT_EQ(logged("WindowProc 3"), 1);
    EXPECT_EQ(logged("OnTimer 3000"), 0);
    other.DestroyWindow();
    compose.DestroyWindow();
}

}  // namespace
