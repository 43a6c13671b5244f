// Builds the sound map of a library (its cache and background) the way the
// browser's rebuild does: a plug-in instance loads every preset, the map
// builder places them and draws the background into the data folder.
// Threads: one thread; the process's first and only plug-in instance.
#pragma once

#include <string>

namespace tarn::factory {

class SoundMapBaker
{
public:
    // The data folder is the one TARN_DATA_DIR names. Answers the number of
    // presets on the map written, or -1 with a message.
    static int bake(std::string& error);
};

} // namespace tarn::factory
