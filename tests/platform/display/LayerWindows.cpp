/*
 * Lets a test thread find windows that another thread makes and runs, and compare their pixels
 * with the screen. ClassWatch is told of created and destroyed windows and keeps the handles of
 * one class under a mutex; awaitShown polls it until a window is viewable. showsItsPixels has the
 * window's own thread compose the picture and compares it with a screenshot. The waits give up
 * after a bounded time, so a missing window becomes a failed check and not a hang.
 */
#include "tests/platform/display/LayerWindows.h"

#include <future>
#include <memory>
#include <thread>

namespace displaytest {

// Windows made before this registration are not known to the watch, so it must exist before the
// call that opens them.
ClassWatch::ClassWatch(const char* cls) : m_cls(cls) {
    vplat::addWindowObserver(this);
}

ClassWatch::~ClassWatch() {
    vplat::removeWindowObserver(this);
}

void ClassWatch::windowCreated(HWND h) {
    char cls[64] = {};
    GetClassNameA(h, cls, sizeof cls);
    std::lock_guard<std::mutex> g(m_mutex);
    if (m_cls != cls)
        return;
    // The live set loses a window when it is destroyed, while the made list keeps it, so the index
    // given to made() stays valid.
    m_live.insert(h);
    m_made.push_back(h);
}

void ClassWatch::windowDestroying(HWND h) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_live.erase(h);
}

HWND ClassWatch::any() {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_live.empty() ? nullptr : *m_live.begin();
}

size_t ClassWatch::live() {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_live.size();
}

HWND ClassWatch::made(size_t n) {
    std::lock_guard<std::mutex> g(m_mutex);
    return n < m_made.size() ? m_made[n] : nullptr;
}

HWND awaitShown(ClassWatch& watch, size_t n) {
    // Up to 3000 tries with pauses of 2 ms, so about 6 seconds before giving up.
    for (int i = 0; i < 3000; ++i) {
        HWND h = watch.made(n);
        const unsigned long xid = h ? vplat::display::xWindowForTesting(h) : 0;
        if (xid && mapState(xid) == MapState::Viewable)
            return h;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return nullptr;
}

std::vector<uint32_t> composed(HWND hwnd) {
    RECT rc{};
    GetClientRect(hwnd, &rc);
    std::vector<uint32_t> px(size_t(rc.right) * rc.bottom);
    EXPECT_TRUE(vplat::composeWindow(hwnd, rc, px.data(), rc.right));
    // Clears the top byte, so that pixels compare by colour alone.
    for (uint32_t& p : px) p &= 0xFFFFFF;
    return px;
}

namespace {

// Composed on the window's own thread (the only one that may), from
// another; empty when that thread does not come to it.
std::vector<uint32_t> composedOnItsThread(HWND hwnd) {
    // Shared with the queued task, which may still run after the wait below has given up; a
    // promise on this stack would be gone by then.
    auto result = std::make_shared<std::promise<std::vector<uint32_t>>>();
    std::future<std::vector<uint32_t>> pixels = result->get_future();
    // The window may be destroyed before its thread reaches the task, so it is checked there and
    // an empty result stands for a lost window.
    if (!vplat::runOnWindowThread(hwnd, [hwnd, result] {
            result->set_value(IsWindow(hwnd) ? composed(hwnd) : std::vector<uint32_t>{});
        }))
        return {};
    if (pixels.wait_for(std::chrono::seconds(5)) != std::future_status::ready)
        return {};
    return pixels.get();
}

}  // namespace

bool showsItsPixels(HWND hwnd) {
    // Presented when its thread goes idle: only the settled picture counts.
    const unsigned long xid = vplat::display::xWindowForTesting(hwnd);
    // Layer and screen are both taken anew on each try, since either may change between tries; an
    // empty layer never counts as a match.
    for (int i = 0; i < 500; ++i) {
        const std::vector<uint32_t> layer = composedOnItsThread(hwnd);
        Screenshot shot;
        if (!layer.empty() && screenshot(server().display(), xid, &shot) && shot.pixels == layer)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

void clickAt(HWND hwnd, POINT client) {
    const auto p = at(hwnd, client);
    xdo({"mousemove", "--sync", p[0], p[1], "click", "1"});
}

}  // namespace displaytest
