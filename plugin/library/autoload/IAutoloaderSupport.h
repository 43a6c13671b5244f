// What the bank autoloader needs of a plug-in instance, and the autoload run
// itself: bank files dropped into the data folder's "autoload" folder are
// imported into the preset library when an instance is constructed.
// Threads: the constructing thread, under BankAutoLoader::processLock().
#pragma once

#include <string>

namespace tarn {

class CCPFileIO;
class StoragePaths;

class IAutoloaderSupport
{
public:
    virtual ~IAutoloaderSupport() = default;

    // The library has a bank of exactly this name.
    virtual bool bankExists(const char* name) = 0;
    // Imports one bank from an open file of the file layer; true when the bank
    // was added to the library.
    virtual bool importBankFile(CCPFileIO* file) = 0;
    // Full path of the autoload folder.
    virtual std::string getAutoloadFolder() = 0;
    // Scans the autoload folder and imports each bank file not imported before.
    virtual void runAutoload(const StoragePaths* paths);
};

} // namespace tarn
