// The keyboard panel's controls in the order the panel creates them.
// Threads: constant data; any thread.
#pragma once

#include "uidata/layout/PanelControlRow.h"

namespace tarn {

inline constexpr int kKeyboardPanelRowCount = 11;
extern const PanelControlRow kKeyboardPanelRows[kKeyboardPanelRowCount];

// The keyboard panel's place in the main panel.
inline constexpr int kKeyboardPanelY = 433;

} // namespace tarn
