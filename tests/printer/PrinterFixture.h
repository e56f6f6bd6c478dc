// A printer-tool test's world: every named folder under a temporary folder,
// Lorvane.ini written key by key, and a stub client that can be put where
// [run] exefilename points.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/Folders.h"
#include "platform/win32/Paths.h"
#include "platform/win32/Profile.h"
#include "tests/support/TempFolder.h"

namespace printertest {

class PrinterFixture : public ::testing::Test {
  protected:
    // Programs this test starts inherit the environment: with the user's
    // data folder here they see the same drives and named folders.
    void SetUp() override {
        if (const char* old = std::getenv("XDG_DATA_HOME"))
            oldDataHome = old;
        ::setenv("XDG_DATA_HOME", root.file("xdg").c_str(), 1);
        std::filesystem::create_directories(root.file("xdg/velmora"));
        vplat::setFoldersForTesting(root.file("xdg/velmora"));
        windows = vplat::windowsFolder();
    }
    void TearDown() override {
        vplat::setFoldersForTesting("");
        if (oldDataHome.empty())
            ::unsetenv("XDG_DATA_HOME");
        else
            ::setenv("XDG_DATA_HOME", oldDataHome.c_str(), 1);
    }

    static void setting(const char* section, const char* key, const char* value) {
        ASSERT_TRUE(WritePrivateProfileStringA(section, key, value, "Lorvane.ini"));
    }
    // The operating-system path of a system path.
    static std::string os(const std::string& systemPath) { return vplat::osPath(systemPath); }

    // A copy of the stub client named velmora in a folder of its own, which
    // [run] exefilename names; the folder's system path.
    std::string installStubClient() {
        const std::string folder = root.file("client");
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(STUB_CLIENT_PATH, folder + "/velmora",
                                   std::filesystem::copy_options::overwrite_existing);
        clientFolder = vplat::systemPath(folder);
        setting("run", "exefilename", clientFolder.c_str());
        return clientFolder;
    }
    // The stub's records, one a start: its arguments.
    std::vector<std::vector<std::string>> clientCalls() const {
        std::vector<std::vector<std::string>> calls;
        const std::string text = testsupport::readBytes(os(clientFolder + "\\calls.txt"));
        size_t start = 0;
        while (start < text.size()) {
            const size_t end = text.find('\n', start);
            if (end == std::string::npos)
                break;  // a record still being written
            const std::string line = text.substr(start, end - start);
            std::vector<std::string> args;
            size_t a = 0;
            for (size_t sep; (sep = line.find('\x1f', a)) != std::string::npos; a = sep + 1)
                args.push_back(line.substr(a, sep - a));
            args.push_back(line.substr(a));
            calls.push_back(args);
            start = end + 1;
        }
        return calls;
    }
    // Waits (real time, bounded) until the stub has been started n times.
    bool waitForClientCalls(size_t n) const {
        for (int waited = 0; waited < 20000; waited += 5) {
            if (clientCalls().size() >= n)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    testsupport::TempFolder root;
    std::string windows;
    std::string clientFolder;
    std::string oldDataHome;
};

}  // namespace printertest
