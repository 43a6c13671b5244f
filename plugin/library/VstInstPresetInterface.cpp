/*
 * Keeps one plug-in instance's place in the shared preset tree and answers the host's questions
 * about it. The constructor acquires the tree and reads its counts at bank 0, sub-bank 0.
 * followLibrary then registers the instance as a listener, and after that each change slot
 * re-finds the position by its three keys under the exclusive library lock. Name queries copy into
 * fixed buffers through copyName, and the tests take the read lock. Deletions and exports first
 * record the names the lists show, so the entry can be found again when the tree refuses stale
 * indices. releasePresetLibrary, also run by the destructor, stops following before it gives up
 * the tree.
 */
#include "plugin/library/VstInstPresetInterface.h"

#include <cstring>
#include <functional>

#include "plugin/library/LibraryAllocationScope.h"
#include "presets/files/CCPFileIO.h"
#include "presets/library/Bank.h"
#include "presets/library/LibraryFileLock.h"
#include "presets/library/LibraryLock.h"
#include "presets/library/PresetTree.h"

namespace tarn {

namespace {

// The name every name query gives once no tree is held.
constexpr const char* kInterfaceErrorName = "Error";

// Compares through c_str, so a name holding an embedded '\0' matches only up to it; indexNamed
// uses std::string equality instead.
bool equalsKey(const std::string& name, const char* key) { return std::strcmp(name.c_str(), key) == 0; }

} // namespace

VstInstPresetInterface::VstInstPresetInterface(const StoragePaths& paths) : storagePaths(paths)
{
    // Takes this instance's share of the process-wide tree; the counts below describe bank 0,
    // sub-bank 0, before any key is known.
    tree = PresetTree::acquire(storagePaths, nullptr);
    // The tree's telling count now; followLibrary compares against it to catch a change told
    // before the listener was registered, which would otherwise be missed.
    tellingsBeforeFollowing = tree->tellings();
    position.bankCount = tree->getBankCountWithAll();
    position.subBankCount = tree->getSubBankCount(0);
    position.presetCount = tree->getPresetCount(0, 0);
}

VstInstPresetInterface::~VstInstPresetInterface() { releasePresetLibrary(); }

void VstInstPresetInterface::followLibrary()
{
    // With a released tree, or on a second call, nothing is registered, so the listener is added
    // at most once.
    if (tree == nullptr || following)
        return;
    // The tree's list of listeners is the shared library's.
    const LibraryAllocationScope scope;
    tree->addListener(this);
    following = true;
    // A change told while the instance was being built went past it.
    if (tree->tellings() != tellingsBeforeFollowing)
        refindPosition();
}

void VstInstPresetInterface::stopFollowingLibrary()
{
    // Never registered or already removed: nothing to do, so releasePresetLibrary and the
    // destructor may both call this.
    if (!following)
        return;
    const LibraryAllocationScope scope;
    // Waits for a telling that may be calling this instance.
    tree->removeListener(this);
    following = false;
}

void VstInstPresetInterface::releasePresetLibrary()
{
    if (tree == nullptr)
        return;
    // Listener removal comes first, so no telling reaches this instance while its tree pointer is
    // cleared and its share given up.
    stopFollowingLibrary();
    tree = nullptr;
    PresetTree::release(nullptr);
}

// ---- position ---------------------------------------------------------------

void VstInstPresetInterface::banksChanged() { refindPosition(); }
// Each slot re-finds all three levels, because a change at any level can move the indices of the
// keyed entry.
void VstInstPresetInterface::subBanksChanged() { refindPosition(); }
void VstInstPresetInterface::presetsChanged() { refindPosition(); }

void VstInstPresetInterface::refindPosition()
{
    // A slot arriving after release finds no tree and leaves the position as it was.
    if (tree == nullptr)
        return;
    // Exclusive: this writes the position, which a MIDI program change reads
    // on the audio thread under the library's try-lock.
    LibraryLock::WriteGuard guard(PresetTree::libraryLock());
    position.refind(*tree, bankKey, subBankKey, presetKey);
}

PresetPlacement VstInstPresetInterface::getPlacement() const
{
    // Read whole: the listener may be moving it on the thread that tells it.
    LibraryLock::ReadGuard guard(PresetTree::libraryLock());
    // All six name arrays are copied in full, kKeySize bytes each with the terminator, so the
    // placement carries them exactly as held here.
    PresetPlacement placement;
    placement.position = position;
    std::memcpy(placement.bankKey, bankKey, kKeySize);
    std::memcpy(placement.subBankKey, subBankKey, kKeySize);
    std::memcpy(placement.presetKey, presetKey, kKeySize);
    std::memcpy(placement.loadedBankName, loadedBankName, kKeySize);
    std::memcpy(placement.loadedSubBankName, loadedSubBankName, kKeySize);
    std::memcpy(placement.loadedPresetName, loadedPresetName, kKeySize);
    placement.storedPreset = storedPreset;
    return placement;
}

void VstInstPresetInterface::takePlacement(const PresetPlacement& placement)
{
    // Copied field by field in the same order as getPlacement, so a placement taken and handed
    // back round-trips unchanged.
    position = placement.position;
    std::memcpy(bankKey, placement.bankKey, kKeySize);
    std::memcpy(subBankKey, placement.subBankKey, kKeySize);
    std::memcpy(presetKey, placement.presetKey, kKeySize);
    std::memcpy(loadedBankName, placement.loadedBankName, kKeySize);
    std::memcpy(loadedSubBankName, placement.loadedSubBankName, kKeySize);
    std::memcpy(loadedPresetName, placement.loadedPresetName, kKeySize);
    storedPreset = placement.storedPreset;
}

void VstInstPresetInterface::copyNamesToKeys()
{
    std::memcpy(bankKey, loadedBankName, kKeySize);
    std::memcpy(subBankKey, loadedSubBankName, kKeySize);
    std::memcpy(presetKey, loadedPresetName, kKeySize);
    // Terminates each key even when a loaded name filled all kKeySize bytes, so the re-find
    // compares bounded strings.
    bankKey[kKeySize - 1] = subBankKey[kKeySize - 1] = presetKey[kKeySize - 1] = '\0';
    storedPreset = false;
}

void VstInstPresetInterface::copyName(char* target, std::size_t capacity, const std::string& source)
{
    if (target == nullptr || capacity == 0)
        return;
    // Leaves room for the terminator: with capacity 32, a 40-byte source gives n = 31 and
    // target[31] = '\0'; an empty source gives just '\0'.
    const std::size_t n = source.size() < capacity - 1 ? source.size() : capacity - 1;
    std::memcpy(target, source.data(), n);
    target[n] = '\0';
}

// ---- counts and names -----------------------------------------------------------

int VstInstPresetInterface::countBanks() const { return tree != nullptr ? tree->getBankCountWithAll() : 0; }

int VstInstPresetInterface::countSubBanks(int bank) const { return tree != nullptr ? tree->getSubBankCount(bank) : 0; }

int VstInstPresetInterface::countPresets(int bank, int subBank) const
{
    // With no tree this gives -1, while the bank and sub-bank counts give 0.
    return tree != nullptr ? tree->getPresetCount(bank, subBank) : -1;
}

void VstInstPresetInterface::getCurrentNames(char* bank, char* subBank, char* preset) const
{
    // Each caller buffer is assumed to be kNameBufferSize bytes; a longer loaded name is cut to 31
    // bytes there.
    copyName(bank, kNameBufferSize, loadedBankName);
    copyName(subBank, kNameBufferSize, loadedSubBankName);
    copyName(preset, kNameBufferSize, loadedPresetName);
}

void VstInstPresetInterface::setCurrentNames(const char* bank, const char* subBank, const char* preset)
{
    // Pairs each given name with the working name and key it replaces, so the three levels share
    // one loop.
    const struct
    {
        const char* name;
        char* loaded;
        char* key;
    } names[] = {{bank, loadedBankName, bankKey},
                 {subBank, loadedSubBankName, subBankKey},
                 {preset, loadedPresetName, presetKey}};
    for (const auto& n : names)
    {
        // A null argument leaves that level's name and key untouched.
        if (n.name == nullptr)
            continue;
        // The capacity passed is kNameBufferSize, which relies on both kKeySize arrays being at
        // least that large.
        copyName(n.loaded, kNameBufferSize, n.name);
        copyName(n.key, kNameBufferSize, n.name);
    }
    storedPreset = false;
}

void VstInstPresetInterface::getBankName(char* buffer, int bank) const
{
    copyName(buffer, kNameBufferSize, tree != nullptr ? tree->getBankName(bank) : kInterfaceErrorName);
}

void VstInstPresetInterface::getSubBankName(char* buffer, int subBank, int bank) const
{
    // A negative bank stands for the current bank; the sub-bank index goes to the tree as given,
    // negative or not.
    if (bank < 0)
        bank = position.bank;
    copyName(buffer, kNameBufferSize, tree != nullptr ? tree->getSubBankName(bank, subBank) : kInterfaceErrorName);
}

void VstInstPresetInterface::getPresetName(char* buffer, int preset, int bank, int subBank) const
{
    if (bank < 0)
        bank = position.bank;
    if (subBank < 0)
        subBank = position.subBank;
    copyName(
        buffer, kNameBufferSize, tree != nullptr ? tree->getPresetName(bank, subBank, preset) : kInterfaceErrorName);
}

const char* VstInstPresetInterface::bankNameOf(int bank) const
{
    // One buffer per thread and function: the UI thread and the worker never overwrite each
    // other's result, but the same thread's next call does.
    thread_local std::string text;
    text = tree != nullptr ? tree->getBankName(bank) : kInterfaceErrorName;
    return text.c_str();
}

const char* VstInstPresetInterface::subBankNameOf(int bank, int subBank) const
{
    thread_local std::string text;
    text = tree != nullptr ? tree->getSubBankName(bank, subBank) : kInterfaceErrorName;
    return text.c_str();
}

const char* VstInstPresetInterface::presetNameOf(int bank, int subBank, int preset) const
{
    thread_local std::string text;
    text = tree != nullptr ? tree->getPresetName(bank, subBank, preset) : kInterfaceErrorName;
    return text.c_str();
}

// ---- tests -------------------------------------------------------------------------

bool VstInstPresetInterface::isUserBank(int bank) const { return tree != nullptr && tree->isUserBank(bank); }

bool VstInstPresetInterface::bankExists(const char* name) const
{
    // findBank reports a missing bank with a negative index.
    return tree != nullptr && name != nullptr && tree->findBank(name) >= 0;
}

bool VstInstPresetInterface::subBankExists(const char* name, int bank) const
{
    if (tree == nullptr || name == nullptr)
        return false;
    // Held across the count and every name read, so the list cannot change between them.
    LibraryLock::ReadGuard guard(PresetTree::libraryLock());
    // The bound is getBankCount, not the count with the aggregate bank, so the aggregate bank at
    // index getBankCount() is refused.
    if (bank < 0 || bank >= tree->getBankCount())
        return false;
    const int count = tree->getSubBankCount(bank);
    for (int s = 0; s < count; ++s)
        if (equalsKey(tree->getSubBankName(bank, s), name))
            return true;
    return false;
}

bool VstInstPresetInterface::presetExists(const char* name, int bank, int subBank) const
{
    if (tree == nullptr || name == nullptr)
        return false;
    LibraryLock::ReadGuard guard(PresetTree::libraryLock());
    if (bank < 0 || bank >= tree->getBankCount())
        return false;
    const int count = tree->getPresetCount(bank, subBank);
    for (int p = 0; p < count; ++p)
        if (equalsKey(tree->getPresetName(bank, subBank, p), name))
            return true;
    return false;
}

// ---- changes ------------------------------------------------------------------------

namespace {

// The names the lists show for an entry (empty below the level deleted).
struct EntryNames
{
    std::string bank;
    std::string subBank;
    std::string preset;
};

// Linear search: with duplicate names the lowest index wins, and the result is -1 when none
// matches.
int indexNamed(int count, const std::string& name, const std::function<std::string(int)>& nameAt)
{
    for (int i = 0; i < count; ++i)
        if (nameAt(i) == name)
            return i;
    return -1;
}

// The entry of these names in the tree's lists now; false when it is gone.
bool findEntry(const PresetTree& tree, const EntryNames& names, int& bank, int& subBank, int& preset)
{
    // One read lock spans all three lookups, so the indices found belong to one version of the
    // lists.
    LibraryLock::ReadGuard guard(PresetTree::libraryLock());
    bank = tree.findBank(names.bank);
    if (bank < 0)
        return false;
    // An empty sub-bank name marks a bank-level entry, and `subBank` then keeps the value the
    // caller passed in.
    if (!names.subBank.empty())
    {
        subBank =
            indexNamed(tree.getSubBankCount(bank), names.subBank, [&](int s) { return tree.getSubBankName(bank, s); });
        if (subBank < 0)
            return false;
    }
    if (!names.preset.empty())
    {
        // Searches within the sub-bank found above, or within the one passed in when no sub-bank
        // name was given.
        preset = indexNamed(tree.getPresetCount(bank, subBank), names.preset, [&](int p) {
            return tree.getPresetName(bank, subBank, p);
        });
        if (preset < 0)
            return false;
    }
    return true;
}

} // namespace

template <typename Delete>
int VstInstPresetInterface::deleteFollowing(int bank, int subBank, int preset, int level, Delete remove)
{
    if (tree == nullptr)
        return PresetTree::kErrorResult;
    // Names are read before the first attempt, while the indices still match the lists the user
    // saw; the empty strings below `level` keep findEntry from searching those levels.
    EntryNames names{tree->getBankName(bank),
                     level >= 1 ? tree->getSubBankName(bank, subBank) : std::string(),
                     level >= 2 ? tree->getPresetName(bank, subBank, preset) : std::string()};
    int r = remove(bank, subBank, preset);
    // The tree refuses indices of lists older than the library on disk and
    // reads the library again: the entry the user picked is followed by its
    // names, and nothing is deleted when it is gone.
    if (r == PresetTree::kErrorResult && findEntry(*tree, names, bank, subBank, preset))
        r = remove(bank, subBank, preset);
    // Any other failure, or a second refusal, is returned unchanged.
    return r;
}

int VstInstPresetInterface::deleteBank(int bank)
{
    bool wasCurrent = false;
    // wasCurrent is set inside the callback, so on a retry it compares the re-found index and not
    // the stale one.
    const int r = deleteFollowing(bank, 0, 0, 0, [&](int b, int, int) {
        // Decided before deleteBank runs, since the listener may move position.bank while the tree
        // changes.
        wasCurrent = b == position.bank;
        return tree->deleteBank(b); // listeners re-find the position
    });
    // A refusal leaves the position and the loaded preset alone.
    if (r != 0)
        return r;
    if (wasCurrent)
    {
        // The position is set to the first entry directly, and selectPreset(0, 0, 0) then loads it
        // through the plug-in object.
        position.bank = position.subBank = position.preset = 0;
        selectPreset(0, 0, 0);
    }
    return 0;
}

int VstInstPresetInterface::deleteSubBank(int bank, int subBank)
{
    bool wasCurrent = false;
    const int r = deleteFollowing(bank, subBank, 0, 1, [&](int b, int s, int) {
        wasCurrent = b == position.bank && s == position.subBank;
        return tree->deleteSubBank(b, s);
    });
    if (r != 0)
        return r;
    if (wasCurrent)
    {
        position.subBank = position.preset = 0;
        // Sub-bank 0 of the current bank is selected before its first preset is loaded.
        selectSubBank(0);
        selectPresetIndex(0);
    }
    return 0;
}

int VstInstPresetInterface::deletePreset(int bank, int subBank, int preset)
{
    bool wasCurrent = false;
    const int r = deleteFollowing(bank, subBank, preset, 2, [&](int b, int s, int p) {
        wasCurrent = b == position.bank && s == position.subBank && p == position.preset;
        return tree->deletePreset(b, s, p);
    });
    if (r != 0)
        return r;
    if (wasCurrent)
    {
        position.preset = 0;
        selectPresetIndex(0);
    }
    return 0;
}

namespace {

// The names the lists show for the entry an export of `kind` writes at the
// position (a preset of the aggregate bank: those of the preset it lists);
// false when the position names no entry of a real bank.
bool exportedNames(const PresetTree& tree, const PresetPosition& position, int kind, EntryNames& names)
{
    LibraryLock::ReadGuard guard(PresetTree::libraryLock());
    int bank = position.bank;
    int subBank = position.subBank;
    // A null at any level leaves every level below it null.
    const Bank* b = tree.getBank(bank);
    const SubBank* s = b != nullptr ? b->getSubBank(subBank) : nullptr;
    const Preset* p = s != nullptr ? s->getPreset(position.preset) : nullptr;
    // At the aggregate bank (index getBankCount()), a preset export is redirected to the bank and
    // sub-bank the preset came from; its own name is kept.
    if (kind == Bank::kExportPreset && bank == tree.getBankCount() && p != nullptr)
    {
        bank = p->sourceBank;
        subBank = p->sourceSubBank;
    }
    // The `>=` tests make a preset export need a sub-bank too; the aggregate bank is refused for
    // bank and sub-bank exports, since its index fails the range test.
    if (bank < 0 || bank >= tree.getBankCount() || (kind >= Bank::kExportSubBank && s == nullptr)
        || (kind == Bank::kExportPreset && p == nullptr))
        return false;
    names.bank = tree.getBankName(bank);
    if (kind >= Bank::kExportSubBank)
        names.subBank = tree.getSubBankName(bank, subBank);
    if (kind == Bank::kExportPreset)
        names.preset = p->getName();
    return true;
}

} // namespace

int VstInstPresetInterface::exportChecked(CCPFileIO* file, int kind)
{
    if (file == nullptr)
        return PresetTree::kErrorResult;
    EntryNames names;
    if (tree == nullptr || !exportedNames(*tree, position, kind, names))
    {
        // Every early failure discards the file it was handed, so no partial export is left
        // behind.
        file->discard();
        return PresetTree::kErrorResult;
    }
    // The folders are read under the library's file lock, waited for only
    // briefly (an export is no save), after another process's changes are
    // read: the entry is then found again by its names.
    const LibraryFileLock::Guard files(tree->getStoragePaths(), LibraryFileLock::kBriefWaitMilliseconds);
    if (!files.owns())
    {
        file->discard();
        return PresetTree::refusal(files);
    }
    tree->syncWithLibrary();
    // These start values matter: for a bank export findEntry searches neither sub-bank nor preset,
    // so exportBank receives (bank, -1, -1).
    int bank = 0;
    int subBank = -1;
    int preset = -1;
    if (!findEntry(*tree, names, bank, subBank, preset))
    {
        file->discard();
        return kEntryGone;
    }
    return tree->exportBank(file, kind, bank, subBank, preset);
}

// Any nonzero reason, kEntryGone and the lock codes included, collapses to 1.
int VstInstPresetInterface::exportBank(CCPFileIO* file) { return exportChecked(file, Bank::kExportBank) != 0 ? 1 : 0; }

int VstInstPresetInterface::exportSubBank(CCPFileIO* file)
{
    return exportChecked(file, Bank::kExportSubBank) != 0 ? 1 : 0;
}

int VstInstPresetInterface::exportPreset(CCPFileIO* file)
{
    return exportChecked(file, Bank::kExportPreset) != 0 ? 1 : 0;
}

int VstInstPresetInterface::importBankChecked(CCPFileIO* file)
{
    if (file == nullptr || tree == nullptr)
        return PresetTree::kErrorResult;
    const int r = tree->importBank(file);
    // Re-found whatever the import's result, so the indices match the lists after a bank is added.
    refindPosition();
    return r;
}

int VstInstPresetInterface::importBank(CCPFileIO* file)
{
    importBankChecked(file);
    return 0;
}

} // namespace tarn
