// The feature walk of the sound map: loads every preset of the library
// through the plug-in and describes each one by a record and a feature
// vector of three blocks, all of the same length:
//   1. instrument type: 12 values, 7 x inst at the preset's type, else 0;
//   2. matrix block: ISoundMapSupport::noOpMapHook's values x matx (empty);
//   3. parameter block: ISoundMapSupport::appendFeatureVector's values x par.
// The walk holds the process lock (the audio is silent meanwhile), reads the
// weights once per preset, and afterwards gives the plug-in back the record
// and position it had before, unsaved edits included; meanwhile the host's
// state calls are given that record (ISoundMapSupport::walkBegins).
// Threads: the map builder's worker or the message thread, never audio.
#pragma once

#include "soundmap/PresetMapRecord.h"

#include <functional>
#include <vector>

namespace tarn {

class ISoundMapSupport;

// Answers true once the caller wants a long operation to end early.
using StopRequest = std::function<bool()>;
using FeatureVectors = std::vector<std::vector<float>>;

// Number of instrument types in the first block and its scale.
constexpr int kTypeFeatureCount = PresetMapRecord::kInstrumentTypeCount;
constexpr float kTypeFeatureScale = 7.0f;

// Appends the instrument-type block: kTypeFeatureScale x inst at `type`, 0
// elsewhere (twelve zeros for a type outside 0..11).
void appendTypeFeatures(std::vector<float>& features, int type, float inst);

// Clears `records` and appends one record and one vector (to `features`) per
// preset, in ISoundMapSupport::getNextPresetId order; the records' x and y
// stay 0. `stop` is asked between presets: when it answers true the walk
// ends early and the function returns false (the lists are then partial).
// The process lock is released and the plug-in's own preset restored on
// every way out, exceptions included.
bool buildPresetFeatures(std::vector<PresetMapRecord>& records, ISoundMapSupport& support, FeatureVectors& features,
                         const StopRequest& stop = {});

} // namespace tarn
