// The keys of the synthesizer's parameters, named after the record fields and
// text-preset identifiers they stand for: 0-47 are the host's parameters,
// 100-234 internal ones. Everything else about a key lives in the descriptor
// table, which checks at compile time that each name here is the key of the
// row with that identifier and that record field.
// Threads: constants; any thread.
#pragma once

#include <cstdint>

namespace tarn::param {

enum Id : int32_t
{
    // The host's parameters.
    VOLUME = 0,
    PORTAMENTO = 1,
    TUNE = 2,
    DETUNE_VOIES = 3,
    SPEED_CHORUS = 4,
    DEPTH_CHORUS = 5,
    DRY_WET_CHORUS = 6,
    SPEED_DELAI_LEFT = 7,
    DEPTH_DELAI_LEFT = 8,
    SPEED_DELAI_RIGHT = 9,
    DEPTH_DELAI_RIGHT = 10,
    DRY_WET_DELAI = 11,
    PITCH_WHEEL_CONTROL = 12,
    MODULATION_WHEEL_CONTROL = 13,
    FOOT_WHEEL_CONTROL = 14,
    MIXE_MODULATION = 15,
    FINE_OSC2 = 16,
    FINE_OSC3 = 17,
    LEVEL_OSC1 = 18,
    LEVEL_OSC2 = 19,
    LEVEL_OSC3 = 20,
    WIDTH_OSC1 = 21,
    WIDTH_OSC2 = 22,
    WIDTH_OSC3 = 23,
    LEVEL_NOISE = 24,
    LEVEL_EXT = 25,
    CUT_OFF = 26,
    EMPHASIS = 27,
    AMOUNT = 28,
    TEMPS_ATTAQUE_VCF = 29,
    TEMPS_DECAY_VCF = 30,
    LEVEL_SUSTAIN_VCF = 31,
    TEMPS_ATTAQUE_VCA = 32,
    TEMPS_DECAY_VCA = 33,
    LEVEL_SUSTAIN_VCA = 34,
    LFO_RATE = 35,
    MODULATION01_AMOUNT = 36, // to MODULATION08_AMOUNT = 43: see matrixAmount
    FORMANT_LISTENER_X = 44,
    FORMANT_LISTENER_Y = 45,
    FORMANT_DRY_WET = 46,
    FORMANT_Q = 47,

    // Internal parameters.
    ON_GLIDE = 100,
    ON_RELEASE = 101,
    PEDAL_GLIDE = 102,
    PEDAL_RELEASE = 103,
    ON_A440 = 104,
    ARP_MODE = 105,
    ARP_SPEED = 106,
    ARP_SYNC = 107,
    ARP_HOLD = 108,
    ARP_OCTAVE = 109,
    ARP_PLAY = 110,
    ARP_REPEAT = 111,
    FREQ_ECOUT = 112, // the text presets' counter line; no row, no value
    ON_CHORUS = 113,
    TYPE_CHORUS = 114,
    ON_DELAI = 115,
    SYNC_DELAI = 116,
    PITCH_BEND_COARSE = 117,
    PITCH_BEND_ACTIF = 118,
    TRAPPE_MODUL = 119,
    BANK_SELECT = 120,     // record field bankPosition
    SUB_BANK_SELECT = 121, // subBankPosition
    PRESET_SELECT = 122,   // presetPosition
    RANGE_OSC1 = 123,
    RANGE_OSC2 = 124,
    RANGE_OSC3 = 125,
    WAVE_OSC1 = 126,
    WAVE_OSC2 = 127,
    WAVE_OSC3 = 128,
    ACCORD_OSC2 = 129,
    ACCORD_OSC3 = 130,
    KEYB_OSC3 = 131,
    MODUL_OSC = 132,
    SYNCHRO_OSC1 = 133,
    ON_OSC1 = 134,
    ON_OSC2 = 135,
    ON_OSC3 = 136,
    ON_NOISE = 137,
    ON_EXT = 138,
    ON_ROSE = 139,
    MODUL_FILTRE = 140,
    KEYB_FOLLOW1_ON = 141,
    KEYB_FOLLOW2_ON = 142,
    MODE_ZONE = 143,
    MODE_LEGATO = 144,
    POLY_ON = 145,
    UNISSON_ON = 146,
    NBR_VOIES = 147,
    CANAL_MIDI = 148,
    SOFT_DIST = 149,
    LFO_WAVE = 150,
    LFO_SYNC = 151,
    KEYB_OSC2 = 152,
    FORMANT_A_X = 153,
    FORMANT_A_Y = 154,
    FORMANT_E_X = 155,
    FORMANT_E_Y = 156,
    FORMANT_I_X = 157,
    FORMANT_I_Y = 158,
    FORMANT_O_X = 159,
    FORMANT_O_Y = 160,
    FORMANT_U_X = 161,
    FORMANT_U_Y = 162,
    FORMANT_LFO_RATE = 163,
    FORMANT_LFO_ON = 164,
    LFO_WAVE_EXT = 165,
    ON_FORMANT_FILTER = 166,
    ON_MOTION_RECORDER = 167,
    MODULATION01_OUTPUT = 168, // to MODULATION08_INPUT = 183: see matrixOutput, matrixInput
};

// The host sees keys 0 to kHostCount - 1; the internal keys run from
// kFirstInternal to kLastInternal (with gaps).
constexpr int32_t kHostCount = 48;
constexpr int32_t kFirstInternal = 100;
constexpr int32_t kLastInternal = 234;

// The eight modulation-matrix slots with parameters.
constexpr int32_t kMatrixSlots = 8;
constexpr Id matrixAmount(int32_t slot) { return Id(MODULATION01_AMOUNT + slot); }
constexpr Id matrixOutput(int32_t slot) { return Id(MODULATION01_OUTPUT + 2 * slot); }
constexpr Id matrixInput(int32_t slot) { return Id(MODULATION01_OUTPUT + 1 + 2 * slot); }

// The five vowel points of the formant pad (A, E, I, O, U).
constexpr int32_t kFormantPoints = 5;
constexpr Id formantX(int32_t point) { return Id(FORMANT_A_X + 2 * point); }
constexpr Id formantY(int32_t point) { return Id(FORMANT_A_Y + 2 * point); }

// Each motion track k (0-3) has a block of twelve keys from
// kCurveBase + kCurveStride * k, in this order (COURBE<k+1>_DEST and so on).
enum CurveOffset : int32_t
{
    COURBE_RECORDER = 0, // stands for the whole curve of points
    COURBE_DEST = 1,
    COURBE_START = 2,
    COURBE_STOP = 3,
    COURBE_SPARE3 = 4,
    COURBE_SPARE4 = 5,
    COURBE_LOOP = 6,
    COURBE_QUANT = 7,
    COURBE_SPEED = 8,
    COURBE_READ = 9,
    COURBE_RECORD_STATE = 10,
    COURBE_AMOUNT = 11,
};
constexpr int32_t kCurveTracks = 4;
constexpr int32_t kCurveBase = 187;
constexpr int32_t kCurveStride = 12;
constexpr int32_t curve(int32_t track, CurveOffset offset) { return kCurveBase + kCurveStride * track + offset; }

} // namespace tarn::param
