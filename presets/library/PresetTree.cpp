#include "presets/library/PresetTree.h"

#include "presets/files/CCPFileIO.h"
#include "presets/files/DataFolderSweep.h"
#include "presets/library/PresetTreeListener.h"
#include "presets/storage/FactoryInstaller.h"
#include "presets/storage/FolderStore.h"
#include "presets/storage/LibraryRepair.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace tarn {

namespace {
constexpr const char* kAllBankName = "All";
constexpr const char* kErrorName = "Error";
constexpr const char* kDefaultName = "Default";

// The process's one tree: the mutex guards its creation and destruction.
struct ProcessTree
{
    std::mutex mutex;
    std::atomic<PresetTree*> tree{nullptr};
    int users = 0;
};

ProcessTree& processTree()
{
    static ProcessTree process;
    return process;
}

// FACTORY banks first, then names in unsigned byte order.
bool bankLess(const std::unique_ptr<Bank>& x, const std::unique_ptr<Bank>& y)
{
    if (x->isUser != y->isUser)
        return !x->isUser;
    return std::strcmp(x->getName().c_str(), y->getName().c_str()) < 0;
}

// A failed folder operation, as an edit answers it: never -1, which says
// that the library changed under the caller.
int fileFailure(int result) { return result == PresetTree::kErrorResult ? CCPFileIO::kFailed : result; }

// The new preset's "Parametres", as `content` writes it for these names.
FolderStore::ParametersWriter parametersFor(const PresetTree::PresetContent& content, const std::string& bank,
                                            const std::string& subBank, const std::string& preset)
{
    if (!content)
        return {};
    return [&content, bank, subBank, preset](CCPFileIO& file) { return content(file, bank, subBank, preset); };
}

} // namespace

// ---- Process-wide life -------------------------------------------------------

LibraryLock& PresetTree::libraryLock()
{
    static LibraryLock lock;
    return lock;
}

PresetTree* PresetTree::acquire(const StoragePaths& storagePaths, PresetTreeListener* listener)
{
    std::lock_guard<std::mutex> guard(processTree().mutex);
    // The folders are read, and tidied, while no other process changes them.
    // A process that keeps the lock (stopped, or hung) is not waited for:
    // the instance comes up with the library read without the lock, and the
    // tidy-up waits for a later start.
    LibraryFileLock::Guard files(storagePaths, LibraryFileLock::kBriefWaitMilliseconds);
    PresetTree* tree = processTree().tree.load();
    if (tree == nullptr)
    {
        LibraryLock::WriteGuard write(libraryLock());
        tree = new PresetTree(storagePaths, files.owns());
        processTree().tree.store(tree);
    }
    ++processTree().users;
    if (listener != nullptr)
        tree->addListener(listener);
    if (files.owns())
        tree->repairLibraryFolders();
    return tree;
}

void PresetTree::release(PresetTreeListener* listener)
{
    std::lock_guard<std::mutex> guard(processTree().mutex);
    PresetTree* tree = processTree().tree.load();
    if (tree == nullptr)
        return;
    if (listener != nullptr)
        tree->removeListener(listener);
    if (--processTree().users > 0)
        return;
    processTree().users = 0;
    // The name index is written from folders no other process is changing;
    // when another process keeps the lock, it is not written at all.
    LibraryFileLock::Guard files(tree->paths, LibraryFileLock::kBriefWaitMilliseconds);
    LibraryLock::WriteGuard write(libraryLock());
    tree->listeners.clear();
    tree->endsWithLock = files.owns();
    processTree().tree.store(nullptr);
    delete tree;
}

PresetTree* PresetTree::get() { return processTree().tree.load(); }

