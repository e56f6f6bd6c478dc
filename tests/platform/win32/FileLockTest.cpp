// Opening a file named from outside: regular files only, links not followed,
// and nothing that could block the caller.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <string>

#include "platform/win32/FileLock.h"
#include "platform/win32/FileSystem.h"
#include "tests/support/TempFolder.h"

namespace {

// Each open runs on another thread with a limit of 5 s, because opening a FIFO for reading
// normally blocks until a writer comes. A wrong implementation then shows as a failure and not as
// a hung test.
TEST(OpenRegularFileTest, RefusesWhatIsNotARegularFileWithoutWaiting) {
    testsupport::TempFolder dir;
    std::ofstream(dir.file("plain")) << "x";
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    // The link leads to a regular file that opens under its own name, so a refusal can come only
    // from the link itself.
    ASSERT_EQ(::symlink(dir.file("plain").c_str(), dir.file("link").c_str()), 0);
    struct Case {
        const char* name;
        const char* mode;
        bool opens;
    } cases[] = {
        {"plain", "rb", true},  {"plain", "r+b", true}, {"fifo", "rb", false},
        {"fifo", "r+b", false}, {"link", "rb", false},  {"link", "r+b", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.mode);
        const std::string path = dir.file(c.name);
        auto opened = std::async(std::launch::async, [&] {
            FILE* f = vplat::openRegularFile(path, c.mode);
            if (f)
                std::fclose(f);
            return f != nullptr;
        });
        if (opened.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            // Opening the write end releases the blocked reader; without it, get() below would
            // wait for ever.
            ADD_FAILURE() << "the open waits for a writer";
            ::close(::open(path.c_str(), O_WRONLY));  // lets it go
        }
        EXPECT_EQ(opened.get(), c.opens);
    }
}

// The same rule for the source of a copy, reached through the system's call.
TEST(OpenRegularFileTest, CopyingAFifoFailsWithoutWaiting) {
    testsupport::TempFolder dir;
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    // Drive Z stands for the root of the file system, so the prefix alone makes a system path.
    const std::string from = "Z:" + dir.file("fifo"), to = "Z:" + dir.file("copy");
    auto copied = std::async(std::launch::async,
                             [&] { return CopyFileA(from.c_str(), to.c_str(), FALSE) != 0; });
    if (copied.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        ADD_FAILURE() << "the copy waits for a writer";
        ::close(::open(dir.file("fifo").c_str(), O_WRONLY));
    }
    EXPECT_FALSE(copied.get());
}

}  // namespace
