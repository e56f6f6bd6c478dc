// The message boxes the library shows, through the class library's message
// box as the library's own code would.
#pragma once

namespace vostrel {

// text is GBK.
void showNotice(const char* text);

}  // namespace vostrel
