// A small program of the display's tests: shows a window on the display it
// is given, says "ready" on its standard output, and runs its loop. It
// writes what the end of the session told it into the file named by its
// argument.
#include <cstdio>
#include <string>

#include "platform/display/Display.h"

namespace {

std::string g_log;

void note(const char* what) {
    if (FILE* f = std::fopen(g_log.c_str(), "a")) {
        std::fprintf(f, "%s\n", what);
        std::fclose(f);
    }
}

LRESULT peerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_QUERYENDSESSION:
            note("query");
            return TRUE;
        case WM_ENDSESSION:
            note(wParam ? "end" : "end refused");
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    g_log = argv[1];
    if (!vplat::display::start())
        return 3;
    WNDCLASSA wc{};
    wc.lpfnWndProc = peerProc;
    wc.lpszClassName = "DisplayPeer";
    RegisterClassA(&wc);
    HWND hwnd = CreateWindowExA(0, "DisplayPeer", "peer", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10,
                                200, 100, nullptr, nullptr, nullptr, nullptr);
    vplat::pumpUntilIdle();
    vplat::display::syncForTesting();
    if (!vplat::display::xWindowForTesting(hwnd))
        return 4;
    std::printf("ready\n");
    std::fflush(stdout);
    return vplat::runMessageLoop();
}
