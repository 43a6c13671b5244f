/*
 * Holds the library's fixed file names and finds the data folder. The constructor takes its names
 * from DataFolderNames, plus the product folder and tag given by the caller. locateDataFolder
 * picks the folder from $TARN_DATA_DIR, the per-user data location or a registry value.
 * joinRelative and join build paths below it with "\" as the library separator.
 */
#include "presets/files/StoragePaths.h"

#include "presets/files/DataFolderNames.h"

#include "platform/os/OsVersion.h"
#include "platform/os/RegistryReader.h"

#include <boost/filesystem/operations.hpp>
#include <cstdlib>
#include <mutex>
#include <string>

namespace tarn {

namespace fs = boost::filesystem;

namespace {
const char* const kVendorFolder = "Veltrix";
const char* const kProductFolder = "Tarn V2";
const char* const kInstallDirValue = "installdir";

// Only an absolute, non-empty value counts; anything else gives an empty path, so the caller's
// fallback is tried.
fs::path absoluteFromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0')
        return {};
    fs::path p(value);
    return p.is_absolute() ? p : fs::path();
}

// $TARN_DATA_DIR as a folder: an absolute path as it is; a relative one
// against the working directory at its first use in the process, and the
// same folder afterwards, whatever directory the host moves to later (every
// file operation looks the folder up again). Empty when the working
// directory cannot be read.
fs::path dataFolderFromEnvironment(const char* value)
{
    fs::path given(value);
    if (given.is_absolute())
        return given;

    // The cache keeps the resolution of the last relative value under a mutex; a different value
    // is resolved again against the current working directory.
    static std::mutex resolvedLock;
    static std::string resolvedValue;
    static fs::path resolved;
    const std::lock_guard<std::mutex> guard(resolvedLock);
    if (resolved.empty() || resolvedValue != value)
    {
        boost::system::error_code ec;
        const fs::path workingDirectory = fs::current_path(ec);
        // A failed lookup is not cached, so the next call tries again.
        if (ec || workingDirectory.empty())
            return {};
        resolved = workingDirectory / given;
        resolvedValue = value;
    }
    return resolved;
}
} // namespace

StoragePaths::StoragePaths(const std::string& productFolderName, const std::string& tag)
    : productFolder(productFolderName),
      saveFolder(DataFolderNames::kSaveFolder),
      controlFolder(DataFolderNames::kControlFolder),
      separator("\\"),
      cacheFileName(DataFolderNames::kNameIndexFile),
      sessionFileName(DataFolderNames::kSessionMarkerFile),
      runningPrefix(DataFolderNames::kRunningPrefix),
      modifiedPrefix(DataFolderNames::kModifiedPrefix),
      productTag(tag)
{}

void StoragePaths::setRegistryKey(const std::string& key) { registryKey = key; }
void StoragePaths::setBankFileType(const std::string& extension) { bankExtension = extension; }

fs::path StoragePaths::dataFolder(bool createFolders) const { return locateDataFolder(registryKey, createFolders); }

fs::path StoragePaths::locateDataFolder(const std::string& key, bool createFolders)
{
    fs::path folder;
    // An empty override counts as unset.
    const char* overrideDir = std::getenv("TARN_DATA_DIR");
    if (overrideDir != nullptr && *overrideDir != '\0')
    {
        folder = dataFolderFromEnvironment(overrideDir);
    }
    else if (os::majorVersion() > 5)
    {
        fs::path base = absoluteFromEnvironment("XDG_DATA_HOME");
        if (base.empty())
        {
            fs::path home = absoluteFromEnvironment("HOME");
            if (!home.empty())
                base = home / ".local" / "share";
        }
        if (!base.empty())
            folder = base / kVendorFolder / kProductFolder;
    }
    else
    {
        // A relative or empty registry value is ignored and leaves the folder empty.
        fs::path installed(os::RegistryReader::readMachineString(key, kInstallDirValue));
        if (installed.is_absolute())
            folder = installed;
    }

    if (!folder.empty())
    {
        // Normalizing removes "." and ".." parts. A path ending in a separator normalizes with a
        // final "." element, which is then dropped.
        folder = folder.lexically_normal();
        if (folder.filename() == ".")
            folder = folder.parent_path();
    }
    if (!folder.empty() && createFolders)
    {
        boost::system::error_code ec;
        // Creation errors are ignored here; callers learn of them when a file operation fails.
        fs::create_directories(folder, ec);
    }
    return folder;
}

bool StoragePaths::joinRelative(const fs::path& root, const std::string& relative, fs::path& result)
{
    if (root.empty() || !root.is_absolute())
        return false;
    if (!relative.empty() && (relative[0] == '\\' || relative[0] == '/'))
        return false;

    fs::path joined = root;
    std::string segment;
    // Each separator ends a segment: ".." fails the whole join, while "." and empty segments (as
    // in "a\\\\b") add nothing. Refusing ".." keeps every result at or below root. Example: root
    // /d with "Save\\.\\P0/B1" gives /d/Save/P0/B1.
    auto flush = [&]() -> bool {
        if (segment == "..")
            return false;
        if (!segment.empty() && segment != ".")
            joined /= segment;
        segment.clear();
        return true;
    };
    for (char c : relative)
    {
        if (c == '\\' || c == '/')
        {
            if (!flush())
                return false;
        }
        else
        {
            segment += c;
        }
    }
    if (!flush())
        return false;
    result = joined;
    return true;
}

// Empty sides are not checked: join("", "x") gives "\x".
std::string StoragePaths::join(const std::string& a, const std::string& b) { return a + "\\" + b; }

} // namespace tarn
