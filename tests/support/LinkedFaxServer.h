// A fax server on loopback with the process's link connected to it, for the
// test environments that set both up once for the test program.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "foundation/link/AgentHelp.h"
#include "platform/testdriver/TestDriver.h"
#include "platform/win32/Clock.h"
#include "tools/faxserver/FaxServer.h"

namespace testsupport {

// Starts the server and the link connected to it.
inline void connectLink(faxsrv::FaxServer& server) {
    ASSERT_TRUE(server.start());
    AgentHelp* help = AgentHelp::getInstance();
    ASSERT_TRUE(help->connect("127.0.0.1", server.port()));
    help->start();
}

// Stops the link, then the server. The link's worker sleeps on the clock, so
// the clock moves on until the worker has ended.
inline void disconnectLink(vplat::ManualClock& clock, faxsrv::FaxServer& server) {
    std::atomic<bool> stopped{false};
    std::thread ticking([&] {
        while (!stopped) {
            clock.advance(10);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    AgentHelp::getInstance()->stop();
    stopped = true;
    ticking.join();
    server.stop();
}

// Moves the driver's clock in small steps, handling what arrives between
// them, while the link and the server talk; true once `done` holds.
inline bool stepUntil(vplat::TestDriver& driver, const std::function<bool()>& done,
                      int steps = 1000) {
    for (int i = 0; i < steps; ++i) {
        if (done())
            return true;
        driver.clock().advance(10);
        driver.pumpUntil(done, 2);
    }
    return done();
}

}  // namespace testsupport
