#include "presets/library/LibraryListeners.h"

#include "presets/library/PresetTreeListener.h"

#include <algorithm>

namespace tarn {

void LibraryListeners::add(PresetTreeListener* listener)
{
    std::lock_guard<std::mutex> l(listMutex);
    listeners.push_back(listener);
}

void LibraryListeners::remove(PresetTreeListener* listener)
{
    // Not while a telling that may call it runs: the caller may delete it next.
    std::lock_guard<std::recursive_mutex> telling(tellingMutex);
    std::lock_guard<std::mutex> l(listMutex);
    auto it = std::find(listeners.begin(), listeners.end(), listener);
    if (it != listeners.end())
        listeners.erase(it);
}

void LibraryListeners::clear()
{
    std::lock_guard<std::mutex> l(listMutex);
    listeners.clear();
}

void LibraryListeners::tell(const Changes& changes)
{
    if (changes.empty())
        return;
    std::lock_guard<std::recursive_mutex> telling(tellingMutex);
    std::vector<PresetTreeListener*> targets;
    {
        std::lock_guard<std::mutex> l(listMutex);
        // Counted with the copy: whoever is added after it sees the count moved.
        began.fetch_add(1);
        targets = listeners;
    }
    for (Change c : changes)
        for (PresetTreeListener* listener : targets)
        {
            if (c == Change::banks)
                listener->banksChanged();
            else if (c == Change::subBanks)
                listener->subBanksChanged();
            else
                listener->presetsChanged();
        }
}

} // namespace tarn
