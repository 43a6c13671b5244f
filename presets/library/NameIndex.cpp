/*
 * Reads and writes the name index, a stream of chunks: a product-tag chunk holding a
 * four-character index value, then a bank count, and for each bank its name, its type and a
 * sub-bank count, for each sub-bank its name and a preset count, and for each preset its name.
 * Writing walks the folder store's name files, emits those chunks and can build the Bank tree in
 * the same pass. With the chunk detached the writes fail quietly, so readFolders gets the tree
 * from the folders alone. The shared chunk, text buffer and writeError make a NameIndex serve one
 * read or write at a time.
 */
#include "presets/library/NameIndex.h"

#include "presets/files/CCPFileIO.h"
#include "presets/files/StoragePaths.h"
#include "presets/library/Bank.h"
#include "presets/storage/FolderStore.h"

#include <cstring>

namespace tarn {

namespace {
// Type text for every bank whose second name text is not the factory mark.
constexpr const char* kUser = "USER";
} // namespace

NameIndex::NameIndex(const StoragePaths& p) : paths(p) {}

int NameIndex::readText(std::string& out)
{
    const int r = chunk.readChunk("    ");
    if (r != 0)
        return r;
    chunk.getPayloadText(text);
    out = text;
    return 0;
}

int NameIndex::readCount(int32_t& count)
{
    const int r = chunk.readChunk("    ");
    if (r != 0)
        return r;
    count = 0;
    chunk.getPayloadInt(&count);
    // A count of zero or less fails the read, so an index holding an empty list anywhere is
    // rejected.
    return count <= 0 ? kCountOutOfRange : 0;
}

int NameIndex::readIndexStream(CCPFileIO& file, std::vector<std::unique_ptr<Bank>>& banks, char indexValue[4])
{
    int r = chunk.attach(&file);
    if (r != 0)
        return r;
    r = chunk.readChunk(paths.getProductTag().c_str());
    if (r != 0)
        return r;
    // Missing bytes stay '0': a payload of "12" gives the index value "1200".
    char value[4] = {'0', '0', '0', '0'};
    std::memcpy(value, chunk.getPayload(), std::min<std::size_t>(4, chunk.getLength()));
    int32_t count = 0;
    r = readCount(count);
    if (r != 0)
        return r;
    // Built in a local list: banks and indexValue are set only after the whole stream was read,
    // and any failure leaves them unchanged.
    std::vector<std::unique_ptr<Bank>> read;
    for (int i = 0; i < count; ++i)
    {
        r = readIndexBank(read);
        if (r != 0)
            return r;
    }
    std::memcpy(indexValue, value, 4);
    banks = std::move(read);
    return 0;
}

int NameIndex::readIndexBank(std::vector<std::unique_ptr<Bank>>& banks)
{
    auto bank = std::make_unique<Bank>(&paths);
    std::string name;
    int r = readText(name);
    if (r != 0)
        return r;
    bank->setName(name);
    std::string type;
    r = readText(type);
    if (r != 0)
        return r;
    // Any type text other than the factory mark reads as a user bank.
    bank->isUser = type != FolderStore::kFactoryMark;
    int32_t count = 0;
    r = readCount(count);
    if (r != 0)
        return r;
    for (int b = 0; b < count; ++b)
    {
        r = readIndexSubBank(*bank);
        if (r != 0)
            return r;
    }
    // Its position in the list built so far, from 0.
    bank->index = static_cast<int>(banks.size());
    banks.push_back(std::move(bank));
    return 0;
}

int NameIndex::readIndexSubBank(Bank& bank)
{
    auto subBank = std::make_unique<SubBank>(&paths);
    std::string name;
    int r = readText(name);
    if (r != 0)
        return r;
    subBank->setName(name);
    int32_t count = 0;
    r = readCount(count);
    if (r != 0)
        return r;
    for (int c = 0; c < count; ++c)
    {
        r = readIndexPreset(*subBank);
        if (r != 0)
            return r;
    }
    bank.addSubBank(subBank, "", false);
    return 0;
}

int NameIndex::readIndexPreset(SubBank& subBank)
{
    auto preset = std::make_unique<Preset>();
    std::string name;
    const int r = readText(name);
    if (r != 0)
        return r;
    preset->setName(name);
    subBank.addPreset(preset, "", 0, false);
    return 0;
}

int NameIndex::writeText(const char* tag, const char* payload)
{
    chunk.setTag(tag);
    const std::size_t length = std::strlen(payload);
    // A longer payload is not cut short: nothing is written, and kPayloadTooLong is returned and
    // recorded.
    int r = length > BankChunk::kMaxPayload ? BankChunk::kPayloadTooLong
                                            : chunk.setPayload(payload, static_cast<uint16_t>(length));
    if (r == 0)
        r = chunk.writeChunk();
    // Only the first failure is kept, and later writes still run.
    if (r != 0 && writeError == 0)
        writeError = r;
    return r;
}

int NameIndex::writeCount(const char* tag, int count)
{
    chunk.setTag(tag);
    chunk.setCountPayload(count);
    const int r = chunk.writeChunk();
    if (r != 0 && writeError == 0)
        writeError = r;
    return r;
}

int NameIndex::readLibraryCache(std::vector<std::unique_ptr<Bank>>& banks, char indexValue[4], bool rebuild)
{
    if (paths.getCacheFileName().empty())
        return kEmptyName;
    auto io = CCPFileIO::createFileIO(&paths);
    // On a rebuild, or when the index file cannot be opened, the folder walk writes a new index
    // and builds the banks in the same pass.
    if (rebuild || io->open(paths.getCacheFileName(), "rb") != 0)
    {
        std::vector<std::unique_ptr<Bank>> built;
        const int r = writeLibraryCache(indexValue, &built);
        banks = std::move(built);
        return r;
    }
    // Only the bank count is checked below, against the number of bank folders; a mismatch returns
    // -1 but leaves the banks that were read in place.
    int r = readIndexStream(*io, banks, indexValue);
    io->close();
    // An index that disagrees with the folder store is not trusted.
    if (r == 0 && FolderStore::countBankFolders(paths) != static_cast<int>(banks.size()))
        r = -1;
    return r;
}

int NameIndex::writeLibraryCache(const char indexValue[4], std::vector<std::unique_ptr<Bank>>* built)
{
    if (paths.getCacheFileName().empty())
        return kEmptyName;
    auto io = CCPFileIO::createFileIO(&paths);
    const int opened = io->open(paths.getCacheFileName(), "wb");
    // Starting from the open's result, a failed open is still reported after the walk when the
    // walk itself succeeds.
    writeError = opened;
    // Without an index file the chunk writes fail quietly and the walk still
    // builds the banks.
    if (opened == 0)
        chunk.attach(io.get());
    else
        chunk.detach();
    std::vector<std::unique_ptr<Bank>> banks;
    // Banks are collected only when the caller asked for them.
    const int walked = writeIndexStream(indexValue, built != nullptr ? &banks : nullptr);
    if (opened == 0)
    {
        // The file is closed only when the walk and every chunk write succeeded; otherwise it is
        // discarded.
        if (walked == 0 && writeError == 0)
            writeError = io->close();
        else
            io->discard();
    }
    chunk.detach();
    // A failed walk keeps the banks built before the failure.
    if (built != nullptr)
        *built = std::move(banks);
    // A walk error wins over a write error: a failed open followed by a good walk returns the
    // open's error.
    return walked != 0 ? walked : writeError;
}

int NameIndex::readFolders(std::vector<std::unique_ptr<Bank>>& built)
{
    // Without an attached file the chunk writes fail quietly.
    chunk.detach();
    std::vector<std::unique_ptr<Bank>> banks;
    // No file is written, so a value of four '0' characters serves.
    const char value[4] = {'0', '0', '0', '0'};
    const int r = writeIndexStream(value, &banks);
    built = std::move(banks);
    return r;
}

void NameIndex::readUnlocked(std::vector<std::unique_ptr<Bank>>& banks, char indexValue[4], bool holderChanging)
{
    // While the lock's holder is changing the library, the index file is tried first; a missing or
    // unreadable index falls back to walking the folders.
    if (holderChanging && !paths.getCacheFileName().empty())
    {
        auto io = CCPFileIO::createFileIO(&paths);
        if (io->open(paths.getCacheFileName(), "rb") == 0)
        {
            const int r = readIndexStream(*io, banks, indexValue);
            io->close();
            if (r == 0)
                return;
        }
    }
    // readFolders' result is not looked at: whatever it built before a failure is taken.
    std::vector<std::unique_ptr<Bank>> built;
    readFolders(built);
    banks = std::move(built);
}

int NameIndex::writeIndexStream(const char indexValue[4], std::vector<std::unique_ptr<Bank>>* built)
{
    // Copied into a terminated buffer so writeText can measure it; indexValue need not end in a
    // null.
    const char value[5] = {indexValue[0], indexValue[1], indexValue[2], indexValue[3], '\0'};
    // The results of these writes are not checked: a failure is kept in writeError while the walk
    // goes on and still builds the tree.
    writeText(paths.getProductTag().c_str(), value);
    const int count = FolderStore::countBankFolders(paths);
    writeCount("NBBK", count);
    for (int a = 0; a < count; ++a)
    {
        const int r = writeIndexBank(a, built);
        if (r != 0)
            return r;
    }
    return 0;
}

int NameIndex::writeIndexBank(int a, std::vector<std::unique_ptr<Bank>>* built)
{
    const std::string bankPath = FolderStore::bankFolderPath(paths, a);
    // Receives the name file's second text, which is compared with the factory mark below.
    char second[BankChunk::kMaxPayload + 1];
    const int r = FolderStore::readNameFile(
        paths, StoragePaths::join(bankPath, FolderStore::kBankNameFile), text, sizeof(text), second, sizeof(second));
    if (r != 0)
        return r;
    // Stays null when nothing is built, and the sub-bank and preset walks then build nothing
    // either.
    std::unique_ptr<Bank> bank;
    if (built != nullptr)
    {
        bank = std::make_unique<Bank>(&paths);
        bank->setName(text);
    }
    writeText("BANK", text);
    const bool factory = std::strcmp(second, FolderStore::kFactoryMark) == 0;
    writeText("TYPE", factory ? FolderStore::kFactoryMark : kUser);
    if (bank != nullptr)
        bank->isUser = !factory;
    const int count = FolderStore::countSubBankFolders(paths, bankPath);
    writeCount("NBSB", count);
    for (int b = 0; b < count; ++b)
    {
        // A failing sub-bank returns at once, and the bank being built is dropped, never added to
        // built.
        const int sr = writeIndexSubBank(bank.get(), a, b);
        if (sr != 0)
            return sr;
    }
    if (built != nullptr)
    {
        bank->index = static_cast<int>(built->size());
        built->push_back(std::move(bank));
    }
    return 0;
}

int NameIndex::writeIndexSubBank(Bank* bank, int a, int b)
{
    const std::string bankPath = FolderStore::bankFolderPath(paths, a);
    const std::string folder = FolderStore::subBankFolderPath(bankPath, b);
    const int r =
        FolderStore::readNameFile(paths, StoragePaths::join(folder, FolderStore::kSubBankNameFile), text, sizeof(text));
    if (r != 0)
        return r;
    std::unique_ptr<SubBank> subBank;
    if (bank != nullptr)
    {
        subBank = std::make_unique<SubBank>(&paths);
        subBank->setName(text);
    }
    writeText("SBNK", text);
    const int count = FolderStore::countPresetFolders(paths, bankPath, b);
    writeCount("NBPR", count);
    for (int c = 0; c < count; ++c)
    {
        const int pr = writeIndexPreset(subBank.get(), a, b, c);
        if (pr != 0)
            return pr;
    }
    // Added only after all its presets were read, so a failure part way drops the whole sub-bank.
    if (bank != nullptr)
        bank->addSubBank(subBank, bankPath, false);
    return 0;
}

int NameIndex::writeIndexPreset(SubBank* subBank, int a, int b, int c)
{
    const std::string bankPath = FolderStore::bankFolderPath(paths, a);
    const std::string folder = FolderStore::presetFolderPath(bankPath, b, c);
    const int r =
        FolderStore::readNameFile(paths, StoragePaths::join(folder, FolderStore::kPresetNameFile), text, sizeof(text));
    if (r != 0)
        return r;
    writeText("PRST", text);
    if (subBank != nullptr)
    {
        auto preset = std::make_unique<Preset>();
        preset->setName(text);
        // Added with the bank's folder path and the sub-bank position b, where the index reader
        // passes an empty path and 0.
        subBank->addPreset(preset, bankPath, b, false);
    }
    return 0;
}

} // namespace tarn
