#include "plugin/host/PresetNavigator.h"

#include <utility>

#include "plugin/host/ProcessLockImpl.h"
#include "plugin/library/VstInstPresetInterface.h"
#include "presets/library/LibraryLock.h"
#include "presets/library/PresetTree.h"

PresetNavigator::PresetNavigator(tarn::VstInstPresetInterface& l, const tarn::ParamDescriptorTable& table,
                                 const TextPresetStore::Sound& sound, TextPresetStore::Owner& owner,
                                 ProcessLockImpl& lock, std::function<void()> changed)
    : library(l), store(l, table, sound, owner), processLock(lock), presetChanged(std::move(changed))
{}

int PresetNavigator::took(const TextPresetStore::Outcome& outcome)
{
    library.takePlacement(outcome.placement);
    return outcome.result;
}

template <typename Select>
int PresetNavigator::selected(Select select)
{
    int result = 1;
    {
        // The whole selection, making its position current included, keeps
        // processing and MIDI intake out: a program change must not meet a
        // half-moved position.
        const ProcessLockImpl::Hold hold(processLock);
        result = took(select());
    }
    presetChanged();
    return result;
}

template <typename Change>
int PresetNavigator::movedInLibrary(Change change)
{
    // A save or a library change moves the position without muting the
    // sound; a MIDI program change, which reads the position under the
    // library's try-lock, waits for it instead.
    const tarn::LibraryLock::WriteGuard guard(tarn::PresetTree::libraryLock());
    return took(change());
}

template <typename Save>
int PresetNavigator::saved(Save save)
{
    const int result = movedInLibrary(save);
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
    return movedInLibrary([&] { return store.moveTo(bank, subBank, preset); });
}

int PresetNavigator::renameCurrent(TextPresetStore::Entry entry, const std::string& name)
{
    return movedInLibrary([&] { return store.renameCurrent(entry, name); });
}
