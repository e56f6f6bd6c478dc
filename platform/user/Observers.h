// The window layer's side of its observers, for the files of this layer only.
#pragma once

#include "platform/user/Observer.h"

namespace vplat::user {

// Whether any observer is registered; cheap enough for every paint.
bool observed();
// Calls f(observer) for each observer; lock of the layer released.
void forEachObserver(const std::function<void(WindowObserver&)>& f);

}  // namespace vplat::user