PresetTree::PresetTree(const StoragePaths& storagePaths, bool locked)
    : paths(storagePaths), allBank(&paths), nameIndex(paths), sync(paths)
{
    if (const boost::filesystem::path root = paths.dataFolder(false); !root.empty())
        lockFilePath = (root / LibraryFileLock::kFileName).string();
    // What killed processes left goes (their markers too, so that this
    // process takes the lowest free number), and what they staged whole is
    // put in place, before anything reads the folders.
    const bool installFinished = locked && DataFolderSweep::run(paths);
    sync.registerProcess();
    if (!locked)
    {
        readWithoutLock();
        rebuildAllBank();
        return;
    }
    knownToken = LibraryFileLock::readToken();
    // A change cut short by a process that died leaves folders that only the
    // repair makes whole: the index is not trusted then either.
    Changes ignored;
    if (repairInterruptedChange(ignored, true) || installFinished)
        rebuildFlag = true;
    // A library without any bank gets the factory banks, marked as a change
    // in progress from the first file to the last: should this process die
    // on the way, whoever takes the lock next finishes the install before it
    // writes anything. The name index is then built anew from the folders.
    const bool installing = FactoryInstaller::wanted(paths);
    if (installing || installFinished)
    {
        LibraryFileLock::beginChange();
        if (installing)
            FactoryInstaller::installIfNoBank(paths);
        rebuildFlag = true;
        knownToken = LibraryFileLock::endChange();
    }
    sync.checkSessionMarker(rebuildFlag);
    if (readLibraryCache() != 0)
    {
        banks.clear();
        rebuildFlag = true;
        readLibraryCache();
    }
    rebuildAllBank();
}

void PresetTree::readWithoutLock()
{
    // Another process holds the lock. Nothing is written, deleted or tidied,
    // and the lists are read again under the lock at the first chance (a
    // poll, a save).
    provisional = true;
    // The token the lists go with: a load from them is whole only while
    // no other change began since (see listsCurrent).
    knownToken = LibraryFileLock::peekToken(paths);
    nameIndex.readUnlocked(banks, indexValue, LibraryFileLock::interrupted(knownToken));
}

PresetTree::~PresetTree()
{
    allBank.clearSubBanks();
    // Only under the lock, and only from lists read under it: the next start
    // trusts an index that the session marker vouches for.
    if (endsWithLock && !provisional)
    {
        writeLibraryCache(false);
        sync.writeSessionMarker();
    }
}

// ---- Queries -----------------------------------------------------------------

int PresetTree::getBankCount() const
{
    LibraryLock::ReadGuard guard(libraryLock());
    return static_cast<int>(banks.size());
}

int PresetTree::getBankCountWithAll() const
{
    LibraryLock::ReadGuard guard(libraryLock());
    return static_cast<int>(banks.size()) + 1;
}

Bank* PresetTree::getBank(int bank) const
{
    if (bank < 0 || bank > getBankCount())
        return nullptr;
    if (bank == getBankCount())
        return const_cast<Bank*>(&allBank);
    return banks[static_cast<std::size_t>(bank)].get();
}

std::string PresetTree::getBankName(int bank) const
{
    LibraryLock::ReadGuard guard(libraryLock());
    if (bank == getBankCount())
        return kAllBankName;
    const Bank* b = getBank(bank);
    return b != nullptr ? b->getName() : kErrorName;
}

int PresetTree::getSubBankCount(int bank) const
{
    LibraryLock::ReadGuard guard(libraryLock());
    const Bank* b = getBank(bank);
    return b != nullptr ? b->getSubBankCount() : 0;
}

int PresetTree::getPresetCount(int bank, int subBank) const
{
    LibraryLock::ReadGuard guard(libraryLock());
    const Bank* b = getBank(bank);
    if (b == nullptr)
        return -1;
    const SubBank* s = b->getSubBank(subBank);
    if (s == nullptr)
        return bank == getBankCount() ? 0 : -1;
    return s->getPresetCount();
}

std::string PresetTree::getSubBankName(int bank, int subBank) const
{
    LibraryLock::ReadGuard guard(libraryLock());
    const Bank* b = getBank(bank);
    const SubBank* s = b != nullptr ? b->getSubBank(subBank) : nullptr;
    return s != nullptr ? s->getName() : kErrorName;
}

std::string PresetTree::getPresetName(int bank, int subBank, int preset) const
{
    LibraryLock::ReadGuard guard(libraryLock());
    const Bank* b = getBank(bank);
    const SubBank* s = b != nullptr ? b->getSubBank(subBank) : nullptr;
    const Preset* p = s != nullptr ? s->getPreset(preset) : nullptr;
    return p != nullptr ? p->getName() : kErrorName;
}

