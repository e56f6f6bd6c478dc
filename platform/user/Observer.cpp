// Observers of the window layer and the calls run on a window's thread.
#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "platform/user/Observers.h"
#include "platform/user/State.h"

using namespace vplat::user;

namespace {

// any tells whether list is non-empty; it changes under mutex together with list, so observed()
// can answer without the lock.
struct Registry {
    std::mutex mutex;
    std::vector<vplat::WindowObserver*> list;
    std::atomic<bool> any{false};
};

Registry& registry() {
    // Allocated once and not freed, so observers can still be removed by static destructors at
    // exit.
    static Registry* r = new Registry;
    return *r;
}

}  // namespace

namespace vplat::user {

bool observed() {
    return registry().any.load(std::memory_order_acquire);
}

void forEachObserver(const std::function<void(WindowObserver&)>& f) {
    if (!observed())
        return;
    std::vector<WindowObserver*> list;
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> g(r.mutex);
        // The calls go to a copy taken under the lock, so an observer may add or remove observers
        // from inside its call without deadlock or a broken loop.
        list = r.list;
    }
    for (WindowObserver* o : list) f(*o);
}

}  // namespace vplat::user

void vplat::addWindowObserver(WindowObserver* observer) {
    Registry& r = registry();
    std::lock_guard<std::mutex> g(r.mutex);
    // A pointer already registered is not added again, so one removal is enough.
    if (std::find(r.list.begin(), r.list.end(), observer) == r.list.end())
        r.list.push_back(observer);
    r.any = true;
}

void vplat::removeWindowObserver(WindowObserver* observer) {
    Registry& r = registry();
    std::lock_guard<std::mutex> g(r.mutex);
    std::erase(r.list, observer);
    r.any = !r.list.empty();
}

bool vplat::runOnWindowThread(HWND hwnd, std::function<void()> call) {
    State& s = state();
    std::lock_guard<std::mutex> g(s.mutex);
    Window* w = find(s, hwnd);
    // A queue that is no longer alive is refused like a dead window; check and push share one
    // lock.
    if (!w || !w->queue->alive)
        return false;
    w->queue->calls.push_back(std::move(call));
    w->queue->wake();
    return true;
}

void vplat::wakeWindowThread(HWND hwnd) {
    State& s = state();
    std::lock_guard<std::mutex> g(s.mutex);
    if (Window* w = find(s, hwnd))
        w->queue->wake();
}
