// Wrapper objects made for handles that have none of their own (FromHandle):
// kept per thread and freed when the thread is next idle, so a pointer from
// FromHandle is good for the message being handled.
#pragma once

#include <map>
#include <memory>

#include "platform/win32/Types.h"

namespace vplat::mfc {

template <class T, class H>
class TempMap {
  public:
    T* get(H handle) {
        auto& slot = m_objects[handle];
        if (!slot) {
            slot = std::make_unique<T>();
            slot->attachTemporary(handle);
        }
        return slot.get();
    }
    void forget(H handle) { m_objects.erase(handle); }
    void clear() {
        for (auto& [h, obj] : m_objects) obj->detachTemporary();
        m_objects.clear();
    }
    ~TempMap() { clear(); }

  private:
    std::map<H, std::unique_ptr<T>> m_objects;
};

// Registered by each kind of temporary map; run by deleteTempObjects.
void addTempMapCleaner(void (*cleaner)());

}  // namespace vplat::mfc
