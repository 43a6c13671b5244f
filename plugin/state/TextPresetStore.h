// Loading and saving the instance's sound as a text preset at its library
// position, and the selection operations that move the position and load.
//
// The store owns no position: each operation starts from a copy of the preset
// interface's current one and returns the position, with its names, that it
// arrived at (an Outcome), which the plug-in object then makes current.
//
// A load wraps the position into the library's lists, opens the preset's
// "Parametres" (the source preset's for an entry of the aggregate bank) and
// only then resets the record to the default sound, reads the file into it,
// sanitises the values and hands the record to the owner to apply; a file
// that cannot be opened leaves record, engine and editor as they were. The
// file is taken only while the folders on disk hold the entry under the
// names the lists show there and no other change of the library began since
// the lists were read: another process may have changed the library, or be
// changing it. A load from the editor then reads the library
// again (under its file lock, waited for only briefly: a load is no save)
// and loads the entry of those names, or refuses when it is gone or the
// lock stays busy; a load at given indices (a MIDI program change)
// refuses at once and leaves the sound and the position as they were. A
// save creates the bank, sub-bank and preset named by the keys when they do
// not exist (or new ones for a save-as request), each appearing with the
// sound already in it, renames the entries to the keys and writes the file
// through the file layer's temporary-file rule. A rename renames the current
// entry in place, and refuses when the entry its keys name is gone. Saves and renames hold the
// library's file lock and first read the library again when another process
// changed it; while they change the library, their copy of the position
// follows its entries by name as the interface's own does. A failed save
// undoes what it created and renamed, and returns the library, the keys and
// the position as they were; a failed save or rename leaves the reason for
// the user (getLastWriteProblem).
//
// Threads: the UI thread (editor, sound map worker) for everything; the
// audio thread only for readTextPresetAt, called while it holds
// LibraryLock::TryReadGuard (a program change).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "plugin/library/position/PresetPlacement.h"
#include "presets/library/LibraryFileLock.h"

namespace tarn {
class CCPFileIO;
class ParamDescriptorTable;
class Preset;
class PresetTree;
class VstInstPresetInterface;
struct PresetRecord;
} // namespace tarn
class PresetSaveSteps;

class TextPresetStore
{
public:
    // Why the last save, rename or load from the editor failed.
    enum class WriteProblem
    {
        none,
        libraryChanged, // the folders on disk no longer hold the entry
        cannotOpen,     // the preset's file could not be created (read-only)
        cannotWrite,    // a file could not be written completely
        libraryBusy,    // another process kept the library locked
        folderReplaced, // the data folder was moved or replaced while it was written
        lockFailed,     // the library's lock could not be taken (LibraryFileLock::lastFailure)
    };
    // What the last successful save has to tell the user.
    enum class SaveNotice
    {
        none,
        savedAsNew, // the preset it stood on was deleted or renamed by another program
    };
    // The entries of the position that renameCurrent renames.
    using Entry = tarn::PresetPosition::Level;

    // What a load needs of the plug-in object around it.
    class Owner
    {
    public:
        virtual ~Owner() = default;
        // The preset file is open: stop every note before the record changes.
        virtual void resetEngine() = 0;
        // The record holds the new sound: re-apply it and refresh the host.
        virtual void applyLoadedRecord() = 0;
        // The process lock around a selection (silence while the sound changes).
        virtual void raiseProcessLock() = 0;
        virtual void lowerProcessLock() = 0;
    };

    // The sound a load replaces and a save writes: the record and the
    // freq value (PARAM_FREQ_ECOUT) that travels beside it.
    struct Sound
    {
        tarn::PresetRecord& record;
        int32_t& freqEcout;
    };

    // A load's answer when the lists are older than the library on disk:
    // nothing loaded, and the placement is the current one.
    static constexpr int kLibraryChanged = 2;

    // What an operation did (0, or 1 as the operation says) and where it
    // left the position: the placement to make current, after a failure too
    // (a load that cannot open its file still moves to the wrapped position).
    struct Outcome
    {
        int result = 1;
        tarn::PresetPlacement placement;
    };

    // Reads the position from `library`, never writes it.
    TextPresetStore(const tarn::VstInstPresetInterface& library, const tarn::ParamDescriptorTable& table,
                    const Sound& sound, Owner& owner);
    ~TextPresetStore();
    TextPresetStore(const TextPresetStore&) = delete;
    TextPresetStore& operator=(const TextPresetStore&) = delete;

    // How a load meets lists older than the library on disk.
    enum class Stale
    {
        follow, // read the library again (under its file lock) and load the entry of the same names
        refuse, // load nothing and answer kLibraryChanged (no lock of the library may be taken)
    };
    // How long a load that follows its preset by name waits for the library's
    // file lock before it refuses with the library busy: briefly by default;
    // 0 (one try) while the caller keeps the sound muted and, when the lock
    // is busy, waits for it itself with the sound playing.
    void setLibraryWait(int milliseconds) { libraryWait = milliseconds; }

