#pragma once

#include <boost/filesystem/path.hpp>
#include <string>

namespace tarn {

// The fixed names under which the library keeps its files, and the rule that
// finds the data folder they live in. Each plug-in instance holds one record;
// the preset tree keeps a copy. A record is a plain value (copyable); all
// functions may be called from any thread on a record nobody is changing.
class StoragePaths
{
public:
    StoragePaths(const std::string& productFolder, const std::string& productTag);

    void setRegistryKey(const std::string& key);
    void setBankFileType(const std::string& extension);

    std::string getRegistryKey() const { return registryKey; }
    std::string getProductFolder() const { return productFolder; }
    std::string getBankExtension() const { return bankExtension; }
    std::string getSaveFolder() const { return saveFolder; }
    std::string getControlFolder() const { return controlFolder; }
    std::string getSeparator() const { return separator; }
    std::string getCacheFileName() const { return cacheFileName; }
    std::string getSessionFileName() const { return sessionFileName; }
    std::string getRunningPrefix() const { return runningPrefix; }
    std::string getModifiedPrefix() const { return modifiedPrefix; }
    std::string getProductTag() const { return productTag; }

    // The data folder of this record (see locateDataFolder).
    boost::filesystem::path dataFolder(bool createFolders) const;

    // The one data-folder rule shared by the file layer and the plug-in
    // instance. $TARN_DATA_DIR names the folder itself when set (a relative
    // path against the working directory at its first use). Otherwise a
    // modern system (major version above 5) uses the per-user data folder
    // ($XDG_DATA_HOME, else ~/.local/share) plus "Veltrix/Tarn V2"; an older
    // one the registry value "installdir" under the key. The result is an
    // absolute path, or empty when no folder can be named: callers then fail
    // every file operation. With createFolders the folder is created.
    static boost::filesystem::path locateDataFolder(const std::string& registryKey, bool createFolders);

    // Joins a library path written with the "\" separator (or "/") onto a
    // root, one segment at a time. Refuses (returns false) an empty root, an
    // absolute relative path and ".." segments; "." and empty segments are
    // skipped.
    static bool joinRelative(const boost::filesystem::path& root, const std::string& relative,
                             boost::filesystem::path& result);

    // Joins path segments with the library separator "\".
    static std::string join(const std::string& a, const std::string& b);

private:
    std::string registryKey;
    std::string productFolder;
    std::string bankExtension;
    std::string saveFolder;
    std::string controlFolder;
    std::string separator;
    std::string cacheFileName;
    std::string sessionFileName;
    std::string runningPrefix;
    std::string modifiedPrefix;
    std::string productTag;
};

} // namespace tarn
