#pragma once

#include "presets/storage/BankChunk.h"

#include <memory>
#include <vector>

namespace tarn {

class Bank;
class CCPFileIO;
class StoragePaths;

// The name index "ambt.dat": every bank (with its kind), sub-bank and preset
// of the folder store by name, in folder order, as a chunk stream. Reading
// builds banks; writing walks the folder store and can build banks on the
// way. Used by the preset tree while it holds the library lock exclusively
// (or before the tree is shared).
//
// Threads: the thread that holds the library lock exclusively.
class NameIndex
{
public:
    static constexpr int kEmptyName = -1;
    static constexpr int kCountOutOfRange = BankChunk::kCountOutOfRange;

    explicit NameIndex(const StoragePaths& paths);

    // Reads an open index into `banks` (replaced only on success) and the
    // index value. 0, or -2 for a short chunk, -5 for a bad count.
    int readIndexStream(CCPFileIO& file, std::vector<std::unique_ptr<Bank>>& banks, char indexValue[4]);

    // Reads "ambt.dat" into `banks`, or with `rebuild` (or no index to
    // read) rewrites it from the folder store, building the banks. 0, or the
    // first error; -1 for an index that lists another number of banks than
    // the folder store holds.
    int readLibraryCache(std::vector<std::unique_ptr<Bank>>& banks, char indexValue[4], bool rebuild);

    // Rewrites "ambt.dat" from the folder store (through a temporary file).
    // With `built`, also builds the banks into it (replaced only on success).
    // 0, or the first error.
    int writeLibraryCache(const char indexValue[4], std::vector<std::unique_ptr<Bank>>* built);

    // Builds the banks from the folder store as writeLibraryCache does, but
    // writes nothing (for a process that does not hold the library's lock).
    int readFolders(std::vector<std::unique_ptr<Bank>>& built);

    // The banks as a process that does not hold the library's lock reads
    // them: from the folders, or, while the holder is in the middle of a
    // change (`holderChanging`), from the index, written under the lock
    // before that change (the folders may be half renumbered).
    void readUnlocked(std::vector<std::unique_ptr<Bank>>& banks, char indexValue[4], bool holderChanging);

private:
    int readIndexBank(std::vector<std::unique_ptr<Bank>>& banks);
    int readIndexSubBank(Bank& bank);
    int readIndexPreset(class SubBank& subBank);
    int readText(std::string& text);
    int readCount(int32_t& count);

    int writeIndexStream(const char indexValue[4], std::vector<std::unique_ptr<Bank>>* built);
    int writeIndexBank(int a, std::vector<std::unique_ptr<Bank>>* built);
    int writeIndexSubBank(Bank* bank, int a, int b);
    int writeIndexPreset(class SubBank* subBank, int a, int b, int c);
    int writeText(const char* tag, const char* text);
    int writeCount(const char* tag, int count);

    const StoragePaths& paths;
    BankChunk chunk;
    char text[BankChunk::kMaxPayload + 1]{};
    int writeError = 0;
};

} // namespace tarn
