/*
 * Lists the closed panel's 46 controls as constant rows, one aggregate initializer per control,
 * and every row carries operation 0. Each image number indexes the table its kind names, so one
 * number can mean different pictures: knob entry 27 is GLIDE while switch entry 27 is MOD.
 */
#include "uidata/layout/ClosedPanelLayout.h"

#include "uidata/layout/PanelParameters.h"

namespace tarn {

using namespace panel;

namespace {
constexpr ControlKind K = ControlKind::Knob;
// Double knobs bind two parameters. Here ACCORD_OSCn is the main one and FINE_OSCn the second, the
// reverse of the open panel's rows.
constexpr ControlKind D = ControlKind::DoubleKnob;
// Switch images come from the switch table, which the PEAK lamp also uses (entry 34).
constexpr ControlKind S = ControlKind::Switch;
// Fills the unused parameter and second-parameter columns, as on the PEAK lamp and the fold
// button.
constexpr int kNone = kNoParameter;
} // namespace

// The initializer count must equal kClosedPanelRowCount. More rows fail to compile; fewer leave
// the trailing rows value-initialized, with parameter 0, kind Knob and no label. Labels need not
// be unique: five switches read ON. The fold button, last, has no image and gives its own size,
// 997 × 44 from (10, 140), so it covers x 10–1006 and y 140–183.
const PanelControlRow kClosedPanelRows[kClosedPanelRowCount] = {
    // parameter, kind, x, y, image entry, w, h, second parameter, operation, label
    {PORTAMENTO, K, 57, 294, 27, 0, 0, kNone, 0, "GLIDE"},
    {TUNE, K, 88, 234, 28, 0, 0, kNone, 0, "TUNE"},
    {MIXE_MODULATION, K, 118, 294, 29, 0, 0, kNone, 0, "MOD MIX"},
    {MODUL_OSC, S, 152, 247, 18, 0, 0, kNone, 0, "OSC MOD"},
    {KEYB_OSC3, S, 173, 323, 19, 0, 0, kNone, 0, "KBD 3"},
    {KEYB_OSC2, S, 173, 273, 47, 0, 0, kNone, 0, "KBD 2"},
    {RANGE_OSC1, K, 200, 201, 30, 0, 0, kNone, 0, "RANGE 1"},
    {RANGE_OSC2, K, 200, 261, 31, 0, 0, kNone, 0, "RANGE 2"},
    {RANGE_OSC3, K, 200, 321, 32, 0, 0, kNone, 0, "RANGE 3"},
    {SYNCHRO_OSC1, S, 270, 207, 20, 0, 0, kNone, 0, "SYNC"},
    {ACCORD_OSC2, D, 260, 259, 33, 0, 0, FINE_OSC2, 0, "TUNE 2"},
    {ACCORD_OSC3, D, 260, 320, 34, 0, 0, FINE_OSC3, 0, "TUNE 3"},
    {WAVE_OSC1, K, 321, 201, 35, 0, 0, WIDTH_OSC1, 0, "WAVE 1"},
    {WAVE_OSC2, K, 321, 261, 36, 0, 0, WIDTH_OSC2, 0, "WAVE 2"},
    {WAVE_OSC3, K, 321, 321, 37, 0, 0, WIDTH_OSC3, 0, "WAVE 3"},
    {LEVEL_OSC1, K, 385, 205, 38, 0, 0, kNone, 0, "OSC 1"},
    {LEVEL_OSC2, K, 385, 265, 39, 0, 0, kNone, 0, "OSC 2"},
    {LEVEL_OSC3, K, 385, 324, 40, 0, 0, kNone, 0, "OSC 3"},
    {ON_OSC1, S, 443, 216, 21, 0, 0, kNone, 0, "ON"},
    {ON_EXT, S, 443, 246, 22, 0, 0, kNone, 0, "ON"},
    {ON_OSC2, S, 443, 276, 23, 0, 0, kNone, 0, "ON"},
    {ON_NOISE, S, 443, 305, 24, 0, 0, kNone, 0, "ON"},
    {ON_OSC3, S, 443, 335, 25, 0, 0, kNone, 0, "ON"},
    {LEVEL_EXT, K, 507, 235, 41, 0, 0, kNone, 0, "EXT IN"},
    {LEVEL_NOISE, K, 507, 295, 42, 0, 0, kNone, 0, "NOISE"},
    {ON_ROSE, S, 561, 298, 26, 0, 0, kNone, 0, "PINK"},
    {MODUL_FILTRE, S, 595, 215, 27, 0, 0, kNone, 0, "MOD"},
    {KEYB_FOLLOW1_ON, S, 595, 244, 28, 0, 0, kNone, 0, "TRACK 1"},
    {KEYB_FOLLOW2_ON, S, 595, 272, 29, 0, 0, kNone, 0, "TRACK 2"},
    {kNone, ControlKind::Lamp, 556, 240, 34, 0, 0, kNone, 0, "PEAK"},
    {CUT_OFF, K, 647, 205, 43, 0, 0, kNone, 0, "CUTOFF"},
    {TEMPS_ATTAQUE_VCF, K, 647, 263, 44, 0, 0, kNone, 0, "ATTACK"},
    {TEMPS_ATTAQUE_VCA, K, 647, 331, 45, 0, 0, kNone, 0, "ATTACK"},
    {EMPHASIS, K, 709, 205, 46, 0, 0, kNone, 0, "EMPHASIS"},
    {TEMPS_DECAY_VCF, K, 709, 263, 47, 0, 0, kNone, 0, "DECAY"},
    {TEMPS_DECAY_VCA, K, 709, 331, 48, 0, 0, kNone, 0, "DECAY"},
    {AMOUNT, K, 771, 205, 49, 0, 0, kNone, 0, "CONTOUR"},
    {LEVEL_SUSTAIN_VCF, K, 771, 263, 50, 0, 0, kNone, 0, "SUSTAIN"},
    {LEVEL_SUSTAIN_VCA, K, 771, 331, 51, 0, 0, kNone, 0, "SUSTAIN"},
    {VOLUME, K, 831, 205, 52, 0, 0, kNone, 0, "VOLUME"},
    {ON_A440, S, 834, 275, 30, 0, 0, kNone, 0, "A 440"},
    {DETUNE_VOIES, K, 833, 331, 53, 0, 0, kNone, 0, "DETUNE"},
    {UNISSON_ON, S, 884, 215, 31, 0, 0, kNone, 0, "UNISON"},
    {POLY_ON, S, 891, 332, 32, 0, 0, kNone, 0, "POLY"},
    {SOFT_DIST, S, 942, 282, 33, 0, 0, kNone, 0, "CLIP"},
    {kNone, ControlKind::FoldButton, 10, 140, -1, 997, 44, kNone, 0, nullptr},
};

} // namespace tarn
