#pragma once

#include <atomic>
#include <mutex>
#include <vector>

namespace tarn {

class PresetTreeListener;

// The preset tree's listeners, in registration order, and the telling of
// what changed. A listener removed (and then deleted) on another thread is
// never called after: a removal waits for a telling under way.
//
// Lock order: the library lock (LibraryLock), then the telling mutex, then
// the list's mutex. A telling runs with the library lock held exclusively
// (PresetTree takes it before it tells), so the listeners it calls may take
// library guards (they nest) but must never wait for another thread. A
// removal takes the telling mutex with or without the library lock held
// before it, never the library lock after it; the list's mutex is taken
// last and nothing is waited for while it is held.
//
// Threads: any; a telling on the thread that changed the library or read it
// again (a poll: the editor's idle, the plug-in's library watch).
class LibraryListeners
{
public:
    enum class Change
    {
        banks,
        subBanks,
        presets
    };
    using Changes = std::vector<Change>;

    void add(PresetTreeListener* listener);
    // Removes the first entry equal to `listener`, once no telling that may
    // call it runs.
    void remove(PresetTreeListener* listener);
    void clear();
    // Tells every listener each change, in order.
    void tell(const Changes& changes);
    // How many tellings began so far: a listener added after reading it
    // missed one exactly when the count moved before it was added.
    unsigned tellings() const { return began.load(); }

private:
    std::vector<PresetTreeListener*> listeners;
    std::mutex listMutex;
    std::recursive_mutex tellingMutex;
    std::atomic<unsigned> began{0};
};

} // namespace tarn
