/*
 * A bank owns its sub-banks and moves them between memory, the folder store and single bank files.
 * Sub-banks sit in an owning vector whose position is their order, while each SubBank's index
 * records the B<n> folder it came from. Folder changes go through FolderStore's staged helpers and
 * StagedEntry, so an entry appears or goes whole. Export loads a bank from its P<a> folder and
 * writes tagged chunks through `chunk`; import reads the same chunk sequence back. writeToFolders
 * stores a bank as a new P<n> folder, and textBuffer is scratch space shared by every read.
 */
#include "presets/library/Bank.h"

#include "presets/files/CCPFileIO.h"
#include "presets/files/DataFolderNames.h"
#include "presets/files/StagedEntry.h"
#include "presets/files/StoragePaths.h"
#include "presets/prompts/PromptService.h"
#include "presets/storage/FolderStore.h"

#include <algorithm>
#include <cstring>

namespace tarn {

Bank::Bank(const StoragePaths* paths) : storagePaths(paths) {}

Bank::~Bank() = default;

SubBank* Bank::getSubBank(int i) const
{
    // Out of range gives null.
    if (i < 0 || i >= getSubBankCount())
        return nullptr;
    return subBanks[static_cast<std::size_t>(i)].get();
}

int Bank::findSubBank(const std::string& text) const
{
    // Linear search by exact name; the first match wins when names repeat.
    for (std::size_t i = 0; i < subBanks.size(); ++i)
        if (subBanks[i]->getName() == text)
            return static_cast<int>(i);
    return -1;
}

int Bank::addSubBank(std::unique_ptr<SubBank>& subBank, const std::string& bankPath, bool createFolder)
{
    if (subBank == nullptr)
        return -1;
    // The new sub-bank's number is the current count, so its folder is B<count>.
    const int number = getSubBankCount();
    if (createFolder)
    {
        // Without storage paths a folder cannot be made, so the call fails before anything
        // changes.
        if (storagePaths == nullptr)
            return CCPFileIO::kFailed;
        const int created = createSubBankFolder(*storagePaths, subBank->getName(), bankPath, number);
        if (created != 0)
            return created;
    }
    // index is set and ownership taken only after any folder exists; on failure, subBank still
    // owns the object.
    subBank->index = number;
    subBanks.push_back(std::move(subBank));
    return 0;
}

int Bank::removeSubBank(const std::string& bankPath, int i, std::unique_ptr<SubBank>& removed)
{
    if (i < 0 || i >= getSubBankCount())
        return -1;
    if (storagePaths != nullptr)
    {
        // The folder goes first. If its deletion fails, the sub-bank stays in the list and
        // `removed` is untouched.
        const int deleted = deleteSubBankFolder(bankPath, subBanks[static_cast<std::size_t>(i)]->index);
        if (deleted != 0)
            return deleted;
    }
    removed = std::move(subBanks[static_cast<std::size_t>(i)]);
    subBanks.erase(subBanks.begin() + i);
    return 0;
}

void Bank::clearSubBanks() { subBanks.clear(); }

int Bank::sortSubBanks(const std::string& bankPath)
{
    // strcmp orders by byte value, so "Zed" sorts before "alpha"; stable_sort keeps equal names in
    // their previous order.
    std::stable_sort(
        subBanks.begin(), subBanks.end(), [](const std::unique_ptr<SubBank>& x, const std::unique_ptr<SubBank>& y) {
            return std::strcmp(x->getName().c_str(), y->getName().c_str()) < 0;
        });
    // A record without storage paths has no folders to move.
    return FolderStore::renumberFolders(subBanks, storagePaths, bankPath, 'B');
}

int Bank::gatherAll(const std::vector<std::unique_ptr<Bank>>& banks)
{
    // Rebuilds this bank as a merge of all banks: each distinct sub-bank name becomes one sub-bank
    // here, given every preset of the same-named sub-banks through addPresetReference.
    clearSubBanks();
    for (std::size_t b = 0; b < banks.size(); ++b)
    {
        const Bank& source = *banks[b];
        for (int j = 0; j < source.getSubBankCount(); ++j)
        {
            const SubBank* subBank = source.getSubBank(j);
            if (subBank == nullptr)
                return -1;
            // Sub-banks merge by name: "Pads" in banks 0 and 2 feed one aggregate.
            int k = findSubBank(subBank->getName());
            if (k < 0)
            {
                auto aggregate = std::make_unique<SubBank>(storagePaths);
                aggregate->setName(subBank->getName());
                addSubBank(aggregate, "", false);
                k = getSubBankCount() - 1;
            }
            SubBank* target = getSubBank(k);
            for (int p = 0; p < subBank->getPresetCount(); ++p)
            {
                Preset* preset = subBank->getPreset(p);
                // Each preset is stamped with its bank, sub-bank and position in the source.
                preset->sourceBank = static_cast<int>(b);
                preset->sourceSubBank = j;
                preset->sourcePreset = p;
                target->addPresetReference(preset);
            }
        }
    }
    return 0;
}

int Bank::createSubBankFolder(const StoragePaths& paths, const std::string& subBankName, const std::string& bankPath,
                              int b)
{
    // Staged: the sub-bank appears with its name file or not at all.
    return FolderStore::createStaged(paths, bankPath, "B" + std::to_string(b), [&](const std::string& folder) {
        return FolderStore::writeNameFile(
            paths, StoragePaths::join(folder, FolderStore::kSubBankNameFile), subBankName, false);
    });
}

int Bank::deleteSubBankFolder(const std::string& bankPath, int b)
{
    // Only a folder number that some held sub-bank came from can be deleted; an unknown one
    // returns -1 without touching disk.
    bool known = false;
    for (const auto& s : subBanks)
        known = known || s->index == b;
    if (!known || storagePaths == nullptr)
        return -1;
    // Whole or not at all: a deletion cut short never brings back a
    // sub-bank with some of its presets.
    return FolderStore::deleteStaged(*storagePaths, bankPath, "B" + std::to_string(b));
}

} // namespace tarn

