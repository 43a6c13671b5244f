// The closed control panel's controls in the order the panel creates them.
// Threads: constant data; any thread.
#pragma once

#include "uidata/layout/PanelControlRow.h"

namespace tarn {

inline constexpr int kClosedPanelRowCount = 46;
extern const PanelControlRow kClosedPanelRows[kClosedPanelRowCount];

} // namespace tarn
