/*
 * Runs a client link against a test server and checks the bytes it sends, the calls its listeners
 * get, and what happens on loss, stop and malformed input. The fixture supplies the link, the
 * server and a recording listener; connectAndRun() connects and starts the worker, and then a test
 * queues commands on one side or sends frames from the other. Sending and listener calls happen on
 * the worker's thread, so tests wait for an effect before they check it. The recorder notes a
 * received event as "R:" with its text and a disconnect as "D".
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <random>
#include <thread>

#include "foundation/link/AgentFrame.h"
#include "tests/foundation/link/LinkTestSupport.h"

namespace {

using linktest::command;
using linktest::LinkTest;
using linktest::RecordingListener;

// A pair text of exactly len bytes.
std::string pairTextOf(size_t len) {
    // The key, the equals sign and the bar take 3 bytes, so len must be at least 3; for 16 the
    // value has 13 characters.
    std::string s = "k=";
    s.append(len - 3, 'v');
    s += '|';
    return s;
}

TEST_F(LinkTest, CommandFrameIsMarkedAndSizedByItsText) {
    connectAndRun();
    struct Case {
        size_t text;
        int blocks;
    };
    const Case cases[] = {{100, 8}, {16, 2}, {417, 28}, {2464, 155}, {4064, 255}};
    // The server's record grows over all cases, and this is where the current frame begins in it.
    size_t at = 0;
    int n = 0;
    for (const Case& c : cases) {
        const std::string text = pairTextOf(c.text);
        ASSERT_TRUE(link.queueEvent(command(text)));
        // Waits for one command more than before, so that the whole frame has arrived before its
        // bytes are examined.
        ASSERT_TRUE(server.waitFor([&] { return server.commands().size() > size_t(n); }));
        ++n;
        const std::vector<uint8_t> raw = server.rawReceived(1);
        // Two marker bytes stand before each frame and are not part of its block count: a text of
        // 100 gives 2 + 8 * 16 = 130 bytes on the wire.
        ASSERT_EQ(raw.size(), at + 2 + c.blocks * 16u) << c.text;
        const uint8_t* f = raw.data() + at;
        EXPECT_EQ(f[0], 'B');
        EXPECT_EQ(f[1], 'F');
        f += 2;
        const uint8_t header[15] = {
            static_cast<uint8_t>(c.blocks), 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0};
        EXPECT_EQ(std::memcmp(f, header, 15), 0) << c.text;
        EXPECT_EQ(std::memcmp(f + 15, text.data(), c.text), 0);
        for (int i = 15 + int(c.text); i < c.blocks * 16; ++i)
            ASSERT_EQ(f[i], 0) << "padding at " << i;
        EXPECT_EQ(server.commands().back().text, text);
        at = raw.size();
    }
    EXPECT_EQ(server.protocolErrors(), 0);
}

TEST_F(LinkTest, CommandTooLongForOneFrameIsRefusedNotCut) {
    // 255 blocks hold 4080 bytes; less 15 for the header and one for the closing zero, 4064 are
    // left for text. This one is a byte longer.
    MCP::Event* tooLong = command(pairTextOf(4065));
    EXPECT_FALSE(link.queueEvent(tooLong));  // the caller keeps it
    MCP::Event::destroy(tooLong);
    link.resetParams();
    // The length is checked for commands built from pairs as well, so invoke() reports failure and
    // queues nothing.
    link.setParam("command", std::string(5000, 'c').c_str());
    EXPECT_FALSE(link.invoke());
    EXPECT_TRUE(link.queuedTextsForTesting().empty());
    MCP::Event* fits = command(pairTextOf(4064));
    EXPECT_TRUE(link.queueEvent(fits));
    EXPECT_EQ(link.queuedTextsForTesting().size(), 1u);
}

TEST_F(LinkTest, ListenersHearAnswersInOrderOfRegistration) {
    // The named listeners write into one shared log, which records their order relative to each
    // other. The mutex is needed because the worker writes while the test's thread may read.
    struct Named : ClientEventListener {
        Named(const char* n, std::vector<std::string>* l, std::mutex* m) : name(n), log(l), mu(m) {}
        int onDisconnect() override { return 1; }
        int onReceive(MCP::Event* e) override {
            std::lock_guard<std::mutex> g(*mu);
            log->push_back(name + ":" + e->getString("event"));
            return 1;
        }
        int onProcess(MCP::Event*) override { return 1; }
        std::string name;
        std::vector<std::string>* log;
        std::mutex* mu;
    };
    std::vector<std::string> log;
    std::mutex mu;
    Named a("A", &log, &mu), b("B", &log, &mu);
    // The fixture's listener is taken off and added again last. Once it has heard an event, those
    // before it have heard it too, so the log is complete when the wait ends.
    link.removeAllEventListeners();
    link.addEventListener(&a);
    link.addEventListener(&b);
    link.addEventListener(&a);  // twice: heard twice
    link.addEventListener(&listener);
    connectAndRun();
    server.sendAnswer("event=one|result=success|");
    server.pushEvent("event=two|", 3);
    ASSERT_TRUE(listener.waitFor("R:event=two|"));
    std::lock_guard<std::mutex> g(mu);
    EXPECT_EQ(log,
              (std::vector<std::string>{"A:one", "B:one", "A:one", "A:two", "B:two", "A:two"}));
}

TEST_F(LinkTest, HeartbeatIsAnsweredAndNotPassedOn) {
    server.setCommandHandler(nullptr);
    connectAndRun();
    link.queueEvent(command("command=first|"));
    ASSERT_TRUE(server.waitForCommand("first"));
    server.pushEvent("event=heartbeat|");
    // Sent behind the heartbeat as a marker: when it has been heard, a heartbeat passed on to the
    // listeners would already be in the record.
    server.sendAnswer("event=after|");
    ASSERT_TRUE(listener.waitFor("R:event=after|"));
    ASSERT_TRUE(server.waitForCommand("heartbeat"));
    EXPECT_EQ(server.commands().back().text, "event=heartbeat|eventclass=system|");
    EXPECT_EQ(listener.heardWith("R:"), std::vector<std::string>{"R:event=after|"});
}

TEST_F(LinkTest, SessionOfferIsAcceptedAndItsIdAdopted) {
    connectAndRun();
    ASSERT_TRUE(server.offerSession(0x1234));
    ASSERT_TRUE(server.waitFor([&] {
        for (const auto& f : server.frames())
            if (f.type() == 5)
                return true;
        return false;
    }));
    faxsrv::ReceivedFrame reply;
    for (const auto& f : server.frames())
        if (f.type() == 5)
            reply = f;
    // One block of 16 bytes. The offered id 0x1234 fills both session fields, low byte first, and
    // is followed by type 5, subtype 5 and return code 1.
    const uint8_t expected[16] = {1, 1, 0, 0, 0, 0, 0, 0, 0x34, 0x12, 0x34, 0x12, 5, 5, 1, 0};
    ASSERT_EQ(reply.bytes.size(), 16u);
    EXPECT_EQ(std::memcmp(reply.bytes.data(), expected, 16), 0);
    EXPECT_EQ(link.sessionId(), 0x1234);
    EXPECT_TRUE(link.isConnected());

    link.queueEvent(command("command=later|"));
    ASSERT_TRUE(server.waitForCommand("later"));
    const auto frames = server.frames();
    // Commands after the offer carry the adopted id in both session fields.
    EXPECT_EQ(frames.back().session(), 0x1234);
    EXPECT_EQ(frames.back().session2(), 0x1234);
    EXPECT_TRUE(listener.heardWith("D").empty());
}

TEST_F(LinkTest, ServerCloseRequestReachesOnDisconnectAndTheLinkCanReconnect) {
    connectAndRun();
    server.offerSession(0x0102);
    // The id has to be adopted before the close is asked for, because the check after the
    // reconnect depends on it.
    ASSERT_TRUE(server.waitFor([&] { return link.sessionId() == 0x0102; }));
    ASSERT_TRUE(server.requestClose());
    ASSERT_TRUE(listener.waitFor("D"));
    EXPECT_FALSE(link.isConnected());
    ASSERT_TRUE(server.waitFor([&] { return !server.isConnected(); }));

    // The session reconnects; the id is kept and the loop goes on.
    ASSERT_EQ(link.connectToServer(), 0);
    link.queueEvent(command("command=again|"));
    ASSERT_TRUE(server.waitForCommand("again"));
    EXPECT_EQ(server.connectionCount(), 2);
    // No session is offered on the second connection, so this id can only come from the first.
    EXPECT_EQ(server.frames().back().session(), 0x0102);
    EXPECT_EQ(listener.count("D"), 1);
}

TEST_F(LinkTest, LostConnectionReachesOnDisconnectOnce) {
    connectAndRun();
    server.cutConnection();
    ASSERT_TRUE(listener.waitFor("D"));
    EXPECT_FALSE(link.isConnected());
    // A disconnect of the already closed link still tells the listeners.
    link.disconnect();
    EXPECT_EQ(listener.count("D"), 2);

    ASSERT_EQ(link.connectToServer(), 0);
    // connectToServer() may return before the server has registered the connection, and closing
    // too early would leave the new one open.
    ASSERT_TRUE(server.waitFor([&] { return server.connectionCount() == 2; }));
    server.closeConnection();  // an orderly end of stream is a loss too
    // Two disconnects are already on record, so this waits for the third.
    ASSERT_TRUE(listener.waitFor("D", 3));
}

TEST_F(LinkTest, StopFlushesAQueuedLogout) {
    connectAndRun();
    server.setCommandHandler(nullptr);
    for (int i = 0; i < 5; ++i)
        link.queueEvent(command("command=other|n=" + std::to_string(i) + "|"));
    link.queueEvent(command("command=logout|loginid=1|"));
    // stop() comes right after six commands were queued. It lets the worker send them before the
    // connection closes, so a logout is not lost when the program ends.
    link.stop();
    EXPECT_FALSE(link.isRunning());
    EXPECT_TRUE(link.queuedTextsForTesting().empty());
    ASSERT_TRUE(server.waitForCommand("logout"));
    // The logout was queued last, so once it has arrived the five before it must have arrived as
    // well.
    EXPECT_EQ(server.countCommands("other"), 5);
    EXPECT_EQ(listener.count("D"), 1);
    // A stopped link does not start again.
    EXPECT_EQ(link.run(), -1);
    EXPECT_FALSE(link.isRunning());
}

TEST_F(LinkTest, StopOfALinkThatNeverRanReturnsAtOnce) {
    ASSERT_EQ(link.connectToServer(), 0);
    // Without a worker there is nothing to wait for, and stop() then leaves the connection open
    // and the listeners untouched.
    link.stop();
    EXPECT_TRUE(link.isConnected());
    EXPECT_TRUE(listener.heard().empty());
}

TEST_F(LinkTest, CommandsWaitWhileNotConnected) {
    MCP::Event* probe = command("command=probe|");
    // A direct send fails at once without a connection, and the event stays with the caller, who
    // destroys it.
    EXPECT_FALSE(link.sendEvent(probe));
    MCP::Event::destroy(probe);
    // The worker may start before there is a connection. It leaves commands in the queue and sends
    // them once connectToServer() has succeeded; note that success is 1 here but 0 there.
    ASSERT_EQ(link.run(), 1);
    link.queueEvent(command("command=waiting|"));
    EXPECT_EQ(link.queuedTextsForTesting(), std::vector<std::string>{"command=waiting|"});
    ASSERT_EQ(link.connectToServer(), 0);
    ASSERT_TRUE(server.waitForCommand("waiting"));
}

TEST_F(LinkTest, FramesSplitAcrossReadsAndSeveralInOneRead) {
    connectAndRun();
    // 15 bytes of header, 12 of text and a zero round up to 32, sent as pieces of 1, 9 and 22
    // bytes. The client must keep each part until the number of bytes given by the block count is
    // there.
    std::vector<uint8_t> answer = faxsrv::FaxServer::makeFrame(2, 0, 0, "event=split|", 12);
    // Three pieces with pauses: the block count alone, a part, the rest.
    server.sendRaw(answer.data(), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    server.sendRaw(answer.data() + 1, 9);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    server.sendRaw(answer.data() + 10, answer.size() - 10);
    ASSERT_TRUE(listener.waitFor("R:event=split|"));

    // An answer, a frame of block count 0 (one byte), a pushed event, a
    // frame of an unknown kind, and an answer, in one write.
    std::vector<uint8_t> batch = faxsrv::FaxServer::makeFrame(2, 0, 0, "event=a|", 8);
    // A count of 0 gives no length to skip, so the client drops just this byte and reads the next
    // one as a new block count.
    batch.push_back(0);
    uint8_t pushed[AgentFrame::kMaxBytes];
    const int n = AgentFrame::buildEvent(pushed, 0, 5, "event=b|", 8);
    batch.insert(batch.end(), pushed, pushed + n);
    std::vector<uint8_t> odd(32, 0);
    // The kind is unknown but the count of 2 still tells the length, so the client can pass over
    // all 32 bytes and find the next frame.
    odd[0] = 2;
    odd[1] = 9;
    batch.insert(batch.end(), odd.begin(), odd.end());
    const auto last = faxsrv::FaxServer::makeFrame(2, 0, 0, "event=c|", 8);
    batch.insert(batch.end(), last.begin(), last.end());
    server.sendRaw(batch.data(), batch.size());
    ASSERT_TRUE(listener.waitFor("R:event=c|"));
    EXPECT_EQ(listener.heardWith("R:"), (std::vector<std::string>{"R:event=split|", "R:event=a|",
                                                                  "R:event=b|", "R:event=c|"}));
}

TEST_F(LinkTest, ListenersMayBeAddedAndRemovedFromInsideACallback) {
    RecordingListener first, added;
    link.removeAllEventListeners();
    link.addEventListener(&first);
    link.addEventListener(&listener);
    first.onReceiveHook = [&](MCP::Event*) {
        // A removal from another thread waits for a call under way. Here that call is the caller's
        // own, so waiting for it would never end.
        link.removeEventListener(&first);
        link.addEventListener(&added);
        first.onReceiveHook = nullptr;
    };
    connectAndRun();
    server.sendAnswer("event=one|");
    server.sendAnswer("event=two|");
    ASSERT_TRUE(listener.waitFor("R:event=two|"));
    ASSERT_TRUE(added.waitFor("R:event=two|"));
    EXPECT_EQ(first.heardWith("R:"), std::vector<std::string>{"R:event=one|"});
    // Taking the first listener off in the middle of an event must not make the link skip the one
    // after it.
    EXPECT_EQ(listener.count("R:"), 2);
    // A listener added during an event is not called for that event, only from the next one on.
    EXPECT_EQ(added.heardWith("R:"), std::vector<std::string>{"R:event=two|"});
    // Waits for a call still under way before the listeners of this body go.
    link.removeAllEventListeners();
}

TEST_F(LinkTest, ARemovedListenerIsNeverCalledAfterItsRemovalReturns) {
    RecordingListener slow;
    std::atomic<bool> inside{false}, removed{false};
    std::atomic<int> lateCalls{0};
    slow.onReceiveHook = [&](MCP::Event*) {
        // The flag is set only after the removal has returned, so a call that starts later than
        // that is counted.
        if (removed)
            ++lateCalls;
        inside = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    };
    link.addEventListener(&slow);
    connectAndRun();
    // Each call sleeps 30 ms, so more events are still to come when the removal is made during an
    // early one.
    for (int i = 0; i < 5; ++i) server.sendAnswer("event=tick|");
    // Makes sure that the callback has been entered, so the removal can meet a call in progress.
    ASSERT_TRUE(server.waitFor([&] { return inside.load(); }));
    EXPECT_TRUE(link.removeEventListener(&slow));  // waits for the call under way
    removed = true;
    // Events reach the fixture's listener in order. When it hears this one, all ticks have been
    // handed out and the count of late calls is final.
    server.sendAnswer("event=end|");
    ASSERT_TRUE(listener.waitFor("R:event=end|"));
    EXPECT_EQ(lateCalls, 0);
    EXPECT_FALSE(link.removeEventListener(&slow));
}

TEST_F(LinkTest, MalformedServerFramesNeverBreakTheClient) {
    connectAndRun();
    std::vector<std::vector<uint8_t>> cases;
    // Builds frames by hand, so they can hold kinds and bodies that a proper sender would not
    // produce. The size makes no room for a closing zero: a body of 4065 at offset 15 gives (15 +
    // 4065 + 15) / 16 = 255 blocks, filled to the last byte. Longer bodies are cut to what 255
    // blocks can hold.
    auto frame = [](uint8_t kind, uint8_t type, uint8_t subtype, const std::string& body,
                    int bodyOffset) {
        std::vector<uint8_t> f(AgentFrame::kMaxBytes, 0);
        const size_t blocks = std::clamp<size_t>((bodyOffset + body.size() + 15) / 16, 1, 255);
        f.resize(blocks * 16);
        f[0] = static_cast<uint8_t>(blocks);
        f[1] = kind;
        f[12] = type;
        f[13] = subtype;
        std::memcpy(f.data() + bodyOffset, body.data(),
                    std::min(body.size(), f.size() - bodyOffset));
        return f;
    };
    const std::string full(255 * 16 - 15, 'x');  // no zero anywhere after the header
    cases.push_back(frame(1, 2, 0, full, 15));
    // The same full frame as a pushed event, whose text starts at 14 and may therefore be one byte
    // longer.
    cases.push_back(frame(2, 1, 0, std::string(255 * 16 - 14, '='), 14));
    cases.push_back(frame(1, 2, 0, "|||===|=|", 15));
    cases.push_back(frame(1, 2, 0, std::string(3000, '|'), 15));
    cases.push_back(
        frame(1, 2, 0, "k" + std::string(2000, 'K') + "=" + std::string(3000, 'v'), 15));
    cases.push_back(frame(1, 6, 2, "", 15));  // an upload return for no task, too short
    cases.push_back(frame(1, 6, 4, std::string(500, '\xff'), 15));
    cases.push_back(frame(1, 3, 4, "", 15));
    cases.push_back(frame(1, 5, 9, "", 15));  // an unknown session control
    // This frame and the next two must never reach a listener: an event of unknown type, an
    // unknown kind, and a command, which only the client sends.
    cases.push_back(frame(2, 9, 0, "event=never|", 14));
    cases.push_back(frame(7, 2, 0, "event=never|", 15));
    cases.push_back(frame(1, 1, 0, "command=never|", 15));
    // The length is given because a zero byte inside would otherwise end the text early.
    cases.push_back(frame(1, 2, 0, std::string("\x80\xfe\x81=\x00|", 6), 15));
    // A fixed seed gives the same frames on each run, so a failing case can be repeated by its
    // number.
    std::mt19937 rng(20240203);
    for (int i = 0; i < 40; ++i) {
        std::vector<uint8_t> f(static_cast<size_t>(1 + rng() % 255) * 16);
        for (auto& b : f) b = static_cast<uint8_t>(rng());
        // The count must match the real length, or the next frame would be read from the wrong
        // place; every other byte may be anything.
        f[0] = static_cast<uint8_t>(f.size() / 16);
        if (f[1] == 1 && f[12] == 5)
            f[12] = 2;  // a session control would end or change the session
        cases.push_back(f);
    }
    int pings = 0;
    for (const auto& c : cases) {
        ASSERT_TRUE(server.sendRaw(c.data(), c.size()));
        // The stream is still in step: the next frame is read as a frame.
        server.sendAnswer("event=ping|");
        // Earlier pings stay in the record, so each turn waits for one more than the last; waiting
        // for just one would succeed at once.
        ASSERT_TRUE(listener.waitFor("R:event=ping|", ++pings)) << "case " << pings;
    }
    EXPECT_TRUE(link.isConnected());
    EXPECT_EQ(listener.count("R:event=never"), 0);

    // Bytes without any framing, then the connection goes: a clean loss.
    std::vector<uint8_t> noise(20000);
    for (auto& b : noise) b = static_cast<uint8_t>(rng());
    // With a count of 255 the client takes the first 4080 bytes as one frame. Where later frames
    // begin depends on the random bytes, and the loss of the connection must be reported all the
    // same.
    noise[0] = 255;
    server.sendRaw(noise.data(), noise.size());
    server.cutConnection();
    ASSERT_TRUE(listener.waitFor("D"));
}

}  // namespace
