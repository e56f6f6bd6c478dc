/*
 * Checks that looking up a window handle follows attaching and detaching at once, on the thread
 * that does it and on a second one.
 */
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "platform/mfc/Mfc.h"

namespace {

// Each thread finds the object attached to a handle now, however often it
// looked the handle up before.
TEST(HandleMapTest, AHandleFindsTheObjectAttachedToItNowOnEveryThread) {
    CWnd first;
    ASSERT_TRUE(first.CreateEx(0, AfxRegisterWndClass(0), "window", WS_OVERLAPPEDWINDOW, 0, 0, 100,
                               100, nullptr, nullptr));
    const HWND h = first.m_hWnd;
    EXPECT_EQ(CWnd::FromHandlePermanent(h), &first);
    // Asked twice so that a remembered result, if any, is in place before Detach.
    EXPECT_EQ(CWnd::FromHandlePermanent(h), &first);
    EXPECT_EQ(first.Detach(), h);
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
    CWnd second;
    ASSERT_TRUE(second.Attach(h));
    EXPECT_EQ(CWnd::FromHandlePermanent(h), &second);

    std::promise<CWnd*> seenBefore, seenAfter;
    std::promise<void> detached;
    std::thread other([&] {
        seenBefore.set_value(CWnd::FromHandlePermanent(h));
        // Waits until the main thread has detached, so the second lookup surely comes after the
        // change.
        detached.get_future().wait();
        seenAfter.set_value(CWnd::FromHandlePermanent(h));
    });
    EXPECT_EQ(seenBefore.get_future().get(), &second);
    second.Detach();
    detached.set_value();
    EXPECT_EQ(seenAfter.get_future().get(), nullptr);
    other.join();
    // No object owns the handle now, so it is destroyed directly.
    EXPECT_TRUE(::DestroyWindow(h));
}

}  // namespace
