#pragma once

#include "tests/support/process/ScopedEnvironment.h"

#include <boost/filesystem/path.hpp>
#include <string>
#include <utility>
#include <vector>

namespace tarn {
class StoragePaths;
}

namespace tarn::test {

// A fresh, empty data folder for one test: TARN_DATA_DIR names it while the
// object lives; the folder is removed afterwards.
class TempDataFolder
{
public:
    TempDataFolder();
    ~TempDataFolder();

    const boost::filesystem::path& root() const { return folder; }
    // Absolute path of a library path written with "\" or "/".
    boost::filesystem::path path(const std::string& relative) const;

    void writeFile(const std::string& relative, const std::string& bytes) const;
    std::string readFile(const std::string& relative) const;
    bool exists(const std::string& relative) const;
    void makeFolder(const std::string& relative) const;

    // Writes bank folder save/P<a> with the given NomPreset content and
    // sub-banks (name, preset names); every preset gets an empty Parametres.
    using SubBankOutline = std::pair<std::string, std::vector<std::string>>;
    void writeBank(int a, const std::string& nameFile, const std::vector<SubBankOutline>& subBanks) const;

    // Every entry below the root with file contents, one per line, sorted:
    // a fingerprint to show that a failed operation changed nothing. The
    // library's lock file and running markers are left out.
    std::string listing() const;
    // The listing's lines of the folder store (save/) alone: the instance's
    // own files beside it may change.
    std::string storeListing() const;

    // The record the plug-in uses: "Tarn V2", "TARN", its registry key and
    // ".tarnbank".
    static StoragePaths libraryPaths();

private:
    ScopedEnvironment environment;
    boost::filesystem::path folder;
};

} // namespace tarn::test
