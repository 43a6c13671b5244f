// The open control panel's controls in the order the panel creates them: the
// table's fixed controls, then the per-track controls of the motion recorder
// (quantize choices, loop switches, amount knobs, speed knobs; track k's
// controls are visible only while track k is selected).
// Threads: constant data; any thread.
#pragma once

#include "uidata/layout/PanelControlRow.h"

namespace tarn {

inline constexpr int kOpenPanelRowCount = 120;
extern const PanelControlRow kOpenPanelRows[kOpenPanelRowCount];

} // namespace tarn