bool PresetTree::isUserBank(int bank) const
{
    LibraryLock::ReadGuard guard(libraryLock());
    return bank >= 0 && bank < getBankCount() && banks[static_cast<std::size_t>(bank)]->isUser;
}

int PresetTree::findBank(const std::string& name) const
{
    LibraryLock::ReadGuard guard(libraryLock());
    for (std::size_t i = 0; i < banks.size(); ++i)
        if (banks[i]->getName() == name)
            return static_cast<int>(i);
    return -1;
}

std::string PresetTree::getBankFolderPath(int bank) const { return FolderStore::bankFolderPath(paths, bank); }

// ---- Building blocks -----------------------------------------------------------

std::string PresetTree::uniqueName(const std::string& requested, const std::vector<std::string>& siblings) const
{
    auto taken = [&](const std::string& candidate) {
        return std::find(siblings.begin(), siblings.end(), candidate) != siblings.end();
    };
    if (!requested.empty() && !taken(requested))
        return requested;
    const std::string stem = requested.empty() ? std::string(kDefaultName) : requested;
    // At most siblings.size() candidates can be taken, so this ends.
    for (std::size_t n = 0;; ++n)
    {
        std::string candidate = stem + std::to_string(n);
        if (!taken(candidate))
            return candidate;
    }
}

std::vector<std::string> PresetTree::bankNames() const
{
    std::vector<std::string> names;
    for (const auto& b : banks)
        names.push_back(b->getName());
    return names;
}

void PresetTree::addBank(std::unique_ptr<Bank>& bank)
{
    bank->index = getBankCount();
    banks.push_back(std::move(bank));
}

int PresetTree::writeRenamed(const std::string& nameFile, const std::string& text, int bank, int subBank, int preset,
                             const PresetContent& sound, int renamed, const std::string& name) const
{
    if (!sound)
        return FolderStore::writeNameFile(paths, nameFile, text, true);
    std::vector<std::string> names{
        getBankName(bank), getSubBankName(bank, subBank), getPresetName(bank, subBank, preset)};
    names[static_cast<std::size_t>(renamed)] = name;
    return FolderStore::writeRenamedName(paths,
                                         nameFile,
                                         text,
                                         FolderStore::parametersPath(paths, bank, subBank, preset),
                                         parametersFor(sound, names[0], names[1], names[2]));
}

int PresetTree::sortBanks()
{
    std::stable_sort(banks.begin(), banks.end(), bankLess);
    const int result = FolderStore::renumberFolders(banks, &paths, paths.getSaveFolder(), 'P');
    rebuildAllBank();
    return noteRenumbering(result);
}

int PresetTree::noteRenumbering(int result)
{
    if (result != 0)
        renumberingFailed = true;
    return result;
}

bool PresetTree::resyncAfterFailedRenumbering()
{
    if (!renumberingFailed)
        return false;
    renumberingFailed = false;
    return reloadFromFolders();
}

int PresetTree::rebuildAllBank() { return allBank.gatherAll(banks) == 0 ? 0 : kErrorResult; }

// ---- Edits -----------------------------------------------------------------------

template <typename Edit>
int PresetTree::underWriteLock(EditTarget target, Edit edit)
{
    LibraryFileLock::Guard files(paths);
    if (!files.owns())
        return refusal(files);
    // The caller's indices name the lists as it saw them: when the library
    // is read again (another process changed it, or the lists were read
    // without the lock), the edit goes on with the entry of the names they
    // showed, and refuses only when that entry is gone.
    // So it does once more when the edit found the folders other than the
    // lists say (a program that takes no lock changed them, say a backup put
    // back without touching the lock file): they are read again first.
    target.noteNames(*this);
    for (int attempt = 0;; ++attempt)
    {
        if (syncWithLibrary() && !target.refind(*this))
            return kErrorResult;
        const LibraryLock::ChangeGuard changing(libraryLock());
        Changes changes;
        int r;
        {
            LibraryLock::WriteGuard guard(libraryLock());
            refusedByFolders = false;
            // Others read the library again after this, even when this
            // process dies before the edit ends.
            LibraryFileLock::beginChange();
            r = edit(changes);
            if (resyncAfterFailedRenumbering())
                changes = kEverything;
            knownToken = LibraryFileLock::endChange();
        }
        deliver(changes);
        if (!refusedByFolders || attempt > 0)
            return r;
    }
}

