// Writes the factory library into the folder store of a data folder, as the
// library itself lays it out: save\P<a> with "NomPreset" holding the bank's
// name and the FACTORY mark, save\P<a>\B<b> with "NomBanque", and
// save\P<a>\B<b>\I<c> with "NomInstrument" and the text preset "Parametres".
// A text preset holds only what differs from the default sound, which is
// what reading starts from; each one is read back through the plug-in's
// reader and must give its record again.
// Threads: one thread.
#pragma once

#include "tools/factorylib/FactoryPlan.h"

#include <string>

namespace tarn {
class ParamDescriptorTable;
class StoragePaths;
} // namespace tarn

namespace tarn::factory {

class FactoryStoreWriter
{
public:
    FactoryStoreWriter(const StoragePaths& paths, const ParamDescriptorTable& table);

    // False with a message when a file could not be written or a text preset
    // does not read back as its record.
    bool write(const FactoryPlan& plan, std::string& error) const;

private:
    bool writePreset(const std::string& folder, const FactoryBank& bank, const FactorySubBank& subBank,
                     const FactorySound& sound, std::string& error) const;
    bool readsBack(const std::string& file, const PresetRecord& record) const;

    const StoragePaths& paths;
    const ParamDescriptorTable& table;
};

} // namespace tarn::factory
