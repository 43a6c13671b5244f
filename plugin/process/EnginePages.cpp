/*
 * Keeps every live EnginePages object in one doubly linked list threaded through their own
 * previous and next fields, guarded by a function-local mutex. Construction pushes at the head,
 * destruction unlinks, and commitWanted walks the list under the same lock, committing pages for
 * each engine that asked.
 */
#include "plugin/process/EnginePages.h"

#include <mutex>

#include "engine/CTarn.h"

namespace {

std::mutex& listLock()
{
    static std::mutex lock;
    return lock;
}

// The first of the list.
EnginePages*& head()
{
    static EnginePages* first = nullptr;
    return first;
}

} // namespace

EnginePages::EnginePages(CTarn& listed) : engine(listed)
{
    const std::lock_guard<std::mutex> hold(listLock());
    next = head();
    if (next != nullptr)
        next->previous = this;
    head() = this;
}

EnginePages::~EnginePages()
{
    const std::lock_guard<std::mutex> hold(listLock());
    if (previous != nullptr)
        previous->next = next;
    else
        head() = next;
    if (next != nullptr)
        next->previous = previous;
}

void EnginePages::commitWanted()
{
    const std::lock_guard<std::mutex> hold(listLock());
    for (EnginePages* at = head(); at != nullptr; at = at->next)
        if (at->engine.pagesWanted())
            at->engine.commitPagesInUse(false);
}
