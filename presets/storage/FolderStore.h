#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tarn {

class CCPFileIO;
class StoragePaths;

// Paths, counting, name files and renumbering renames of the library's folder
// store: save\P<a>\B<b>\I<c> with the name files "NomPreset", "NomBanque",
// "NomInstrument" and the text preset "Parametres". Stateless; each call
// builds its own file-layer object. Called by whichever thread holds the
// library lock (exclusively for changes).
class FolderStore
{
public:
    static const char* const kBankNameFile;
    static const char* const kSubBankNameFile;
    static const char* const kPresetNameFile;
    static const char* const kParametersFile;
    static const char* const kFactoryMark;

    static std::string bankFolderPath(const StoragePaths& paths, int a);
    static std::string subBankFolderPath(const std::string& bankPath, int b);
    static std::string presetFolderPath(const std::string& bankPath, int b, int c);
    // The "Parametres" of preset c of sub-bank b of bank a.
    static std::string parametersPath(const StoragePaths& paths, int a, int b, int c);

    static int countBankFolders(const StoragePaths& paths);
    static int countSubBankFolders(const StoragePaths& paths, const std::string& bankPath);
    static int countPresetFolders(const StoragePaths& paths, const std::string& bankPath, int b);
    static int subBankFolderExists(const StoragePaths& paths, const std::string& bankPath, int b);
    static int presetFolderExists(const StoragePaths& paths, const std::string& bankPath, int b, int c);

    // Reads the first token of a name file (cut to capacity - 1 bytes) and,
    // when `second` is given, the second token. 0, or the file layer's code.
    static int readNameFile(const StoragePaths& paths, const std::string& relativePath, char* name,
                            std::size_t capacity, char* second = nullptr, std::size_t secondCapacity = 0);
    // Writes a name file; with `terminated` the name is followed by a zero
    // byte. The old file stays when writing fails.
    static int writeNameFile(const StoragePaths& paths, const std::string& relativePath, const std::string& name,
                             bool terminated);

    // Whether the first token of a name file equals the first token of
    // `name` (what reading that name back from disk would give).
    static bool nameFileHolds(const StoragePaths& paths, const std::string& relativePath, const std::string& name);

    // First token of a name, as the name file would give it back.
    static std::string storedForm(const std::string& name);

    // Renumbering renames; 0 or the file layer's code.
    static int renamePresetFolderToTemporary(const StoragePaths& paths, const std::string& bankPath, int b, int oldC,
                                             int newC);
    static int renameTemporaryToPresetFolder(const StoragePaths& paths, const std::string& bankPath, int b, int c);
    static int renameSubBankFolderToTemporary(const StoragePaths& paths, const std::string& bankPath, int oldB,
                                              int newB);
    static int renameTemporaryToSubBankFolder(const StoragePaths& paths, const std::string& bankPath, int b);
    static int renameBankFolderToTemporary(const StoragePaths& paths, int oldA, int newA);
    static int renameTemporaryToBankFolder(const StoragePaths& paths, int a);

    // Renames child `from` of `folder` to `to` (StagedEntry::moveChild, the
    // one rename every renumbering goes through). 0 or the file layer's code.
    static int renameChild(const StoragePaths& paths, const std::string& folder, const std::string& from,
                           const std::string& to);

    // Test hook: with n > 0 the n-th renameChild from now fails with
    // CCPFileIO::kFailed and leaves the disk alone (once); 0 turns it off.
    // Any thread; meant only for tests of the failure paths.
    static void failRenameForTesting(int n);

