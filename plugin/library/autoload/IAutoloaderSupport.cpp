/*
 * Finds the bank files directly inside the autoload folder, sorts them and hands them to one
 * BankAutoLoader run on the calling thread. The ledger is kept beside the folder, in its parent
 * directory.
 */
#include "plugin/library/autoload/IAutoloaderSupport.h"

#include <juce_core/juce_core.h>

#include "plugin/library/autoload/AutoloadLedger.h"
#include "plugin/library/autoload/BankAutoLoader.h"
#include "presets/files/StoragePaths.h"

namespace tarn {

void IAutoloaderSupport::runAutoload(const StoragePaths* paths)
{
    const std::string folderPath = getAutoloadFolder();
    // An empty or relative path is refused before a juce::File is made from it.
    if (folderPath.empty() || !juce::File::isAbsolutePath(folderPath))
        return;
    const juce::File folder(folderPath);
    if (!folder.isDirectory())
        return;

    juce::String extension = paths != nullptr ? juce::String(paths->getBankExtension()) : juce::String();
    // The wildcard always carries a leading dot whether or not the paths give one. With no paths
    // it becomes "*.".
    if (!extension.startsWithChar('.'))
        extension = "." + extension;
    const juce::String wildcard = "*" + extension;

    juce::Array<juce::File> files =
        folder.findChildFiles(juce::File::findFiles, false, wildcard, juce::File::FollowSymlinks::no);
    files.sort(); // the same order on every file system
    if (files.isEmpty())
        return;

    BankAutoLoader loader(this, &files, paths, folder.getParentDirectory().getChildFile(AutoloadLedger::kFileName));
    loader.run();
}

} // namespace tarn
