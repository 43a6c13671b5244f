#include "presets/library/LibraryLock.h"

#include <cassert>

namespace tarn {

namespace {
// How deeply this thread holds the library lock, exclusively and shared.
thread_local int exclusiveDepth = 0;
thread_local int sharedDepth = 0;

bool heldByThisThread() { return exclusiveDepth > 0 || sharedDepth > 0; }
} // namespace

LibraryLock::WriteGuard::WriteGuard(LibraryLock& l) : lock(l), locked(exclusiveDepth == 0)
{
    assert(sharedDepth == 0 || exclusiveDepth > 0);
    if (locked)
        lock.mutex.lock();
    ++exclusiveDepth;
}

LibraryLock::WriteGuard::~WriteGuard()
{
    --exclusiveDepth;
    if (locked)
        lock.mutex.unlock();
}

LibraryLock::ReadGuard::ReadGuard(LibraryLock& l) : lock(l), locked(!heldByThisThread())
{
    if (locked)
        lock.mutex.lock_shared();
    ++sharedDepth;
}

LibraryLock::ReadGuard::~ReadGuard()
{
    --sharedDepth;
    if (locked)
        lock.mutex.unlock_shared();
}

LibraryLock::TryReadGuard::TryReadGuard(LibraryLock& l) : lock(l), owned(true), locked(false)
{
    if (!heldByThisThread())
    {
        owned = lock.mutex.try_lock_shared();
        locked = owned;
    }
    if (owned)
        ++sharedDepth;
}

LibraryLock::TryReadGuard::~TryReadGuard()
{
    if (owned)
        --sharedDepth;
    if (locked)
        lock.mutex.unlock_shared();
}

} // namespace tarn
