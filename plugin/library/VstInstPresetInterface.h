// The plug-in instance's window on the process-wide preset library: it takes
// its share of the one PresetTree of the process (the first instance creates
// it, the last destroys it), listens to its changes, keeps the instance's
// position in the library (indices, counts and the names by which the
// position is found again after the library changed) and offers counting,
// naming, tests, deletion, export and import at that position. Loading and
// saving a preset are left to the plug-in object (slots 4-7): they work on a
// copy of the position (getPlacement) and the plug-in object makes the one
// they arrive at current (takePlacement). The indices and counts are this
// object's alone; everything else reads them here.
//
// The bank list ends with the aggregate bank "All": bank counts include it.
// Names handed to callers go into 32-byte buffers (31 characters at most).
//
// The instance is told of the library's changes only while it is whole: the
// most-derived class calls followLibrary() last in its constructor and
// stopFollowingLibrary() first in its destructor (releasing the library
// stops it too, before anything else goes).
//
// Threads: construction and destruction on the thread that creates and
// deletes instances. Everything else on the UI thread or the sound-map
// worker; the listener slots on the thread that changed the tree. The audio
// thread reads counts only while holding LibraryLock::TryReadGuard.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "plugin/library/position/PresetPlacement.h"
#include "plugin/library/position/PresetPosition.h"
#include "presets/files/StoragePaths.h"
#include "presets/library/PresetTreeListener.h"

namespace tarn {

class CCPFileIO;
class PresetTree;

class VstInstPresetInterface : public PresetTreeListener
{
public:
    static constexpr std::size_t kKeySize = PresetPlacement::kKeySize;
    static constexpr std::size_t kNameBufferSize = 32;

    // `paths` must be complete: the tree (made by the first instance) copies it.
    explicit VstInstPresetInterface(const StoragePaths& paths);
    ~VstInstPresetInterface() override;
    VstInstPresetInterface(const VstInstPresetInterface&) = delete;
    VstInstPresetInterface& operator=(const VstInstPresetInterface&) = delete;

    // Slots 1-3: the position follows the entries by name.
    void banksChanged() override;
    void subBanksChanged() override;
    void presetsChanged() override;
    // Slots 4-7, implemented by the plug-in object; each returns 0 on success.
    virtual int selectPreset(int bank, int subBank, int preset) = 0;
    virtual int selectPresetIndex(int preset) = 0;
    virtual int selectSubBank(int subBank) = 0;
    virtual int writeTextPreset() = 0;

    // From now on the position follows the library's changes (found again
    // at once when one was told while the instance was being built).
    void followLibrary();
    // No telling reaches the instance once this returns (it waits for one
    // under way); later calls do nothing.
    void stopFollowingLibrary();
    // Stops following the library, then releases this instance's share of
    // the tree (the last share destroys it, rewriting the name index); later
    // calls do nothing.
    void releasePresetLibrary();

    // Position and counts.
    int getCurrentBankIndex() const { return position.bank; }
    int getCurrentSubBankIndex() const { return position.subBank; }
    int getCurrentPresetIndex() const { return position.preset; }
    int countBanks() const;
    int countSubBanks(int bank) const;
    int countPresets(int bank, int subBank) const;
    int getSubBankCount() const { return position.subBankCount; }
    int getPresetCount() const { return position.presetCount; }
    int getBankCount() const { return position.bankCount; }
    const PresetPosition& getPosition() const { return position; }
    // The position with its keys and working names, as a load or save starts
    // from (read under the library lock, which it takes shared unless this
    // thread holds it: never waits on the audio thread, which holds its try).
    PresetPlacement getPlacement() const;
    // Makes a placement that a load, selection or save arrived at current,
    // names included. The caller holds the library's lock (exclusively, or
    // the audio thread's try): the listener moves the position under it.
    void takePlacement(const PresetPlacement& placement);
    void getCurrentNames(char* bank, char* subBank, char* preset) const;
    // Replaces the three current names (each cut to 31 bytes; null keeps a
    // name): the next write stores them, and the position is found again by
    // them after library changes.
    void setCurrentNames(const char* bank, const char* subBank, const char* preset);

