#pragma once

#include "presets/BankChunk.h"
#include "presets/SubBank.h"

#include <memory>
#include <string>
#include <vector>

namespace tarn {

class CCPFileIO;
class StoragePaths;

// A bank: an ordered list of sub-banks whose positions are their folder
// numbers B<b>, a kind (USER or FACTORY) and the chunk used for its bank
// files. No lock of its own: the preset tree's library lock guards the
// tree's banks; banks built for an export or an import belong to the thread
// doing it.
class Bank
{
public:
    static constexpr int kTextSize = 512;

    explicit Bank(const StoragePaths* paths);
    ~Bank();
    Bank(const Bank&) = delete;
    Bank& operator=(const Bank&) = delete;

    int getSubBankCount() const { return static_cast<int>(subBanks.size()); }
    // Null for an index outside the list.
    SubBank* getSubBank(int i) const;
    int findSubBank(const std::string& name) const;
    int setName(const std::string& text) { name = text; return 0; }
    const std::string& getName() const { return name; }

    // Appends an owned sub-bank (index = count); with createFolder its folder
    // is created first, and when that fails nothing is appended and the file
    // layer's code is returned (the sub-bank stays with the caller).
    int addSubBank(std::unique_ptr<SubBank>& subBank, const std::string& bankPath, bool createFolder);
    // Deletes sub-bank i's folder, then removes it and hands it over. When the
    // folder cannot be deleted nothing changes.
    int removeSubBank(const std::string& bankPath, int i, std::unique_ptr<SubBank>& removed);
    // Releases every sub-bank (the aggregate bank's own lists).
    void clearSubBanks();
    // Stable byte-wise sort by name and two-pass renumbering of B<b> folders.
    int sortSubBanks(const std::string& bankPath);

    static int createSubBankFolder(const StoragePaths& paths, const std::string& subBankName,
                                   const std::string& bankPath, int b);
    int deleteSubBankFolder(const std::string& bankPath, int b);

    char value[4] = { '0', '0', '0', '0' };
    int index = -1;
    bool isUser = true;

private:
    std::vector<std::unique_ptr<SubBank>> subBanks;
    BankChunk chunk;
    char textBuffer[kTextSize + 1] {};
    const StoragePaths* storagePaths;
    std::string name = "Bank?";
};

} // namespace tarn
