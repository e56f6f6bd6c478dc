/*
 * Checks the exact bytes of log lines on standard error and which lines the level lets through.
 * Most tests capture the output in the process; two redirect the real descriptor to a file, to see
 * what several threads write together and which encoding arrives. The level is shared by the whole
 * process, so the fixture resets it around each test. A manual clock fixes the time stamp where
 * the full line is compared.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/core/Log.h"
#include "foundation/core/ThreadIf.h"
#include "platform/win32/Clock.h"
#include "platform/win32/Console.h"

namespace {

// Shorter ids are filled with zeros to five digits, so 42 becomes 00042; longer ids are kept
// whole.
std::string paddedId(DWORD id) {
    std::string digits = std::to_string(id);
    return std::string(digits.size() < 5 ? 5 - digits.size() : 0, '0') + digits;
}

int lineCount(const std::string& text) {
    int n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

class LogTest : public ::testing::Test {
  protected:
    // Resetting on both sides keeps a level set elsewhere out of this test and this test's level
    // out of the next.
    void SetUp() override { cpLogResetForTesting(); }
    void TearDown() override { cpLogResetForTesting(); }
};

TEST_F(LogTest, LineReadsByteForByte) {
    vplat::ScopedManualClock clock;
    // The 500 milliseconds must not show, as the stamp ends at whole seconds.
    clock->setLocal(2024, 3, 5, 14, 3, 9, 500);
    // In the calls below, the parentheses around cpLog keep the function-like macro from
    // expanding, so the test passes its own location instead of getting the current file and line.
    vplat::ScopedStderrCaptureForTesting capture;
    (cpLog)(LogLocation{"Client", 42}, LOG_INFO, "x");  // priority 6 is above the first level
    EXPECT_EQ(capture.text(), "");
    cpLogSetPriority(LOG_DEBUG);
    (cpLog)(LogLocation{"Client", 42}, LOG_INFO, "x");
    EXPECT_EQ(capture.text(),
              "[2024-03-05 14:03:09] [" + paddedId(VThread::selfId()) + "] INFO : Client:42 x\n");

    capture.clear();
    // The log call must stay on the very next line, since the macro reports its own line number.
    // The file shows up as LogTest, without directory or extension.
    const int line = __LINE__ + 1;
    cpLog(LOG_ERR, "%s=%d%%", "n", -3);
    EXPECT_EQ(capture.text(), "[2024-03-05 14:03:09] [" + paddedId(VThread::selfId()) +
                                  "] ERR  : LogTest:" + std::to_string(line) + " n=-3%\n");
}

TEST_F(LogTest, LinesOfAnyLengthAreWrittenWhole) {
    vplat::ScopedManualClock clock;
    clock->setLocal(2024, 3, 5, 14, 3, 9);
    cpLogSetPriority(LOG_DEBUG);
    const std::string stamp = "[2024-03-05 14:03:09] [" + paddedId(VThread::selfId()) + "] ";
    const std::string longFile(1500, 'f');
    struct Case {
        std::string file;
        size_t messageLength;
    };
    // Around the lengths where a line stops fitting a kilobyte, far beyond,
    // and a head alone longer than that.
    std::vector<Case> cases = {{"F", 0}, {"F", 1}, {"F", 4000}, {longFile, 10}};
    // With file "F" and a five-digit id the stamp takes 30 bytes, "INFO : F:7 " 11 and the newline
    // 1. A message of 982 thus makes a line of exactly 1024, and the sweep crosses that edge one
    // byte at a time.
    for (size_t n = 970; n <= 1030; ++n) cases.push_back({"F", n});
    for (const Case& c : cases) {
        std::string message(c.messageLength, 'm');
        // A different last character shows whether the end of the message arrived; an empty
        // message has no last character to set.
        if (!message.empty())
            message.back() = 'z';
        vplat::ScopedStderrCaptureForTesting capture;
        (cpLog)(LogLocation{c.file.c_str(), 7}, LOG_INFO, "%s", message.c_str());
        EXPECT_EQ(capture.text(), stamp + "INFO : " + c.file + ":7 " + message + "\n")
            << c.file.size() << " " << c.messageLength;
    }
}

TEST_F(LogTest, EachLineCarriesItsThreadsIdAlsoInAForkedChild) {
    vplat::ScopedManualClock clock;
    cpLogSetPriority(LOG_DEBUG);
    // Takes the text between "] [" and the next bracket, which is the id field after the time
    // stamp; gives an empty string when there is none.
    auto idIn = [](const std::string& text) {
        const size_t open = text.find("] [");
        return open == std::string::npos
                   ? std::string()
                   : text.substr(open + 3, text.find(']', open + 3) - open - 3);
    };
    {
        vplat::ScopedStderrCaptureForTesting capture;
        cpLog(LOG_INFO, "main");
        EXPECT_EQ(idIn(capture.text()), paddedId(VThread::selfId()));
    }
    std::string otherText, otherId;
    // The capture is made inside the thread that logs, and both strings are read only after the
    // join.
    std::thread other([&] {
        vplat::ScopedStderrCaptureForTesting capture;
        cpLog(LOG_INFO, "other");
        otherText = capture.text();
        otherId = paddedId(VThread::selfId());
    });
    other.join();
    EXPECT_EQ(idIn(otherText), otherId);

    // On Linux the only thread of a forked child has the child's process id as its thread id. An
    // id remembered from the parent would therefore be wrong here.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        vplat::ScopedStderrCaptureForTesting capture;
        cpLog(LOG_INFO, "child");
        // The result travels in the exit status, and _exit keeps the child from running the rest
        // of the test program and its exit handlers.
        _exit(idIn(capture.text()) == paddedId(static_cast<DWORD>(getpid())) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(LogTest, EveryPriorityHasItsFourCharacterName) {
    vplat::ScopedManualClock clock;
    cpLogSetPriority(LAST_PRIORITY);
    // The index is the priority. Short names are filled with a blank to four characters so that
    // the colons line up.
    const char* names[] = {"EMRG", "ALRT", "CRIT", "ERR ", "WARN", "NOTC",
                           "INFO", "DBUG", "DSTK", "DOP ", "DHB "};
    for (int pri = 0; pri <= LAST_PRIORITY; ++pri) {
        vplat::ScopedStderrCaptureForTesting capture;
        (cpLog)(LogLocation{"F", 1}, pri, "m");
        const std::string text = capture.text();
        EXPECT_NE(text.find(std::string("] ") + names[pri] + " : F:1 m\n"), std::string::npos)
            << text;
    }
}

TEST_F(LogTest, LevelDecidesWhatIsWritten) {
    vplat::ScopedStderrCaptureForTesting capture;
    // Clears the capture first, so the count belongs to this one call: 1 when written, 0 when held
    // back.
    auto written = [&capture](int pri) {
        capture.clear();
        (cpLog)(LogLocation{"F", 1}, pri, "m");
        return lineCount(capture.text());
    };
    // 3 until first set.
    EXPECT_EQ(written(3), 1);
    EXPECT_EQ(written(4), 0);
    EXPECT_EQ(written(6), 0);
    for (int level : {0, 7, 10, 3}) {
        cpLogSetPriority(level);
        // The range goes one past each end: priorities -1 and LAST_PRIORITY + 1 are dropped at
        // each tested level, even the highest.
        for (int pri = -1; pri <= LAST_PRIORITY + 1; ++pri)
            EXPECT_EQ(written(pri), pri >= 0 && pri <= level ? 1 : 0)
                << "level " << level << " priority " << pri;
    }
}

TEST_F(LogTest, OneLevelForAllThreadsLastSetterWins) {
    vplat::ScopedStderrCaptureForTesting capture;
    // The setting outlives the thread that made it, so the main thread may log at 10. After the
    // change to 7, a new thread is held back at 8 and passes at 7.
    std::thread([] { cpLogSetPriority(10); }).join();
    (cpLog)(LogLocation{"F", 1}, 10, "a");
    cpLogSetPriority(7);
    std::thread([] { (cpLog)(LogLocation{"F", 2}, 8, "b"); }).join();
    std::thread([] { (cpLog)(LogLocation{"F", 3}, 7, "c"); }).join();
    const std::string text = capture.text();
    EXPECT_EQ(lineCount(text), 2) << text;
    EXPECT_NE(text.find("F:1 a\n"), std::string::npos);
    EXPECT_NE(text.find("F:3 c\n"), std::string::npos);
}

TEST_F(LogTest, LevelOutsideTheRangeIsAProgrammingError) {
    cpLogSetPriority(5);
    vplat::ScopedStderrCaptureForTesting capture;
    // Asserts where asserts are on; otherwise reported and ignored.
    EXPECT_DEBUG_DEATH(cpLogSetPriority(LAST_PRIORITY + 1), "pri >= 0 && pri <= LAST_PRIORITY");
    // With asserts on, the call runs in a child process that must die with this message. With
    // NDEBUG it runs right here, so each of the two bad calls leaves one line in the capture.
    EXPECT_DEBUG_DEATH(cpLogSetPriority(-1), "pri >= 0 && pri <= LAST_PRIORITY");
#ifdef NDEBUG
    EXPECT_EQ(lineCount(capture.text()), 2);
    capture.clear();
    (cpLog)(LogLocation{"F", 1}, 6, "m");
    EXPECT_EQ(capture.text(), "");  // still 5
#endif
}

// Points the process's standard error at a temporary file for its lifetime.
class StderrToFile {
  public:
    StderrToFile() {
        // mkstemp writes the final name into this array, so it must be writable and is copied to
        // m_path only afterwards.
        char name[] = "/tmp/logtest-XXXXXX";
        m_fd = mkstemp(name);
        m_path = name;
        // Text still buffered belongs to the old target and must leave before the descriptor is
        // switched.
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        dup2(m_fd, STDERR_FILENO);
    }
    ~StderrToFile() {
        restore();
        close(m_fd);
        unlink(m_path.c_str());
    }
    std::string contents() {
        // Ends the redirection before reading, so buffered output reaches the file first; whatever
        // is logged later goes to the old standard error.
        restore();
        std::ifstream in(m_path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

  private:
    void restore() {
        // The saved descriptor doubles as the marker: -1 means already restored, so the destructor
        // can call this again after contents().
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
        m_saved = -1;
    }
    int m_fd = -1;
    int m_saved = -1;
    std::string m_path;
};

TEST_F(LogTest, LinesOfSeveralThreadsNeverMix) {
    cpLogSetPriority(LOG_DEBUG);
    constexpr int kThreads = 8;
    constexpr int kLines = 200;
    StderrToFile redirect;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            // Each thread has its own letter and passes its number as the line number, so a
            // foreign fragment inside a line is noticed.
            const std::string body(3000, static_cast<char>('a' + t));
            for (int i = 0; i < kLines; ++i)
                (cpLog)(LogLocation{"Mix", t}, LOG_INFO, "%d %s.", i, body.c_str());
        });
    }
    for (auto& th : threads) th.join();
    const std::string text = redirect.contents();

    const std::regex head(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] \[\d{5,}\] INFO : Mix:(\d) (\d+))");
    std::istringstream lines(text);
    std::string line;
    int count = 0;
    std::vector<int> next(kThreads, 0);
    while (std::getline(lines, line)) {
        // The body has no blanks, so the last one separates it from the head. The regular
        // expression then sees the short head and not the 3000 letters.
        const size_t lastBlank = line.rfind(' ');
        ASSERT_NE(lastBlank, std::string::npos) << line.substr(0, 80);
        const std::string start = line.substr(0, lastBlank);
        std::smatch m;
        ASSERT_TRUE(std::regex_match(start, m, head)) << start.substr(0, 80);
        const int t = std::stoi(m[1]);
        // Lines of different threads may alternate freely, but those of one thread must come in
        // order without gaps.
        EXPECT_EQ(std::stoi(m[2]), next[t]++);
        EXPECT_EQ(line.substr(lastBlank + 1), std::string(3000, static_cast<char>('a' + t)) + ".");
        ++count;
    }
    EXPECT_EQ(count, kThreads * kLines);
}

TEST_F(LogTest, TerminalGetsUtf8) {
    StderrToFile redirect;
    (cpLog)(LogLocation{"F", 1}, LOG_ERR, "%s", "更新配置失败！");
    const std::string text = redirect.contents();
    // A u8 literal is UTF-8 whatever encoding plain literals get, and the cast is needed where its
    // type is char8_t. Only the end is compared, because the time and id in front vary.
    const std::string expected(reinterpret_cast<const char*>(u8"F:1 更新配置失败！\n"));
    EXPECT_EQ(text.substr(text.size() - expected.size()), expected);
}

}  // namespace
