// The main window's log lines name their source "MainFrm", whichever of
// its files they come from, so that one name finds all of them in a log.
// Include after foundation/core/Log.h.
#pragma once

#include "foundation/core/Log.h"

#undef cpLog
#define cpLog(priority, ...) (cpLog)(LogLocation{"MainFrm", __LINE__}, priority, __VA_ARGS__)
