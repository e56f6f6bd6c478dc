// An Xvfb of a test's own on a free display number, and the X tools the
// tests drive it with (xdotool for the user's hands, xwd for screenshots).
#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace displaytest {

// Runs a program with the arguments and waits; its exit status, -1 when it
// could not start. display, when given, is its DISPLAY.
inline int run(const std::vector<std::string>& argv, const std::string& display = {},
               std::string* out = nullptr) {
    int pipeFds[2] = {-1, -1};
    if (out && ::pipe(pipeFds) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        if (!display.empty())
            ::setenv("DISPLAY", display.c_str(), 1);
        if (out) {
            ::dup2(pipeFds[1], 1);
            ::close(pipeFds[0]);
            ::close(pipeFds[1]);
        }
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    if (out) {
        ::close(pipeFds[1]);
        char buf[65536];
        ssize_t n;
        while ((n = ::read(pipeFds[0], buf, sizeof buf)) > 0)
            out->append(buf, static_cast<size_t>(n));
        ::close(pipeFds[0]);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Xvfb on the first free display number (it picks and tells it). It dies
// with the process that started it, so that a test that ends any way it
// ends leaves no server behind; kill() ends it earlier.
class XServer {
  public:
    bool start() {
        int fds[2];
        if (::pipe(fds) != 0)
            return false;
        m_pid = ::fork();
        if (m_pid < 0)
            return false;
        if (m_pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
                     "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string number;
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (number.empty())
            return false;
        m_display = ":" + number;
        return true;
    }
    // As a display that crashes or whose machine goes away.
    void kill() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        m_pid = -1;
    }
    ~XServer() { kill(); }
    const std::string& display() const { return m_display; }

  private:
    pid_t m_pid = -1;
    std::string m_display;
};

// The pixels of an X window as 0x00RRGGBB, from xwd's dump of it.
struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

inline uint32_t be32(const std::string& s, size_t at) {
    return (uint32_t(uint8_t(s[at])) << 24) | (uint32_t(uint8_t(s[at + 1])) << 16) |
           (uint32_t(uint8_t(s[at + 2])) << 8) | uint32_t(uint8_t(s[at + 3]));
}

inline bool screenshot(const std::string& display, unsigned long xid, Screenshot* shot) {
    std::string dump;
    if (run({"xwd", "-silent", "-id", std::to_string(xid)}, display, &dump) != 0 ||
        dump.size() < 100)
        return false;
    const uint32_t headerSize = be32(dump, 0);
    const uint32_t byteOrder = be32(dump, 7 * 4);
    const uint32_t bitsPerPixel = be32(dump, 11 * 4);
    const uint32_t bytesPerLine = be32(dump, 12 * 4);
    const uint32_t colours = be32(dump, 19 * 4);
    shot->width = static_cast<int>(be32(dump, 4 * 4));
    shot->height = static_cast<int>(be32(dump, 5 * 4));
    const size_t data = headerSize + colours * 12;
    if (bitsPerPixel != 32 || dump.size() < data + size_t(bytesPerLine) * shot->height)
        return false;
    shot->pixels.resize(size_t(shot->width) * shot->height);
    for (int y = 0; y < shot->height; ++y)
        for (int x = 0; x < shot->width; ++x) {
            const size_t at = data + size_t(y) * bytesPerLine + size_t(x) * 4;
            uint32_t v = byteOrder == 0
                             ? (uint32_t(uint8_t(dump[at])) | uint32_t(uint8_t(dump[at + 1])) << 8 |
                                uint32_t(uint8_t(dump[at + 2])) << 16 |
                                uint32_t(uint8_t(dump[at + 3])) << 24)
                             : be32(dump, at);
            shot->pixels[size_t(y) * shot->width + x] = v & 0xFFFFFF;
        }
    return true;
}

}  // namespace displaytest
