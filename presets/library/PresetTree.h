#pragma once

#include "presets/files/LibrarySync.h"
#include "presets/files/StoragePaths.h"
#include "presets/library/Bank.h"
#include "presets/library/EditTarget.h"
#include "presets/library/FolderAgreement.h"
#include "presets/library/LibraryFileLock.h"
#include "presets/library/LibraryListeners.h"
#include "presets/library/LibraryLock.h"
#include "presets/library/NameIndex.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tarn {

class CCPFileIO;
class PresetTreeListener;

// The process-wide preset library: the banks of the folder store, FACTORY
// banks first then USER banks, each sorted by name, followed by the
// aggregate bank "All" (index = number of real banks) that lists every
// preset again under its sub-bank name.
// When the tree is made for a data folder whose library holds no bank at
// all, the factory library (FactoryInstaller) is written in first.
//
// Threads: acquire/release run on the thread that constructs or destroys a
// plug-in instance. Edits take the library lock exclusively (never call them
// while holding it shared) and tell the listeners once the edit is done,
// still holding it exclusively (or again) while they tell.
// Queries take it shared and hand out copies; the audio thread first takes
// LibraryLock::TryReadGuard and defers its work when that fails, so its
// queries never block. That try also fails from an edit's or reload's start
// until its listeners were told (LibraryLock::ChangeGuard), so no program
// change meets new lists with a position not yet found in them. getBank()
// hands out a record: hold the lock (any guard) for as long as you use it.
//
// Processes sharing the data folder change the library one at a time: every
// edit, reload and repair holds the library's file lock (LibraryFileLock),
// and the tree's creation reads the folders under it too. When another
// process keeps the lock (stopped, or hung), the creation does not wait: it
// reads the lists without writing anything (the name index when that
// process is in the middle of a change), and the lists are read again under
// the lock at the next poll or save that gets it. An edit that finds
// the library changed by another process since this one last read it (or
// its lists read without the lock) reads it again, tells the listeners and
// goes on with the entry of the names that its indices showed in the old
// lists; it refuses with -1 when that entry is gone. A caller that finds its
// entries by name (a save) calls syncWithLibrary under its own guard first,
// and the lists it acts on are then current. An edit that was cut short
// (its process died) is found by the next process that takes the lock, which
// repairs the folders before it reads them.
//
// Edits also check that the folders on disk are what memory expects (a
// program that takes no lock may have changed them) and refuse with -1
// otherwise; a failed folder operation fails the edit with the file layer's
// code (never -1) and leaves the tree as it was. When renumbering the folders
// after a sort fails, its renames are undone and the lists are read again
// from the folders, so the edit fails with memory and disk in agreement.
class PresetTree
{
public:
    // An invalid index, or a library that changed under the caller.
    static constexpr int kErrorResult = -1;
    // Another process kept the library's file lock past the wait.
    static constexpr int kLibraryBusy = -30;
    // The library's file lock could not be taken at all (its file could not
    // be opened or locked: LibraryFileLock::lastFailure says why); nothing
    // was changed.
    static constexpr int kLibraryLockFailed = -32;
    // What a caller answers for a guard that does not own.
    static int refusal(const LibraryFileLock::Guard& files)
    {
        return files.failure() != 0 ? kLibraryLockFailed : kLibraryBusy;
    }

    // Returns the tree, creating it (under the tree mutex) for the first
    // user; registers `listener` when given.
    static PresetTree* acquire(const StoragePaths& paths, PresetTreeListener* listener);
    // Unregisters `listener`; the last user's release destroys the tree,
    // which rewrites the name index.
    static void release(PresetTreeListener* listener);
    // The tree, or null while nobody uses it.
    static PresetTree* get();
    static LibraryLock& libraryLock();

    // Queries.
    int getBankCount() const;
    int getBankCountWithAll() const;
    Bank* getBank(int bank) const;
    std::string getBankName(int bank) const;
    int getSubBankCount(int bank) const;
    int getPresetCount(int bank, int subBank) const;
    std::string getSubBankName(int bank, int subBank) const;
    std::string getPresetName(int bank, int subBank, int preset) const;
    bool isUserBank(int bank) const;
    int findBank(const std::string& name) const;
    // Whether the preset exists and its folder on disk still holds it (another
    // process sharing the data folder may have changed the folders).
    bool presetOnDisk(int bank, int subBank, int preset) const;

    // What a save puts into the preset it creates: writes the "Parametres"
    // of the preset named (bank, subBank, preset) into the open file; true
    // when it wrote it completely. Empty: the new preset's file is empty.
    using PresetContent = std::function<bool(CCPFileIO& file, const std::string& bank, const std::string& subBank,
                                             const std::string& preset)>;

