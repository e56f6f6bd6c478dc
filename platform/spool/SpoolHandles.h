// The objects behind the print system's handles. Layer-internal.
#pragma once

#include <string>

#include "platform/win32/Handles.h"

namespace vplat::spool {

struct PrinterHandle : KernelObject {
    explicit PrinterHandle(std::string n) : name(std::move(n)) {}
    std::string name;
};

// The local port monitor's configuration handle.
struct XcvHandle : KernelObject {};

struct ServiceHandle : KernelObject {
    explicit ServiceHandle(bool isManager) : manager(isManager) {}
    bool manager;
};

}  // namespace vplat::spool
