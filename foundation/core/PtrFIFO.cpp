/*
 * Queues pointers at the back and hands them out from the front, under one lock.
 */
#include "foundation/core/PtrFIFO.h"

void CPtrFIFO::Push(void* p) {
    VLock lock(m_mutex);
    m_items.push_back(p);
}

void* CPtrFIFO::Pop() {
    VLock lock(m_mutex);
    if (m_items.empty())
        return nullptr;
    void* p = m_items.front();
    m_items.pop_front();
    return p;
}
