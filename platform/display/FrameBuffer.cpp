#include "platform/display/FrameBuffer.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstring>
#include <utility>

namespace vplat::display {

std::atomic<bool> FrameBuffer::shareWithServer{false};

FrameBuffer::FrameBuffer(size_t count) : m_count(count) {
    if (shareWithServer) {
        const int id = ::shmget(IPC_PRIVATE, count * 4, IPC_CREAT | 0600);
        if (id >= 0) {
            void* at = ::shmat(id, nullptr, 0);
            // Removed at once: it lives while attached, here and in the
            // server, and nothing is left behind when the program ends.
            ::shmctl(id, IPC_RMID, nullptr);
            if (at != reinterpret_cast<void*>(-1)) {
                m_data = static_cast<uint32_t*>(at);
                m_sharedId = id;
                return;  // fresh segments are zeroed
            }
        }
    }
    m_data = new uint32_t[count]();
}

FrameBuffer::~FrameBuffer() {
    release();
}

FrameBuffer::FrameBuffer(FrameBuffer&& other) noexcept {
    *this = std::move(other);
}

FrameBuffer& FrameBuffer::operator=(FrameBuffer&& other) noexcept {
    if (this != &other) {
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_count = std::exchange(other.m_count, 0);
        m_sharedId = std::exchange(other.m_sharedId, -1);
    }
    return *this;
}

void FrameBuffer::release() {
    if (m_sharedId >= 0)
        ::shmdt(m_data);
    else
        delete[] m_data;
    m_data = nullptr;
    m_sharedId = -1;
}

}  // namespace vplat::display
