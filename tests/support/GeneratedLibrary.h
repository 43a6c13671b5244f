#pragma once

#include <string>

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
};

} // namespace tarn::test
