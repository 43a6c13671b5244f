#pragma once

#include <memory>
#include <vector>

namespace tarn {

class Bank;
class CCPFileIO;
class StoragePaths;
class SubBank;

// Whether the folders on disk still hold what the preset tree's lists say:
// another process sharing the data folder, or a program that takes no lock,
// may have changed them since the lists were read. Each answer is a look at
// the name files and counts of the folder store; an index outside the lists
// answers no.
//
// Threads: whichever thread holds the library lock (LibraryLock) over the
// lists it was made with.
class FolderAgreement
{
public:
    FolderAgreement(const StoragePaths& paths, const std::vector<std::unique_ptr<Bank>>& banks);

    // The number of bank folders is the number of banks.
    bool bankCount() const;
    // The bank folder holds the bank's name and as many sub-banks.
    bool bank(int bank) const;
    // The same, and the number of bank folders is right.
    bool bankInPlace(int bank) const;
    // The sub-bank when its folder holds its name and as many presets; else null.
    SubBank* subBank(int bank, int subBank) const;
    // The preset folder holds the preset's name.
    bool preset(int bank, int subBank, int preset) const;
    // The bank, sub-bank and preset folders all hold the lists' names.
    bool named(int bank, int subBank, int preset) const;

    // The preset's "Parametres" opened for reading while the folders hold the
    // entry under the lists' names before and after the opening (another
    // process may be moving them, and this one may not hold the library's
    // file lock); `stale` is set when they did not.
    std::unique_ptr<CCPFileIO> openForRead(int bank, int subBank, int preset, bool& stale) const;
    // The preset's "Parametres" opened for writing (replacing the file when
    // closed) while its folder holds it; `stale` is set when it does not.
    std::unique_ptr<CCPFileIO> openForWrite(int bank, int subBank, int preset, bool& stale) const;

private:
    bool listed(int bank, int subBank, int preset) const;

    const StoragePaths& paths;
    const std::vector<std::unique_ptr<Bank>>& banks;
};

} // namespace tarn
