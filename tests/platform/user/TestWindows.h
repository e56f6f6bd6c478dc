// Windows for the tests: a class whose procedure records what reaches each
// window and hands it to a handler the test gives.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/user/User.h"

namespace testwin {

using Handler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

struct Seen {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

struct Registry {
    std::mutex mutex;
    std::map<HWND, Handler> handlers;
    std::vector<Seen> seen;
};

inline Registry& registry() {
    static Registry r;
    return r;
}

inline LRESULT CALLBACK_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Handler h;
    {
        auto& r = registry();
        std::lock_guard<std::mutex> g(r.mutex);
        r.seen.push_back(Seen{hwnd, msg, wp, lp});
        if (auto it = r.handlers.find(hwnd); it != r.handlers.end())
            h = it->second;
    }
    if (h)
        if (auto res = h(hwnd, msg, wp, lp))
            return *res;
    return DefWindowProcA(hwnd, msg, wp, lp);
}

inline const char* className() {
    static bool once = [] {
        WNDCLASSA wc{};
        wc.lpfnWndProc = CALLBACK_proc;
        wc.lpszClassName = "TestWindow";
        RegisterClassA(&wc);
        return true;
    }();
    (void)once;
    return "TestWindow";
}

// Handlers are keyed by handle, so the handler given here starts with the
// messages after creation; creation messages go to DefWindowProc.
inline HWND make(const char* title, Handler h = {}, DWORD style = WS_OVERLAPPEDWINDOW,
                 HWND parent = nullptr, int id = 0) {
    HWND hwnd =
        CreateWindowExA(0, className(), title, style, 10, 10, 300, 200, parent,
                        reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
    if (hwnd && h) {
        auto& r = registry();
        std::lock_guard<std::mutex> g(r.mutex);
        r.handlers[hwnd] = std::move(h);
    }
    return hwnd;
}

inline void setHandler(HWND hwnd, Handler h) {
    auto& r = registry();
    std::lock_guard<std::mutex> g(r.mutex);
    r.handlers[hwnd] = std::move(h);
}

// Messages of one kind that reached a window.
inline std::vector<Seen> seen(HWND hwnd, UINT msg) {
    auto& r = registry();
    std::lock_guard<std::mutex> g(r.mutex);
    std::vector<Seen> out;
    for (const Seen& s : r.seen)
        if (s.hwnd == hwnd && s.msg == msg)
            out.push_back(s);
    return out;
}

inline std::vector<UINT> sequence(HWND hwnd) {
    auto& r = registry();
    std::lock_guard<std::mutex> g(r.mutex);
    std::vector<UINT> out;
    for (const Seen& s : r.seen)
        if (s.hwnd == hwnd)
            out.push_back(s.msg);
    return out;
}

}  // namespace testwin
