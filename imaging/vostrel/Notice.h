// The message boxes the library shows. Until the window layer offers the
// platform's message box, a notice goes to the standard error stream (in
// UTF-8); tests catch it instead.
#pragma once

#include <functional>
#include <string>

namespace vostrel {

// text is GBK.
void showNotice(const char* text);

// Every notice goes to sink (GBK text) until reset with an empty function.
void setNoticeSinkForTesting(std::function<void(const std::string&)> sink);

}  // namespace vostrel
