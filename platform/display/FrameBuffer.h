// The memory a window's composed pixels live in: shared with a local X
// server when it can read it (MIT-SHM), so that presenting them copies
// nothing on this side; plain memory otherwise.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace vplat::display {

class FrameBuffer {
  public:
    FrameBuffer() = default;
    // count pixels, zeroed.
    explicit FrameBuffer(size_t count);
    ~FrameBuffer();
    FrameBuffer(FrameBuffer&& other) noexcept;
    FrameBuffer& operator=(FrameBuffer&& other) noexcept;
    FrameBuffer(const FrameBuffer&) = delete;
    FrameBuffer& operator=(const FrameBuffer&) = delete;

    uint32_t* data() const { return m_data; }
    // The segment the X server may attach; -1 for plain memory.
    int sharedId() const { return m_sharedId; }
    explicit operator bool() const { return m_data != nullptr; }

    // Set by the X side once it knows the server reads shared memory.
    static std::atomic<bool> shareWithServer;

  private:
    void release();
    uint32_t* m_data = nullptr;
    size_t m_count = 0;
    int m_sharedId = -1;
};

}  // namespace vplat::display
