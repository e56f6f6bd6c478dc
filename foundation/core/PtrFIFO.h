// A first-in first-out list of pointers that any thread may use. It does not
// own what the pointers point to.
#pragma once

#include <deque>

#include "foundation/core/VMutex.h"

class CPtrFIFO {
  public:
    CPtrFIFO() = default;
    virtual ~CPtrFIFO() = default;
    CPtrFIFO(const CPtrFIFO&) = delete;
    CPtrFIFO& operator=(const CPtrFIFO&) = delete;

    void Push(void* p);
    // The first pointer, removed; null when the list is empty.
    void* Pop();

  private:
    std::deque<void*> m_items;
    VMutex m_mutex;
};
