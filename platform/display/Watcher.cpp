// The window side: hears the window layer, tells the X side what its
// top-level windows look like, and composes their changed pixels on their
// own threads when those go idle.
#include <algorithm>
#include <map>
#include <mutex>

#include "platform/display/Internal.h"
#include "platform/user/Observer.h"
#include "platform/win32/Gbk.h"

namespace vplat::display {

namespace {

// Past this many separate areas a window's changes merge into one box.
constexpr size_t kMaxAreas = 8;

// What one top-level window still has to compose, and the thread that must do it.
struct Dirty {
    DWORD thread = 0;
    std::vector<RECT> areas;  // client coordinates of the top-level window
};

bool isTopLevel(HWND hwnd) {
    return hwnd && !(GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD);
}

// May run on a thread other than the window's; the icon then stays empty in the result.
WindowSpec specOf(HWND hwnd, bool onOwnThread) {
    WindowSpec spec;
    spec.handle = handleValue(hwnd);
    spec.owner = handleValue(GetWindow(hwnd, GW_OWNER));
    const auto style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
    spec.visible = (style & WS_VISIBLE) != 0;
    spec.minimised = (style & WS_MINIMIZE) != 0;
    spec.maximised = (style & WS_MAXIMIZE) != 0;
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so both must be set; a window with a
    // plain border is not framed.
    spec.framed = (style & WS_CAPTION) == WS_CAPTION;
    spec.floating = !spec.framed && (style & WS_POPUP) &&
                    (GetWindowLongA(hwnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    spec.enabled = !(style & WS_DISABLED);
    // Deduced from the owner being disabled, as it is while a modal dialog is open.
    spec.modal = spec.owner && !IsWindowEnabled(handleFromValue(spec.owner));
    char title[512] = {};
    GetWindowTextA(hwnd, title, sizeof title);
    spec.titleUtf8 = gbkToUtf8(title);
    RECT rc{};
    GetClientRect(hwnd, &rc);
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    // The client rectangle starts at 0, 0, so its right and bottom are the size: 300 by 200 at 50,
    // 80 gives 50, 80, 350, 280.
    spec.client = RECT{origin.x, origin.y, origin.x + rc.right, origin.y + rc.bottom};
    // Asking for the icon is a message: only on the window's own thread.
    if (onOwnThread) {
        // Sent to another thread's window, this would block until that thread answered.
        auto icon = reinterpret_cast<HICON>(SendMessageA(hwnd, WM_GETICON, ICON_BIG, 0));
        int w = 0;
        int h = 0;
        const uint32_t* px = nullptr;
        if (icon && iconInfo(icon, &w, &h, &px)) {
            spec.iconWidth = w;
            spec.iconHeight = h;
            spec.icon.assign(px, px + static_cast<size_t>(w) * h);
        }
    }
    return spec;
}

// This mutex guards the table alone; the pixels of a frame are guarded by the frame's own mutex.
struct Frames {
    std::mutex mutex;
    std::map<uint32_t, std::shared_ptr<Frame>> byHandle;
};

Frames& frames() {
    static Frames* f = new Frames;
    return *f;
}

// Frame locked. The frame takes the client size; what it held stays at
// the top left.
void fitFrame(Frame& f, int width, int height) {
    if (f.width == width && f.height == height)
        return;
    FrameBuffer fresh(static_cast<size_t>(width) * height);
    // Copied row by row because the row length changes: from 100 by 50 to 80 by 60, 50 rows of 80
    // pixels are kept. A frame with no pixels yet copies nothing.
    for (int y = 0; f.pixels && y < std::min(height, f.height); ++y)
        std::copy_n(f.pixels.data() + static_cast<ptrdiff_t>(y) * f.width, std::min(width, f.width),
                    fresh.data() + static_cast<ptrdiff_t>(y) * width);
    f.pixels = std::move(fresh);
    f.width = width;
    f.height = height;
    // Goes up with each replaced buffer, and stays put when the size is unchanged.
    ++f.generation;
}

// Collects changed areas in m_dirty, from whatever thread reports them, and composes them on the
// window's own thread in presentMine. What the X side must know goes through onXThread.
class Watcher final : public WindowObserver {
  public:
    void windowShown(HWND hwnd) override { changed(hwnd, true); }
    void windowMoved(HWND hwnd) override { changed(hwnd, true); }
    // The description is sent again without marking pixels; a child window has none to send.
    void windowChanged(HWND hwnd) override {
        if (isTopLevel(hwnd))
            tell(hwnd, false);
    }
    void windowDestroying(HWND hwnd) override {
        const uint32_t h = handleValue(hwnd);
        // A handle that is no longer a window cannot be asked for its style, so it is treated as
        // top-level. Erasing an unknown handle from the tables does nothing.
        if (!IsWindow(hwnd) || isTopLevel(hwnd)) {
            {
                std::lock_guard<std::mutex> g(m_mutex);
                m_dirty.erase(h);
            }
            dropFrame(h);
            onXThread([h] { xDestroyWindow(h); });
            return;
        }
        // The top-level must be composed again where the child was.
        markAll(GetAncestor(hwnd, GA_ROOT));
    }
    void pixelsChanged(HWND hwnd, const RECT& area) override {
        HWND root = GetAncestor(hwnd, GA_ROOT);
        if (!root || !IsWindowVisible(hwnd))
            return;
        POINT corners[2] = {{area.left, area.top}, {area.right, area.bottom}};
        // Frames exist for top-level windows, so a child's area is moved into the root's
        // coordinates: 5, 5, 15, 10 in a child at 20, 30 becomes 25, 35, 35, 40.
        if (root != hwnd)
            MapWindowPoints(hwnd, root, corners, 2);
        mark(root, RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y});
    }
    void cursorChanged(HCURSOR cursor) override {
        onXThread([cursor] { xSetCursor(cursor); });
    }
    void windowActivated(HWND hwnd) override {
        const uint32_t h = handleValue(hwnd);
        onXThread([h] { xActivate(h); });
    }
    void threadIdle() override { presentMine(); }

    // The calling thread's windows: compose what changed and hand it over.
    void presentMine() {
        const DWORD me = GetCurrentThreadId();
        std::vector<std::pair<uint32_t, std::vector<RECT>>> work;
        {
            // Held just while the areas are taken out. present may call mark, which locks the same
            // mutex, so composing under it would deadlock.
            std::lock_guard<std::mutex> g(m_mutex);
            for (auto it = m_dirty.begin(); it != m_dirty.end();) {
                if (it->second.thread != me) {
                    ++it;
                    continue;
                }
                work.emplace_back(it->first, std::move(it->second.areas));
                // Changes reported while composing start a new entry and wait for the next round.
                it = m_dirty.erase(it);
            }
        }
        for (auto& [h, areas] : work)
            for (const RECT& a : areas) present(handleFromValue(h), a);
    }

  private:
    void changed(HWND hwnd, bool repaint) {
        if (isTopLevel(hwnd)) {
            tell(hwnd, repaint);
            return;
        }
        // A child shown, hidden or moved changes what its top-level shows.
        if (repaint)
            markAll(GetAncestor(hwnd, GA_ROOT));
    }

    void tell(HWND hwnd, bool repaint) {
        // specOf may ask for the icon only when the caller is the window's own thread.
        const bool own = GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId();
        auto spec = std::make_shared<WindowSpec>(specOf(hwnd, own));
        const bool visible = spec->visible && !spec->minimised;
        onXThread([spec] { xUpdateWindow(*spec); });
        // A hidden or minimised window has nothing to compose; showing it again marks it in full.
        if (visible && repaint)
            markAll(hwnd);
    }

    void markAll(HWND root) {
        RECT rc{};
        if (root && GetClientRect(root, &rc))
            mark(root, rc);
    }

    void mark(HWND root, const RECT& area) {
        if (IsRectEmpty(&area))
            return;
        // Zero means that the window is gone.
        const DWORD thread = GetWindowThreadProcessId(root, nullptr);
        if (!thread)
            return;
        {
            std::lock_guard<std::mutex> g(m_mutex);
            Dirty& d = m_dirty[handleValue(root)];
            d.thread = thread;
            d.areas.push_back(area);
            // The ninth area turns the list into one box: 0, 0, 10, 10 and 90, 90, 100, 100 are
            // covered by 0, 0, 100, 100. More is repainted, but the list stays short. UnionRect
            // ignores the empty starting box.
            if (d.areas.size() > kMaxAreas) {
                RECT box{};
                for (const RECT& r : d.areas) UnionRect(&box, &box, &r);
                d.areas.assign(1, box);
            }
        }
        // Another thread may be asleep waiting for messages and must wake to reach its idle call;
        // the calling thread gets there by itself.
        if (thread != GetCurrentThreadId())
            wakeWindowThread(root);
    }

    void present(HWND root, RECT area) {
        RECT client{};
        // Checked anew, since the window may have been hidden or made smaller after the area was
        // marked. Clipping to the client area keeps the writes below inside the frame.
        if (!IsWindowVisible(root) || IsIconic(root) || !GetClientRect(root, &client) ||
            IsRectEmpty(&client) || !IntersectRect(&area, &area, &client))
            return;
        const uint32_t h = handleValue(root);
        std::shared_ptr<Frame> frame = frameOf(h, true);
        {
            std::unique_lock<std::mutex> lk(frame->mutex, std::try_to_lock);
            if (!lk) {
                // The X side draws from it now and wakes this thread after.
                frame->refused = true;
                // presentMine has already taken this area out of m_dirty, so without marking it
                // again the change would be lost.
                mark(root, area);
                return;
            }
            fitFrame(*frame, client.right, client.bottom);
            // The first pixel of the area: in a frame 300 wide, top 10 and left 20 give index
            // 3020. Rows stay frame->width apart.
            uint32_t* at =
                frame->pixels.data() + static_cast<ptrdiff_t>(area.top) * frame->width + area.left;
            if (!composeWindow(root, area, at, frame->width))
                return;
        }
        // Sent after the frame's lock is released, so that this thread does not hold up the X
        // side's drawing.
        onXThread([h, area] { xDamage(h, area); });
    }

    std::mutex m_mutex;
    std::map<uint32_t, Dirty> m_dirty;
};

Watcher& watcher() {
    static Watcher* w = new Watcher;
    return *w;
}

}  // namespace

// With make false, an unknown handle gives null. A caller's pointer stays valid after dropFrame,
// which removes just the table's share.
std::shared_ptr<Frame> frameOf(uint32_t handle, bool make) {
    Frames& f = frames();
    std::lock_guard<std::mutex> g(f.mutex);
    auto it = f.byHandle.find(handle);
    if (it != f.byHandle.end())
        return it->second;
    if (!make)
        return nullptr;
    auto frame = std::make_shared<Frame>();
    f.byHandle[handle] = frame;
    return frame;
}

void dropFrame(uint32_t handle) {
    Frames& f = frames();
    std::lock_guard<std::mutex> g(f.mutex);
    f.byHandle.erase(handle);
}

void startWatching() {
    addWindowObserver(&watcher());
}

// Does the work of threadIdle at once, for a thread that cannot wait until it is idle.
void presentCallingThread() {
    watcher().presentMine();
}

}  // namespace vplat::display
