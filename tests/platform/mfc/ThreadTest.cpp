#include <gtest/gtest.h>

#include <atomic>

#include "platform/mfc/Mfc.h"

namespace {

// A thread that notes the id it sees for itself and ends at once.
class IdThread : public CWinThread {
    DECLARE_DYNCREATE(IdThread)
  public:
    BOOL InitInstance() override {
        s_seen = m_nThreadID;
        s_actual = ::GetCurrentThreadId();
        return FALSE;
    }
    static inline std::atomic<DWORD> s_seen{0};
    static inline std::atomic<DWORD> s_actual{0};
};
IMPLEMENT_DYNCREATE(IdThread, CWinThread)

// The starter and the thread read the id without a race (the ThreadSanitizer
// run of this test holds the layer to that).
TEST(WinThreadTest, StarterAndThreadKnowTheThreadsIdFromTheStart) {
    for (int i = 0; i < 20; ++i) {
        CWinThread* t = AfxBeginThread(RUNTIME_CLASS(IdThread));
        ASSERT_NE(t, nullptr);
        const DWORD id = t->m_nThreadID;
        t->Join();
        EXPECT_NE(id, 0u);
        EXPECT_EQ(id, IdThread::s_actual.load());
        EXPECT_EQ(IdThread::s_seen.load(), id);
        delete t;
    }
}

}  // namespace