int PresetTree::refuseForFolders()
{
    refusedByFolders = true;
    foldersMoved = true;
    return kErrorResult;
}

int PresetTree::createBank(std::string& name, const std::string& subBankName, const std::string& presetName,
                           const PresetContent& content)
{
    return underWriteLock(
        {}, [&](Changes& changes) { return createBankLocked(name, subBankName, presetName, content, changes); });
}

int PresetTree::createBankLocked(std::string& name, const std::string& subBankName, const std::string& presetName,
                                 const PresetContent& content, Changes& changes)
{
    if (!onDisk().bankCount())
        return refuseForFolders();
    auto bank = std::make_unique<Bank>(&paths);
    const std::string given = uniqueName(name, bankNames());
    bank->setName(given);
    auto subBank = std::make_unique<SubBank>(&paths);
    subBank->setName(uniqueName(subBankName, {}));
    auto preset = std::make_unique<Preset>();
    preset->setName(uniqueName(presetName, {}));
    // The bank is written aside with its sub-bank and preset and moved into
    // place in one step: a crash never leaves a part of it.
    const int n = getBankCount();
    const int r = FolderStore::createStaged(
        paths, paths.getSaveFolder(), "P" + std::to_string(n), [&](const std::string& folder) {
            return FolderStore::writeBankFiles(paths,
                                               folder,
                                               given,
                                               subBank->getName(),
                                               preset->getName(),
                                               parametersFor(content, given, subBank->getName(), preset->getName()));
        });
    if (r != 0)
        return fileFailure(r);
    name = given;
    subBank->addPreset(preset, "", 0, false);
    bank->addSubBank(subBank, "", false);
    addBank(bank);
    const int sorted = sortBanks();
    changes.push_back(Change::presets);
    changes.push_back(Change::subBanks);
    changes.push_back(Change::banks);
    sync.markOtherInstancesModified();
    return sorted;
}

int PresetTree::createSubBank(std::string& name, const std::string& presetName, int bank, const PresetContent& content)
{
    return underWriteLock(
        {&bank}, [&](Changes& changes) { return createSubBankLocked(name, presetName, bank, content, changes); });
}

int PresetTree::createSubBankLocked(std::string& name, const std::string& presetName, int bank,
                                    const PresetContent& content, Changes& changes)
{
    if (bank < 0 || bank >= getBankCount())
        return kErrorResult;
    if (!onDisk().bank(bank))
        return refuseForFolders();
    Bank& target = *banks[static_cast<std::size_t>(bank)];
    std::vector<std::string> siblings;
    for (int i = 0; i < target.getSubBankCount(); ++i)
        siblings.push_back(target.getSubBank(i)->getName());
    auto subBank = std::make_unique<SubBank>(&paths);
    const std::string given = uniqueName(name, siblings);
    subBank->setName(given);
    auto preset = std::make_unique<Preset>();
    preset->setName(uniqueName(presetName, {}));
    const std::string bankPath = getBankFolderPath(bank);
    // Written aside with its preset and moved into place in one step.
    const int n = target.getSubBankCount();
    const int r = FolderStore::createStaged(paths, bankPath, "B" + std::to_string(n), [&](const std::string& folder) {
        return FolderStore::writeSubBankFiles(paths,
                                              folder,
                                              given,
                                              preset->getName(),
                                              parametersFor(content, target.getName(), given, preset->getName()));
    });
    if (r != 0)
        return fileFailure(r);
    name = given;
    subBank->addPreset(preset, bankPath, n, false);
    target.addSubBank(subBank, bankPath, false);
    const int sorted = noteRenumbering(target.sortSubBanks(bankPath));
    rebuildAllBank();
    changes.push_back(Change::presets);
    changes.push_back(Change::subBanks);
    sync.markOtherInstancesModified();
    return sorted;
}

int PresetTree::createPreset(std::string& name, int bank, int subBank, const PresetContent& content)
{
    return underWriteLock({&bank, &subBank},
                          [&](Changes& changes) { return createPresetLocked(name, bank, subBank, content, changes); });
}

