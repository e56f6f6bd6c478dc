// Proxies for the link tests: a scripted fake that plays a handshake and then
// relays to the fax server, and the real tinyproxy and danted started on
// loopback with their own configuration in a temp folder.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/faxserver/Loopback.h"

extern char** environ;

namespace linktest {

// Accepts one connection, runs the script on it, and when the script returns
// true relays both ways to 127.0.0.1:relayPort until either side closes.
class FakeProxy {
  public:
    using Script = std::function<bool(int fd)>;

    ~FakeProxy() { stop(); }

    bool start(Script script, int relayPort = 0) {
        if (!m_listener.open())
            return false;
        m_thread = std::thread([this, script, relayPort] {
            int fd = -1;
            for (int i = 0; i < 1000 && fd < 0 && !m_stop; ++i) fd = m_listener.accept(10);
            if (fd < 0)
                return;
            m_accepted = true;
            if (script(fd) && relayPort > 0)
                relay(fd, relayPort);
            faxsrv::closeFd(fd);  // a script that gives up closes the connection
        });
        return true;
    }
    void stop() {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        m_listener.close();
    }
    int port() const { return m_listener.port(); }
    bool accepted() const { return m_accepted; }

  private:
    void relay(int client, int relayPort) {
        const int up = faxsrv::connectLoopback(relayPort);
        if (up < 0)
            return;
        char buf[65536];
        while (!m_stop) {
            pollfd p[2] = {{client, POLLIN, 0}, {up, POLLIN, 0}};
            if (::poll(p, 2, 20) <= 0)
                continue;
            bool ended = false;
            for (int i = 0; i < 2; ++i) {
                if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const int n = faxsrv::readSome(p[i].fd, buf, sizeof buf, 0);
                if (n <= 0 || !faxsrv::writeAll(i == 0 ? up : client, buf, size_t(n)))
                    ended = true;
            }
            if (ended)
                break;
        }
        faxsrv::closeFd(up);
    }

    faxsrv::Listener m_listener;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_accepted{false};
};

// The first of the candidates that is an executable file, or empty.
inline std::string findProgram(std::initializer_list<const char*> candidates) {
    for (const char* c : candidates)
        if (::access(c, X_OK) == 0)
            return c;
    return {};
}

// A free loopback port (free a moment ago).
inline int freePort() {
    faxsrv::Listener l;
    return l.open() ? l.port() : 0;
}

// A proxy program run in the foreground as a child, ended by its own id.
class ProxyProcess {
  public:
    ~ProxyProcess() { stop(); }

    // Writes config into a fresh temp folder (the text "@DIR@" is replaced
    // by the folder, "@PORT@" by the port) and starts program with args
    // ("@CONF@" is the config file's path); waits until the port answers.
    bool start(const std::string& program, const std::string& config,
               std::vector<std::string> args) {
        m_port = freePort();
        m_dir = faxsrv::makeTempDir("velmora-proxy-");
        if (m_port == 0 || m_dir.empty())
            return false;
        std::string text = replaced(config);
        const std::string confPath = m_dir + "/proxy.conf";
        std::ofstream(confPath) << text;
        std::vector<char*> argv;
        std::vector<std::string> owned{program};
        for (std::string& a : args) owned.push_back(a == "@CONF@" ? confPath : replaced(a));
        for (std::string& a : owned) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        const std::string out = m_dir + "/output.txt";
        posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&fa, 1, 2);
        const int r = posix_spawn(&m_pid, program.c_str(), &fa, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        if (r != 0) {
            m_pid = 0;
            return false;
        }
        for (int i = 0; i < 500; ++i) {
            const int fd = faxsrv::connectLoopback(m_port);
            if (fd >= 0) {
                faxsrv::closeFd(fd);
                return true;
            }
            int status;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = 0;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    void stop() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status;
            waitpid(m_pid, &status, 0);
            m_pid = 0;
        }
        faxsrv::removeTree(m_dir);
        m_dir.clear();
    }
    int port() const { return m_port; }
    std::string output() const {
        std::ifstream in(m_dir + "/output.txt");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

  private:
    std::string replaced(std::string s) const {
        for (size_t at; (at = s.find("@DIR@")) != std::string::npos;) s.replace(at, 5, m_dir);
        for (size_t at; (at = s.find("@PORT@")) != std::string::npos;)
            s.replace(at, 6, std::to_string(m_port));
        return s;
    }

    pid_t m_pid = 0;
    int m_port = 0;
    std::string m_dir;
};

}  // namespace linktest
