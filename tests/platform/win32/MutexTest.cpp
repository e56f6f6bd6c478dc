/*
 * Exercises named and unnamed mutexes between threads of this process and between this process and
 * a child. The child reports the last error of its own creation through a ready file, which tells
 * the test both that the mutex exists and who came first. Timed waits run on a manual clock, so no
 * test sleeps for the full time. Ownership belongs to a thread, which is why several checks run in
 * short-lived threads.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "platform/win32/Clock.h"
#include "platform/win32/LastError.h"
#include "platform/win32/Mutex.h"
#include "platform/win32/Paths.h"
#include "platform/win32/Process.h"
#include "tests/platform/win32/ChildProgram.h"
#include "tests/platform/win32/TempRoot.h"

namespace {

namespace fs = std::filesystem;

// The single-instance name of the client: commas, blanks and all.
const char kName[] = "0x7c41d9a3, 0x52e8, 0x4b1f, 0x93, 0x6a, 0x0, 0xc7, 0x18, 0xe2, 0x5d, 0xb4";

// Starts the child holding the mutex and waits until it holds it.
HANDLE startHolder(const TempRoot& root, const char* name, bool own, DWORD* childError) {
    const fs::path ready = fs::path(root.os()) / "ready";
    // A file left by an earlier child under the same root would end the wait before the new child
    // holds the mutex.
    fs::remove(ready);
    std::vector<std::string> args{"mutex", root.os(), name, vplat::systemPath(ready.string())};
    if (own)
        args.push_back("own");
    HANDLE h = vplat::createProcess(childProgram(), args);
    // On this path childError keeps the caller's value, so its later check fails instead of
    // reading a made-up result.
    if (!h || !awaitFile(ready))
        return h;
    *childError = static_cast<DWORD>(std::stoul(readFileBytes(ready)));
    return h;
}

void endProcess(HANDLE h) {
    TerminateProcess(h, 1);
    // Termination need not be complete when the call returns; waiting makes sure the process has
    // ended before the test looks at the mutex again.
    WaitForSingleObject(h, INFINITE);
    CloseHandle(h);
}

TEST(MutexTest, SecondProcessFindsTheMutexHeld) {
    TempRoot root;
    DWORD childError = 12345;
    HANDLE child = startHolder(root, kName, false, &childError);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(childError, static_cast<DWORD>(ERROR_SUCCESS));  // the child was first

    HANDLE m = CreateMutexA(nullptr, FALSE, kName);
    ASSERT_NE(m, nullptr);
    // CreateMutexA succeeds for an existing name as well; the last error alone tells the two cases
    // apart, so it is read before another call can change it.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_TRUE(CloseHandle(m));

    // The system drops the child's hold when it ends, without any clean-up.
    endProcess(child);
    m = CreateMutexA(nullptr, FALSE, kName);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));

    // Now this process holds it and a child finds it held.
    child = startHolder(root, kName, false, &childError);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(childError, static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    endProcess(child);
    CloseHandle(m);
}

TEST(MutexTest, HandlesInOneProcessShareTheObject) {
    TempRoot root;
    HANDLE a = CreateMutexA(nullptr, TRUE, "Local\\one");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    HANDLE b = CreateMutexA(nullptr, FALSE, "Local\\one");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    HANDLE other = CreateMutexA(nullptr, FALSE, "Local\\ONE");  // names keep their case
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));

    // The owner takes it again through the other handle; it counts.
    EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_OBJECT_0);
    DWORD fromThread = 0;
    // A wait from the main thread would succeed, as it already owns the mutex; another thread has
    // to be refused.
    std::thread([&] { fromThread = WaitForSingleObject(a, 0); }).join();
    EXPECT_EQ(fromThread, WAIT_TIMEOUT);
    // The creation and the wait through b make a count of 2. This release leaves 1, so the thread
    // below still times out; the one through b leaves 0, and a third is refused.
    EXPECT_TRUE(ReleaseMutex(a));
    std::thread([&] { fromThread = WaitForSingleObject(a, 0); }).join();
    EXPECT_EQ(fromThread, WAIT_TIMEOUT);
    EXPECT_TRUE(ReleaseMutex(b));
    EXPECT_FALSE(ReleaseMutex(a));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));

    BOOL released = TRUE;
    std::thread([&] {
        fromThread = WaitForSingleObject(b, 0);
        released = ReleaseMutex(b);
    }).join();
    EXPECT_EQ(fromThread, WAIT_OBJECT_0);
    EXPECT_TRUE(released);
    for (HANDLE h : {a, b, other}) EXPECT_TRUE(CloseHandle(h));
    // Once its last handle is closed the name is free, so this creation counts as the first.
    HANDLE again = CreateMutexA(nullptr, FALSE, "Local\\one");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    CloseHandle(again);
}

TEST(MutexTest, WaitForAnOwnedMutexTimesOutOnTheClock) {
    TempRoot root;
    vplat::ScopedManualClock clock;
    HANDLE m = CreateMutexA(nullptr, TRUE, nullptr);  // unnamed: this process only
    ASSERT_NE(m, nullptr);
    DWORD result = 0;
    std::thread waiter([&] { result = WaitForSingleObject(m, 30000); });
    // The clock may move only after the thread is waiting; moved earlier, the 30000 ms would be
    // counted from the later time and the wait would not end.
    ASSERT_TRUE(clock->awaitWaiters(1));
    clock->advance(30000);
    waiter.join();
    EXPECT_EQ(result, WAIT_TIMEOUT);

    std::thread second([&] {
        result = WaitForSingleObject(m, INFINITE);
        // The waiting thread now owns the mutex and has to release it itself, before it ends.
        ReleaseMutex(m);
    });
    ASSERT_TRUE(clock->awaitWaiters(1));
    EXPECT_TRUE(ReleaseMutex(m));
    second.join();
    EXPECT_EQ(result, WAIT_OBJECT_0);
    CloseHandle(m);
}

TEST(MutexTest, OwnershipHoldsAcrossProcesses) {
    TempRoot root;
    DWORD childError = 12345;
    HANDLE child = startHolder(root, "owned", true, &childError);
    ASSERT_NE(child, nullptr);
    ASSERT_EQ(childError, static_cast<DWORD>(ERROR_SUCCESS));
    HANDLE m = CreateMutexA(nullptr, TRUE, "owned");  // exists: not made the owner
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // The child is the owner, so a poll from here times out and a release from here is refused.
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_TIMEOUT);
    EXPECT_FALSE(ReleaseMutex(m));
    endProcess(child);
    // The killed child released nothing; its end alone lets this wait take the mutex, and the
    // release below succeeds because this thread is now the owner.
    EXPECT_EQ(WaitForSingleObject(m, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(m));
    CloseHandle(m);
}

}  // namespace
