#include "platform/win32/Console.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/win32/Gbk.h"

namespace vplat {

namespace {

// One lock for the sink and the stream, so that a whole text leaves before the
// next one starts even when the sink is swapped meanwhile.
std::mutex& writeMutex() {
    static std::mutex* m = new std::mutex;  // never freed: log lines may come during exit
    return *m;
}

std::function<void(std::string_view)>& sinkSlot() {
    static auto* s = new std::function<void(std::string_view)>;
    return *s;
}

void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;  // a closed or broken stream drops the text: there is nowhere to report it
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

}  // namespace

void writeStderr(std::string_view gbk) {
    std::lock_guard<std::mutex> g(writeMutex());
    if (sinkSlot()) {
        sinkSlot()(gbk);
        return;
    }
    std::fflush(stderr);  // keep order with anything written through stdio
    bool ascii = true;
    for (char c : gbk) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii)
        writeAll(STDERR_FILENO, gbk);
    else
        writeAll(STDERR_FILENO, gbkToUtf8(gbk));
}

void setStderrSinkForTesting(std::function<void(std::string_view)> sink) {
    std::lock_guard<std::mutex> g(writeMutex());
    sinkSlot() = std::move(sink);
}

ScopedStderrCaptureForTesting::ScopedStderrCaptureForTesting() {
    setStderrSinkForTesting([this](std::string_view gbk) {
        std::lock_guard<std::mutex> g(m_mutex);
        m_text.append(gbk);
    });
}

ScopedStderrCaptureForTesting::~ScopedStderrCaptureForTesting() {
    setStderrSinkForTesting(nullptr);
}

std::string ScopedStderrCaptureForTesting::text() const {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_text;
}

void ScopedStderrCaptureForTesting::clear() {
    std::lock_guard<std::mutex> g(m_mutex);
    m_text.clear();
}

}  // namespace vplat