int PresetTree::createPresetLocked(std::string& name, int bank, int subBank, const PresetContent& content,
                                   Changes& changes)
{
    if (bank < 0 || bank >= getBankCount() || banks[static_cast<std::size_t>(bank)]->getSubBank(subBank) == nullptr)
        return kErrorResult;
    SubBank* target = onDisk().subBank(bank, subBank);
    if (target == nullptr)
        return refuseForFolders();
    std::vector<std::string> siblings;
    for (int i = 0; i < target->getPresetCount(); ++i)
        siblings.push_back(target->getPreset(i)->getName());
    auto preset = std::make_unique<Preset>();
    const std::string given = uniqueName(name, siblings);
    preset->setName(given);
    const std::string bankPath = getBankFolderPath(bank);
    // Written aside with its sound and moved into place in one step.
    const int n = target->getPresetCount();
    const int r = FolderStore::createStaged(
        paths,
        FolderStore::subBankFolderPath(bankPath, subBank),
        "I" + std::to_string(n),
        [&](const std::string& folder) {
            return FolderStore::writePresetFiles(
                paths,
                folder,
                given,
                parametersFor(content, banks[static_cast<std::size_t>(bank)]->getName(), target->getName(), given));
        });
    if (r != 0)
        return fileFailure(r);
    name = given;
    target->addPreset(preset, bankPath, subBank, false);
    const int sorted = noteRenumbering(target->sortPresets(bankPath, subBank));
    rebuildAllBank();
    changes.push_back(Change::presets);
    sync.markOtherInstancesModified();
    return sorted;
}

int PresetTree::deleteBankLocked(int bank)
{
    if (bank < 0 || bank >= getBankCount())
        return kErrorResult;
    // Whole or not at all: a deletion cut short never leaves a part of it.
    const int r = FolderStore::deleteStaged(paths, paths.getSaveFolder(), "P" + std::to_string(bank));
    if (r != 0)
        return fileFailure(r);
    std::unique_ptr<Bank> removed = std::move(banks[static_cast<std::size_t>(bank)]);
    banks.erase(banks.begin() + bank);
    const int sorted = sortBanks();
    rebuildAllBank();
    return sorted;
}

int PresetTree::deleteBank(int bank)
{
    return underWriteLock({&bank}, [&](Changes& changes) {
        if (bank < 0 || bank >= getBankCount())
            return kErrorResult;
        if (!onDisk().bankInPlace(bank))
            return refuseForFolders();
        // The listeners hear of it even when the folder could not go.
        changes.push_back(Change::banks);
        const int r = deleteBankLocked(bank);
        if (r == 0)
            sync.markOtherInstancesModified();
        return r;
    });
}

int PresetTree::renameBank(const std::string& name, int bank, int subBank, int preset, const PresetContent& sound)
{
    const EditTarget target = sound ? EditTarget(&bank, &subBank, &preset) : EditTarget(&bank);
    return underWriteLock(target, [&](Changes& changes) {
        if (bank < 0 || bank >= getBankCount())
            return kErrorResult;
        if (!onDisk().bankInPlace(bank) || (sound && !onDisk().preset(bank, subBank, preset)))
            return refuseForFolders();
        const std::string text = isUserBank(bank) ? name : name + " " + FolderStore::kFactoryMark;
        const int written = writeRenamed(StoragePaths::join(getBankFolderPath(bank), FolderStore::kBankNameFile),
                                         text,
                                         bank,
                                         subBank,
                                         preset,
                                         sound,
                                         0,
                                         name);
        if (written != 0)
            return fileFailure(written);
        banks[static_cast<std::size_t>(bank)]->setName(name);
        const int sorted = sortBanks();
        sync.markOtherInstancesModified();
        changes.push_back(Change::banks);
        return sorted;
    });
}

