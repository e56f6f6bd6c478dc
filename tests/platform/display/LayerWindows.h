// The display's own windows (menus, message boxes) as a test finds and
// checks them from a thread of its own while the window's thread runs them.
#pragma once

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/user/Observer.h"
#include "tests/platform/display/DisplayFixture.h"

namespace displaytest {

inline constexpr char kMenuClass[] = "VelmoraPopupMenu";
inline constexpr char kBoxClass[] = "VelmoraMessageBox";

// The live windows of a class made by this process, in the order made
// (FindWindow would also find those of the other test processes).
class ClassWatch : public vplat::WindowObserver {
  public:
    explicit ClassWatch(const char* cls);
    ~ClassWatch() override;
    void windowCreated(HWND h) override;
    void windowDestroying(HWND h) override;
    // The first live one; nullptr when none.
    HWND any();
    size_t live();
    // The n-th made (from 0), whether it still lives or not.
    HWND made(size_t n);

  private:
    std::string m_cls;
    std::mutex m_mutex;
    std::set<HWND> m_live;
    std::vector<HWND> m_made;
};

// Any thread but the window's: waits until the n-th window of the watch is
// made and on the screen; nullptr when it never is.
HWND awaitShown(ClassWatch& watch, size_t n = 0);
// The client pixels of a window as its layer composes them (0x00RRGGBB),
// on the calling thread, which must own the window.
std::vector<uint32_t> composed(HWND hwnd);
// Whether the screen comes to show the window's composed pixels; from
// another thread than the window's.
bool showsItsPixels(HWND hwnd);
// Moves the pointer to the client point of the window and clicks.
void clickAt(HWND hwnd, POINT client);

}  // namespace displaytest
