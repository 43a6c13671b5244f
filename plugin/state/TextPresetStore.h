// Loading and saving the instance's sound as a text preset at its library
// position, and the selection operations that move the position and load.
//
// A load wraps the position into the library's lists, opens the preset's
// "Parametres" (the source preset's for an entry of the aggregate bank) and
// only then resets the record to the default sound, reads the file into it,
// sanitises the values and hands the record to the owner to apply; a file
// that cannot be opened leaves record, engine and editor as they were. A
// save creates the bank, sub-bank and preset named by the keys when they do
// not exist (or new ones for a save-as request), renames the entries to the
// keys and writes the file through the file layer's temporary-file rule. A
// rename renames the current entry in place. Saves and renames hold the
// library's file lock and first read the library again when another process
// changed it. A failed save undoes what it created and renamed, so the
// library, the keys and the position are as they were; a failed save or
// rename leaves the reason for the user (getLastWriteProblem).
//
// Threads: the UI thread (editor, sound map worker) for everything; the
// audio thread only for readTextPreset, called while it holds
// LibraryLock::TryReadGuard (a program change).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace tarn {
class ParamDescriptorTable;
class Preset;
class VstInstPresetInterface;
struct PresetRecord;
} // namespace tarn

class TextPresetStore
{
public:
    // Why the last save or rename failed.
    enum class WriteProblem
    {
        none,
        libraryChanged, // the folders on disk no longer hold the entry
        cannotOpen,     // the preset's file could not be created (read-only)
        cannotWrite,    // a file could not be written completely
        libraryBusy,    // another process kept the library locked
    };
    // The entries of the position that renameCurrent renames.
    enum class Entry
    {
        bank,
        subBank,
        preset
    };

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

    struct State
    {
        tarn::PresetRecord* record = nullptr;
        int32_t* freqEcout = nullptr;
        int32_t* newBankPending = nullptr;
        int32_t* newSubBankPending = nullptr;
        int32_t* newPresetPending = nullptr;
    };

    TextPresetStore(tarn::VstInstPresetInterface& library, const tarn::ParamDescriptorTable& table, const State& state,
                    Owner& owner);
    ~TextPresetStore();
    TextPresetStore(const TextPresetStore&) = delete;
    TextPresetStore& operator=(const TextPresetStore&) = delete;

    // 0, or 1 when the preset's file cannot be opened (nothing changed then but
    // the wrapped position). On the audio thread the caller holds
    // LibraryLock::TryReadGuard.
    int readTextPreset();
    // Reads the stored preset that the three names name (the aggregate bank's
    // "All" included) into `sound` as a load would, from defaults over what
    // `sound` holds; the position does not move. False, with `sound` as it
    // was, when no such preset exists or its file cannot be opened.
    bool readStoredPreset(const char* bank, const char* subBank, const char* preset, tarn::PresetRecord& sound) const;
    // The "@ATTR" lines of the preset last loaded; written back by the next save.
    const tarn::Preset* getAttributes() const { return attributes.get(); }
    // 0, or 1 when the file cannot be opened or written.
    int writeTextPreset();
    // Renames the current bank, sub-bank or preset of a real bank (not an
    // entry of the aggregate bank) in the folder store and the lists, and
    // takes the name as its key, so the position follows it. 0, or 1 with
    // the library and the keys as they were.
    int renameCurrent(Entry entry, const std::string& name);
    WriteProblem getLastWriteProblem() const { return lastProblem; }

    // Each holds the process lock, wraps the indices it is given, stores the
    // three positions and loads.
    int selectPreset(int bank, int subBank, int preset);
    int selectPresetIndex(int preset);
    int selectSubBank(int subBank);
    int selectBank(int bank);

    // Moves the position like selectPreset and takes the names there as the
    // keys, without loading: a write then replaces that preset. 0, or 1
    // without a library.
    int moveTo(int bank, int subBank, int preset);

    // Save-as requests of the editor's top bar.
    int saveAsNewBank();
    int saveAsNewSubBank(int bank);
    int saveAsNewPreset(int bank, int subBank);

    // Writes index / count of the position into parameters 120-122.
    // Wraps the three indexes into the tree's counts, makes them current and
    // stores them; false when there is no tree.
    bool placeAt(int bank, int subBank, int preset);
    void storePositions();
    void storePosition(int id);

private:
    // The file position of the entry at (bank, subBank, preset): the entry's
    // source for the aggregate bank. False when the entry does not exist.
    bool resolveSource(int& bank, int& subBank, int& preset) const;
    // The position of the entry with these names; false when there is none.
    bool findByNames(const char* bank, const char* subBank, const char* preset, int& bankIndex, int& subBankIndex,
                     int& presetIndex) const;
    void wrapPosition();
    int countOf(int value) const { return value < 0 ? 0 : value; }
    void readNamesAtPosition();
    void buildCategoryPath();
    void lookUpBank();
    void lookUpSubBank();
    void lookUpPreset();
    // Notes why a write failed and answers 1.
    int failed(WriteProblem problem);
    // The problem behind a failed edit of the tree.
    WriteProblem problemOfEdit(int result) const;
    // A file of the library could not be made: read-only folder or full disk.
    WriteProblem fileProblem() const;
    // What a failing save undoes.
    class SaveUndo;
    int writeTextPresetLocked(SaveUndo& undo);

    tarn::VstInstPresetInterface& library;
    const tarn::ParamDescriptorTable& table;
    State state;
    Owner& owner;
    std::unique_ptr<tarn::Preset> attributes;
    WriteProblem lastProblem = WriteProblem::none;
};
