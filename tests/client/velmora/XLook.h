// The test's look at an X server that runs the client (XLook.cpp keeps
// X's macros away from the tests).
#pragma once

#include <sys/types.h>

#include <string>

namespace velmoratest {

struct ShownWindow {
    unsigned long xid = 0;
    int width = 0;
    int height = 0;
    std::string titleUtf8;
};

// The biggest viewable top-level X window of the process; xid 0 when none.
ShownWindow biggestWindowOf(const std::string& display, pid_t pid);

}  // namespace velmoratest