// ---- Bank files -------------------------------------------------------------

namespace tarn {

namespace {
constexpr const char* kDefaultProductTag = "TARN";
} // namespace

int Bank::exportToFile(CCPFileIO* file, int kind, const std::string& libraryFolder, int a, int s, int p)
{
    // An unknown kind returns 0 before file is even checked.
    if (kind < kExportBank || kind > kExportPreset)
        return 0;
    if (file == nullptr)
        return -1;
    const std::string bankPath = StoragePaths::join(libraryFolder, "P" + std::to_string(a));
    int result = loadFromFolders(file, bankPath, kind, s, p);
    if (result == 0)
        result = writeBankFile();
    // On any failure the partial output is discarded through the file layer.
    if (result != 0)
        file->discard();
    return result;
}

int Bank::loadFromFolders(CCPFileIO* file, const std::string& bankPath, int kind, int s, int p)
{
    // Attaching first lets writeBankFile later write through the same file.
    const int attached = chunk.attach(file);
    if (attached != 0)
        return attached;
    if (storagePaths == nullptr)
        return -1;
    if (FolderStore::readNameFile(
            *storagePaths, StoragePaths::join(bankPath, FolderStore::kBankNameFile), textBuffer, sizeof(textBuffer))
        != 0)
        return -1;
    name = textBuffer;
    // A whole-bank export loads every B folder. Otherwise only sub-bank s loads, and it must lie
    // in 0..count-1.
    const int count = FolderStore::countSubBankFolders(*storagePaths, bankPath);
    int first = 0;
    int last = count - 1;
    if (kind != kExportBank)
    {
        if (s < 0 || s >= count)
            return -1;
        first = last = s;
    }
    for (int b = first; b <= last; ++b)
    {
        auto subBank = std::make_unique<SubBank>(storagePaths);
        // Only a preset export narrows loading to preset p; other kinds pass -1 for all presets.
        const int loaded = loadSubBankFromFolders(*subBank, bankPath, b, kind == kExportPreset ? p : -1);
        if (loaded != 0)
            return loaded;
        addSubBank(subBank, bankPath, false);
    }
    return 0;
}

int Bank::loadSubBankFromFolders(SubBank& subBank, const std::string& bankPath, int s, int p)
{
    const std::string folder = FolderStore::subBankFolderPath(bankPath, s);
    if (FolderStore::readNameFile(
            *storagePaths, StoragePaths::join(folder, FolderStore::kSubBankNameFile), textBuffer, sizeof(textBuffer))
        != 0)
        return -1;
    subBank.setName(textBuffer);
    const int count = FolderStore::countPresetFolders(*storagePaths, bankPath, s);
    int first = 0;
    int last = count - 1;
    // p of -1 loads every preset; a p at or beyond the count fails.
    if (p >= 0)
    {
        if (p >= count)
            return -1;
        first = last = p;
    }
    for (int c = first; c <= last; ++c)
    {
        auto preset = std::make_unique<Preset>();
        const int loaded = loadPresetFromFolders(*preset, bankPath, s, c);
        if (loaded != 0)
            return loaded;
        subBank.addPreset(preset, bankPath, s, false);
    }
    return 0;
}

int Bank::loadPresetFromFolders(Preset& preset, const std::string& bankPath, int s, int p)
{
    const std::string folder = FolderStore::presetFolderPath(bankPath, s, p);
    if (FolderStore::readNameFile(
            *storagePaths, StoragePaths::join(folder, FolderStore::kPresetNameFile), textBuffer, sizeof(textBuffer))
        != 0)
        return -1;
    preset.setName(textBuffer);

    auto io = CCPFileIO::createFileIO(storagePaths);
    if (io->open(StoragePaths::join(folder, FolderStore::kParametersFile), "rb") != 0)
        return -1;
    // Pairs of tokens; "Nom" header lines and "#" comments are skipped.
    std::string pendingName;
    bool haveName = false;
    char unused[1];
    // A zero byte ends the data like the end of the file does.
    for (;;)
    {
        // A nonzero r stops the loop once this token is handled. With r of 0, a skipped header or
        // comment has the rest of its line consumed by readLine.
        const int r = io->readToken(textBuffer, sizeof(textBuffer));
        if (textBuffer[0] == '\0')
            break;
        // Tokens alternate name and value: "Cutoff 0.5" adds a parameter Cutoff with value 0.5. A
        // name left without a value at the end is dropped.
        if (!haveName)
        {
            if (std::strcmp(textBuffer, "Nom") == 0 || textBuffer[0] == '#')
            {
                if (r == 0)
                    io->readLine(1, unused);
            }
            else
            {
                pendingName = textBuffer;
                haveName = true;
            }
        }
        else
        {
            auto param = std::make_unique<PresetParam>();
            param->setName(pendingName.c_str());
            param->setValue(textBuffer);
            preset.addParameter(std::move(param));
            haveName = false;
        }
        if (r != 0)
            break;
    }
    // Once the file opened, 0 is returned whatever readToken reported.
    io->close();
    return 0;
}

int Bank::writeTextChunk(const char* tag, const std::string& text)
{
    chunk.setTag(tag);
    // The payload length is a 16-bit field, so text longer than 0xFFFF is cut to fit. Anything
    // above kMaxPayload is reported as kPayloadTooLong and not written.
    int r = chunk.setPayload(text.data(), static_cast<uint16_t>(std::min<std::size_t>(text.size(), 0xFFFF)));
    if (r == 0 && text.size() > BankChunk::kMaxPayload)
        r = BankChunk::kPayloadTooLong;
    if (r == 0)
        r = chunk.writeChunk();
    // Only the first error is kept, so one code describes the whole write.
    if (r != 0 && firstWriteError == 0)
        firstWriteError = r;
    return r;
}

int Bank::writeCountChunk(const char* tag, int count)
{
    chunk.setTag(tag);
    chunk.setCountPayload(count);
    const int r = chunk.writeChunk();
    if (r != 0 && firstWriteError == 0)
        firstWriteError = r;
    return r;
}

int Bank::writeBankFile()
{
    firstWriteError = 0;
    const std::string tag = storagePaths != nullptr ? storagePaths->getProductTag() : kDefaultProductTag;
    // The first chunk carries the product tag, with the first four bytes of `value` as payload.
    writeTextChunk(tag.c_str(), std::string(value, 4));
    writeTextChunk("BANK", name);
    writeCountChunk("NBSB", getSubBankCount());
    // The chunk order is fixed and must match readBankFile: tag, BANK, NBSB, then per sub-bank
    // SBNK and NBPR, then per preset PRST and NBPA, then PARA/PARV pairs.
    for (int b = 0; b < getSubBankCount(); ++b)
    {
        const int r = writeSubBankChunks(b);
        // A missing sub-bank or preset, or an earlier write error, ends the file here without the
        // final flush.
        if (r != 0)
            return r;
    }
    chunk.flush();
    return firstWriteError;
}

int Bank::writeSubBankChunks(int b)
{
    SubBank* subBank = getSubBank(b);
    if (subBank == nullptr)
        return -1;
    writeTextChunk("SBNK", subBank->getName());
    writeCountChunk("NBPR", subBank->getPresetCount());
    for (int c = 0; c < subBank->getPresetCount(); ++c)
    {
        const int r = writePresetChunks(b, c);
        if (r != 0)
            return r;
    }
    return firstWriteError;
}

int Bank::writePresetChunks(int b, int c)
{
    // getSubBank is checked before getPreset, so a bad b or c gives -1.
    Preset* preset = getSubBank(b) != nullptr ? getSubBank(b)->getPreset(c) : nullptr;
    if (preset == nullptr)
        return -1;
    writeTextChunk("PRST", preset->getName());
    writeCountChunk("NBPA", preset->getParameterCount());
    for (int k = 0; k < preset->getParameterCount(); ++k)
    {
        const int r = writeParameterChunks(b, c, k);
        if (r != 0)
            return r;
    }
    return firstWriteError;
}

int Bank::writeParameterChunks(int b, int c, int k)
{
    Preset* preset = getSubBank(b) != nullptr ? getSubBank(b)->getPreset(c) : nullptr;
    PresetParam* param = preset != nullptr ? preset->getParameter(k) : nullptr;
    if (param == nullptr)
        return -1;
    writeTextChunk("PARA", param->getName());
    writeTextChunk("PARV", param->getValue());
    return firstWriteError;
}

int Bank::readTextChunk(const char* tag, std::string& text)
{
    const int r = chunk.readChunk(tag);
    if (r != 0)
        return r;
    chunk.getPayloadText(textBuffer);
    text = textBuffer;
    return 0;
}

int Bank::readCountChunk(const char* tag, int32_t& count)
{
    const int r = chunk.readChunk(tag);
    if (r != 0)
        return r;
    count = 0;
    chunk.getPayloadInt(&count);
    return 0;
}

int Bank::readBankFile(CCPFileIO* file)
{
    int r = chunk.attach(file);
    if (r != 0)
        return r;
    const std::string tag = storagePaths != nullptr ? storagePaths->getProductTag() : kDefaultProductTag;
    r = chunk.readChunk(tag.c_str());
    if (r != 0)
        return r;
    r = chunk.readChunk("BANK ");
    if (r != 0)
        return r;
    // A mismatched bank tag shows the corruption warning and fails with -1.
    if (!chunk.isTagMatched())
    {
        showImportFailed();
        return -1;
    }
    chunk.getPayloadText(textBuffer);
    name = textBuffer;
    int32_t count = 0;
    r = readCountChunk("NBSB", count);
    if (r != 0)
        return r;
    // A bank needs at least one sub-bank and each sub-bank at least one preset; a preset may have
    // zero parameters.
    if (count <= 0)
        return BankChunk::kCountOutOfRange;
    return readSubBankChunks(count);
}

int Bank::readSubBankChunks(int count)
{
    for (int b = 0; b < count; ++b)
    {
        auto subBank = std::make_unique<SubBank>(storagePaths);
        std::string text;
        int r = readTextChunk("SBNK", text);
        if (r != 0)
            return r;
        subBank->setName(text);
        int32_t presets = 0;
        r = readCountChunk("NBPR", presets);
        if (r != 0)
            return r;
        if (presets <= 0)
            return BankChunk::kCountOutOfRange;
        r = readPresetChunks(*subBank, presets);
        if (r != 0)
            return r;
        // A sub-bank is added only once fully read; a failure midway keeps earlier sub-banks and
        // returns the code.
        addSubBank(subBank, "", false);
    }
    return 0;
}

int Bank::readPresetChunks(SubBank& subBank, int count)
{
    for (int c = 0; c < count; ++c)
    {
        auto preset = std::make_unique<Preset>();
        std::string text;
        int r = readTextChunk("PRST", text);
        if (r != 0)
            return r;
        preset->setName(text);
        int32_t pairs = 0;
        r = readCountChunk("NBPA", pairs);
        if (r != 0)
            return r;
        if (pairs < 0)
            return BankChunk::kCountOutOfRange;
        r = readParameterChunks(*preset, pairs);
        if (r != 0)
            return r;
        subBank.addPreset(preset, "", 0, false);
    }
    return 0;
}

int Bank::readParameterChunks(Preset& preset, int count)
{
    for (int k = 0; k < count; ++k)
    {
        auto param = std::make_unique<PresetParam>();
        int r = chunk.readChunk("PARA");
        if (r != 0)
            return r;
        chunk.getPayloadText(textBuffer);
        param->setName(textBuffer);
        r = chunk.readChunk("PARV");
        if (r != 0)
            return r;
        chunk.getPayloadText(textBuffer);
        param->setValue(textBuffer);
        preset.addParameter(std::move(param));
    }
    return 0;
}

int Bank::writeToFolders(int& bankNumber)
{
    if (storagePaths == nullptr)
        return -1;
    const StoragePaths& paths = *storagePaths;
    // The new bank takes the next number: with three bank folders counted, it becomes P3.
    const int n = FolderStore::countBankFolders(paths);
    const std::string target = "P" + std::to_string(n);
    auto io = CCPFileIO::createFileIO(storagePaths);
    // A leftover folder under the new number may hold someone's presets:
    // never write into it.
    if (io->entryExists(StoragePaths::join(paths.getSaveFolder(), target)))
        return -1;

    // Written aside and moved into place in one step: a crash never leaves
    // a part of the bank.
    StagedEntry staged(paths, paths.getSaveFolder(), DataFolderNames::kStagedImport);
    // Each step runs only while result is 0. Any failure leaves the staging folder unplaced, and
    // the StagedEntry destructor removes it.
    int result = staged.status();
    if (result == 0)
        result = FolderStore::writeNameFile(
            paths, StoragePaths::join(staged.path(), FolderStore::kBankNameFile), name, false);
    for (int b = 0; result == 0 && b < getSubBankCount(); ++b)
        result = writeSubBankToFolders(staged.path(), b);
    if (result == 0)
        result = staged.place(target);
    // Every failure is reported as -1; bankNumber changes only on success.
    if (result != 0)
        return -1;
    bankNumber = n;
    return 0;
}

int Bank::writeSubBankToFolders(const std::string& bankPath, int b)
{
    SubBank* subBank = getSubBank(b);
    if (subBank == nullptr)
        return -1;
    auto io = CCPFileIO::createFileIO(storagePaths);
    // Folders are named B<b> and I<c> by position, so the written numbers run from 0 without gaps.
    if (io->createFolder(bankPath, "B" + std::to_string(b)) != 0)
        return -1;
    const std::string folder = FolderStore::subBankFolderPath(bankPath, b);
    if (FolderStore::writeNameFile(
            *storagePaths, StoragePaths::join(folder, FolderStore::kSubBankNameFile), subBank->getName(), false)
        != 0)
        return -1;
    for (int c = 0; c < subBank->getPresetCount(); ++c)
        if (writePresetToFolders(bankPath, b, c) != 0)
            return -1;
    return 0;
}

int Bank::writePresetToFolders(const std::string& bankPath, int b, int c)
{
    Preset* preset = getSubBank(b) != nullptr ? getSubBank(b)->getPreset(c) : nullptr;
    if (preset == nullptr)
        return -1;
    auto io = CCPFileIO::createFileIO(storagePaths);
    if (io->createFolder(FolderStore::subBankFolderPath(bankPath, b), "I" + std::to_string(c)) != 0)
        return -1;
    const std::string folder = FolderStore::presetFolderPath(bankPath, b, c);
    if (FolderStore::writeNameFile(
            *storagePaths, StoragePaths::join(folder, FolderStore::kPresetNameFile), preset->getName(), false)
        != 0)
        return -1;
    if (io->open(StoragePaths::join(folder, FolderStore::kParametersFile), "w") != 0)
        return -1;
    int result = 0;
    for (int k = 0; result == 0 && k < preset->getParameterCount(); ++k)
    {
        const PresetParam* param = preset->getParameter(k);
        // One "name value" line per parameter, which loadPresetFromFolders reads back as token
        // pairs.
        const std::string line = param->getName() + " " + param->getValue() + "\n";
        result = io->write(line.data(), 1, line.size());
    }
    // A failed write discards the open file rather than closing it.
    if (result != 0)
    {
        io->discard();
        return -1;
    }
    return io->close() == 0 ? 0 : -1;
}

void Bank::showImportFailed()
{
    PromptService::get().showWarning("Import failed", "Your file seems to be corrupted !");
}

} // namespace tarn
