/*
 * A re-entrant lock: the owning thread only raises depth, and only the outermost unlock clears
 * owner and releases the mutex.
 */
#include "engine/EngineLock.h"

void EngineLock::lock()
{
    const std::thread::id self = std::this_thread::get_id();
    if (owner.load(std::memory_order_relaxed) == self)
    {
        ++depth;
        return;
    }
    mutex.lock();
    owner.store(self, std::memory_order_relaxed);
    depth = 1;
    taken.fetch_add(1, std::memory_order_relaxed);
}

void EngineLock::unlock()
{
    if (--depth > 0)
        return;
    owner.store(std::thread::id(), std::memory_order_relaxed);
    mutex.unlock();
}