    // Names into 32-byte buffers. A negative bank (sub-bank) means the current one.
    void getBankName(char* buffer, int bank) const;
    void getSubBankName(char* buffer, int subBank, int bank) const;
    void getPresetName(char* buffer, int preset, int bank, int subBank) const;
    // The tree's names ("All" for the aggregate bank, "Error" for an invalid
    // index), valid until the calling thread's next call of the same function.
    const char* bankNameOf(int bank) const;
    const char* subBankNameOf(int bank, int subBank) const;
    const char* presetNameOf(int bank, int subBank, int preset) const;

    // Tests.
    bool isUserBank(int bank) const;
    bool bankExists(const char* name) const;
    bool subBankExists(const char* name, int bank) const;
    bool presetExists(const char* name, int bank, int subBank) const;

    // Changes; each returns the tree's result (0 success). Whether the entry is
    // the current one is decided before the tree changes: the current entry
    // deleted loads the first entry, any other keeps the loaded preset. When
    // another process changed the library since the lists were read, the
    // entry is found again by the names the lists showed, and nothing is
    // deleted (-1) when it is gone.
    int deleteBank(int bank);
    int deleteSubBank(int bank, int subBank);
    int deletePreset(int bank, int subBank, int preset);
    // Write the current bank, sub-bank or preset to a file open for writing:
    // 0, or 1 for a null file or a failed export. The caller closes the file.
    // The entry is the one of the names the lists show at the position: when
    // another process changed the library since they were read, it is found
    // again by those names, and nothing is exported when it is gone.
    // exportChecked (kind: Bank::kExportBank, kExportSubBank, kExportPreset)
    // answers why: 0, kEntryGone, PresetTree::kLibraryBusy when another
    // process kept the library's file lock past the brief wait,
    // PresetTree::kLibraryLockFailed when that lock could not be taken, or the
    // export's failure (PresetTree::kErrorResult when the position names no
    // entry of a real bank). A failed export discards what it wrote.
    int exportBank(CCPFileIO* file);
    int exportSubBank(CCPFileIO* file);
    int exportPreset(CCPFileIO* file);
    int exportChecked(CCPFileIO* file, int kind);
    // The entry the lists showed went with another process's change.
    static constexpr int kEntryGone = -31;
    // Imports a bank file under a unique bank name; always 0 (a failure leaves
    // the library as it was). importBankChecked answers the tree's result.
    int importBank(CCPFileIO* file);
    int importBankChecked(CCPFileIO* file);

    // The record of fixed names this instance (and the tree) use.
    StoragePaths& getStoragePathsRecord() { return storagePaths; }
    const StoragePaths& getStoragePathsRecord() const { return storagePaths; }
    // The process-wide tree (null only after releasePresetLibrary).
    PresetTree* getTree() const { return tree; }

    // Bounded copy: at most capacity-1 bytes, always terminated.
    static void copyName(char* target, std::size_t capacity, const std::string& source);

    // Re-finds bank, sub-bank and preset by the keys, in that order.
    void refindPosition();
    // Copies the working names into the keys.
    void copyNamesToKeys();

    // The names of the position: set with it by takePlacement, and by the
    // plug-in object from a restored state's category path.
    char bankKey[kKeySize] = {};
    char subBankKey[kKeySize] = {};
    char presetKey[kKeySize] = {};
    char loadedBankName[kKeySize] = {};
    char loadedSubBankName[kKeySize] = {};
    char loadedPresetName[kKeySize] = {};
    // See PresetPlacement::storedPreset.
    bool storedPreset = false;

protected:
    // Makes `p` the current position (the names stay); the same exclusion
    // as takePlacement.
    void setPosition(const PresetPosition& p) { position = p; }

private:
    // Runs `remove` (bank, sub-bank, preset) at the indices given, and once
    // more at the entry of the same names (down to `level`: 0 bank, 1
    // sub-bank, 2 preset) when the tree refused lists that were out of date.
    template <typename Delete>
    int deleteFollowing(int bank, int subBank, int preset, int level, Delete remove);

    StoragePaths storagePaths;
    PresetTree* tree = nullptr;
    PresetPosition position;
    // Registered as the tree's listener (construction and destruction thread).
    bool following = false;
    unsigned tellingsBeforeFollowing = 0;
};

} // namespace tarn
