// The plug-in object's way through the preset library: loads, selections,
// saves, moves and renames through the text preset store, each under the lock
// it needs, each making the position it arrived at current in the preset
// interface (the one owner of the position). A selection and a successful
// save tell the editor.
//
// Threads: the UI thread (editor, sound map), except loadAt, which a MIDI
// program change calls on the audio thread while it holds
// LibraryLock::TryReadGuard, and the start loads on the constructing thread.
#pragma once

#include <functional>
#include <string>

#include "plugin/state/TextPresetStore.h"

class ProcessLockImpl;

class PresetNavigator
{
public:
    // `presetChanged` tells the editor that the preset changed.
    PresetNavigator(tarn::VstInstPresetInterface& library, const tarn::ParamDescriptorTable& table,
                    const TextPresetStore::Sound& sound, TextPresetStore::Owner& owner, ProcessLockImpl& processLock,
                    std::function<void()> presetChanged);
    PresetNavigator(const PresetNavigator&) = delete;
    PresetNavigator& operator=(const PresetNavigator&) = delete;

    // Load at the current position, or at the given one (each index wrapped
    // into its list). 0, or 1 when the preset's file cannot be read (the
    // sound then stays as it was). From lists older than the library on
    // disk, load follows the preset by its names (taking the library's file
    // lock to read it again); loadAt does as `stale` says (by default it
    // takes no lock of its own and loads nothing then, answering
    // TextPresetStore::kLibraryChanged).
    int load();
    int loadAt(int bank, int subBank, int preset, TextPresetStore::Stale stale = TextPresetStore::Stale::refuse);

    // Selections hold the process lock for the load and the new position,
    // then tell the editor. Each loads the preset of the name the lists show
    // at the indices, following it when another process changed the library
    // (1, with the store's problem noted, when it is gone, or when another
    // process keeps the library's file lock past the brief wait, which runs
    // with the process lock lowered).
    int selectPreset(int bank, int subBank, int preset);
    int selectPresetIndex(int preset);
    int selectSubBank(int subBank);
    int selectBank(int bank);

    // Saves, moves and renames hold the library's exclusive lock, which a
    // MIDI program change on the audio thread tries: the sound plays on and
    // the change waits. Saves and renames take the library's file lock first
    // (the long wait; 1, the library busy, when it runs out). A successful
    // save tells the editor.
    int writeTextPreset();
    int saveAsNewBank();
    int saveAsNewSubBank(int bank);
    int saveAsNewPreset(int bank, int subBank);
    int moveTo(int bank, int subBank, int preset);
    // `withSound` stores the sound being edited in the same change, and is a
    // save then (it tells the editor).
    int renameCurrent(TextPresetStore::Entry entry, const std::string& name, bool withSound = false);

    const TextPresetStore& getStore() const { return store; }

private:
    // Makes the outcome's position current; answers its result.
    int took(const TextPresetStore::Outcome& outcome);
    template <typename Select>
    int selected(Select select);
    // `changesLibrary`: a save or rename, which takes the library's file lock.
    template <typename Change>
    int movedInLibrary(Change change, bool changesLibrary);
    template <typename Save>
    int saved(Save save);

    tarn::VstInstPresetInterface& library;
    TextPresetStore store;
    ProcessLockImpl& processLock;
    std::function<void()> presetChanged;
};
