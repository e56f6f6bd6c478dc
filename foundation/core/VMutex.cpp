/*
 * Forwards to the standard recursive mutex, which counts nested locks.
 */
#include "foundation/core/VMutex.h"

void VMutex::lock() {
    m_mutex.lock();
}

void VMutex::unlock() {
    m_mutex.unlock();
}
