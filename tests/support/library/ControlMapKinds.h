// The two kinds of controller a control map assigns, under the short names the
// control-map tests read best with.
#pragma once

#include "presets/midilearn/ControlMap.h"

namespace tarn::test {

inline constexpr int kCC = ControlMap::kTypeCC;
inline constexpr int kNRPN = ControlMap::kTypeNRPN;

} // namespace tarn::test
