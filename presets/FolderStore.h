#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tarn {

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

    static int countBankFolders(const StoragePaths& paths);
    static int countSubBankFolders(const StoragePaths& paths, const std::string& bankPath);
    static int countPresetFolders(const StoragePaths& paths, const std::string& bankPath, int b);
    static int subBankFolderExists(const StoragePaths& paths, const std::string& bankPath, int b);
    static int presetFolderExists(const StoragePaths& paths, const std::string& bankPath, int b, int c);

    // Reads the first token of a name file (cut to capacity - 1 bytes) and,
    // when `second` is given, the second token. 0, or the file layer's code.
    static int readNameFile(const StoragePaths& paths, const std::string& relativePath,
                            char* name, std::size_t capacity, char* second = nullptr,
                            std::size_t secondCapacity = 0);
    // Writes a name file; with `terminated` the name is followed by a zero
    // byte. The old file stays when writing fails.
    static int writeNameFile(const StoragePaths& paths, const std::string& relativePath,
                             const std::string& name, bool terminated);

    // Whether the first token of a name file equals the first token of
    // `name` (what reading that name back from disk would give).
    static bool nameFileHolds(const StoragePaths& paths, const std::string& relativePath,
                              const std::string& name);

    // First token of a name, as the name file would give it back.
    static std::string storedForm(const std::string& name);

    // Renumbering renames; 0 or the file layer's code.
    static int renamePresetFolderToTemporary(const StoragePaths& paths, const std::string& bankPath,
                                             int b, int oldC, int newC);
    static int renameTemporaryToPresetFolder(const StoragePaths& paths, const std::string& bankPath, int b, int c);
    static int renameSubBankFolderToTemporary(const StoragePaths& paths, const std::string& bankPath,
                                              int oldB, int newB);
    static int renameTemporaryToSubBankFolder(const StoragePaths& paths, const std::string& bankPath, int b);
    static int renameBankFolderToTemporary(const StoragePaths& paths, int oldA, int newA);
    static int renameTemporaryToBankFolder(const StoragePaths& paths, int a);

    // After a sort of `items` (pointers to records with an `index`): every
    // item whose index is not its position gets its position, and its folder
    // moves in two steps (each moved folder to a temporary name, then each
    // temporary to its final name) so no rename meets a folder still in the
    // way. toTemporary(oldIndex, position) and fromTemporary(position) do the
    // renames and return 0 or the file layer's code. Returns the first
    // failure, or 0; the indices are renumbered either way.
    template <typename Items, typename ToTemporary, typename FromTemporary>
    static int renumberFolders(Items& items, ToTemporary toTemporary, FromTemporary fromTemporary)
    {
        int result = 0;
        std::vector<int> moved;
        for (std::size_t i = 0; i < items.size(); ++i)
        {
            const int position = static_cast<int>(i);
            if (items[i]->index == position)
                continue;
            const int r = toTemporary(items[i]->index, position);
            if (r != 0 && result == 0)
                result = r;
            items[i]->index = position;
            moved.push_back(position);
        }
        for (int position : moved)
        {
            const int r = fromTemporary(position);
            if (r != 0 && result == 0)
                result = r;
        }
        return result;
    }

    static bool entryExists(const StoragePaths& paths, const std::string& relativePath);
};

} // namespace tarn
