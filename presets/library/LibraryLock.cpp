#include "presets/library/LibraryLock.h"

#include <cassert>

namespace tarn {

thread_local LibraryLock::Hold* LibraryLock::innermost = nullptr;

bool LibraryLock::heldHere() const
{
    for (const Hold* h = innermost; h != nullptr; h = h->outer)
        if (h->lock == this)
            return true;
    return false;
}

bool LibraryLock::heldExclusivelyHere() const
{
    for (const Hold* h = innermost; h != nullptr; h = h->outer)
        if (h->lock == this && h->exclusive)
            return true;
    return false;
}

void LibraryLock::enter(Hold& hold, bool exclusive)
{
    hold.lock = this;
    hold.exclusive = exclusive;
    hold.outer = innermost;
    innermost = &hold;
}

void LibraryLock::leave(Hold& hold)
{
    // Guards end in the reverse order of their start, but a list that is
    // unlinked wherever the hold sits stays right even when they do not.
    for (Hold** link = &innermost; *link != nullptr; link = &(*link)->outer)
    {
        if (*link == &hold)
        {
            *link = hold.outer;
            return;
        }
    }
}

LibraryLock::WriteGuard::WriteGuard(LibraryLock& l) : lock(l), locked(!l.heldExclusivelyHere())
{
    assert(!lock.heldHere() || !locked);
    if (locked)
        lock.mutex.lock();
    lock.enter(hold, true);
}

LibraryLock::WriteGuard::~WriteGuard()
{
    leave(hold);
    if (locked)
        lock.mutex.unlock();
}

LibraryLock::ReadGuard::ReadGuard(LibraryLock& l) : lock(l), locked(!l.heldHere())
{
    if (locked)
        lock.mutex.lock_shared();
    lock.enter(hold, false);
}

LibraryLock::ReadGuard::~ReadGuard()
{
    leave(hold);
    if (locked)
        lock.mutex.unlock_shared();
}

LibraryLock::TryReadGuard::TryReadGuard(LibraryLock& l) : lock(l), owned(true), locked(false)
{
    if (lock.heldHere())
        owned = lock.changing.load() == 0;
    else
    {
        owned = lock.mutex.try_lock_shared();
        // Looked at under the lock: a change that begins later cannot take
        // the lists before this guard ends.
        if (owned && lock.changing.load() > 0)
        {
            lock.mutex.unlock_shared();
            owned = false;
        }
        locked = owned;
    }
    if (owned)
        lock.enter(hold, false);
}

LibraryLock::TryReadGuard::~TryReadGuard()
{
    if (owned)
        leave(hold);
    if (locked)
        lock.mutex.unlock_shared();
}

} // namespace tarn