template <typename Edit>
int PresetTree::editSubBank(int bank, int subBank, Edit edit, int* preset)
{
    return underWriteLock({&bank, &subBank, preset}, [&](Changes& changes) {
        if (bank < 0 || bank >= getBankCount() || banks[static_cast<std::size_t>(bank)]->getSubBank(subBank) == nullptr)
            return kErrorResult;
        if (onDisk().subBank(bank, subBank) == nullptr || !onDisk().bank(bank))
            return refuseForFolders();
        Bank& owner = *banks[static_cast<std::size_t>(bank)];
        const std::string bankPath = getBankFolderPath(bank);
        const int edited = edit(owner, bankPath, subBank);
        if (edited != 0)
            return refusedByFolders ? edited : fileFailure(edited);
        const int sorted = noteRenumbering(owner.sortSubBanks(bankPath));
        rebuildAllBank();
        sync.markOtherInstancesModified();
        changes.push_back(Change::subBanks);
        return sorted;
    });
}

template <typename Edit>
int PresetTree::editPreset(int bank, int subBank, int preset, Edit edit)
{
    return underWriteLock({&bank, &subBank, &preset}, [&](Changes& changes) {
        const SubBank* listed =
            bank >= 0 && bank < getBankCount() ? banks[static_cast<std::size_t>(bank)]->getSubBank(subBank) : nullptr;
        if (listed == nullptr || listed->getPreset(preset) == nullptr)
            return kErrorResult;
        SubBank* owner = onDisk().subBank(bank, subBank);
        if (owner == nullptr || !onDisk().preset(bank, subBank, preset))
            return refuseForFolders();
        const std::string bankPath = getBankFolderPath(bank);
        const int edited = edit(*owner, bankPath, subBank, preset);
        if (edited != 0)
            return fileFailure(edited);
        const int sorted = noteRenumbering(owner->sortPresets(bankPath, subBank));
        rebuildAllBank();
        sync.markOtherInstancesModified();
        changes.push_back(Change::presets);
        return sorted;
    });
}

int PresetTree::deleteSubBank(int bank, int subBank)
{
    // Outlives the rebuild of "All", which still lists its presets until then.
    std::unique_ptr<SubBank> removed;
    return editSubBank(bank, subBank, [&](Bank& owner, const std::string& bankPath, int s) {
        return owner.removeSubBank(bankPath, s, removed);
    });
}

int PresetTree::deletePreset(int bank, int subBank, int preset)
{
    // Outlives the rebuild of "All", which still lists it until then.
    std::unique_ptr<Preset> removed;
    return editPreset(bank, subBank, preset, [&](SubBank& owner, const std::string& bankPath, int s, int p) {
        return owner.removePreset(bankPath, s, p, removed);
    });
}

int PresetTree::renameSubBank(const std::string& name, int bank, int subBank, int preset, const PresetContent& sound)
{
    auto rename = [&](Bank& owner, const std::string& bankPath, int s) {
        if (sound && !onDisk().preset(bank, s, preset))
            return refuseForFolders();
        const int r =
            writeRenamed(StoragePaths::join(FolderStore::subBankFolderPath(bankPath, s), FolderStore::kSubBankNameFile),
                         name,
                         bank,
                         s,
                         preset,
                         sound,
                         1,
                         name);
        if (r == 0)
            owner.getSubBank(s)->setName(name);
        return r;
    };
    return editSubBank(bank, subBank, rename, sound ? &preset : nullptr);
}

int PresetTree::renamePreset(const std::string& name, int bank, int subBank, int preset, const PresetContent& sound)
{
    return editPreset(bank, subBank, preset, [&](SubBank& owner, const std::string& bankPath, int s, int p) {
        const int r = writeRenamed(
            StoragePaths::join(FolderStore::presetFolderPath(bankPath, s, p), FolderStore::kPresetNameFile),
            name,
            bank,
            s,
            p,
            sound,
            2,
            name);
        if (r == 0)
            owner.getPreset(p)->setName(name);
        return r;
    });
}

// ---- Bank files ----------------------------------------------------------------

int PresetTree::importBank(CCPFileIO* file)
{
    // An import names no entry of the lists: another process's changes are
    // read first, and the import goes on.
    LibraryFileLock::Guard files(paths);
    if (!files.owns())
        return refusal(files);
    syncWithLibrary();
    return underWriteLock({}, [&](Changes& changes) {
        if (!onDisk().bankCount())
            return refuseForFolders();
        auto bank = std::make_unique<Bank>(&paths);
        int r = bank->readBankFile(file);
        if (r != 0)
            return r;
        bank->setName(uniqueName(bank->getName(), bankNames()));
        bank->isUser = true;
        int number = -1;
        r = bank->writeToFolders(number);
        if (r != 0)
            return r;
        if (number != getBankCount())
        {
            auto io = CCPFileIO::createFileIO(&paths);
            io->deleteFolder(getBankFolderPath(number));
            return refuseForFolders();
        }
        addBank(bank);
        const int sorted = sortBanks();
        sync.markOtherInstancesModified();
        changes.push_back(Change::banks);
        return sorted;
    });
}