    // Edits; 0 on success. `name` of the creates receives the name given.
    // A created bank, sub-bank or preset appears on disk whole, its first
    // preset holding `content`, or not at all (it is written aside and moved
    // into place in one step); a deleted one goes whole the same way.
    int createBank(std::string& name, const std::string& subBankName, const std::string& presetName,
                   const PresetContent& content = {});
    int createSubBank(std::string& name, const std::string& presetName, int bank, const PresetContent& content = {});
    int createPreset(std::string& name, int bank, int subBank, const PresetContent& content = {});
    int deleteBank(int bank);
    int deleteSubBank(int bank, int subBank);
    int deletePreset(int bank, int subBank, int preset);
    // A rename with `sound` also writes the sound of the preset (bank,
    // subBank, preset), in the renamed bank or sub-bank or the renamed preset
    // itself, in the same change: its "Parametres" and the entry's new name
    // file replace the old ones together, so that after a crash at any point
    // the preset holds either the old name and the old sound or the new name
    // and the new sound.
    int renameBank(const std::string& name, int bank, int subBank = -1, int preset = -1,
                   const PresetContent& sound = {});
    int renameSubBank(const std::string& name, int bank, int subBank, int preset = -1, const PresetContent& sound = {});
    int renamePreset(const std::string& name, int bank, int subBank, int preset, const PresetContent& sound = {});

    // Bank files. importBank reads an open bank file, gives the bank a unique
    // name, writes it into a new bank folder and adds it; on any failure
    // nothing is added or left on disk. Another process's earlier changes
    // are read first (the import then goes on; kLibraryBusy when that
    // process keeps the library's lock, kLibraryLockFailed when the lock
    // cannot be taken). exportBank writes bank a (kind 0),
    // its sub-bank s (1) or preset p of it (2) to a file open for writing;
    // on failure the file is discarded.
    int importBank(CCPFileIO* file);
    int exportBank(CCPFileIO* file, int kind, int bank, int subBank, int preset);

    // The preset's "Parametres", opened "rt" for reading or "wb" for writing
    // (replacing the file when closed); null when it cannot be opened or
    // when the preset's folder no longer holds this preset. For reading, the
    // folders must hold the bank, sub-bank and preset under the lists' names
    // before and after the opening (another process may be moving them, and
    // this one may not hold the library's file lock); `changed`, when given,
    // is set when they did not.
    std::unique_ptr<CCPFileIO> openPresetParametersForRead(int bank, int subBank, int preset,
                                                           bool* changed = nullptr) const;
    // The same for a load, which must read the sound of the name it shows:
    // no other change of the library may have begun since the lists were
    // read, before the opening nor by its end (another process's rename
    // replaces the name file and the sound one after the other); `changed`
    // is set when one did, or the folders disagree. Any thread, the audio
    // thread included (under its TryReadGuard).
    std::unique_ptr<CCPFileIO> openPresetParametersForLoad(int bank, int subBank, int preset, bool& changed) const;
    // Whether the lists are those of the library on disk as far as this
    // process can tell: no change of another process (its change token) and
    // no disagreement of the folders since they were read. It reads the
    // lock file and allocates nothing: any thread, the audio thread under its
    // TryReadGuard.
    bool listsCurrent() const;
    std::unique_ptr<CCPFileIO> openPresetParametersForWrite(int bank, int subBank, int preset) const;

    std::string getBankFolderPath(int bank) const;
    const StoragePaths& getStoragePaths() const { return paths; }

    // Listeners are told with the library lock held exclusively by the
    // telling thread (see LibraryListeners for the lock order). A removal
    // waits for a telling that may call the listener.
    void addListener(PresetTreeListener* listener);
    void removeListener(PresetTreeListener* listener);
    // How many tellings began so far (see LibraryListeners::tellings).
    unsigned tellings() const { return listeners.tellings(); }

    // The markers this process shares with the others on the data folder.
    const LibrarySync& getSync() const { return sync; }

    // The calling thread holds an owning LibraryFileLock::Guard (and no
    // library lock). When another process changed the library since this one
    // last read or changed it, repairs the folders if that change was cut
    // short, reads the library again from the folders and tells the
    // listeners; true then.
    bool syncWithLibrary();

    // Any thread but the audio thread (the editor's idle, the plug-in's
    // library watch). When another process changed the
    // library since this one last read it (its change token moved, or one of
    // the other instances running marked this one modified), or the lists
    // were read without the lock, reads the library again from the folders, tells the listeners
    // (banks, sub-banks, presets) and removes the marker. It never waits: a
    // lock another process holds, or folders that cannot be read, leave it
    // all for the next poll.
    void pollForChanges();

    // Tidies the folder store (see LibraryRepair) and, when that changed
    // anything, reads the library again and tells the listeners. Only while
    // this process runs alone on the data folder; takes the library's file
    // lock and the library lock.
    void repairLibraryFolders();

    // Name index (exclusive lock held, or before the tree is shared).
    int readLibraryCache();
    int writeLibraryCache(bool buildBanks);
    int rebuildAllBank();