    // Loads the preset at the current position, or at the given one; each
    // index is wrapped into its list. 0, or 1 when the preset's file cannot
    // be opened (nothing changed then but the wrapped position). When the
    // library changed under the lists, the first follows the entry by its
    // names (1, with the problem noted, when it is gone); the second does
    // as `stale` says.
    Outcome readTextPreset();
    Outcome readTextPresetAt(int bank, int subBank, int preset, Stale stale = Stale::refuse);
    // Reads the stored preset that the three names name (the aggregate bank's
    // "All" included) into `sound` as a load would, from defaults over what
    // `sound` holds; the position does not move. False, with `sound` as it
    // was, when no such preset exists or its file cannot be opened.
    bool readStoredPreset(const char* bank, const char* subBank, const char* preset, tarn::PresetRecord& sound) const;
    // The "@ATTR" lines of the preset last loaded; written back by the next save.
    const tarn::Preset* getAttributes() const { return attributes.get(); }
    // 0, or 1 when the file cannot be opened or written.
    Outcome writeTextPreset();
    // Renames the current bank, sub-bank or preset of a real bank (not an
    // entry of the aggregate bank) in the folder store and the lists, and
    // takes the name as its key, so the position follows it. `withSound`
    // stores the sound being edited as the current preset's in the same
    // change, as a save would: after a crash at any point the preset has
    // either its old name and old sound or the new name and the new sound.
    // 0, or 1 with the library and the keys as they were.
    Outcome renameCurrent(Entry entry, const std::string& name, bool withSound = false);
    WriteProblem getLastWriteProblem() const { return lastProblem; }
    SaveNotice getLastSaveNotice() const { return lastNotice; }
    // A save or rename whose caller could not have the library's file lock:
    // nothing changed, and the library is noted busy, or the lock failed.
    Outcome refusedUnlocked(const tarn::LibraryFileLock::Guard& files);
    // The problem a guard that does not own stands for.
    static WriteProblem problemOfLock(const tarn::LibraryFileLock::Guard& files);

    // Each holds the process lock, wraps the indices it is given, stores the
    // three positions and loads.
    Outcome selectPreset(int bank, int subBank, int preset);
    Outcome selectPresetIndex(int preset);
    Outcome selectSubBank(int subBank);
    Outcome selectBank(int bank);

    // Moves the position like selectPreset and takes the names there as the
    // keys, without loading: a write then replaces that preset. 0, or 1
    // without a library.
    Outcome moveTo(int bank, int subBank, int preset);

    // Save-as requests of the editor's top bar. A request lasts until a
    // write reaches the point where it creates the new entry.
    Outcome saveAsNewBank();
    Outcome saveAsNewSubBank(int bank);
    Outcome saveAsNewPreset(int bank, int subBank);

private:
    // A save-as request at `level` under (bank, subBank), which it moves to.
    Outcome saveAsNew(tarn::PresetPosition::Level level, int bank, int subBank);
    // The current placement, as every operation starts from it.
    Outcome fromCurrent() const;
    // The same for a selection, which starts with no problem noted.
    Outcome startSelection();
    // Moves the index at `level` within its list (PresetPosition::moveWithin),
    // stores the three positions and loads.
    Outcome selectAt(tarn::PresetPosition::Level level, int index);
    // Wraps the three indexes into the tree's counts and stores them; false
    // when there is no tree.
    bool placeAt(tarn::PresetPosition& at, int bank, int subBank, int preset);
    // Writes index / count of the position into parameters 120-122.
    void storePositions(const tarn::PresetPosition& at);
    void storePosition(int id, const tarn::PresetPosition& at);
    int load(tarn::PresetPlacement& at, Stale stale);
    // The names the lists show at the position ("All" for the aggregate bank).
    struct ShownNames
    {
        std::string bank;
        std::string subBank;
        std::string preset;
    };
    ShownNames namesAt(const tarn::PresetPosition& p) const;
    // Under the library's file lock: reads the library again when another
    // process changed it and moves `at` to the entry of `names`. False, with
    // the problem noted, when the lock cannot be had or the entry is gone.
    bool followByNames(tarn::PresetPlacement& at, const ShownNames& names);
    int write(tarn::PresetPlacement& at);
    int rename(tarn::PresetPlacement& at, Entry entry, const std::string& name, bool withSound);
    // What writes the sound being edited into a preset's file, for the names
    // it is stored under.
    std::function<bool(tarn::CCPFileIO& file, const std::string& bank, const std::string& subBank,
                       const std::string& preset)>
    soundWriter();
    // The position of the entry with these names; false when there is none.
    bool findByNames(const ShownNames& names, tarn::PresetPosition& found) const;
    void readNamesAtPosition(tarn::PresetPlacement& at) const;
    void buildCategoryPath(const tarn::PresetPlacement& at);
    // Notes why a write failed and answers 1.
    int failed(WriteProblem problem);
    // The problem behind a failed edit of the tree.
    WriteProblem problemOfEdit(int result) const;
    // A file of the library could not be made: read-only folder or full disk.
    WriteProblem fileProblem() const;
    // The save's steps in the library, then its file.
    int writeLocked(tarn::PresetPlacement& at, PresetSaveSteps& steps);
    // Writes the sound into the file of `entry`, a place in the folder store
    // (`inAll`: the position is in the aggregate bank).
    int writeFile(const tarn::PresetPlacement& at, const tarn::PresetPosition& entry, bool inAll);

    const tarn::VstInstPresetInterface& library;
    const tarn::ParamDescriptorTable& table;
    Sound sound;
    Owner& owner;
    std::unique_ptr<tarn::Preset> attributes;
    WriteProblem lastProblem = WriteProblem::none;
    SaveNotice lastNotice = SaveNotice::none;
    int libraryWait;
    // By level, the save-as request of the editor's top bar that the next
    // write carries out (the highest first).
    std::array<bool, 3> newRequested{};
};
