/*
 * Lists the keyboard panel's 11 controls as constant rows: nine knobs and switches bound to
 * parameters, then the keyboard and a hit zone, which bind nothing and give their own size.
 */
#include "uidata/layout/KeyboardPanelLayout.h"

#include "uidata/layout/PanelParameters.h"

namespace tarn {

using namespace panel;

namespace {
constexpr ControlKind K = ControlKind::Knob;
constexpr ControlKind S = ControlKind::Switch;
constexpr int kNone = kNoParameter;
} // namespace

// The keyboard row's 860 × 190 from (133, 76) covers x 133–992 and y 76–265 of this panel.
const PanelControlRow kKeyboardPanelRows[kKeyboardPanelRowCount] = {
    // parameter, kind, x, y, image entry, w, h, second parameter, operation, label
    {PITCH_BEND_COARSE, K, 30, 193, 71, 0, 0, kNone, 0, "RANGE"},
    {PITCH_WHEEL_CONTROL, K, 65, 149, 72, 0, 0, kNone, 0, "PITCH"},
    {MODULATION_WHEEL_CONTROL, K, 100, 149, 73, 0, 0, kNone, 0, "MOD"},
    {ON_GLIDE, S, 78, 80, 42, 0, 0, kNone, 0, "GLIDE"},
    {ON_RELEASE, S, 78, 103, 43, 0, 0, kNone, 0, "RELEASE"},
    {MODE_LEGATO, S, 77, 126, 44, 0, 0, kNone, 0, "LEGATO"},
    {PEDAL_GLIDE, S, 0, 75, 45, 0, 0, kNone, 0, "PEDAL GLIDE"},
    {PEDAL_RELEASE, S, 0, 101, 46, 0, 0, kNone, 0, "PEDAL RELEASE"},
    {PITCH_BEND_ACTIF, S, 33, 146, 41, 0, 0, kNone, 0, "BEND"},
    {kNone, ControlKind::Keyboard, 133, 76, -1, 860, 190, kNone, 0, nullptr},
    {kNone, ControlKind::HitZone, 79, 5, -1, 126, 54, kNone, 0, nullptr},
};

} // namespace tarn
