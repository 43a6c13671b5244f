/*
 * Gives each test its own data folder under the system temp directory and points TARN_DATA_DIR at
 * it through a scoped environment setting. The file helpers resolve library-style relative paths
 * below that folder. writeBank lays out the bank, sub-bank and preset folders the library reads.
 * listing and storeListing give a sorted text snapshot that can be compared before and after an
 * operation. The destructor removes the folder and ignores any errors.
 */
#include "tests/support/library/TempDataFolder.h"

#include "presets/files/StoragePaths.h"

#include <algorithm>
#include <boost/filesystem/operations.hpp>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace tarn::test {

namespace fs = boost::filesystem;

TempDataFolder::TempDataFolder()
{
    // Each % becomes a random hexadecimal digit, so tests running at once get distinct folders.
    folder = fs::temp_directory_path() / fs::unique_path("tarn-data-%%%%-%%%%-%%%%");
    fs::create_directories(folder);
    // The destructor body removes the folder first; the variable is restored only afterwards, when
    // `environment` is destroyed.
    environment.set("TARN_DATA_DIR", folder.string());
}

TempDataFolder::~TempDataFolder()
{
    boost::system::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(folder, ec);
}

fs::path TempDataFolder::path(const std::string& relative) const
{
    std::string r = relative;
    // Backslashes become slashes, so "save\P0" and "save/P0" name the same folder; an empty path
    // gives the root itself.
    std::replace(r.begin(), r.end(), '\\', '/');
    return r.empty() ? folder : folder / r;
}

void TempDataFolder::writeFile(const std::string& relative, const std::string& bytes) const
{
    const fs::path p = path(relative);
    fs::create_directories(p.parent_path());
    std::ofstream out(p.string(), std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Checked after the write, so an unopenable file or a short write both throw with the path.
    if (!out)
        throw std::runtime_error("cannot write " + p.string());
}

std::string TempDataFolder::readFile(const std::string& relative) const
{
    // A missing file yields an empty string, because nothing is copied from a stream that did not
    // open.
    std::ifstream in(path(relative).string(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool TempDataFolder::exists(const std::string& relative) const
{
    boost::system::error_code ec;
    // symlink_status does not follow links, so a dangling link still counts as existing, and the
    // error code keeps failures from throwing.
    return fs::exists(fs::symlink_status(path(relative), ec));
}

void TempDataFolder::makeFolder(const std::string& relative) const { fs::create_directories(path(relative)); }

void TempDataFolder::writeBank(int a, const std::string& nameFile, const std::vector<SubBankOutline>& subBanks) const
{
    const std::string bank = "save/P" + std::to_string(a);
    writeFile(bank + "/NomPreset", nameFile);
    for (std::size_t b = 0; b < subBanks.size(); ++b)
    {
        const std::string sub = bank + "/B" + std::to_string(b);
        writeFile(sub + "/NomBanque", subBanks[b].first);
        for (std::size_t c = 0; c < subBanks[b].second.size(); ++c)
        {
            const std::string preset = sub + "/I" + std::to_string(c);
            writeFile(preset + "/NomInstrument", subBanks[b].second[c]);
            // Every preset gets both files; its Parametres file stays empty.
            writeFile(preset + "/Parametres", "");
        }
    }
}

std::string TempDataFolder::listing() const
{
    std::vector<std::string> lines;
    for (fs::recursive_directory_iterator it(folder), end; it != end; ++it)
    {
        const std::string rel = it->path().lexically_relative(folder).string();
        // How the processes on the folder coordinate, not what they keep.
        if (rel == "library.lock" || rel == "Tarn V2" || rel.rfind("Tarn V2/", 0) == 0)
            continue;
        // Links are tested first with symlink_status, so they are never followed into their
        // targets. Folders end in "/", and files carry their content, e.g. "save/P0/NomPreset =
        // Keys".
        if (fs::is_symlink(it->symlink_status()))
            lines.push_back(rel + " -> link");
        else if (fs::is_directory(it->status()))
            lines.push_back(rel + "/");
        else
            lines.push_back(rel + " = " + readFile(rel));
    }
    // Directory iteration order is unspecified, so the lines are sorted to make equal trees give
    // equal strings.
    std::sort(lines.begin(), lines.end());
    std::string all;
    for (const auto& l : lines)
        all += l + "\n";
    return all;
}

std::string TempDataFolder::storeListing() const
{
    std::istringstream lines(listing());
    std::string kept;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("save", 0) == 0)
            kept += line + "\n";
    return kept;
}

StoragePaths TempDataFolder::libraryPaths()
{
    StoragePaths paths("Tarn V2", "TARN");
    paths.setRegistryKey("Software\\Veltrix\\Tarn V2");
    paths.setBankFileType(".tarnbank");
    return paths;
}

} // namespace tarn::test
