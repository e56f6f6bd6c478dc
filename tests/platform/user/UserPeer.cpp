// The second process of the cross-process tests.
//   user_peer serve <runtime base> <title>   a top-level window that reports
//       on stdout what reaches it: "ready <handle>", "user <wParam>",
//       "got <wParam> <lParam>"; the broadcast with wParam 99 ends it.
//   user_peer refused <socket path>          as the user nobody, tries to
//       broadcast to the socket; exit 0 when refused, 1 when taken.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/user/CrossProcess.h"
#include "platform/user/User.h"

namespace {

UINT g_broadcast = 0;

LRESULT peerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == g_broadcast) {
        std::printf("got %lu %ld\n", static_cast<unsigned long>(wp), static_cast<long>(lp));
        std::fflush(stdout);
        if (wp == 99)
            PostQuitMessage(0);
        return 0;
    }
    if (msg == WM_USER + 5) {
        std::printf("user %lu\n", static_cast<unsigned long>(wp));
        std::fflush(stdout);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "serve") == 0) {
        vplat::setRuntimeBaseForTesting(argv[2]);
        g_broadcast = RegisterWindowMessageA("VELMORA");
        WNDCLASSA wc{};
        wc.lpfnWndProc = peerProc;
        wc.lpszClassName = "PeerWindow";
        RegisterClassA(&wc);
        HWND w = CreateWindowExA(0, "PeerWindow", argv[3], WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                                 nullptr, nullptr, nullptr, nullptr);
        if (!w)
            return 2;
        std::printf("ready %u\n", vplat::handleValue(w));
        std::fflush(stdout);
        return vplat::runMessageLoop();
    }
    if (argc == 3 && std::strcmp(argv[1], "refused") == 0) {
        const gid_t nobodyGid = 65534;
        const uid_t nobody = 65534;
        if (::setgid(nobodyGid) != 0 || ::setuid(nobody) != 0)
            return 3;
        return vplat::broadcastToSocketForTesting(argv[2], "VELMORA", 5, 0) ? 1 : 0;
    }
    return 2;
}
