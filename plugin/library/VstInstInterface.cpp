#include "plugin/library/VstInstInterface.h"

#include <juce_core/juce_core.h>

#include <mutex>

#include "plugin/params/ParamDescriptorTable.h"
#include "plugin/process/JuceEnvironment.h"
#include "plugin/process/PluginUi.h"
#include "plugin/process/ProductNames.h"
#include "presets/files/CCPFileIO.h"
#include "presets/files/DataFolderNames.h"
#include "presets/library/PresetTree.h"
#include "presets/prefs/jucePreferencesManagerImplementation.h"

namespace tarn {

namespace {

constexpr const char* kRegistryKey = "Software\\Veltrix\\Tarn V2";
constexpr const char* kAutoloadFolderName = DataFolderNames::kAutoloadFolder;

std::mutex& liveMutex()
{
    static std::mutex m;
    return m;
}

int& liveInstances()
{
    static int count = 0;
    return count;
}

} // namespace

StoragePaths VstInstInterface::makeStoragePaths()
{
    StoragePaths paths(ProductNames::kProductFolder, ProductNames::kProductTag);
    paths.setRegistryKey(kRegistryKey);
    paths.setBankFileType(ProductNames::kBankExtension);
    return paths;
}

int VstInstInterface::getLiveInstances()
{
    std::lock_guard<std::mutex> guard(liveMutex());
    return liveInstances();
}

VstInstInterface::VstInstInterface(const PluginUi& ui)
    : VstInstPresetInterface(makeStoragePaths()), controlManager(this)
{
    {
        std::lock_guard<std::mutex> guard(liveMutex());
        if (liveInstances() == 0)
            JuceEnvironment::start(ui);
        ++liveInstances();
    }

    // Configuration files name parameters by index: only those the table
    // lets MIDI learn assign may be driven, whatever a file says. Installed
    // before any folder is read.
    ControlMap::setParameterFilter(&ParamDescriptorTable::isLearnableKey);

    const std::string data = getDataFolder();
    const std::string controlName = getStoragePathsRecord().getControlFolder();
    if (!data.empty() && !controlName.empty())
    {
        const juce::File controlFolder = juce::File(data).getChildFile(controlName);
        // The repository reads the folder once per life and creates it when it
        // is missing, so maps learned on a fresh install persist.
        controlManager.loadControlFolder(controlFolder);
    }
    // Without any configuration (a fresh install) the unnamed empty one is
    // current, so learning works before the user saves a configuration.
    ControlMap* map = controlManager.getDefaultMap();
    controlManager.selectMapByName(map != nullptr ? map->getName() : juce::String());

    const std::string prefs = getPreferencesFile();
    jucePreferencesManagerImplementation& store = jucePreferencesManagerImplementation::getInstance();
    if (!prefs.empty())
        store.load(juce::File(prefs));
    closeScope();
}

VstInstInterface::~VstInstInterface()
{
    reopenScope();
    std::lock_guard<std::mutex> guard(liveMutex());
    if (--liveInstances() > 0)
        return;
    liveInstances() = 0;
    // While a box can still be shown: what MIDI learn cannot keep is said.
    controlManager.writeAtTheEnd();
    releasePresetLibrary();
    jucePreferencesManagerImplementation::destroyInstance();
    JuceEnvironment::stop();
}

bool VstInstInterface::importBankFile(CCPFileIO* file) { return importBankChecked(file) == 0; }

std::string VstInstInterface::getDataFolder() const
{
    return StoragePaths::locateDataFolder(getStoragePathsRecord().getRegistryKey(), false).string();
}

std::string VstInstInterface::getPreferencesFile() const
{
    const std::string data = getDataFolder();
    if (data.empty())
        return {};
    return juce::File(data).getChildFile(ProductNames::kPreferencesFile).getFullPathName().toStdString();
}

std::string VstInstInterface::getAutoloadFolder()
{
    std::unique_ptr<CCPFileIO> io = CCPFileIO::createFileIO(getStoragePaths());
    std::string root;
    io->getRootPath(root);
    if (root.empty())
        return {};
    // The library separator joins the parts; on this system it is a path separator too.
    return juce::File(root).getChildFile(kAutoloadFolderName).getFullPathName().toStdString();
}

} // namespace tarn
