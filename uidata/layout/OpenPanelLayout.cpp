/*
 * Lists the open panel's 120 controls as constant rows. Rows 0–103 are fixed, from the formant
 * grid through the motion-track destination choices; rows 104–119 are the per-track controls, in
 * four groups of four. Matrix and motion-track parameter ids are computed from a slot or track
 * index by the helpers, so one formula places every slot. Rows in a section the panel is told
 * about carry that section's operation id.
 */
#include "uidata/layout/OpenPanelLayout.h"

#include "uidata/layout/PanelParameters.h"

namespace tarn {

using namespace panel;

namespace {
// Knob and switch images index separate tables, so TUNE's knob entry 0 and OSC MOD's switch entry
// 0 are different pictures.
constexpr ControlKind K = ControlKind::Knob;
// Here FINE_OSCn is the main parameter and ACCORD_OSCn the second, the reverse of the closed
// panel.
constexpr ControlKind D = ControlKind::DoubleKnob;
// Switch images come from the switch table, which is shared by the PEAK lamp (entry 17) and the
// formant grid (entry 51).
constexpr ControlKind S = ControlKind::Switch;
// Choice rows give the size of their window: 54 × 10 for matrix choices, 54 × 11 for track
// destinations, and 43 × 11 for quantize.
constexpr ControlKind C = ControlKind::Choice;
// All three arpeggiator sliders use slider entry 0.
constexpr ControlKind L = ControlKind::Slider;
// Track buttons bind no parameter. Their images are entries 14–17 of the GUI interface's button
// table, for tracks 1–4.
constexpr ControlKind T = ControlKind::TrackButton;
// Fills the unbound columns, as on the grid, lamp, fold button, curve view and track buttons.
constexpr int kNone = kNoParameter;
// Of the section ids, only these four appear in this table's operation column; the matrix rows
// carry 0. Vocal marks the three formant knobs but not the FORMANT_LFO_ON switch.
constexpr int kVocal = kVocalFilterOperation;
// Carried by the four destination choices and all 16 per-track rows, but not by the track buttons
// or the curve view.
constexpr int kMotion = kMotionRecorderOperation;
// Chorus marks its three knobs and the TYPE switch; delay marks its five knobs and the SYNC
// switch.
constexpr int kChorus = kChorusOperation;
constexpr int kDelay = kDelayOperation;

// Matrix slot k's amount knob, source and destination choices.
constexpr int amount(int k) { return MODULATION01_AMOUNT + k * kMatrixAmountStride; }
// Together with amount, these put slot k's ids at a fixed offset from slot 0's: amount +k, source
// and destination +2k. Slot 3 gives MODULATION01_AMOUNT + 3, MODULATION01_INPUT + 6 and
// MODULATION01_OUTPUT + 6. Slots run 0–7, and the helpers do not check k.
constexpr int source(int k) { return MODULATION01_INPUT + k * kMatrixChoiceStride; }
constexpr int destination(int k) { return MODULATION01_OUTPUT + k * kMatrixChoiceStride; }
// Motion track k's parameters.
constexpr int curve(int first, int k) { return first + k * kCurveStride; }
} // namespace

// Matrix amount knobs stand in pairs per column (x 462, 603, 746, 890; y 23 and 50) and use knob
// image 59 for slots 0–3 and 55 for slots 4–7. Every source choice uses choice-list entry 0 and
// every destination uses entry 1. The local curve takes the base id first and the track second, so
// curve(COURBE1_QUANT, 2) is COURBE1_QUANT + 2 × kCurveStride. Rows of one per-track kind share a
// position and differ only in parameter and image, and the amount and speed knobs both use knob
// entries 78–81.
const PanelControlRow kOpenPanelRows[kOpenPanelRowCount] = {
    // parameter, kind, x, y, image entry, w, h, second parameter, operation, label
    {kNone, ControlKind::FormantGrid, 284, 15, 51, 0, 0, kNone, 0, nullptr},
    {TUNE, K, 76, 260, 0, 0, 0, kNone, 0, "TUNE"},
    {PORTAMENTO, K, 49, 314, 1, 0, 0, kNone, 0, "GLIDE"},
    {MIXE_MODULATION, K, 111, 314, 2, 0, 0, kNone, 0, "MOD MIX"},
    {RANGE_OSC1, K, 194, 233, 3, 0, 0, kNone, 0, "RANGE 1"},
    {RANGE_OSC2, K, 196, 287, 4, 0, 0, kNone, 0, "RANGE 2"},
    {RANGE_OSC3, K, 198, 339, 5, 0, 0, kNone, 0, "RANGE 3"},
    {FINE_OSC2, D, 254, 282, 6, 0, 0, ACCORD_OSC2, 0, "TUNE 2"},
    {FINE_OSC3, D, 256, 336, 7, 0, 0, ACCORD_OSC3, 0, "TUNE 3"},
    {WAVE_OSC1, K, 318, 232, 8, 0, 0, WIDTH_OSC1, 0, "WAVE 1"},
    {WAVE_OSC2, K, 320, 287, 9, 0, 0, WIDTH_OSC2, 0, "WAVE 2"},
    {WAVE_OSC3, K, 321, 339, 10, 0, 0, WIDTH_OSC3, 0, "WAVE 3"},
    {LEVEL_OSC1, K, 380, 231, 11, 0, 0, kNone, 0, "OSC 1"},
    {LEVEL_OSC2, K, 381, 286, 12, 0, 0, kNone, 0, "OSC 2"},
    {LEVEL_OSC3, K, 382, 338, 13, 0, 0, kNone, 0, "OSC 3"},
    {LEVEL_EXT, K, 506, 258, 14, 0, 0, kNone, 0, "EXT IN"},
    {LEVEL_NOISE, K, 506, 312, 15, 0, 0, kNone, 0, "NOISE"},
    {CUT_OFF, K, 651, 231, 16, 0, 0, kNone, 0, "CUTOFF"},
    {EMPHASIS, K, 715, 231, 19, 0, 0, kNone, 0, "EMPHASIS"},
    {AMOUNT, K, 778, 231, 22, 0, 0, kNone, 0, "CONTOUR"},
    {TEMPS_ATTAQUE_VCF, K, 650, 284, 17, 0, 0, kNone, 0, "ATTACK"},
    {TEMPS_DECAY_VCF, K, 713, 284, 20, 0, 0, kNone, 0, "DECAY"},
    {LEVEL_SUSTAIN_VCF, K, 777, 284, 23, 0, 0, kNone, 0, "SUSTAIN"},
    {TEMPS_ATTAQUE_VCA, K, 649, 345, 18, 0, 0, kNone, 0, "ATTACK"},
    {TEMPS_DECAY_VCA, K, 711, 345, 21, 0, 0, kNone, 0, "DECAY"},
    {LEVEL_SUSTAIN_VCA, K, 774, 345, 24, 0, 0, kNone, 0, "SUSTAIN"},
    {VOLUME, K, 841, 231, 25, 0, 0, kNone, 0, "VOLUME"},
    {DETUNE_VOIES, K, 835, 345, 26, 0, 0, kNone, 0, "DETUNE"},
    {amount(0), K, 462, 23, 59, 0, 0, kNone, 0, nullptr},
    {amount(1), K, 462, 50, 59, 0, 0, kNone, 0, nullptr},
    {amount(2), K, 603, 23, 59, 0, 0, kNone, 0, nullptr},
    {amount(3), K, 603, 50, 59, 0, 0, kNone, 0, nullptr},
    {amount(4), K, 746, 23, 55, 0, 0, kNone, 0, nullptr},
    {amount(5), K, 746, 50, 55, 0, 0, kNone, 0, nullptr},
    {amount(6), K, 890, 23, 55, 0, 0, kNone, 0, nullptr},
    {amount(7), K, 890, 50, 55, 0, 0, kNone, 0, nullptr},
    {LFO_RATE, K, 402, 98, 60, 0, 0, kNone, 0, "RATE"},
    {LFO_WAVE_EXT, K, 436, 90, 61, 0, 0, kNone, 0, "WAVE"},
    {ARP_SPEED, K, 541, 99, 62, 0, 0, kNone, 0, "RATE"},
    {SPEED_CHORUS, K, 736, 99, 63, 0, 0, kNone, kChorus, "RATE"},
    {DEPTH_CHORUS, K, 761, 99, 64, 0, 0, kNone, kChorus, "DEPTH"},
    {DRY_WET_CHORUS, K, 788, 99, 65, 0, 0, kNone, kChorus, "MIX"},
    {SPEED_DELAI_LEFT, K, 818, 99, 66, 0, 0, kNone, kDelay, "L"},
    {SPEED_DELAI_RIGHT, K, 844, 99, 67, 0, 0, kNone, kDelay, "R"},
    {DEPTH_DELAI_LEFT, K, 870, 99, 68, 0, 0, kNone, kDelay, "L"},
    {DEPTH_DELAI_RIGHT, K, 897, 99, 69, 0, 0, kNone, kDelay, "R"},
    {DRY_WET_DELAI, K, 923, 99, 70, 0, 0, kNone, kDelay, "MIX"},
    {FORMANT_DRY_WET, K, 283, 110, 75, 0, 0, kNone, kVocal, "MIX"},
    {FORMANT_Q, K, 325, 110, 76, 0, 0, kNone, kVocal, "RES"},
    {FORMANT_LFO_RATE, K, 368, 110, 77, 0, 0, kNone, kVocal, "LFO"},
    {MODUL_OSC, S, 143, 270, 0, 0, 0, kNone, 0, "OSC MOD"},
    {KEYB_OSC3, S, 170, 339, 1, 0, 0, kNone, 0, "KBD 3"},
    {KEYB_OSC2, S, 169, 297, 49, 0, 0, kNone, 0, "KBD 2"},
    {SYNCHRO_OSC1, S, 262, 235, 2, 0, 0, kNone, 0, "SYNC"},
    {ON_OSC1, S, 441, 240, 3, 0, 0, kNone, 0, "ON"},
    {ON_EXT, S, 441, 268, 4, 0, 0, kNone, 0, "ON"},
    {ON_OSC2, S, 441, 295, 5, 0, 0, kNone, 0, "ON"},
    {ON_NOISE, S, 441, 322, 5, 0, 0, kNone, 0, "ON"},
    {ON_OSC3, S, 441, 347, 5, 0, 0, kNone, 0, "ON"},
    {ON_ROSE, S, 562, 314, 8, 0, 0, kNone, 0, "PINK"},
    {MODUL_FILTRE, S, 599, 241, 9, 0, 0, kNone, 0, "MOD"},
    {KEYB_FOLLOW1_ON, S, 598, 267, 10, 0, 0, kNone, 0, "TRACK 1"},
    {KEYB_FOLLOW2_ON, S, 597, 293, 11, 0, 0, kNone, 0, "TRACK 2"},
    {ON_A440, S, 840, 295, 12, 0, 0, kNone, 0, "A 440"},
    {UNISSON_ON, S, 898, 240, 13, 0, 0, kNone, 0, "UNISON"},
    {POLY_ON, S, 895, 336, 15, 0, 0, kNone, 0, "POLY"},
    {SOFT_DIST, S, 950, 300, 16, 0, 0, kNone, 0, "CLIP"},
    {LFO_SYNC, S, 490, 81, 35, 0, 0, kNone, 0, "SYNC"},
    {ARP_SYNC, S, 517, 81, 36, 0, 0, kNone, 0, "SYNC"},
    {ARP_PLAY, S, 567, 101, 37, 0, 0, kNone, 0, "PLAY"},
    {ARP_HOLD, S, 592, 91, 38, 0, 0, kNone, 0, "HOLD"},
    {TYPE_CHORUS, S, 718, 88, 39, 0, 0, kNone, kChorus, "TYPE"},
    {SYNC_DELAI, S, 950, 81, 40, 0, 0, kNone, kDelay, "SYNC"},
    {FORMANT_LFO_ON, S, 353, 125, 58, 0, 0, kNone, 0, nullptr},
    {kNone, ControlKind::Lamp, 560, 266, 17, 0, 0, kNone, 0, "PEAK"},
    {ARP_MODE, L, 644, 87, 0, 0, 0, kNone, 0, "MODE"},
    {ARP_OCTAVE, L, 668, 87, 0, 0, 0, kNone, 0, "OCT"},
    {ARP_REPEAT, L, 695, 87, 0, 0, 0, kNone, 0, "REP"},
    {source(0), C, 404, 30, 0, 54, 10, kNone, 0, nullptr},
    {destination(0), C, 486, 30, 1, 54, 10, kNone, 0, nullptr},
    {source(1), C, 404, 57, 0, 54, 10, kNone, 0, nullptr},
    {destination(1), C, 486, 57, 1, 54, 10, kNone, 0, nullptr},
    {source(2), C, 546, 30, 0, 54, 10, kNone, 0, nullptr},
    {destination(2), C, 629, 30, 1, 54, 10, kNone, 0, nullptr},
    {source(3), C, 546, 57, 0, 54, 10, kNone, 0, nullptr},
    {destination(3), C, 629, 57, 1, 54, 10, kNone, 0, nullptr},
    {source(4), C, 689, 30, 0, 54, 10, kNone, 0, nullptr},
    {destination(4), C, 772, 30, 1, 54, 10, kNone, 0, nullptr},
    {source(5), C, 689, 57, 0, 54, 10, kNone, 0, nullptr},
    {destination(5), C, 772, 57, 1, 54, 10, kNone, 0, nullptr},
    {source(6), C, 833, 30, 0, 54, 10, kNone, 0, nullptr},
    {destination(6), C, 915, 30, 1, 54, 10, kNone, 0, nullptr},
    {source(7), C, 833, 57, 0, 54, 10, kNone, 0, nullptr},
    {destination(7), C, 915, 57, 1, 54, 10, kNone, 0, nullptr},
    {kNone, ControlKind::FoldButton, 10, 164, -1, 997, 48, kNone, 0, nullptr},
    {kNone, ControlKind::CurveView, 131, 14, -1, 136, 97, kNone, 0, nullptr},
    {kNone, T, 46, 17, 14, 0, 0, kNone, 0, "1"},
    {kNone, T, 46, 47, 15, 0, 0, kNone, 0, "2"},
    {kNone, T, 45, 77, 16, 0, 0, kNone, 0, "3"},
    {kNone, T, 45, 108, 17, 0, 0, kNone, 0, "4"},
    {curve(COURBE1_DEST, 0), C, 69, 22, 9, 54, 11, kNone, kMotion, nullptr},
    {curve(COURBE1_DEST, 1), C, 69, 51, 10, 54, 11, kNone, kMotion, nullptr},
    {curve(COURBE1_DEST, 2), C, 68, 81, 11, 54, 11, kNone, kMotion, nullptr},
    {curve(COURBE1_DEST, 3), C, 67, 112, 12, 54, 11, kNone, kMotion, nullptr},
    // Per-track controls, one group per kind, tracks 0-3 in each.
    {curve(COURBE1_QUANT, 0), C, 149, 115, 5, 43, 11, kNone, kMotion, "QUANT"},
    {curve(COURBE1_QUANT, 1), C, 149, 115, 6, 43, 11, kNone, kMotion, "QUANT"},
    {curve(COURBE1_QUANT, 2), C, 149, 115, 7, 43, 11, kNone, kMotion, "QUANT"},
    {curve(COURBE1_QUANT, 3), C, 149, 115, 8, 43, 11, kNone, kMotion, "QUANT"},
    {curve(COURBE1_LOOP, 0), S, 194, 113, 59, 0, 0, kNone, kMotion, "LOOP"},
    {curve(COURBE1_LOOP, 1), S, 194, 113, 60, 0, 0, kNone, kMotion, "LOOP"},
    {curve(COURBE1_LOOP, 2), S, 194, 113, 61, 0, 0, kNone, kMotion, "LOOP"},
    {curve(COURBE1_LOOP, 3), S, 194, 113, 62, 0, 0, kNone, kMotion, "LOOP"},
    {curve(COURBE1_AMOUNT, 0), K, 135, 113, 78, 0, 0, kNone, kMotion, "AMT"},
    {curve(COURBE1_AMOUNT, 1), K, 135, 113, 79, 0, 0, kNone, kMotion, "AMT"},
    {curve(COURBE1_AMOUNT, 2), K, 135, 113, 80, 0, 0, kNone, kMotion, "AMT"},
    {curve(COURBE1_AMOUNT, 3), K, 135, 113, 81, 0, 0, kNone, kMotion, "AMT"},
    {curve(COURBE1_SPEED, 0), K, 240, 113, 78, 0, 0, kNone, kMotion, "SPEED"},
    {curve(COURBE1_SPEED, 1), K, 240, 113, 79, 0, 0, kNone, kMotion, "SPEED"},
    {curve(COURBE1_SPEED, 2), K, 240, 113, 80, 0, 0, kNone, kMotion, "SPEED"},
    {curve(COURBE1_SPEED, 3), K, 240, 113, 81, 0, 0, kNone, kMotion, "SPEED"},
};

} // namespace tarn
