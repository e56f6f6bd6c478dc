// A file dialog on the display, worked by the user's hands: a folder
// opened with a double click, the name typed, Save clicked.
#include <atomic>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

#include "platform/mfc/FileDialogFrame.h"
#include "platform/mfc/Mfc.h"
#include "platform/win32/Paths.h"
#include "tests/platform/display/DisplayFixture.h"
#include "tests/support/TempFolder.h"

using namespace displaytest;

namespace {

// The top-level dialogs this process makes (FindWindow would also find
// those of the other test processes on the machine).
class DialogWatch : public vplat::WindowObserver {
  public:
    DialogWatch() { vplat::addWindowObserver(this); }
    ~DialogWatch() override { vplat::removeWindowObserver(this); }
    void windowCreated(HWND h) override {
        char cls[64] = {};
        GetClassNameA(h, cls, sizeof cls);
        std::lock_guard<std::mutex> g(m_mutex);
        if (std::string(cls) == "#32770" && !(GetWindowLongA(h, GWL_STYLE) & WS_CHILD))
            m_live.insert(h);
    }
    void windowDestroying(HWND h) override {
        std::lock_guard<std::mutex> g(m_mutex);
        m_live.erase(h);
    }
    HWND any() {
        std::lock_guard<std::mutex> g(m_mutex);
        return m_live.empty() ? nullptr : *m_live.begin();
    }

  private:
    std::mutex m_mutex;
    std::set<HWND> m_live;
};

// Another thread than the dialog's: waits until it is on the screen.
HWND awaitShown(DialogWatch& watch) {
    for (int i = 0; i < 3000; ++i) {
        HWND h = watch.any();
        const unsigned long xid = h ? vplat::display::xWindowForTesting(h) : 0;
        if (xid && mapState(xid) == MapState::Viewable)
            return h;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return nullptr;
}

bool clickOn(HWND hwnd, POINT client, int times = 1) {
    const auto p = at(hwnd, client);
    return xdo({"mousemove", "--sync", p[0], p[1], "click", "--repeat", std::to_string(times),
                "--delay", "60", "1"});
}

std::string textOf(HWND hwnd) {
    char buf[256] = {};
    GetWindowTextA(hwnd, buf, sizeof buf);
    return buf;
}

// Polls from the user's thread until the dialog shows the text.
bool shows(HWND control, const std::string& text) {
    for (int i = 0; i < 1500; ++i) {
        if (textOf(control) == text)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

TEST(FileDialogTest, TheUserOpensAFolderTypesTheNameAndSaves) {
    testsupport::TempFolder root;
    std::filesystem::create_directories(root.file("faxes"));
    vplat::setDriveRootForTesting('D', root.path());
    ASSERT_TRUE(vplat::mfc::fileDialogsShown());
    DialogWatch watch;
    std::atomic<bool> found{false}, inFolder{false}, typed{false};
    std::thread user([&] {
        HWND d = awaitShown(watch);
        if (!(found = d != nullptr))
            return;
        ASSERT_TRUE(
            xdo({"windowfocus", "--sync", std::to_string(vplat::display::xWindowForTesting(d))}));
        // The first entry of the folder list, twice.
        inFolder =
            clickOn(GetDlgItem(d, lst2), POINT{6, 4}, 2) && shows(GetDlgItem(d, stc1), "D:\\faxes");
        // Back to the name field, its text selected, and typed over.
        xdo({"key", "shift+Tab", "shift+Tab"});
        xdo({"type", "--delay", "20", "page"});
        typed = shows(GetDlgItem(d, edt1), "page");
        RECT rc{};
        GetClientRect(GetDlgItem(d, IDOK), &rc);
        clickOn(GetDlgItem(d, IDOK), POINT{rc.right / 2, rc.bottom / 2});
    });
    CFileDialog save(FALSE, "tif", "D:\\new", OFN_OVERWRITEPROMPT, "传真 (*.tif)|*.tif||");
    const int result = save.DoModal();
    user.join();
    vplat::setDriveRootForTesting('D', "");
    ASSERT_TRUE(found);
    EXPECT_TRUE(inFolder);
    EXPECT_TRUE(typed);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(save.GetPathName(), "D:\\faxes\\page.tif");
    EXPECT_EQ(watch.any(), nullptr);
}

}  // namespace