int PresetTree::exportBank(CCPFileIO* file, int kind, int bank, int subBank, int preset)
{
    LibraryLock::ReadGuard guard(libraryLock());
    if (bank < 0 || bank >= getBankCount())
    {
        if (file != nullptr)
            file->discard();
        return kErrorResult;
    }
    Bank exported(&paths);
    return exported.exportToFile(file, kind, paths.getSaveFolder(), bank, subBank, preset);
}

std::unique_ptr<CCPFileIO> PresetTree::openPresetParametersForRead(int bank, int subBank, int preset,
                                                                   bool* changed) const
{
    LibraryLock::ReadGuard guard(libraryLock());
    bool stale = false;
    std::unique_ptr<CCPFileIO> io = onDisk().openForRead(bank, subBank, preset, stale);
    if (stale)
        foldersMoved = true;
    if (changed != nullptr)
        *changed = stale;
    return io;
}

std::unique_ptr<CCPFileIO> PresetTree::openPresetParametersForLoad(int bank, int subBank, int preset,
                                                                   bool& changed) const
{
    LibraryLock::ReadGuard guard(libraryLock());
    changed = !listsCurrent();
    if (changed)
        return nullptr;
    std::unique_ptr<CCPFileIO> io = openPresetParametersForRead(bank, subBank, preset, &changed);
    // Once open, the file is the one it was: what another process places
    // later goes to a new file. A change that began before the opening may
    // have placed this file and not yet the name beside it.
    if (io != nullptr && !listsCurrent())
    {
        io->close();
        changed = true;
        return nullptr;
    }
    return io;
}

bool PresetTree::listsCurrent() const
{
    LibraryLock::ReadGuard guard(libraryLock());
    if (foldersMoved.load())
        return false;
    char token[LibraryFileLock::kTokenBytes];
    const std::size_t n =
        lockFilePath.empty() ? 0 : LibraryFileLock::peekToken(lockFilePath.c_str(), token, sizeof token);
    return n == knownToken.size() && std::memcmp(token, knownToken.data(), n) == 0;
}

bool PresetTree::presetOnDisk(int bank, int subBank, int preset) const
{
    LibraryLock::ReadGuard guard(libraryLock());
    const SubBank* s = bank >= 0 && bank < getBankCount() ? getBank(bank)->getSubBank(subBank) : nullptr;
    if (s == nullptr || s->getPreset(preset) == nullptr)
        return false;
    if (onDisk().preset(bank, subBank, preset))
        return true;
    foldersMoved = true;
    return false;
}

std::unique_ptr<CCPFileIO> PresetTree::openPresetParametersForWrite(int bank, int subBank, int preset) const
{
    LibraryLock::ReadGuard guard(libraryLock());
    bool stale = false;
    std::unique_ptr<CCPFileIO> io = onDisk().openForWrite(bank, subBank, preset, stale);
    if (stale)
        foldersMoved = true;
    return io;
}

// ---- Listeners -------------------------------------------------------------------

void PresetTree::addListener(PresetTreeListener* listener) { listeners.add(listener); }

void PresetTree::removeListener(PresetTreeListener* listener) { listeners.remove(listener); }

void PresetTree::deliver(const Changes& changes)
{
    if (changes.empty())
        return;
    // The lock order: the library lock before the telling mutex, which a
    // removal under the library lock (a save's follower) takes as well.
    LibraryLock::WriteGuard guard(libraryLock());
    listeners.tell(changes);
}

// ---- Name index and markers ------------------------------------------------------

int PresetTree::readLibraryCache() { return nameIndex.readLibraryCache(banks, indexValue, rebuildFlag); }

