#pragma once

#include "presets/library/SubBank.h"
#include "presets/storage/BankChunk.h"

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
    int setName(const std::string& text)
    {
        name = text;
        return 0;
    }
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
    // Fills this aggregate bank anew: one sub-bank per distinct sub-bank
    // name of `banks`, in the order of first appearance, each listing the
    // presets of every sub-bank of that name (references, their source
    // indices set). 0, or -1 when a bank's sub-bank cannot be reached (the
    // filling stops there).
    int gatherAll(const std::vector<std::unique_ptr<Bank>>& banks);
    // Stable byte-wise sort by name and two-pass renumbering of B<b> folders.
    // 0, or the first failed rename's code: the folders and the list are
    // then as before the call (FolderStore::renumberFolders).
    int sortSubBanks(const std::string& bankPath);

    static int createSubBankFolder(const StoragePaths& paths, const std::string& subBankName,
                                   const std::string& bankPath, int b);
    int deleteSubBankFolder(const std::string& bankPath, int b);

    // Bank files. An export reads the folder store (never the tree) into this
    // new bank and writes the chunks to `file`, open for writing; on failure
    // the file is discarded, so the chosen file stays as it was; on success
    // the caller closes it (and must check close). UI thread or the
    // constructing thread, with the library lock held shared.
    static constexpr int kExportBank = 0;
    static constexpr int kExportSubBank = 1;
    static constexpr int kExportPreset = 2;

    int exportToFile(CCPFileIO* file, int kind, const std::string& libraryFolder, int a, int s, int p);
    int loadFromFolders(CCPFileIO* file, const std::string& bankPath, int kind, int s, int p);
    int loadSubBankFromFolders(SubBank& subBank, const std::string& bankPath, int s, int p);
    int loadPresetFromFolders(Preset& preset, const std::string& bankPath, int s, int p);
    int writeBankFile();
    int writeSubBankChunks(int b);
    int writePresetChunks(int b, int c);
    int writeParameterChunks(int b, int c, int k);

    // Reads a whole bank file into this (new, empty) bank; nothing is written.
    int readBankFile(CCPFileIO* file);
    int readSubBankChunks(int count);
    int readPresetChunks(SubBank& subBank, int count);
    int readParameterChunks(Preset& preset, int count);
    // Writes the bank read by readBankFile into a new bank folder: everything
    // goes into a staging folder that becomes save\P<n> only when complete.
    // On failure nothing of it stays visible. `bankNumber` receives n.
    int writeToFolders(int& bankNumber);
    int writeSubBankToFolders(const std::string& bankPath, int b);
    int writePresetToFolders(const std::string& bankPath, int b, int c);
    void showImportFailed();

    char value[4] = {'0', '0', '0', '0'};
    int index = -1;
    bool isUser = true;

private:
    int readTextChunk(const char* tag, std::string& text);
    int readCountChunk(const char* tag, int32_t& count);
    int writeTextChunk(const char* tag, const std::string& text);
    int writeCountChunk(const char* tag, int count);

    std::vector<std::unique_ptr<SubBank>> subBanks;
    BankChunk chunk;
    char textBuffer[kTextSize + 1]{};
    const StoragePaths* storagePaths;
    std::string name = "Bank?";
    int firstWriteError = 0;
};

} // namespace tarn
