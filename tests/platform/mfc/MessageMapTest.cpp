/*
 * Checks how message maps find a handler: in the class's own entries first, then in its base's,
 * with lookups that are remembered kept apart by class and id. Handlers log a word to g_calls, so
 * a test sees which one ran as well as whether one did. A thread object that is never started
 * serves for messages whose id is known only at run time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mfc/Mfc.h"

namespace {

constexpr UINT ID_SHARED = 41001;
constexpr UINT ID_BASE_ONLY = 41002;
// Both ends belong to the range, ten ids in all.
constexpr UINT ID_RANGE_FIRST = 41010;
constexpr UINT ID_RANGE_LAST = 41019;
constexpr UINT ID_NOBODY = 41030;

std::vector<std::string> g_calls;

class BaseTarget : public CCmdTarget {
  public:
    // Not virtual, and named differently in the derived class, so the choice between the two rests
    // on the maps alone.
    void OnSharedBase() { g_calls.push_back("base"); }
    void OnBaseOnly() { g_calls.push_back("base-only"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(BaseTarget, CCmdTarget)
ON_COMMAND(ID_SHARED, OnSharedBase)
ON_COMMAND(ID_BASE_ONLY, OnBaseOnly)
END_MESSAGE_MAP()

class DerivedTarget : public BaseTarget {
  public:
    void OnSharedDerived() { g_calls.push_back("derived"); }
    // Logs the distance from the start of the range: 41013 gives "range 3".
    void OnRange(UINT id) { g_calls.push_back("range " + std::to_string(id - ID_RANGE_FIRST)); }
    DECLARE_MESSAGE_MAP()
};
// Naming BaseTarget as the base lets ID_BASE_ONLY be found there, while the entry for ID_SHARED
// here hides the base's one.
BEGIN_MESSAGE_MAP(DerivedTarget, BaseTarget)
ON_COMMAND(ID_SHARED, OnSharedDerived)
ON_COMMAND_RANGE(ID_RANGE_FIRST, ID_RANGE_LAST, OnRange)
END_MESSAGE_MAP()

UINT g_lateMessage = 0;

class LateThread : public CWinThread {
  public:
    LRESULT OnLate(WPARAM w, LPARAM) {
        g_calls.push_back("late " + std::to_string(w));
        return 0;
    }
    // Hands the message over on the calling thread, with no window in it; the result tells whether
    // a handler took it.
    BOOL Dispatch(UINT message, WPARAM w) {
        MSG msg{};
        msg.message = message;
        msg.wParam = w;
        return DispatchThreadMessage(&msg);
    }
    DECLARE_MESSAGE_MAP()
};
// The entry keeps the address of g_lateMessage, not its value, so an id stored there later takes
// effect.
BEGIN_MESSAGE_MAP(LateThread, CWinThread)
ON_REGISTERED_MESSAGE(g_lateMessage, OnLate)
END_MESSAGE_MAP()

// Looked up again and again, in turns, each object keeps to its own class's
// entries: an answer remembered for one class or id never serves another.
TEST(MessageMapTest, RepeatedLookUpsKeepEachClassAndIdToItsOwnEntry) {
    g_calls.clear();
    BaseTarget base;
    DerivedTarget derived;
    struct Case {
        CCmdTarget* target;
        UINT id;
        BOOL handled;
        const char* call;
    };
    const Case cases[] = {
        {&base, ID_SHARED, TRUE, "base"},
        {&derived, ID_SHARED, TRUE, "derived"},
        {&derived, ID_BASE_ONLY, TRUE, "base-only"},
        {&base, ID_RANGE_FIRST + 3, FALSE, nullptr},
        {&derived, ID_RANGE_FIRST + 3, TRUE, "range 3"},
        {&derived, ID_RANGE_LAST, TRUE, "range 9"},
        {&derived, ID_RANGE_LAST + 1, FALSE, nullptr},
        {&derived, ID_NOBODY, FALSE, nullptr},
    };
    // The first round does the lookups afresh; later rounds would show a remembered answer given
    // to the wrong class or id.
    for (int round = 0; round < 3; ++round)
        for (const Case& c : cases) {
            g_calls.clear();
            EXPECT_EQ(c.target->OnCmdMsg(c.id, CN_COMMAND, nullptr, nullptr), c.handled)
                << c.id << " round " << round;
            // A null call stands for an empty log: an unhandled id must not run a handler either.
            EXPECT_EQ(g_calls,
                      c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{})
                << c.id << " round " << round;
        }
}

// A registered message's entry answers once its id is known, even when the
// message was looked up before the registration.
TEST(MessageMapTest, ARegisteredMessageIsFoundAfterALateRegistration) {
    g_calls.clear();
    LateThread thread;
    // A new name each run: a registered id never changes once known.
    static int run = 0;
    // The counter keeps names apart when the test is repeated in one process, as the same name
    // would get the same id back.
    const std::string name = "MessageMapTest.Late" + std::to_string(++run);
    const UINT message = ::RegisterWindowMessageA(name.c_str());
    ASSERT_NE(message, 0u);
    // g_lateMessage is still zero, so nothing matches. This miss must not be remembered, or the
    // next two calls would fail.
    EXPECT_FALSE(thread.Dispatch(message, 1));
    g_lateMessage = message;
    EXPECT_TRUE(thread.Dispatch(message, 2));
    EXPECT_TRUE(thread.Dispatch(message, 3));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"late 2", "late 3"}));
    // Back to zero, so that a repeated run starts with the id unknown again.
    g_lateMessage = 0;
}

}  // namespace
