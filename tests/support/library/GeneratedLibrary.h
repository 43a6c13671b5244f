#pragma once

#include <string>

namespace tarn {
struct PresetRecord;
}

namespace tarn::test {

// Writes a preset library into a data folder as the plug-in stores it: banks
// save/P<a>, sub-banks B<b> named after the instrument categories in turn,
// and presets I<c> whose "Parametres" hold every parameter of a random but
// sane record (the same for the same seed), written by the plug-in's own
// text preset writer. For tests and benchmarks that need a real library.
class GeneratedLibrary
{
public:
    static void write(const std::string& dataFolder, int banks, int subBanksPerBank, int presetsPerSubBank,
                      unsigned seed = 1);

    // One preset folder: <presetFolder>/NomInstrument and its Parametres
    // with `record`, written as the plug-in writes them.
    static void writePreset(const std::string& presetFolder, const std::string& bankName,
                            const std::string& subBankName, const std::string& presetName, const PresetRecord& record);
    // A bank or sub-bank folder with its name file (NomPreset, NomBanque).
    static void writeNameFile(const std::string& folder, const std::string& fileName, const std::string& name);
};

} // namespace tarn::test
