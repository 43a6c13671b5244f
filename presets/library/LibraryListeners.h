#pragma once

#include <mutex>
#include <vector>

namespace tarn {

class PresetTreeListener;

// The preset tree's listeners, in registration order, and the telling of
// what changed. A listener removed (and then deleted) on another thread is
// never called after: a removal waits for a telling under way. Every telling
// runs under the library's file lock and no removal waits for it while
// holding the library lock outside that lock, so a removal waits for nothing
// that waits for it.
//
// Threads: any; a telling on the thread that changed the library or read it
// again (a poll: the editor's idle, the plug-in's library watch), with no
// library lock held.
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
    // Removes the first entry equal to `listener`.
    void remove(PresetTreeListener* listener);
    void clear();
    // Tells every listener each change, in order.
    void tell(const Changes& changes);

private:
    std::vector<PresetTreeListener*> listeners;
    std::mutex listMutex;
    std::recursive_mutex tellingMutex;
};

} // namespace tarn
