// Shared pieces of the link tests: a listener that records what it hears, and
// a client connected to a test fax server on loopback.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/core/Event.h"
#include "foundation/link/AgentProxy.h"
#include "foundation/link/ClientEventListener.h"
#include "platform/win32/Clock.h"
#include "tools/faxserver/FaxServer.h"

namespace linktest {

// What a listener heard, in order: "R:" and the pair text for onReceive,
// "P:" and the pair text for onProcess, "D" for onDisconnect.
class RecordingListener : public ClientEventListener {
  public:
    int onDisconnect() override {
        record("D");
        return 1;
    }
    int onReceive(MCP::Event* event) override {
        record("R:" + std::string(event->toString()));
        if (onReceiveHook)
            onReceiveHook(event);
        return 1;
    }
    int onProcess(MCP::Event* event) override {
        record("P:" + std::string(event->toString()));
        return 1;
    }

    std::vector<std::string> heard() const {
        std::lock_guard<std::mutex> g(m_mutex);
        return m_heard;
    }
    // Entries that begin with prefix.
    std::vector<std::string> heardWith(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& h : heard())
            if (h.compare(0, prefix.size(), prefix) == 0)
                out.push_back(h);
        return out;
    }
    int count(const std::string& prefix) const {
        return static_cast<int>(heardWith(prefix).size());
    }
    // Waits in real time (bounded) until an entry beginning with prefix is
    // there count times.
    bool waitFor(const std::string& prefix, int times = 1, int timeoutMs = 10000) const {
        std::unique_lock<std::mutex> lk(m_mutex);
        return m_changed.wait_for(lk, std::chrono::milliseconds(timeoutMs), [&] {
            int n = 0;
            for (const std::string& h : m_heard) n += h.compare(0, prefix.size(), prefix) == 0;
            return n >= times;
        });
    }
    void clear() {
        std::lock_guard<std::mutex> g(m_mutex);
        m_heard.clear();
    }

    std::function<void(MCP::Event*)> onReceiveHook;

  private:
    void record(std::string s) {
        std::lock_guard<std::mutex> g(m_mutex);
        m_heard.push_back(std::move(s));
        m_changed.notify_all();
    }

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<std::string> m_heard;
};

// Drives the process clock fast, so that the worker's 10 ms turns pass in a
// fraction of a millisecond of real time. Must outlive the worker.
class FastClock {
  public:
    FastClock()
        : m_thread([this] {
              while (!m_stop) {
                  m_clock->advance(5);
                  std::this_thread::sleep_for(std::chrono::microseconds(100));
              }
          }) {}
    ~FastClock() {
        m_stop = true;
        m_thread.join();
    }

  private:
    vplat::ScopedManualClock m_clock;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// A command event from a pair text.
inline MCP::Event* command(const std::string& text) {
    MCP::Event* e = new MCP::Event;
    e->parse(text.c_str());
    return e;
}

// A client connected directly to a fresh fax server, its worker running.
class LinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.start());
        link.setServer("127.0.0.1", server.port());
        link.addEventListener(&listener);
    }
    void TearDown() override {
        link.removeAllEventListeners();
        link.stop();
        server.stop();
    }
    void connectAndRun() {
        ASSERT_EQ(link.connectToServer(), 0);
        ASSERT_TRUE(server.waitFor([&] { return server.isConnected(); }));
        ASSERT_EQ(link.run(), 1);
    }

    faxsrv::FaxServer server;
    AgentProxy link;
    RecordingListener listener;
};

}  // namespace linktest
