// The standard error stream as the system sees it: texts are GBK inside the
// system and UTF-8 on the terminal, so the conversion happens here.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace vplat {

// Converts a GBK text to UTF-8 and writes it to the standard error stream in
// one piece, then flushes. Concurrent calls never interleave. Any thread.
void writeStderr(std::string_view gbk);

// While a sink is set, writeStderr hands the GBK text to it instead of the
// stream (nullptr restores the stream). Calls of the sink are serialised.
void setStderrSinkForTesting(std::function<void(std::string_view gbk)> sink);

// Collects everything written through writeStderr for its lifetime.
class ScopedStderrCaptureForTesting {
  public:
    ScopedStderrCaptureForTesting();
    ~ScopedStderrCaptureForTesting();
    ScopedStderrCaptureForTesting(const ScopedStderrCaptureForTesting&) = delete;
    ScopedStderrCaptureForTesting& operator=(const ScopedStderrCaptureForTesting&) = delete;
    // The GBK text collected so far. Any thread.
    std::string text() const;
    void clear();

  private:
    mutable std::mutex m_mutex;
    std::string m_text;
};

}  // namespace vplat
