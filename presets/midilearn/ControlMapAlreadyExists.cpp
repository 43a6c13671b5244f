/*
 * Builds the exception that addMap throws when a configuration name is already taken.
 */
#include "presets/midilearn/ControlMapAlreadyExists.h"

namespace tarn {

ControlMapAlreadyExists::ControlMapAlreadyExists() : std::runtime_error("could not add configuration, already exists")
{}

} // namespace tarn