    ~PresetTree();

private:
    using Change = LibraryListeners::Change;
    using Changes = LibraryListeners::Changes;
    // What a reload of the whole library reports.
    static inline const Changes kEverything{Change::banks, Change::subBanks, Change::presets};

    // `locked`: this thread holds the library's file lock.
    PresetTree(const StoragePaths& paths, bool locked);
    // The lists while another process holds the lock (see the class comment).
    void readWithoutLock();

    // Every edit runs here: `edit(changes)` under the exclusive lock, on the
    // target followed by name when the library had to be read again first;
    // then, after a failed renumbering, the lists read again from the
    // folders (and everything reported changed); the listeners hear the
    // changes collected once the lock is released. Answers what `edit`
    // answers.
    template <typename Edit>
    int underWriteLock(EditTarget target, Edit edit);
    int createBankLocked(std::string& name, const std::string& subBankName, const std::string& presetName,
                         const PresetContent& content, Changes& changes);
    int createSubBankLocked(std::string& name, const std::string& presetName, int bank, const PresetContent& content,
                            Changes& changes);
    int createPresetLocked(std::string& name, int bank, int subBank, const PresetContent& content, Changes& changes);
    int deleteBankLocked(int bank);
    // An edit's refusal for folders that disagree with the lists: -1, and
    // the lists are read again before the edit is tried once more.
    int refuseForFolders();

    // Appends a bank whose folder is written, numbered after the others.
    void addBank(std::unique_ptr<Bank>& bank);
    // Writes a renamed entry's name file `nameFile` holding `text`; with
    // `sound`, together with the "Parametres" of preset (bank, subBank,
    // preset), written for the names after the rename of the bank (0),
    // sub-bank (1) or preset (2) to `name`.
    int writeRenamed(const std::string& nameFile, const std::string& text, int bank, int subBank, int preset,
                     const PresetContent& sound, int renamed, const std::string& name) const;
    int sortBanks();
    // Remembers a failed renumbering (its renames are undone and its list is
    // back in the order before the sort) and answers `result`.
    int noteRenumbering(int result);
    // Ends an edit, exclusive lock held: after a failed renumbering the lists
    // are read again from the folders, so memory and disk agree even where
    // the edit had already deleted a folder; true when they were.
    bool resyncAfterFailedRenumbering();
    std::string uniqueName(const std::string& requested, const std::vector<std::string>& siblings) const;
    std::vector<std::string> bankNames() const;

    // What the folders on disk say of the lists (exclusive or shared lock held).
    FolderAgreement onDisk() const { return FolderAgreement(paths, banks); }

    // An edit of one sub-bank (of a bank whose folder agrees with memory) or
    // of one preset, under the exclusive lock: `edit(owner, bankPath,
    // subBank[, preset])`, given the indices as they are once the library
    // was read again, changes the folder and the record and returns 0; then the owner is
    // sorted, "All" rebuilt, the others told, and the listeners too.
    // `preset`, when given, is followed by name as the other indices are.
    template <typename Edit>
    int editSubBank(int bank, int subBank, Edit edit, int* preset = nullptr);
    template <typename Edit>
    int editPreset(int bank, int subBank, int preset, Edit edit);

    void deliver(const Changes& changes);
    // File lock held: repairs the folders when the last change of the
    // library was cut short (after the data folder's sweep, unless `swept`
    // says it just ran); true when it was.
    bool repairInterruptedChange(Changes& changes, bool swept = false);
    // Whether the library's change token is no longer the one this process
    // last read or wrote (read without the lock: a hint).
    bool tokenMoved() const;
    // Rebuilds the banks from the folder store (exclusive lock held); the
    // banks stay as they were when the folders cannot be read.
    bool reloadFromFolders();

    StoragePaths paths;
    // The library's lock file, whose token listsCurrent reads (empty without a data folder).
    std::string lockFilePath;
    std::vector<std::unique_ptr<Bank>> banks;
    LibraryListeners listeners;
    Bank allBank;
    char indexValue[4] = {'0', '0', '0', '0'};
    NameIndex nameIndex;
    LibrarySync sync;
    // The library's change token as this process last read or wrote it
    // (for lists read without the lock, the token then in the file).
    std::string knownToken;
    bool rebuildFlag = false;
    bool renumberingFailed = false;
    // The lists were read without the lock: the next poll reads them again.
    std::atomic<bool> provisional{false};
    // The folders were found other than the lists say, by a look that had no
    // new change token to tell it (a program that takes no lock changed
    // them, say a backup put back without the lock file): the next sync or
    // poll reads them again.
    mutable std::atomic<bool> foldersMoved{false};
    // The edit under way refused because the folders disagreed with the
    // lists (written under the exclusive lock).
    bool refusedByFolders = false;
    // The last release held the lock: the name index may be written.
    bool endsWithLock = false;
    std::atomic<bool> reloadGuard{false};
};

} // namespace tarn
