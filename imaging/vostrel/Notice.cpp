#include "imaging/vostrel/Notice.h"

#include <cstdio>

#include "platform/win32/Gbk.h"

namespace vostrel {

namespace {
std::function<void(const std::string&)>& sink() {
    static std::function<void(const std::string&)> s;
    return s;
}
}  // namespace

void showNotice(const char* text) {
    if (sink()) {
        sink()(text);
        return;
    }
    std::fprintf(stderr, "%s\n", vplat::gbkToUtf8(text).c_str());
}

void setNoticeSinkForTesting(std::function<void(const std::string&)> sink_) {
    sink() = std::move(sink_);
}

}  // namespace vostrel
