// A thread's last few look-ups of windows, by the handle's low bits, each good
// while the table it came from is unchanged: the table bumps its generation
// under its lock at every change. For the layers over this one.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/win32/Types.h"

namespace vplat {

// Meant as a thread_local of the file that owns the table, in the static
// block (`[[gnu::tls_model("initial-exec")]]`): zero-initialised, so an
// access runs no guard and is one load.
template <class Value, size_t Slots>
class RecentLookups {
    static_assert(Slots > 0 && (Slots & (Slots - 1)) == 0, "Slots is a power of two");

  public:
    // True with *outValue set when hwnd was remembered under the table's
    // present generation; the generation is read only on a matching handle.
    bool find(HWND hwnd, const std::atomic<uint64_t>& generation, Value* outValue) const {
        const Entry& e = slot(hwnd);
        if (!hwnd || e.hwnd != hwnd || e.generation != generation.load(std::memory_order_acquire))
            return false;
        *outValue = e.value;
        return true;
    }

    // Called under the table's lock, so that no change comes between the
    // look-up and the generation it is filed under.
    void remember(HWND hwnd, Value value, const std::atomic<uint64_t>& generation) {
        slot(hwnd) = Entry{hwnd, value, generation.load(std::memory_order_relaxed)};
    }

  private:
    struct Entry {
        HWND hwnd;
        Value value;
        uint64_t generation;
    };

    static size_t index(HWND hwnd) { return reinterpret_cast<uintptr_t>(hwnd) & (Slots - 1); }
    const Entry& slot(HWND hwnd) const { return entries_[index(hwnd)]; }
    Entry& slot(HWND hwnd) { return entries_[index(hwnd)]; }

    std::array<Entry, Slots> entries_;
};

}  // namespace vplat
