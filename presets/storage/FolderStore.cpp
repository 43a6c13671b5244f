/*
 * Maps bank, sub-bank and preset numbers to the folders "P<a>/B<b>/I<c>" below the save folder,
 * and reads and writes their name and parameter files through CCPFileIO. A folder counts as
 * present only when its name file opens, and the counts probe numbers upward from zero until the
 * first gap. A renumbering moves each folder through a bare-number temporary name, so no two
 * folders claim one name. New folders are filled in a StagedEntry and placed whole, and
 * replaceTogether swaps several files at once through one staged set.
 */
#include "presets/storage/FolderStore.h"

#include "presets/files/CCPFileIO.h"
#include "presets/files/DataFolderNames.h"
#include "presets/files/StagedEntry.h"
#include "presets/files/StoragePaths.h"

#include <boost/filesystem/operations.hpp>
#include <unistd.h>

namespace tarn {

const char* const FolderStore::kBankNameFile = DataFolderNames::kBankNameFile;
const char* const FolderStore::kSubBankNameFile = DataFolderNames::kSubBankNameFile;
const char* const FolderStore::kPresetNameFile = DataFolderNames::kPresetNameFile;
const char* const FolderStore::kParametersFile = DataFolderNames::kParametersFile;
const char* const FolderStore::kFactoryMark = "FACTORY";

namespace {
// Counting probes stop here at the latest: no library holds that many
// entries, and a loop over a damaged store must end.
constexpr int kMaxCount = 1 << 20;

// Existence is tested by opening for reading, so a folder without a readable name file is not
// counted even if the folder itself exists.
bool canOpen(const StoragePaths& paths, const std::string& relativePath)
{
    auto io = CCPFileIO::createFileIO(&paths);
    if (io->open(relativePath, "rb") != CCPFileIO::kOk)
        return false;
    io->close();
    return true;
}
} // namespace

int FolderStore::renameChild(const StoragePaths& paths, const std::string& folder, const std::string& from,
                             const std::string& to)
{
    return StagedEntry::moveChild(paths, folder, from, to);
}

void FolderStore::failRenameForTesting(int n) { StagedEntry::failMoveForTesting(n); }

std::string FolderStore::bankFolderPath(const StoragePaths& paths, int a)
{
    return StoragePaths::join(paths.getSaveFolder(), "P" + std::to_string(a));
}

std::string FolderStore::subBankFolderPath(const std::string& bankPath, int b)
{
    return StoragePaths::join(bankPath, "B" + std::to_string(b));
}

std::string FolderStore::presetFolderPath(const std::string& bankPath, int b, int c)
{
    return StoragePaths::join(subBankFolderPath(bankPath, b), "I" + std::to_string(c));
}

std::string FolderStore::parametersPath(const StoragePaths& paths, int a, int b, int c)
{
    return StoragePaths::join(presetFolderPath(bankFolderPath(paths, a), b, c), kParametersFile);
}

int FolderStore::countBankFolders(const StoragePaths& paths)
{
    int n = 0;
    // Counting stops at the first number whose name file does not open: with P0, P1 and P3
    // present, the count is 2.
    while (n < kMaxCount && canOpen(paths, StoragePaths::join(bankFolderPath(paths, n), kBankNameFile)))
        ++n;
    return n;
}

int FolderStore::countSubBankFolders(const StoragePaths& paths, const std::string& bankPath)
{
    int n = 0;
    while (n < kMaxCount && subBankFolderExists(paths, bankPath, n) == 0)
        ++n;
    return n;
}

int FolderStore::countPresetFolders(const StoragePaths& paths, const std::string& bankPath, int b)
{
    int n = 0;
    while (n < kMaxCount && presetFolderExists(paths, bankPath, b, n) == 0)
        ++n;
    return n;
}

int FolderStore::subBankFolderExists(const StoragePaths& paths, const std::string& bankPath, int b)
{
    // Returns 0 when the folder is present and -1 when not, to match the status codes the counting
    // loops compare against.
    return canOpen(paths, StoragePaths::join(subBankFolderPath(bankPath, b), kSubBankNameFile)) ? 0 : -1;
}

int FolderStore::presetFolderExists(const StoragePaths& paths, const std::string& bankPath, int b, int c)
{
    return canOpen(paths, StoragePaths::join(presetFolderPath(bankPath, b, c), kPresetNameFile)) ? 0 : -1;
}

int FolderStore::readNameFile(const StoragePaths& paths, const std::string& relativePath, char* name,
                              std::size_t capacity, char* second, std::size_t secondCapacity)
{
    // A null name buffer or zero capacity fails before anything is opened. Otherwise both outputs
    // are emptied first, so a failed open leaves empty strings.
    if (name == nullptr || capacity == 0)
        return CCPFileIO::kFailed;
    name[0] = '\0';
    if (second != nullptr && secondCapacity > 0)
        second[0] = '\0';
    auto io = CCPFileIO::createFileIO(&paths);
    const int opened = io->open(relativePath, "rb");
    if (opened != CCPFileIO::kOk)
        return opened;
    // The first token goes to name; the second buffer gets the next token only when it is given
    // with a nonzero capacity.
    io->readToken(name, capacity);
    if (second != nullptr && secondCapacity > 0)
        io->readToken(second, secondCapacity);
    io->close();
    return CCPFileIO::kOk;
}

int FolderStore::writeNameFile(const StoragePaths& paths, const std::string& relativePath, const std::string& name,
                               bool terminated)
{
    auto io = CCPFileIO::createFileIO(&paths);
    // Terminated name files are written in binary mode with a trailing zero byte; the others use
    // text mode and have no terminator.
    const int opened = io->open(relativePath, terminated ? "wb" : "w");
    if (opened != CCPFileIO::kOk)
        return opened;
    int result = io->write(name.data(), 1, name.size());
    if (result == CCPFileIO::kOk && terminated)
        result = io->write("", 1, 1);
    // After a failed write the file is discarded, not closed, and the write's error is returned.
    if (result != CCPFileIO::kOk)
    {
        io->discard();
        return result;
    }
    return io->close();
}

std::string FolderStore::storedForm(const std::string& name)
{
    std::size_t begin = 0;
    // Token characters are the printable ASCII range from '!' through 'z'. Space, control
    // characters, the characters after 'z' and bytes above 127 end a token.
    auto isToken = [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x21 && u <= 0x7A;
    };
    // Leading non-token characters are skipped, stopping early at an embedded zero, and only the
    // first token is kept: "  Lead Pad" gives "Lead".
    while (begin < name.size() && name[begin] != '\0' && !isToken(name[begin]))
        ++begin;
    std::size_t end = begin;
    while (end < name.size() && isToken(name[end]))
        ++end;
    return name.substr(begin, end - begin);
}

bool FolderStore::nameFileHolds(const StoragePaths& paths, const std::string& relativePath, const std::string& name)
{
    char stored[512];
    if (readNameFile(paths, relativePath, stored, sizeof(stored)) != 0)
        return false;
    // The stored form is cut to what the 512-byte buffer can hold, at most 511 characters, so a
    // longer name still matches its file as read back.
    return storedForm(name).substr(0, sizeof(stored) - 1) == stored;
}

int FolderStore::renamePresetFolderToTemporary(const StoragePaths& paths, const std::string& bankPath, int b, int oldC,
                                               int newC)
{
    // Renumbering a preset takes two steps: "I<old>" becomes a bare "<newC>" here, and
    // renameTemporaryToPresetFolder later makes it "I<newC>". Moving I3 to I2 goes I3, then 2,
    // then I2, so a bare number left behind marks a move cut short between the steps.
    return renameChild(paths, subBankFolderPath(bankPath, b), "I" + std::to_string(oldC), std::to_string(newC));
}

int FolderStore::renameTemporaryToPresetFolder(const StoragePaths& paths, const std::string& bankPath, int b, int c)
{
    return renameChild(paths, subBankFolderPath(bankPath, b), std::to_string(c), "I" + std::to_string(c));
}

int FolderStore::renameSubBankFolderToTemporary(const StoragePaths& paths, const std::string& bankPath, int oldB,
                                                int newB)
{
    // Sub-banks follow the same two-step scheme inside their bank folder: "B<oldB>" becomes a bare
    // "<newB>".
    return renameChild(paths, bankPath, "B" + std::to_string(oldB), std::to_string(newB));
}

int FolderStore::renameTemporaryToSubBankFolder(const StoragePaths& paths, const std::string& bankPath, int b)
{
    return renameChild(paths, bankPath, std::to_string(b), "B" + std::to_string(b));
}

int FolderStore::renameBankFolderToTemporary(const StoragePaths& paths, int oldA, int newA)
{
    // Banks follow the same two-step scheme in the save folder: "P<oldA>" becomes a bare "<newA>".
    return renameChild(paths, paths.getSaveFolder(), "P" + std::to_string(oldA), std::to_string(newA));
}

int FolderStore::renameTemporaryToBankFolder(const StoragePaths& paths, int a)
{
    return renameChild(paths, paths.getSaveFolder(), std::to_string(a), "P" + std::to_string(a));
}

int FolderStore::createStaged(const StoragePaths& paths, const std::string& parent, const std::string& name,
                              const FolderFiller& fill)
{
    // Never write into a folder that is already there: it may hold entries
    // this library does not know about.
    if (entryExists(paths, StoragePaths::join(parent, name)))
        return CCPFileIO::kFailed;
    // The folder is filled under a staging name and is placed under `name` only once fill has
    // returned 0. The first nonzero status, from status, fill or place, is returned as it is.
    StagedEntry staged(paths, parent, DataFolderNames::kStagedNew);
    int result = staged.status();
    if (result == 0)
        result = fill(staged.path());
    if (result == 0)
        result = staged.place(name);
    return result;
}

int FolderStore::deleteStaged(const StoragePaths& paths, const std::string& parent, const std::string& name)
{
    return StagedEntry::removeAside(paths, parent, name);
}

int FolderStore::replaceTogether(const StoragePaths& paths,
                                 const std::vector<std::pair<std::string, FileWriter>>& files)
{
    const std::string save = paths.getSaveFolder();
    StagedEntry set(paths, save, DataFolderNames::kStagedReplace);
    if (set.status() != 0)
        return set.status();
    auto io = CCPFileIO::createFileIO(&paths);
    for (const auto& [path, writer] : files)
    {
        // The set mirrors the paths below the save folder.
        const std::string prefix = StoragePaths::join(save, "");
        // Every path must start with the save folder joined to an empty name. Any other path fails
        // the whole call before the set is marked ready, so no live file is touched.
        if (path.compare(0, prefix.size(), prefix) != 0)
            return CCPFileIO::kFailed;
        const std::string below = path.substr(prefix.size());
        // The part before the last backslash is created inside the set as the file's folder, so
        // the set mirrors the live layout.
        const std::size_t cut = below.rfind('\\');
        if (cut != std::string::npos && io->createFolder(set.path(), below.substr(0, cut)) != CCPFileIO::kOk)
            return CCPFileIO::kFailed;
        int r = io->open(StoragePaths::join(set.path(), below), "wb");
        if (r == CCPFileIO::kOk && !writer(*io))
        {
            io->discard();
            r = CCPFileIO::kWriteFailed;
        }
        if (r == CCPFileIO::kOk)
            r = io->close();
        if (r != CCPFileIO::kOk)
            return r;
    }
    // Live files are replaced only after every file has been written and closed and the set has
    // been marked ready.
    if (const int r = set.markReady(); r != 0)
        return r;
    StagedEntry::placeOver(paths, save, set.name());
    return 0;
}

int FolderStore::writeRenamedName(const StoragePaths& paths, const std::string& nameFile, const std::string& name,
                                  const std::string& parametersFile, const FileWriter& parameters)
{
    // Without a parameters writer, only the name file is rewritten in place. With one, the name
    // and parameters files are replaced together through one staged set.
    if (!parameters)
        return writeNameFile(paths, nameFile, name, true);
    // Writes the same bytes as writeNameFile with terminated set: the name, then one zero byte.
    const FileWriter terminated = [&name](CCPFileIO& file) {
        return file.write(name.data(), 1, name.size()) == CCPFileIO::kOk && file.write("", 1, 1) == CCPFileIO::kOk;
    };
    return replaceTogether(paths, {{nameFile, terminated}, {parametersFile, parameters}});
}

int FolderStore::writePresetFiles(const StoragePaths& paths, const std::string& folder, const std::string& presetName,
                                  const ParametersWriter& parameters)
{
    const std::string parametersPath = StoragePaths::join(folder, kParametersFile);
    int result = 0;
    // Without a writer, the parameters file is still created, empty, so the preset folder holds
    // both files.
    if (parameters)
    {
        auto io = CCPFileIO::createFileIO(&paths);
        result = io->open(parametersPath, "wb");
        if (result == 0 && !parameters(*io))
        {
            io->discard();
            result = CCPFileIO::kWriteFailed;
        }
        if (result == 0)
            result = io->close();
    }
    else
        result = writeNameFile(paths, parametersPath, "", false);
    // The name file is written last. Existence probes look for it, so a preset folder whose
    // parameters write failed is not counted as present.
    if (result == 0)
        result = writeNameFile(paths, StoragePaths::join(folder, kPresetNameFile), presetName, false);
    return result;
}

int FolderStore::writeSubBankFiles(const StoragePaths& paths, const std::string& folder, const std::string& subBankName,
                                   const std::string& presetName, const ParametersWriter& parameters)
{
    auto io = CCPFileIO::createFileIO(&paths);
    // A new sub-bank gets its name file and then folder I0 holding one preset, so its count starts
    // at 1.
    int result = writeNameFile(paths, StoragePaths::join(folder, kSubBankNameFile), subBankName, false);
    if (result == 0)
        result = io->createFolder(folder, "I0");
    if (result == 0)
        result = writePresetFiles(paths, StoragePaths::join(folder, "I0"), presetName, parameters);
    return result;
}

int FolderStore::writeBankFiles(const StoragePaths& paths, const std::string& folder, const std::string& bankName,
                                const std::string& subBankName, const std::string& presetName,
                                const ParametersWriter& parameters)
{
    auto io = CCPFileIO::createFileIO(&paths);
    // A new bank gets its name file, then B0 holding I0, with a name file at each level for the
    // existence probes to find.
    int result = writeNameFile(paths, StoragePaths::join(folder, kBankNameFile), bankName, false);
    if (result == 0)
        result = io->createFolder(folder, "B0");
    if (result == 0)
        result = writeSubBankFiles(paths, StoragePaths::join(folder, "B0"), subBankName, presetName, parameters);
    return result;
}

bool FolderStore::entryExists(const StoragePaths& paths, const std::string& relativePath)
{
    auto io = CCPFileIO::createFileIO(&paths);
    return io->entryExists(relativePath);
}

bool FolderStore::canWriteIn(const StoragePaths& paths, const std::string& relativeFolder)
{
    const boost::filesystem::path root = paths.dataFolder(false);
    boost::filesystem::path folder;
    // An empty data folder, or a relative folder that cannot be joined to it, gives false.
    if (root.empty() || !StoragePaths::joinRelative(root, relativeFolder, folder))
        return false;
    boost::system::error_code ec;
    // With the error code passed in, exists does not throw: an error counts as "does not exist",
    // and the walk goes up to the parent.
    while (!folder.empty() && !boost::filesystem::exists(folder, ec))
        folder = folder.parent_path();
    // Write access is checked on the nearest folder that exists, so a folder not made yet is
    // writable when its closest existing ancestor is.
    return !folder.empty() && ::access(folder.c_str(), W_OK) == 0;
}

} // namespace tarn
