// Losing the display ends the program as the end of the user's session
// does: each top-level window is asked and then told, and the process ends.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "platform/display/Internal.h"

namespace vplat::display {

namespace {

// Real time, not the layer's clock: a window thread that never answers must
// not keep a program without a display alive.
constexpr auto kAnswerBound = std::chrono::seconds(10);

std::vector<HWND> topLevelWindows() {
    std::vector<HWND> list;
    EnumWindows(
        [](HWND h, LPARAM p) {
            reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&list));
    return list;
}

}  // namespace

void endSession() {
    std::fprintf(stderr, "velmora: the display connection is lost; ending the session\n");
    std::thread([] {
        std::this_thread::sleep_for(kAnswerBound);
        std::fflush(nullptr);
        ::_exit(0);
    }).detach();
    // The session ends whatever the windows answer; they are asked first as
    // the platform asks them.
    const std::vector<HWND> windows = topLevelWindows();
    for (HWND h : windows)
        if (IsWindow(h))
            SendMessageA(h, WM_QUERYENDSESSION, 0, 0);
    for (HWND h : windows)
        if (IsWindow(h))
            SendMessageA(h, WM_ENDSESSION, TRUE, 0);
    std::fflush(nullptr);
    ::_exit(0);
}

}  // namespace vplat::display
