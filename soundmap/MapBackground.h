// The sound map's background "mapBackground.png": every preset adds a glow of
// its type's base colour, 40 x colour on its own point and fading as
// 40 - d2^0.33 with the squared distance d2 (gone at about 267.5 pixels),
// over a backdrop of (0.1, 0.2, 0.1); all channels together are then mapped
// onto 40..255.
// The glow is looked up in a table over d2 (computed exactly near the
// centre, where the curve is steepest) and only cells inside a glow's radius
// are visited; every channel is within 1 of the plain per-pixel formula.
// Threads: any non-audio thread; only the arguments and the file are touched.
#pragma once

#include "soundmap/PresetFeatures.h"
#include "soundmap/PresetMapRecord.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace tarn {

class ISoundMapSupport;

// Side of the square map and its image, in pixels.
constexpr int kMapImageSize = 1024;

// A new 1024 x 1024 RGB image; pixel (i, j) is column i, row j. A record
// whose position is not finite adds no glow. `stop` is asked every few
// milliseconds; when it answers true the drawing ends with an invalid image.
juce::Image renderMapBackground(const std::vector<PresetMapRecord>& records, const StopRequest& stop = {});

// Renders the background and writes it as PNG through the file layer at
// ISoundMapSupport::getMapBackgroundPath(false). The old image is replaced
// only when the new one was written completely; false when the file could
// not be opened (nothing is rendered then), the drawing was stopped or the
// file not written.
bool saveMapBackground(const std::vector<PresetMapRecord>& records, ISoundMapSupport& support,
                       const StopRequest& stop = {});

} // namespace tarn
