/*
 * Returns a replacement counter's result when one is set, and otherwise opens the file with Zentu
 * and counts.
 */
#include "client/shell/ImagePageCount.h"

#include <mutex>

#include "imaging/zentu/Zentu.h"
#include "platform/win32/GlobalMemory.h"

namespace {

constexpr int kMaxPages = 100;

std::mutex g_counterMutex;
PageCounter g_counter;

int countWithZentu(const char* path) {
    ImageFileInfo info{};
    DibHandle pages[kMaxPages] = {};
    const int n = ZTUOpenImageFile(path, &info, pages, kMaxPages);
    // A negative n skips the loop; the second bound keeps i inside the array should n exceed 100.
    for (int i = 0; i < n && i < kMaxPages; ++i) {
        if (pages[i])
            GlobalFree(pages[i]);
    }
    return n < 0 ? 0 : n;
}

}  // namespace

int GetImagePageCount(const char* path) {
    PageCounter counter;
    {
        // The lock covers only the copy, so a running counter may call setPageCounterForTesting
        // without deadlock.
        std::lock_guard<std::mutex> guard(g_counterMutex);
        counter = g_counter;
    }
    if (counter)
        return counter(path ? path : "");
    return countWithZentu(path ? path : "");
}

void setPageCounterForTesting(PageCounter counter) {
    std::lock_guard<std::mutex> guard(g_counterMutex);
    g_counter = std::move(counter);
}
