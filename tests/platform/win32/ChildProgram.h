// The helper program of the kernel layer's tests (TestChild.cpp).
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/win32/Paths.h"

// Its system path.
inline std::string childProgram() {
    return vplat::systemPath(WIN32_TEST_CHILD);
}

inline std::string readFileBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Waits (real time, at most 10 s) until a started program has written the
// file; for a peer that runs on its own, not for a time-out of the system.
inline bool awaitFile(const std::filesystem::path& p) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!std::filesystem::exists(p)) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
