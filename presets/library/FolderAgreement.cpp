/*
 * Compares the preset tree's in-memory lists with the folder store on disk, one level at a time.
 * Each check first runs `listed` to bounds-check the indices against the lists, then reads name
 * files and counts folders through FolderStore. The two open functions wrap these checks around
 * opening a preset's parameter file, reporting through `stale` whether the disk no longer matches.
 * The object keeps references to the paths and the bank list, so both must outlive it.
 */
#include "presets/library/FolderAgreement.h"

#include "presets/files/CCPFileIO.h"
#include "presets/files/StoragePaths.h"
#include "presets/library/Bank.h"
#include "presets/storage/FolderStore.h"

namespace tarn {

FolderAgreement::FolderAgreement(const StoragePaths& storagePaths, const std::vector<std::unique_ptr<Bank>>& lists)
    : paths(storagePaths), banks(lists)
{}

bool FolderAgreement::listed(int bank, int subBank, int preset) const
{
    // A negative sub-bank or preset index means that level is not named: listed(0, -1, -1) checks
    // only that bank 0 exists.
    if (bank < 0 || bank >= static_cast<int>(banks.size()))
        return false;
    const SubBank* s = subBank < 0 ? nullptr : banks[static_cast<std::size_t>(bank)]->getSubBank(subBank);
    return subBank < 0 || (s != nullptr && (preset < 0 || s->getPreset(preset) != nullptr));
}

bool FolderAgreement::bankCount() const
{
    // A single extra or missing bank folder fails this check, even when every listed bank agrees
    // with its own folder.
    return FolderStore::countBankFolders(paths) == static_cast<int>(banks.size());
}

bool FolderAgreement::bank(int bank) const
{
    if (!listed(bank, -1, -1))
        return false;
    const Bank* b = banks[static_cast<std::size_t>(bank)].get();
    const std::string folder = FolderStore::bankFolderPath(paths, bank);
    // Both the name and the sub-bank folder count must match, so a sub-bank added or removed by
    // another process fails the check even when the name is unchanged.
    return FolderStore::nameFileHolds(paths, StoragePaths::join(folder, FolderStore::kBankNameFile), b->getName())
           && FolderStore::countSubBankFolders(paths, folder) == b->getSubBankCount();
}

// The bounds check runs first, so an unlisted index returns false without scanning the bank
// folders.
bool FolderAgreement::bankInPlace(int b) const { return listed(b, -1, -1) && bankCount() && bank(b); }

SubBank* FolderAgreement::subBank(int bank, int subBank) const
{
    if (!listed(bank, subBank, -1))
        return nullptr;
    SubBank* s = banks[static_cast<std::size_t>(bank)]->getSubBank(subBank);
    const std::string bankPath = FolderStore::bankFolderPath(paths, bank);
    const std::string folder = FolderStore::subBankFolderPath(bankPath, subBank);
    // The name must match and the number of preset folders must equal the list's preset count.
    const bool agrees =
        FolderStore::nameFileHolds(paths, StoragePaths::join(folder, FolderStore::kSubBankNameFile), s->getName())
        && FolderStore::countPresetFolders(paths, bankPath, subBank) == s->getPresetCount();
    return agrees ? s : nullptr;
}

bool FolderAgreement::preset(int bank, int subBank, int preset) const
{
    if (!listed(bank, subBank, preset))
        return false;
    // `listed` has already confirmed that the sub-bank and preset indices are in range, so this
    // chain of lookups reaches a preset.
    const Preset* p = banks[static_cast<std::size_t>(bank)]->getSubBank(subBank)->getPreset(preset);
    const std::string folder = FolderStore::presetFolderPath(FolderStore::bankFolderPath(paths, bank), subBank, preset);
    return FolderStore::nameFileHolds(paths, StoragePaths::join(folder, FolderStore::kPresetNameFile), p->getName());
}

bool FolderAgreement::named(int bank, int subBank, int preset) const
{
    if (!listed(bank, subBank, preset))
        return false;
    const Bank* b = banks[static_cast<std::size_t>(bank)].get();
    const std::string bankPath = FolderStore::bankFolderPath(paths, bank);
    const std::string subBankPath = FolderStore::subBankFolderPath(bankPath, subBank);
    // The `this->` qualifier is needed because the parameter `preset` hides the member function of
    // the same name.
    return FolderStore::nameFileHolds(paths, StoragePaths::join(bankPath, FolderStore::kBankNameFile), b->getName())
           && FolderStore::nameFileHolds(
               paths, StoragePaths::join(subBankPath, FolderStore::kSubBankNameFile), b->getSubBank(subBank)->getName())
           && this->preset(bank, subBank, preset);
}

std::unique_ptr<CCPFileIO> FolderAgreement::openForRead(int bank, int subBank, int preset, bool& stale) const
{
    stale = false;
    // An index outside the lists returns null with `stale` left false, since that is not a
    // disagreement with the disk.
    if (!listed(bank, subBank, preset))
        return nullptr;
    if (!named(bank, subBank, preset))
    {
        stale = true;
        return nullptr;
    }
    auto io = CCPFileIO::createFileIO(&paths);
    if (io->open(FolderStore::parametersPath(paths, bank, subBank, preset), "rt") != 0)
    {
        // A failed open counts as stale only if the names no longer agree; otherwise it is an
        // ordinary failure and `stale` stays false.
        stale = !named(bank, subBank, preset);
        return nullptr;
    }
    // The folders did not move between the two looks: the file is this preset's.
    if (!named(bank, subBank, preset))
    {
        // The names changed while the file was being opened, so the descriptor may belong to
        // another preset; it is closed so the caller never reads that preset's data.
        io->close();
        stale = true;
        return nullptr;
    }
    return io;
}

std::unique_ptr<CCPFileIO> FolderAgreement::openForWrite(int bank, int subBank, int preset, bool& stale) const
{
    stale = false;
    if (!listed(bank, subBank, preset))
        return nullptr;
    // For writing, only the preset folder's name is checked, not the bank and sub-bank names, and
    // only before the open.
    if (!this->preset(bank, subBank, preset))
    {
        stale = true;
        return nullptr;
    }
    auto io = CCPFileIO::createFileIO(&paths);
    // A failed open returns null with `stale` false.
    if (io->open(FolderStore::parametersPath(paths, bank, subBank, preset), "wb") != 0)
        return nullptr;
    return io;
}

} // namespace tarn
