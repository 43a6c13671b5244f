#include "plugin/host/PresetNavigator.h"

#include <optional>
#include <utility>

#include "plugin/library/VstInstPresetInterface.h"
#include "plugin/process/ProcessLockImpl.h"
#include "presets/library/LibraryFileLock.h"
#include "presets/library/LibraryLock.h"
#include "presets/library/PresetTree.h"

PresetNavigator::PresetNavigator(tarn::VstInstPresetInterface& l, const tarn::ParamDescriptorTable& table,
                                 const TextPresetStore::Sound& sound, TextPresetStore::Owner& owner,
                                 ProcessLockImpl& lock, std::function<void()> changed)
    : library(l), store(l, table, sound, owner), processLock(lock), presetChanged(std::move(changed))
{}

int PresetNavigator::took(const TextPresetStore::Outcome& outcome)
{
    // The instance's listener moves the position under the library's
    // exclusive lock when the library's lists change (on whichever thread
    // tells it): so does this, unless this thread holds the lock already (a
    // change's exclusive guard, the audio thread's try).
    std::optional<tarn::LibraryLock::WriteGuard> guard;
    if (!tarn::LibraryLock::anyHeldHere())
        guard.emplace(tarn::PresetTree::libraryLock());
    library.takePlacement(outcome.placement);
    return outcome.result;
}

namespace {

// How long the store's loads wait for the library's file lock, for one scope.
class LibraryWait
{
public:
    LibraryWait(TextPresetStore& s, int milliseconds) : store(s) { store.setLibraryWait(milliseconds); }
    ~LibraryWait() { store.setLibraryWait(tarn::LibraryFileLock::kBriefWaitMilliseconds); }
    LibraryWait(const LibraryWait&) = delete;
    LibraryWait& operator=(const LibraryWait&) = delete;

private:
    TextPresetStore& store;
};

} // namespace

template <typename Select>
int PresetNavigator::selected(Select select)
{
    // A load from lists older than the library on disk follows its preset by
    // name under the library's file lock. The sound is never muted while
    // another process is waited for: with the process lock raised the load
    // only tries that lock, and when another process holds it the selection
    // waits for it (briefly: a load is no save) with the sound playing, then
    // runs again. The sound map's walk keeps the sound muted throughout: its
    // loads wait as they are.
    const bool mutedAlready = processLock.isHeldHere();
    int result = 1;
    bool busy = false;
    {
        // The whole selection, making its position current included, keeps
        // processing and MIDI intake out: a program change must not meet a
        // half-moved position.
        const ProcessLockImpl::Hold hold(processLock);
        const LibraryWait wait(store, mutedAlready ? tarn::LibraryFileLock::kBriefWaitMilliseconds : 0);
        result = took(select());
        busy = store.getLastWriteProblem() == TextPresetStore::WriteProblem::libraryBusy;
    }
    if (busy && !mutedAlready && library.getTree() != nullptr)
    {
        const tarn::LibraryFileLock::Guard files(library.getTree()->getStoragePaths(),
                                                 tarn::LibraryFileLock::kBriefWaitMilliseconds);
        if (files.owns())
        {
            const ProcessLockImpl::Hold hold(processLock);
            result = took(select());
        }
    }
    presetChanged();
    return result;
}

template <typename Change>
int PresetNavigator::movedInLibrary(Change change, bool changesLibrary)
{
    // A change of the library waits for another process's change first: the
    // library's file lock before the library lock (see LibraryLock), so this
    // process's readers and editors are not kept out meanwhile.
    std::optional<tarn::LibraryFileLock::Guard> files;
    if (changesLibrary && library.getTree() != nullptr)
        files.emplace(library.getTree()->getStoragePaths());
    // A save or a library change moves the position without muting the
    // sound; a MIDI program change, which reads the position under the
    // library's try-lock, waits for it instead, and so does the library
    // watch, which moves the position when it reads the library again.
    const tarn::LibraryLock::WriteGuard guard(tarn::PresetTree::libraryLock());
    if (files && !files->owns())
        return took(store.refusedUnlocked(*files));
    return took(change());
}

template <typename Save>
int PresetNavigator::saved(Save save)
{
    const int result = movedInLibrary(save, true);
    // A failed save leaves the edited sound unsaved: the editor keeps its mark.
    if (result == 0)
        presetChanged();
    return result;
}

int PresetNavigator::load() { return took(store.readTextPreset()); }

int PresetNavigator::loadAt(int bank, int subBank, int preset, TextPresetStore::Stale stale)
{
    return took(store.readTextPresetAt(bank, subBank, preset, stale));
}

int PresetNavigator::selectPreset(int bank, int subBank, int preset)
{
    return selected([&] { return store.selectPreset(bank, subBank, preset); });
}

int PresetNavigator::selectPresetIndex(int preset)
{
    return selected([&] { return store.selectPresetIndex(preset); });
}

int PresetNavigator::selectSubBank(int subBank)
{
    return selected([&] { return store.selectSubBank(subBank); });
}

int PresetNavigator::selectBank(int bank)
{
    return selected([&] { return store.selectBank(bank); });
}

int PresetNavigator::writeTextPreset()
{
    return saved([&] { return store.writeTextPreset(); });
}

int PresetNavigator::saveAsNewBank()
{
    return saved([&] { return store.saveAsNewBank(); });
}

int PresetNavigator::saveAsNewSubBank(int bank)
{
    return saved([&] { return store.saveAsNewSubBank(bank); });
}

int PresetNavigator::saveAsNewPreset(int bank, int subBank)
{
    return saved([&] { return store.saveAsNewPreset(bank, subBank); });
}

int PresetNavigator::moveTo(int bank, int subBank, int preset)
{
    return movedInLibrary([&] { return store.moveTo(bank, subBank, preset); }, false);
}

int PresetNavigator::renameCurrent(TextPresetStore::Entry entry, const std::string& name, bool withSound)
{
    const auto rename = [&] { return store.renameCurrent(entry, name, withSound); };
    return withSound ? saved(rename) : movedInLibrary(rename, true);
}
