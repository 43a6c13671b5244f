/*
 * Builds the exception that removeMap throws when no configuration has the name.
 */
#include "presets/midilearn/ControlMapNotFound.h"

namespace tarn {

ControlMapNotFound::ControlMapNotFound() : std::runtime_error("could not remove configuration, does not exists") {}

} // namespace tarn
