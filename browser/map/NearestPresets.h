// The search behind a press on the map's empty ground: up to four visible
// presets nearest to the point, for the morph's four snapshot slots.
// Threads: the message thread.
#pragma once

#include "soundmap/PresetMapRecord.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace tarn {

class CPresetMapComponent;

constexpr int kNearestPresetCount = 4;

// Walks the view's buttons in order, skipping hidden ones. The first four
// fill the slots in order of discovery; each later one replaces, among the
// slots farther from (px, py) than itself, the farthest (the lowest slot of
// equally far ones). Distances are to the buttons' centres in map units;
// the positions written are those centres in view pixels, which the morph
// weighs. Unfilled slots are null. Returns how many were found.
int findNearestPresets(const CPresetMapComponent& view, float px, float py,
                       std::array<PresetMapRecord*, kNearestPresetCount>& outRecords,
                       std::array<juce::Point<float>, kNearestPresetCount>& outPositions);

} // namespace tarn
