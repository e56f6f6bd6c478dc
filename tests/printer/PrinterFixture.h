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

#include "platform/spool/Spool.h"
#include "platform/win32/Folders.h"
#include "platform/win32/Paths.h"
#include "platform/win32/Profile.h"
#include "platform/win32/Registry.h"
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
        vplat::reloadRegistryForTesting();
        windows = vplat::windowsFolder();
    }
    void TearDown() override {
        vplat::setProgramPathForTesting("");
        vplat::setFoldersForTesting("");
        vplat::reloadRegistryForTesting();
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

    // A program folder of the tool's own with the data files the build puts
    // beside it, made the running program's.
    std::string installToolFolder() {
        const std::string folder = root.file("tool");
        std::filesystem::create_directories(folder);
        for (const char* name : {"Quenby.dll", "Lorvane.inf"})
            std::filesystem::copy_file(std::string(PROGRAM_FOLDER) + "/" + name,
                                       folder + "/" + name,
                                       std::filesystem::copy_options::overwrite_existing);
        testsupport::writeBytes(folder + "/tamblet", "the tool itself");
        vplat::setProgramPathForTesting(vplat::systemPath(folder + "/tamblet"));
        return vplat::systemPath(folder);
    }
    // The level-2 record of an installed printer; empty when none.
    static std::vector<BYTE> printerRecord(const char* name) {
        HANDLE h = nullptr;
        std::string n = name;
        if (!OpenPrinterA(n.data(), &h, nullptr))
            return {};
        DWORD needed = 0;
        GetPrinterA(h, 2, nullptr, 0, &needed);
        std::vector<BYTE> record(needed);
        if (!GetPrinterA(h, 2, record.data(), needed, &needed))
            record.clear();
        ClosePrinter(h);
        return record;
    }
    static const PRINTER_INFO_2A* info(const std::vector<BYTE>& record) {
        return record.empty() ? nullptr : reinterpret_cast<const PRINTER_INFO_2A*>(record.data());
    }
    static std::string defaultPrinter() {
        char name[MAX_PATH] = {};
        DWORD size = sizeof name;
        return GetDefaultPrinterA(name, &size) ? name : "";
    }
    // The print processor's folder (a system path).
    static std::string processorFolder() {
        char folder[MAX_PATH] = {};
        DWORD needed = 0;
        GetPrintProcessorDirectoryA(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder),
                                    sizeof folder, &needed);
        return folder;
    }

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