int PresetTree::writeLibraryCache(bool buildBanks)
{
    if (!buildBanks)
        return nameIndex.writeLibraryCache(indexValue, nullptr);
    std::vector<std::unique_ptr<Bank>> built;
    const int r = nameIndex.writeLibraryCache(indexValue, &built);
    banks = std::move(built);
    return r;
}

bool PresetTree::reloadFromFolders()
{
    std::vector<std::unique_ptr<Bank>> built;
    if (nameIndex.writeLibraryCache(indexValue, &built) != 0)
        return false;
    // The aggregate bank lists presets of the old banks: empty it first.
    allBank.clearSubBanks();
    std::vector<std::unique_ptr<Bank>> old = std::move(banks);
    banks = std::move(built);
    rebuildAllBank();
    foldersMoved = false;
    return true;
}

bool PresetTree::repairInterruptedChange(Changes& changes, bool swept)
{
    if (!LibraryFileLock::interrupted(LibraryFileLock::readToken()))
        return false;
    if (!swept)
        DataFolderSweep::run(paths);
    // A factory install cut short is done again (the sweep took away what
    // it had not finished writing) before anything else reads or writes.
    FactoryInstaller::installIfNoBank(paths);
    LibraryLock::WriteGuard guard(libraryLock());
    LibraryRepair repair(paths);
    repair.repairLibraryFolders();
    knownToken = LibraryFileLock::endChange();
    changes = kEverything;
    return true;
}

bool PresetTree::syncWithLibrary()
{
    Changes changes;
    repairInterruptedChange(changes);
    const std::string token = LibraryFileLock::readToken();
    if (changes.empty() && token == knownToken && !provisional && !foldersMoved)
        return false;
    const LibraryLock::ChangeGuard changing(libraryLock());
    {
        LibraryLock::WriteGuard guard(libraryLock());
        // Folders that cannot be read leave the lists and the known token as
        // they were: the next edit tries again.
        if (reloadFromFolders())
        {
            knownToken = token;
            provisional = false;
        }
    }
    deliver(kEverything);
    return true;
}

bool PresetTree::tokenMoved() const
{
    const std::string token = LibraryFileLock::peekToken(paths);
    LibraryLock::ReadGuard guard(libraryLock());
    return token != knownToken;
}

void PresetTree::pollForChanges()
{
    // Lists read without the lock are read again as soon as it is free; so
    // are lists another process changed, whether it still runs (its marker)
    // or has ended since (the change token), and lists found to disagree
    // with the folders.
    if (!provisional && !foldersMoved && !sync.markedModified() && !tokenMoved())
        return;
    bool idle = false;
    if (!reloadGuard.compare_exchange_strong(idle, true))
        return;
    {
        // One try: a poll never waits for another process.
        LibraryFileLock::Guard files(paths, 0);
        if (files.owns())
        {
            const LibraryLock::ChangeGuard changing(libraryLock());
            Changes changes;
            repairInterruptedChange(changes);
            // Under the lock the token is what it is: one looked at while a
            // thread of this process was changing the library is no change.
            const bool marked = sync.markedModified();
            const std::string token = LibraryFileLock::readToken();
            {
                LibraryLock::WriteGuard guard(libraryLock());
                const bool stale = !changes.empty() || provisional || foldersMoved || marked || token != knownToken;
                if (stale && reloadFromFolders())
                {
                    knownToken = token;
                    provisional = false;
                    sync.deleteModifiedMarker(sync.getOwnInstanceNumber());
                    changes = kEverything;
                }
            }
            deliver(changes);
        }
    }
    reloadGuard = false;
}

void PresetTree::repairLibraryFolders()
{
    LibraryFileLock::Guard files(paths);
    // Only a process that knows it runs alone may tidy the shared folders.
    if (!files.owns() || sync.countRunningInstances() != 1)
        return;
    syncWithLibrary();
    const LibraryLock::ChangeGuard changing(libraryLock());
    Changes changes;
    {
        LibraryLock::WriteGuard guard(libraryLock());
        LibraryFileLock::beginChange();
        LibraryRepair repair(paths);
        if (repair.repairLibraryFolders() && reloadFromFolders())
            changes = kEverything;
        knownToken = LibraryFileLock::endChange();
    }
    deliver(changes);
}

} // namespace tarn