    // After a sort of `items` (pointers to records with an `index`, in index
    // order before the sort): every item whose index is not its position gets
    // its position, and its child folder <letter><index> of `folder` moves in
    // two steps (each moved folder to the bare number of its position, then
    // each of those to <letter><position>) so no rename meets a folder still
    // in the way. Without `paths` only the indices change. Returns 0, or the
    // first failed rename's code: then the renames already done are undone in
    // reverse order and the items get back their order before the sort, with
    // their indices unchanged, so folders and items are as before the call
    // (an undo that fails too leaves its folder where it is).
    template <typename Items>
    static int renumberFolders(Items& items, const StoragePaths* paths, const std::string& folder, char letter)
    {
        struct Rename
        {
            std::string from;
            std::string to;
        };
        std::vector<Rename> done;
        int result = 0;
        auto move = [&](const std::string& from, const std::string& to) {
            if (result != 0)
                return;
            const int r = paths != nullptr ? renameChild(*paths, folder, from, to) : 0;
            if (r != 0)
                result = r;
            else
                done.push_back({from, to});
        };
        const std::string prefix(1, letter);
        std::vector<int> moved;
        for (std::size_t i = 0; i < items.size(); ++i)
        {
            const int position = static_cast<int>(i);
            if (items[i]->index == position)
                continue;
            move(prefix + std::to_string(items[i]->index), std::to_string(position));
            moved.push_back(position);
        }
        for (int position : moved)
            move(std::to_string(position), prefix + std::to_string(position));
        if (result == 0)
        {
            for (std::size_t i = 0; i < items.size(); ++i)
                items[i]->index = static_cast<int>(i);
            return 0;
        }
        for (auto undo = done.rbegin(); undo != done.rend(); ++undo)
            renameChild(*paths, folder, undo->to, undo->from);
        std::stable_sort(items.begin(), items.end(), [](const auto& x, const auto& y) { return x->index < y->index; });
        return result;
    }

    // Writes a new preset's "Parametres" into a file open for writing;
    // true when it wrote it completely. An empty writer leaves the file empty.
    using ParametersWriter = std::function<bool(CCPFileIO& file)>;
    // Fills a new entry's folder, which exists; 0 or the file layer's code.
    using FolderFiller = std::function<int(const std::string& folder)>;

    // A new entry appears whole or not at all (StagedEntry): `fill` writes
    // it into a staging folder of `parent`, and one rename then moves it to
    // `name`. Never replaces an existing `name`. 0, or the file layer's code
    // with the staging folder gone.
    static int createStaged(const StoragePaths& paths, const std::string& parent, const std::string& name,
                            const FolderFiller& fill);
    // An entry goes whole or not at all: one rename takes child `name` of
    // `parent` out of every count, then its contents are deleted. 0, or the
    // rename's code with nothing deleted.
    static int deleteStaged(const StoragePaths& paths, const std::string& parent, const std::string& name);

    // Files that replace others together: each writer fills the new content
    // of the file at its path (below the save folder), all are written aside
    // as one staged set, and the set, once complete, replaces them; after a
    // crash at any point the data folder's sweep finishes it, so a reader
    // finds either every old file or every new one. 0, or the file layer's
    // code with nothing changed.
    using FileWriter = std::function<bool(CCPFileIO& file)>;
    static int replaceTogether(const StoragePaths& paths, const std::vector<std::pair<std::string, FileWriter>>& files);
    // A renamed entry's name file: the name and a zero byte. With
    // `parameters`, written together with the "Parametres" at
    // `parametersFile` (replaceTogether).
    static int writeRenamedName(const StoragePaths& paths, const std::string& nameFile, const std::string& name,
                                const std::string& parametersFile = {}, const FileWriter& parameters = {});

    // The files of a new preset (its name file and "Parametres"), of a new
    // sub-bank with its one preset I0, and of a new bank with its one
    // sub-bank B0, written into `folder`, which exists. 0 or the file
    // layer's code.
    static int writePresetFiles(const StoragePaths& paths, const std::string& folder, const std::string& presetName,
                                const ParametersWriter& parameters);
    static int writeSubBankFiles(const StoragePaths& paths, const std::string& folder, const std::string& subBankName,
                                 const std::string& presetName, const ParametersWriter& parameters);
    static int writeBankFiles(const StoragePaths& paths, const std::string& folder, const std::string& bankName,
                              const std::string& subBankName, const std::string& presetName,
                              const ParametersWriter& parameters);

    static bool entryExists(const StoragePaths& paths, const std::string& relativePath);

    // Whether this process may create files in the folder (or, when it does
    // not exist, in its nearest existing parent): false on a read-only folder.
    static bool canWriteIn(const StoragePaths& paths, const std::string& relativeFolder);
};

} // namespace tarn
