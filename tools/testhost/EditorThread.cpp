/*
 * Runs calls on one dedicated thread. run stores a pointer to the caller's function in pending and
 * waits; loop runs that function with the lock released, then sets done and wakes the caller.
 * pending, done and quitting are guarded by a single mutex and condition variable.
 */
#include "tools/testhost/EditorThread.h"

namespace testhost {

EditorThread::EditorThread() : thread([this] { loop(); }) {}

EditorThread::~EditorThread()
{
    {
        std::lock_guard<std::mutex> guard(lock);
        quitting = true;
    }
    changed.notify_all();
    thread.join();
}

void EditorThread::run(const std::function<void()>& call)
{
    if (isCurrent())
    {
        call();
        return;
    }
    std::unique_lock<std::mutex> guard(lock);
    // One caller at a time: a second waits until the first call is done.
    changed.wait(guard, [this] { return pending == nullptr; });
    pending = &call;
    done = false;
    changed.notify_all();
    changed.wait(guard, [this] { return done; });
    pending = nullptr;
    changed.notify_all();
}

void EditorThread::loop()
{
    std::unique_lock<std::mutex> guard(lock);
    for (;;)
    {
        changed.wait(guard, [this] { return quitting || (pending != nullptr && !done); });
        if (quitting)
            return;
        const std::function<void()>* call = pending;
        // Unlocked during the call, so the call can reach run again (it runs at once there) and
        // other callers can queue behind it.
        guard.unlock();
        (*call)();
        guard.lock();
        done = true;
        changed.notify_all();
    }
}

} // namespace testhost
