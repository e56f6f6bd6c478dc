// A message sent to a window of this layer's classes, its answer cast to the
// type the caller returns. For the files of this layer only.
#pragma once

#include "platform/mfc/Wnd.h"

namespace vplat::mfc {

template <class T = LRESULT>
T send(const CWnd* w, UINT msg, WPARAM wp = 0, LPARAM lp = 0) {
    return static_cast<T>(::SendMessageA(w->m_hWnd, msg, wp, lp));
}

}  // namespace vplat::mfc
