/*
 * Builds the preset cache path and the map background path under a StoragePaths record's save
 * folder. Both are relative to the file layer's root, except that the background can also be given
 * as an absolute path below that root. The member functions answer these paths for this instance's
 * own record.
 */
#include "plugin/library/VstInstInterfaceWithSoundMap.h"

#include "presets/files/CCPFileIO.h"
#include "presets/files/DataFolderNames.h"
#include "presets/files/StoragePaths.h"

#include <boost/filesystem/path.hpp>

namespace tarn {

const char* const VstInstInterfaceWithSoundMap::kPresetCacheFile = DataFolderNames::kPresetCacheFile;
const char* const VstInstInterfaceWithSoundMap::kMapBackgroundFile = DataFolderNames::kMapBackgroundFile;

namespace {

namespace fs = boost::filesystem;

// Relative paths use "/", which the file layer takes as well as "\" and which
// is also a valid relative path for the operating system.
std::string inSaveFolder(const StoragePaths& paths, const char* file)
{
    // generic_string joins the parts with "/" on every system, which the file layer accepts.
    return (fs::path(paths.getSaveFolder()) / file).generic_string();
}

} // namespace

std::string VstInstInterfaceWithSoundMap::presetCachePathFor(const StoragePaths& paths)
{
    return inSaveFolder(paths, kPresetCacheFile);
}

std::string VstInstInterfaceWithSoundMap::mapBackgroundPathFor(const StoragePaths& paths, bool absolute)
{
    if (!absolute)
        return inSaveFolder(paths, kMapBackgroundFile);
    std::string root;
    CCPFileIO::createFileIO(&paths)->getRootPath(root);
    // Without a root folder no absolute path can be formed, so the result is empty.
    if (root.empty())
        return {};
    // string() gives the system's native separators, unlike the relative form.
    return (fs::path(root) / paths.getSaveFolder() / kMapBackgroundFile).string();
}

std::string VstInstInterfaceWithSoundMap::getPresetCachePath()
{
    const StoragePaths* paths = getStoragePaths();
    return paths != nullptr ? presetCachePathFor(*paths) : std::string();
}

std::string VstInstInterfaceWithSoundMap::getMapBackgroundPath(bool absolute)
{
    const StoragePaths* paths = getStoragePaths();
    return paths != nullptr ? mapBackgroundPathFor(*paths, absolute) : std::string();
}

} // namespace tarn
