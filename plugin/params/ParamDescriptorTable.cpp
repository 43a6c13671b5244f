/*
 * Holds the plugin's parameter catalogue: a constexpr row table keyed by parameter number,
 * compile-time checks that tie it to the PresetRecord layout and the named ids, and the sound-map
 * weights for parameters and matrix routes. At run time each ParamDescriptorTable points at shared
 * Tables; build() can switch it to one lazily built instance, and ownTables() copies before any
 * change so other holders keep theirs. Lookups go through find() on the key-ordered rows, while
 * value access is delegated to ParamDescriptor's offset arithmetic. The feature, count and label
 * methods walk the same weighted rows and routes, so their outputs line up entry for entry.
 */
#include "plugin/params/ParamDescriptorTable.h"

#include "plugin/params/ParamId.h"
#include "plugin/params/PresetRecord.h"
#include "plugin/params/PseudoParamId.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace tarn {

namespace {

// Bits packed into ParamRow::flags; toDescriptor unpacks each one into its own 0/1 byte field of
// ParamDescriptor.
enum RowFlag : uint8_t
{
    kLearn = 1 << 0, // learnable
    kCont = 1 << 1,  // continuous
    kEnc = 1 << 2,   // encodedInText
    kCurve = 1 << 3, // isCurve
};

// Compile-time form of one parameter, kept constexpr so the static_asserts below can inspect it
// and isLearnableKey can search it without any table being built.
struct ParamRow
{
    int16_t key;
    const char* idString;
    const char* displayName;
    const char* hostName;
    int32_t recordOffset; // -1: matrix cell or curve
    int16_t slot;         // matrix slot, curve number, or -1
    // Byte offset inside one MatrixSlot for the matrix rows (0, 4 or 8 in the table), -1 for every
    // other row.
    int32_t cellOffset;
    // Largest value of a stepped parameter; the matrix outputs use 35 and the inputs 15, the last
    // MatrixDestination and MatrixSource values.
    float stepCount;
    // Copied into the descriptor by applyWeights; only a weight above kWeightThreshold makes the
    // parameter produce a sound-map feature.
    float weight;
    unsigned flags;
};

// key, identifier, display name, host name, offset, slot, cell, steps, weight, flags
constexpr ParamRow kParamRows[] = {
    // clang-format off
    {0,   "VOLUME",                   "General Level",          "Volume",      444,  -1, -1, 1,  0,          kLearn | kCont},
    {1,   "PORTAMENTO",               "Glide",                  "Glide",       448,  -1, -1, 1,  6,          kLearn | kCont},
    {2,   "TUNE",                     "Tune",                   "Tune",        452,  -1, -1, 1,  0,          kLearn | kCont},
    {3,   "DETUNE_VOIES",             "Voices/Osc detune",      "VoicTune",    456,  -1, -1, 1,  2,          kLearn | kCont},
    {4,   "SPEED_CHORUS",             "Chorus Speed",           "SpeCho",      476,  -1, -1, 1,  2,          kLearn | kCont},
    {5,   "DEPTH_CHORUS",             "Chorus Depth",           "DepCho",      480,  -1, -1, 1,  2,          kLearn | kCont},
    {6,   "DRY_WET_CHORUS",           "Chorus Dry/Wet",         "DrWeCho",     484,  -1, -1, 1,  2,          kLearn | kCont},
    {7,   "SPEED_DELAI_LEFT",         "Delay Time Left",        "SpeDelL",     496,  -1, -1, 1,  2,          kLearn | kCont},
    {8,   "DEPTH_DELAI_LEFT",         "Delay FeedBack Left",    "DepDelL",     500,  -1, -1, 1,  2,          kLearn | kCont},
    {9,   "SPEED_DELAI_RIGHT",        "Delay Time Right",       "SpeDelR",     504,  -1, -1, 1,  2,          kLearn | kCont},
    {10,  "DEPTH_DELAI_RIGHT",        "Delay FeedBack Right",   "DepDelR",     508,  -1, -1, 1,  2,          kLearn | kCont},
    {11,  "DRY_WET_DELAI",            "Delay Wet",              "DryWeDel",    512,  -1, -1, 1,  2,          kLearn | kCont},
    {12,  "PITCH_WHEEL_CONTROL",      "Pitch Bend Wheel",       "Bend",        524,  -1, -1, 1,  0,          kCont},
    {13,  "MODULATION_WHEEL_CONTROL", "Modulation Wheel",       "Mod",         528,  -1, -1, 1,  0,          kCont},
    {14,  "FOOT_WHEEL_CONTROL",       "Expression Pedal",       "exp",         532,  -1, -1, 1,  0,          kCont},
    {15,  "MIXE_MODULATION",          "Mix Modulation",         "defMixModul", 124,  -1, -1, 1,  6,          kLearn | kCont},
    {16,  "FINE_OSC2",                "Fine Osc2",              "defTuneOsc2", 128,  -1, -1, 1,  10,         kLearn},
    {17,  "FINE_OSC3",                "Fine Osc3",              "defTuneOsc3", 132,  -1, -1, 1,  10,         kLearn},
    {18,  "LEVEL_OSC1",               "Level Osc1",             "defVolOsc1",  136,  -1, -1, 1,  10,         kLearn | kCont},
    {19,  "LEVEL_OSC2",               "Level Osc2",             "defVolOsc2",  140,  -1, -1, 1,  10,         kLearn | kCont},
    {20,  "LEVEL_OSC3",               "Level Osc3",             "defVolOsc3",  144,  -1, -1, 1,  10,         kLearn | kCont},
    {21,  "WIDTH_OSC1",               "Width Osc1",             "defWidtOsc1", 24,   -1, -1, 1,  10,         kLearn | kCont},
    {22,  "WIDTH_OSC2",               "Width Osc2",             "defWidtOsc2", 28,   -1, -1, 1,  10,         kLearn | kCont},
    {23,  "WIDTH_OSC3",               "Width Osc3",             "defWidtOsc3", 32,   -1, -1, 1,  10,         kLearn | kCont},
    {24,  "LEVEL_NOISE",              "Level Noise",            "defVolNoise", 148,  -1, -1, 1,  10,         kLearn | kCont},
    {25,  "LEVEL_EXT",                "Level Ext",              "defVolExt",   152,  -1, -1, 1,  2,          kLearn | kCont},
    {26,  "CUT_OFF",                  "CutOff",                 "defCutOff",   156,  -1, -1, 1,  10,         kLearn | kCont},
    {27,  "EMPHASIS",                 "Emphasis",               "defEmphasis", 160,  -1, -1, 1,  10,         kLearn | kCont},
    {28,  "AMOUNT",                   "Amount",                 "defAmount",   164,  -1, -1, 1,  10,         kLearn | kCont},
    {29,  "TEMPS_ATTAQUE_VCF",        "VCF Attack",             "defAttVcf",   168,  -1, -1, 1,  10,         kLearn | kCont},
    {30,  "TEMPS_DECAY_VCF",          "VCF Decay",              "defDecVcf",   172,  -1, -1, 1,  6,          kLearn | kCont},
    {31,  "LEVEL_SUSTAIN_VCF",        "VCF Sustain",            "defSustVcf",  176,  -1, -1, 1,  6,          kLearn | kCont},
    {32,  "TEMPS_ATTAQUE_VCA",        "VCA Attack",             "defAttVca",   180,  -1, -1, 1,  10,         kLearn | kCont},
    {33,  "TEMPS_DECAY_VCA",          "VCA Decay",              "defDecVca",   184,  -1, -1, 1,  6,          kLearn | kCont},
    {34,  "LEVEL_SUSTAIN_VCA",        "VCA Sustain",            "defSustVca",  188,  -1, -1, 1,  6,          kLearn | kCont},
    {35,  "LFO_RATE",                 "Lfo Rate",               "defLfoRate",  432,  -1, -1, 1,  6,          kLearn | kCont},
    {36,  "MODULATION01_AMOUNT",      "Amount Mod0",            "defMod1Am",   -1,   0,  8,  1,  0,          kLearn | kCont},
    {37,  "MODULATION02_AMOUNT",      "Amount Mod1",            "defMod2Am",   -1,   1,  8,  1,  0,          kLearn | kCont},
    {38,  "MODULATION03_AMOUNT",      "Amount Mod2",            "defMod3Am",   -1,   2,  8,  1,  0,          kLearn | kCont},
    {39,  "MODULATION04_AMOUNT",      "Amount Mod3",            "defMod4Am",   -1,   3,  8,  1,  0,          kLearn | kCont},
    {40,  "MODULATION05_AMOUNT",      "Amount Mod4",            "defMod5Am",   -1,   4,  8,  1,  0,          kLearn | kCont},
    {41,  "MODULATION06_AMOUNT",      "Amount Mod5",            "defMod6Am",   -1,   5,  8,  1,  0,          kLearn | kCont},
    {42,  "MODULATION07_AMOUNT",      "Amount Mod6",            "defMod7Am",   -1,   6,  8,  1,  0,          kLearn | kCont | kEnc},
    {43,  "MODULATION08_AMOUNT",      "Amount Mod7",            "defMod8Am",   -1,   7,  8,  1,  0,          kLearn | kCont | kEnc},
    {44,  "FORMANT_LISTENER_X",       "Vocal Filter X",         "vocFltrX",    756,  -1, -1, 1,  0,          kLearn | kCont | kEnc},
    {45,  "FORMANT_LISTENER_Y",       "Vocal Filter Y",         "vocFltrY",    760,  -1, -1, 1,  0,          kLearn | kCont | kEnc},
    {46,  "FORMANT_DRY_WET",          "Vocal Filter Dry/wet",   "VocDW",       748,  -1, -1, 1,  0,          kLearn | kCont | kEnc},
    {47,  "FORMANT_Q",                "Vocal Filter resonance", "VocQ",        752,  -1, -1, 1,  0,          kLearn | kCont | kEnc},
    {100, "ON_GLIDE",                 "Glide On",               nullptr,       460,  -1, -1, 1,  0,          kLearn | kCont},
    {101, "ON_RELEASE",               "Release On",             nullptr,       464,  -1, -1, 1,  0,          kLearn | kCont},
    {102, "PEDAL_GLIDE",              "Pedal Glide",            nullptr,       468,  -1, -1, 1,  0,          kCont},
    {103, "PEDAL_RELEASE",            "Pedal Release",          nullptr,       472,  -1, -1, 1,  0,          kCont},
    {104, "ON_A440",                  "",                       nullptr,       588,  -1, -1, 1,  0,          kCont},
    {105, "ARP_MODE",                 "Arpegiator Mode",        nullptr,       536,  -1, -1, 1,  6,          kLearn | kCont},
    {106, "ARP_SPEED",                "Arpegiator Speed",       nullptr,       540,  -1, -1, 1,  2,          kLearn | kCont},
    {107, "ARP_SYNC",                 "Arpegiator Sync",        nullptr,       544,  -1, -1, 1,  2,          kLearn | kCont},
    {108, "ARP_HOLD",                 "Arpegiator Hold",        nullptr,       548,  -1, -1, 1,  2,          kLearn | kCont},
    {109, "ARP_OCTAVE",               "Arpegiator Octave ",     nullptr,       552,  -1, -1, 1,  6,          kLearn | kCont},
    {110, "ARP_PLAY",                 "Arpegiator Play",        nullptr,       556,  -1, -1, 1,  10,         kLearn | kCont},
    {111, "ARP_REPEAT",               "Arpegiator Repeat",      nullptr,       560,  -1, -1, 1,  2,          kLearn | kCont},
    {113, "ON_CHORUS",                "Chorus On",              nullptr,       488,  -1, -1, 1,  2,          kLearn | kCont},
    {114, "TYPE_CHORUS",              "Chorus Type",            nullptr,       492,  -1, -1, 1,  2,          kCont},
    {115, "ON_DELAI",                 "Delay On",               nullptr,       516,  -1, -1, 1,  2,          kLearn | kCont},
    {116, "SYNC_DELAI",               "Delay Sync",             nullptr,       520,  -1, -1, 1,  2,          kLearn | kCont},
    {117, "PITCH_BEND_COARSE",        "PitchBend Coarse ",      nullptr,       568,  -1, -1, 1,  0,          kCont},
    {118, "PITCH_BEND_ACTIF",         nullptr,                  nullptr,       572,  -1, -1, 1,  0,          kCont},
    {119, "TRAPPE_MODUL",             nullptr,                  nullptr,       564,  -1, -1, 1,  0,          kCont},
    {120, nullptr,                    nullptr,                  nullptr,       576,  -1, -1, 1,  0,          kCont},
    {121, nullptr,                    nullptr,                  nullptr,       580,  -1, -1, 1,  0,          kCont},
    {122, nullptr,                    nullptr,                  nullptr,       584,  -1, -1, 1,  0,          kCont},
    {123, "RANGE_OSC1",               "Range Osc1",             nullptr,       0,    -1, -1, 1,  10,         kLearn | kCont},
    {124, "RANGE_OSC2",               "Range Osc2",             nullptr,       4,    -1, -1, 1,  10,         kLearn | kCont},
    {125, "RANGE_OSC3",               "Range Osc3",             nullptr,       8,    -1, -1, 1,  10,         kLearn | kCont},
    {126, "WAVE_OSC1",                "Wave Osc1",              nullptr,       12,   -1, -1, 1,  10,         kLearn | kCont},
    {127, "WAVE_OSC2",                "Wave Osc2",              nullptr,       16,   -1, -1, 1,  10,         kLearn | kCont},
    {128, "WAVE_OSC3",                "Wave Osc3",              nullptr,       20,   -1, -1, 1,  10,         kLearn | kCont},
    {129, "ACCORD_OSC2",              "Coarse Osc2",            nullptr,       36,   -1, -1, 1,  10,         kLearn},
    {130, "ACCORD_OSC3",              "Coarse Osc3",            nullptr,       40,   -1, -1, 1,  10,         kLearn},
    {131, "KEYB_OSC3",                "Osc3 Keyb. Ctrl.",       nullptr,       44,   -1, -1, 1,  6,          kLearn | kCont},
    {132, "MODUL_OSC",                "Osc. Modulation",        nullptr,       48,   -1, -1, 1,  6,          kLearn | kCont},
    {133, "SYNCHRO_OSC1",             "Sync. Osc1=>Osc2",       nullptr,       52,   -1, -1, 1,  6,          kLearn | kCont},
    {134, "ON_OSC1",                  "Osc1 On",                nullptr,       56,   -1, -1, 1,  0,          kLearn | kCont},
    {135, "ON_OSC2",                  "Osc2 On",                nullptr,       60,   -1, -1, 1,  0,          kLearn | kCont},
    {136, "ON_OSC3",                  "Osc3 On",                nullptr,       64,   -1, -1, 1,  0,          kLearn | kCont},
    {137, "ON_NOISE",                 "Noise On",               nullptr,       68,   -1, -1, 1,  0,          kLearn | kCont},
    {138, "ON_EXT",                   "Ext. On",                nullptr,       72,   -1, -1, 1,  0,          kLearn | kCont},
    {139, "ON_ROSE",                  "Pink Noise",             nullptr,       76,   -1, -1, 1,  0,          kLearn | kCont},
    {140, "MODUL_FILTRE",             "Filter Modulation",      nullptr,       80,   -1, -1, 1,  6,          kLearn | kCont},
    {141, "KEYB_FOLLOW1_ON",          "Keyb. Follow1",          nullptr,       84,   -1, -1, 1,  6,          kLearn | kCont},
    {142, "KEYB_FOLLOW2_ON",          "Keyb. Follow2",          nullptr,       88,   -1, -1, 1,  6,          kLearn | kCont},
    {143, "MODE_ZONE",                "",                       nullptr,       92,   -1, -1, 2,  0,          kCont},
    {144, "MODE_LEGATO",              "Legato On",              nullptr,       100,  -1, -1, 1,  6,          kLearn | kCont},
    {145, "POLY_ON",                  "Poly On",                nullptr,       104,  -1, -1, 1,  0,          kLearn | kCont},
    {146, "UNISSON_ON",               "Unison On",              nullptr,       108,  -1, -1, 1,  6,          kLearn | kCont},
    {147, "NBR_VOIES",                "",                       nullptr,       112,  -1, -1, 9,  0.6666667f, kCont},
    {148, "CANAL_MIDI",               "",                       nullptr,       96,   -1, -1, 0,  0,          kCont},
    {149, "SOFT_DIST",                "Soft Clipping",          nullptr,       116,  -1, -1, 1,  6,          kLearn | kCont},
    {150, "LFO_WAVE",                 "Wave Lfo",               nullptr,       436,  -1, -1, 1,  6,          kLearn | kCont},
    {151, "LFO_SYNC",                 "Lfo Sync",               nullptr,       440,  -1, -1, 1,  0,          kLearn | kCont},
    {152, "KEYB_OSC2",                "Osc2 Keyb. Ctrl.",       nullptr,       740,  -1, -1, 1,  6,          kLearn | kCont | kEnc},
    {153, "FORMANT_A_X",              "Vocal Filter 'A' X",     nullptr,       764,  -1, -1, 1,  0,          kLearn | kCont},
    {154, "FORMANT_A_Y",              "Vocal Filter 'A' Y",     nullptr,       768,  -1, -1, 1,  0,          kLearn | kCont},
    {155, "FORMANT_E_X",              "Vocal Filter 'E' X",     nullptr,       772,  -1, -1, 1,  0,          kLearn | kCont},
    {156, "FORMANT_E_Y",              "Vocal Filter 'E' Y",     nullptr,       776,  -1, -1, 1,  0,          kLearn | kCont},
    {157, "FORMANT_I_X",              "Vocal Filter 'I' X",     nullptr,       780,  -1, -1, 1,  0,          kLearn | kCont},
    {158, "FORMANT_I_Y",              "Vocal Filter 'I' Y",     nullptr,       784,  -1, -1, 1,  0,          kLearn | kCont},
    {159, "FORMANT_O_X",              "Vocal Filter 'O' X",     nullptr,       788,  -1, -1, 1,  0,          kLearn | kCont},
    {160, "FORMANT_O_Y",              "Vocal Filter 'O' Y",     nullptr,       792,  -1, -1, 1,  0,          kLearn | kCont},
    {161, "FORMANT_U_X",              "Vocal Filter 'U' X",     nullptr,       796,  -1, -1, 1,  0,          kLearn | kCont},
    {162, "FORMANT_U_Y",              "Vocal Filter 'U' Y",     nullptr,       800,  -1, -1, 1,  0,          kLearn | kCont},
    {163, "FORMANT_LFO_RATE",         "Vocal Filter Lfo Rate",  nullptr,       808,  -1, -1, 1,  0,          kLearn | kCont | kEnc},
    {164, "FORMANT_LFO_ON",           "Vocal Filter Lfo On",    nullptr,       812,  -1, -1, 1,  0,          kLearn | kCont},
    {165, "LFO_WAVE_EXT",             "Wave Lfo",               nullptr,       7184, -1, -1, 1,  6,          kLearn | kCont},
    {166, "ON_FORMANT_FILTER",        nullptr,                  nullptr,       804,  -1, -1, 1,  0,          kCont},
    {167, "ON_MOTION_RECORDER",       nullptr,                  nullptr,       816,  -1, -1, 1,  0,          kCont},
    {168, "MODULATION01_OUTPUT",      nullptr,                  nullptr,       -1,   0,  0,  35, 0,          kCont},
    {169, "MODULATION01_INPUT",       nullptr,                  nullptr,       -1,   0,  4,  15, 0,          kCont},
    {170, "MODULATION02_OUTPUT",      nullptr,                  nullptr,       -1,   1,  0,  35, 0,          kCont},
    {171, "MODULATION02_INPUT",       nullptr,                  nullptr,       -1,   1,  4,  15, 0,          kCont},
    {172, "MODULATION03_OUTPUT",      nullptr,                  nullptr,       -1,   2,  0,  35, 0,          kCont},
    {173, "MODULATION03_INPUT",       nullptr,                  nullptr,       -1,   2,  4,  15, 0,          kCont},
    {174, "MODULATION04_OUTPUT",      nullptr,                  nullptr,       -1,   3,  0,  35, 0,          kCont},
    {175, "MODULATION04_INPUT",       nullptr,                  nullptr,       -1,   3,  4,  15, 0,          kCont},
    {176, "MODULATION05_OUTPUT",      nullptr,                  nullptr,       -1,   4,  0,  35, 0,          kCont},
    {177, "MODULATION05_INPUT",       nullptr,                  nullptr,       -1,   4,  4,  15, 0,          kCont},
    {178, "MODULATION06_OUTPUT",      nullptr,                  nullptr,       -1,   5,  0,  35, 0,          kCont},
    {179, "MODULATION06_INPUT",       nullptr,                  nullptr,       -1,   5,  4,  15, 0,          kCont},
    {180, "MODULATION07_OUTPUT",      nullptr,                  nullptr,       -1,   6,  0,  35, 0,          kCont | kEnc},
    {181, "MODULATION07_INPUT",       nullptr,                  nullptr,       -1,   6,  4,  15, 0,          kCont | kEnc},
    {182, "MODULATION08_OUTPUT",      nullptr,                  nullptr,       -1,   7,  0,  35, 0,          kCont | kEnc},
    {183, "MODULATION08_INPUT",       nullptr,                  nullptr,       -1,   7,  4,  15, 0,          kCont | kEnc},
    {187, "COURBE1_RECORDER",         nullptr,                  nullptr,       -1,   1,  -1, 1,  0,          kCont | kCurve},
    {188, "COURBE1_DEST",             nullptr,                  nullptr,       2356, -1, -1, 1,  0,          kCont | kEnc},
    {189, "COURBE1_START",            nullptr,                  nullptr,       2360, -1, -1, 1,  0,          kCont | kEnc},
    {190, "COURBE1_STOP",             nullptr,                  nullptr,       2364, -1, -1, 1,  0,          kCont | kEnc},
    {191, nullptr,                    nullptr,                  nullptr,       2368, -1, -1, 1,  0,          kCont},
    {192, nullptr,                    nullptr,                  nullptr,       2372, -1, -1, 1,  0,          kCont},
    {193, "COURBE1_LOOP",             nullptr,                  nullptr,       2376, -1, -1, 1,  0,          kCont},
    {194, "COURBE1_QUANT",            nullptr,                  nullptr,       2380, -1, -1, 1,  0,          kCont},
    {195, "COURBE1_SPEED",            "Read Speed Ratio #1",    nullptr,       2384, -1, -1, 1,  0,          kLearn | kCont},
    {196, "COURBE1_READ",             nullptr,                  nullptr,       2388, -1, -1, 1,  0,          kCont},
    {197, nullptr,                    nullptr,                  nullptr,       2392, -1, -1, 1,  0,          kCont},
    {198, "COURBE1_AMOUNT",           "Modulation Amount #1",   nullptr,       2396, -1, -1, 1,  0,          kLearn | kCont},
    {199, "COURBE2_RECORDER",         nullptr,                  nullptr,       -1,   2,  -1, 1,  0,          kCont | kCurve},
    {200, "COURBE2_DEST",             nullptr,                  nullptr,       3936, -1, -1, 1,  0,          kCont | kEnc},
    {201, "COURBE2_START",            nullptr,                  nullptr,       3940, -1, -1, 1,  0,          kCont | kEnc},
    {202, "COURBE2_STOP",             nullptr,                  nullptr,       3944, -1, -1, 1,  0,          kCont | kEnc},
    {203, nullptr,                    nullptr,                  nullptr,       3948, -1, -1, 1,  0,          kCont},
    {204, nullptr,                    nullptr,                  nullptr,       3952, -1, -1, 1,  0,          kCont},
    {205, "COURBE2_LOOP",             nullptr,                  nullptr,       3956, -1, -1, 1,  0,          kCont},
    {206, "COURBE2_QUANT",            nullptr,                  nullptr,       3960, -1, -1, 1,  0,          kCont},
    {207, "COURBE2_SPEED",            "Read Speed Ratio #2",    nullptr,       3964, -1, -1, 1,  0,          kLearn | kCont},
    {208, "COURBE2_READ",             nullptr,                  nullptr,       3968, -1, -1, 1,  0,          kCont},
    {209, nullptr,                    nullptr,                  nullptr,       3972, -1, -1, 1,  0,          kCont},
    {210, "COURBE2_AMOUNT",           "Modulation Amount #2",   nullptr,       3976, -1, -1, 1,  0,          kLearn | kCont},
    {211, "COURBE3_RECORDER",         nullptr,                  nullptr,       -1,   3,  -1, 1,  0,          kCont | kCurve},
    {212, "COURBE3_DEST",             nullptr,                  nullptr,       5516, -1, -1, 1,  0,          kCont | kEnc},
    {213, "COURBE3_START",            nullptr,                  nullptr,       5520, -1, -1, 1,  0,          kCont | kEnc},
    {214, "COURBE3_STOP",             nullptr,                  nullptr,       5524, -1, -1, 1,  0,          kCont | kEnc},
    {215, nullptr,                    nullptr,                  nullptr,       5528, -1, -1, 1,  0,          kCont},
    {216, nullptr,                    nullptr,                  nullptr,       5532, -1, -1, 1,  0,          kCont},
    {217, "COURBE3_LOOP",             nullptr,                  nullptr,       5536, -1, -1, 1,  0,          kCont},
    {218, "COURBE3_QUANT",            nullptr,                  nullptr,       5540, -1, -1, 1,  0,          kCont},
    {219, "COURBE3_SPEED",            "Read Speed Ratio #3",    nullptr,       5544, -1, -1, 1,  0,          kLearn | kCont},
    {220, "COURBE3_READ",             nullptr,                  nullptr,       5548, -1, -1, 1,  0,          kCont},
    {221, nullptr,                    nullptr,                  nullptr,       5552, -1, -1, 1,  0,          kCont},
    {222, "COURBE3_AMOUNT",           "Modulation Amount #3",   nullptr,       5556, -1, -1, 1,  0,          kLearn | kCont},
    {223, "COURBE4_RECORDER",         nullptr,                  nullptr,       -1,   4,  -1, 1,  0,          kCont | kCurve},
    {224, "COURBE4_DEST",             nullptr,                  nullptr,       7096, -1, -1, 1,  0,          kCont | kEnc},
    {225, "COURBE4_START",            nullptr,                  nullptr,       7100, -1, -1, 1,  0,          kCont | kEnc},
    {226, "COURBE4_STOP",             nullptr,                  nullptr,       7104, -1, -1, 1,  0,          kCont | kEnc},
    {227, nullptr,                    nullptr,                  nullptr,       7108, -1, -1, 1,  0,          kCont},
    {228, nullptr,                    nullptr,                  nullptr,       7112, -1, -1, 1,  0,          kCont},
    {229, "COURBE4_LOOP",             nullptr,                  nullptr,       7116, -1, -1, 1,  0,          kCont},
    {230, "COURBE4_QUANT",            nullptr,                  nullptr,       7120, -1, -1, 1,  0,          kCont},
    {231, "COURBE4_SPEED",            "Read Speed Ratio",       nullptr,       7124, -1, -1, 1,  0,          kLearn | kCont},
    {232, "COURBE4_READ",             nullptr,                  nullptr,       7128, -1, -1, 1,  0,          kCont},
    {233, nullptr,                    nullptr,                  nullptr,       7132, -1, -1, 1,  0,          kCont},
    {234, "COURBE4_AMOUNT",           "Modulation Amount",      nullptr,       7136, -1, -1, 1,  0,          kLearn | kCont},
    // clang-format on
};

// ---- The named ids (ParamId.h) checked against the table. ----

constexpr const ParamRow* rowOf(int key)
{
    // Linear scan so it can run in constant expressions; it returns null for keys without a row,
    // such as 112 or 184 to 186.
    for (const ParamRow& row : kParamRows)
        if (row.key == key)
            return &row;
    return nullptr;
}

// True when `id` reads prefix, then `number` when it is 1-9, then suffix.
constexpr bool spells(const char* id, const char* prefix, int number = 0, const char* suffix = "")
{
    // A row without an identifier never matches, not even an empty prefix.
    if (id == nullptr)
        return false;
    // The loop stops at the first differing character, the id's terminator included, so a shorter
    // id is never read past its end.
    for (; *prefix != '\0'; ++prefix, ++id)
        if (*id != *prefix)
            return false;
    // Exactly one digit is compared, so number must be 1-9: spells("COURBE2_LOOP", "COURBE", 2,
    // "_LOOP") checks '2' here, while number 0 skips the digit.
    if (number > 0 && *id++ != static_cast<char>('0' + number))
        return false;
    for (; *suffix != '\0'; ++suffix, ++id)
        if (*id != *suffix)
            return false;
    // The id has to end right after the suffix, so "COURBE1_LOOPX" fails against "_LOOP".
    return *id == '\0';
}

// The key's row has the identifier `name` (none when null) and keeps its value at `offset`.
constexpr bool fieldRow(int key, const char* name, int offset)
{
    const ParamRow* row = rowOf(key);
    // With name null the row must lack an identifier; otherwise the identifier must spell name
    // exactly; in both cases the stored offset must equal offset.
    return row != nullptr && (name == nullptr ? row->idString == nullptr : spells(row->idString, name))
           && row->recordOffset == offset;
}

// A key named after a record field: the row with that identifier, whose value is that field.
#define TARN_FIELD_KEY(name)                                                                                           \
    static_assert(fieldRow(param::name, #name, offsetof(PresetRecord, name)),                                          \
                  #name " is the key of the row " #name " and of the record field " #name)
// Each assertion stops the build if the key constant, the row's identifier or its recordOffset
// drifts from the PresetRecord field of the same name, so moving a field in the record means
// updating its row.
TARN_FIELD_KEY(VOLUME);
TARN_FIELD_KEY(PORTAMENTO);
TARN_FIELD_KEY(TUNE);
TARN_FIELD_KEY(DETUNE_VOIES);
TARN_FIELD_KEY(SPEED_CHORUS);
TARN_FIELD_KEY(DEPTH_CHORUS);
TARN_FIELD_KEY(DRY_WET_CHORUS);
TARN_FIELD_KEY(SPEED_DELAI_LEFT);
TARN_FIELD_KEY(DEPTH_DELAI_LEFT);
TARN_FIELD_KEY(SPEED_DELAI_RIGHT);
TARN_FIELD_KEY(DEPTH_DELAI_RIGHT);
TARN_FIELD_KEY(DRY_WET_DELAI);
TARN_FIELD_KEY(PITCH_WHEEL_CONTROL);
TARN_FIELD_KEY(MODULATION_WHEEL_CONTROL);
TARN_FIELD_KEY(FOOT_WHEEL_CONTROL);
TARN_FIELD_KEY(MIXE_MODULATION);
TARN_FIELD_KEY(FINE_OSC2);
TARN_FIELD_KEY(FINE_OSC3);
TARN_FIELD_KEY(LEVEL_OSC1);
TARN_FIELD_KEY(LEVEL_OSC2);
TARN_FIELD_KEY(LEVEL_OSC3);
TARN_FIELD_KEY(WIDTH_OSC1);
TARN_FIELD_KEY(WIDTH_OSC2);
TARN_FIELD_KEY(WIDTH_OSC3);
TARN_FIELD_KEY(LEVEL_NOISE);
TARN_FIELD_KEY(LEVEL_EXT);
TARN_FIELD_KEY(CUT_OFF);
TARN_FIELD_KEY(EMPHASIS);
TARN_FIELD_KEY(AMOUNT);
TARN_FIELD_KEY(TEMPS_ATTAQUE_VCF);
TARN_FIELD_KEY(TEMPS_DECAY_VCF);
TARN_FIELD_KEY(LEVEL_SUSTAIN_VCF);
TARN_FIELD_KEY(TEMPS_ATTAQUE_VCA);
TARN_FIELD_KEY(TEMPS_DECAY_VCA);
TARN_FIELD_KEY(LEVEL_SUSTAIN_VCA);
TARN_FIELD_KEY(LFO_RATE);
TARN_FIELD_KEY(FORMANT_LISTENER_X);
TARN_FIELD_KEY(FORMANT_LISTENER_Y);
TARN_FIELD_KEY(FORMANT_DRY_WET);
TARN_FIELD_KEY(FORMANT_Q);
TARN_FIELD_KEY(ON_GLIDE);
TARN_FIELD_KEY(ON_RELEASE);
TARN_FIELD_KEY(PEDAL_GLIDE);
TARN_FIELD_KEY(PEDAL_RELEASE);
TARN_FIELD_KEY(ON_A440);
TARN_FIELD_KEY(ARP_MODE);
TARN_FIELD_KEY(ARP_SPEED);
TARN_FIELD_KEY(ARP_SYNC);
TARN_FIELD_KEY(ARP_HOLD);
TARN_FIELD_KEY(ARP_OCTAVE);
TARN_FIELD_KEY(ARP_PLAY);
TARN_FIELD_KEY(ARP_REPEAT);
TARN_FIELD_KEY(ON_CHORUS);
TARN_FIELD_KEY(TYPE_CHORUS);
TARN_FIELD_KEY(ON_DELAI);
TARN_FIELD_KEY(SYNC_DELAI);
TARN_FIELD_KEY(PITCH_BEND_COARSE);
TARN_FIELD_KEY(PITCH_BEND_ACTIF);
TARN_FIELD_KEY(TRAPPE_MODUL);
TARN_FIELD_KEY(RANGE_OSC1);
TARN_FIELD_KEY(RANGE_OSC2);
TARN_FIELD_KEY(RANGE_OSC3);
TARN_FIELD_KEY(WAVE_OSC1);
TARN_FIELD_KEY(WAVE_OSC2);
TARN_FIELD_KEY(WAVE_OSC3);
TARN_FIELD_KEY(ACCORD_OSC2);
TARN_FIELD_KEY(ACCORD_OSC3);
TARN_FIELD_KEY(KEYB_OSC3);
TARN_FIELD_KEY(MODUL_OSC);
TARN_FIELD_KEY(SYNCHRO_OSC1);
TARN_FIELD_KEY(ON_OSC1);
TARN_FIELD_KEY(ON_OSC2);
TARN_FIELD_KEY(ON_OSC3);
TARN_FIELD_KEY(ON_NOISE);
TARN_FIELD_KEY(ON_EXT);
TARN_FIELD_KEY(ON_ROSE);
TARN_FIELD_KEY(MODUL_FILTRE);
TARN_FIELD_KEY(KEYB_FOLLOW1_ON);
TARN_FIELD_KEY(KEYB_FOLLOW2_ON);
TARN_FIELD_KEY(MODE_ZONE);
TARN_FIELD_KEY(MODE_LEGATO);
TARN_FIELD_KEY(POLY_ON);
TARN_FIELD_KEY(UNISSON_ON);
TARN_FIELD_KEY(NBR_VOIES);
TARN_FIELD_KEY(CANAL_MIDI);
TARN_FIELD_KEY(SOFT_DIST);
TARN_FIELD_KEY(LFO_WAVE);
TARN_FIELD_KEY(LFO_SYNC);
TARN_FIELD_KEY(KEYB_OSC2);
TARN_FIELD_KEY(FORMANT_A_X);
TARN_FIELD_KEY(FORMANT_A_Y);
TARN_FIELD_KEY(FORMANT_E_X);
TARN_FIELD_KEY(FORMANT_E_Y);
TARN_FIELD_KEY(FORMANT_I_X);
TARN_FIELD_KEY(FORMANT_I_Y);
TARN_FIELD_KEY(FORMANT_O_X);
TARN_FIELD_KEY(FORMANT_O_Y);
TARN_FIELD_KEY(FORMANT_U_X);
TARN_FIELD_KEY(FORMANT_U_Y);
TARN_FIELD_KEY(FORMANT_LFO_RATE);
TARN_FIELD_KEY(FORMANT_LFO_ON);
TARN_FIELD_KEY(LFO_WAVE_EXT);
TARN_FIELD_KEY(ON_FORMANT_FILTER);
TARN_FIELD_KEY(ON_MOTION_RECORDER);
#undef TARN_FIELD_KEY

// The position keys have no identifier.
static_assert(fieldRow(param::BANK_SELECT, nullptr, offsetof(PresetRecord, bankPosition))
                  && fieldRow(param::SUB_BANK_SELECT, nullptr, offsetof(PresetRecord, subBankPosition))
                  && fieldRow(param::PRESET_SELECT, nullptr, offsetof(PresetRecord, presetPosition)),
              "the position keys are the rows of the three position fields");
// FREQ_ECOUT must stay out of kParamRows, so find returns null for it.
static_assert(rowOf(param::FREQ_ECOUT) == nullptr, "the counter line has no row");

// The pseudo-parameters store nothing: the two among the keys have no row,
// and the rows end before the others (rowsAscend).
static_assert(rowOf(param::FORMANT_PAD_BACKGROUND) == nullptr && rowOf(param::FORMANT_PAD_REFRESH) == nullptr,
              "a pseudo-parameter has no row");
// rowsAscend ends the rows at kLastInternal, so every pseudo key from kFirstPseudo on lies past
// the last row and find returns null for it.
static_assert(param::kFirstPseudo > param::kLastInternal, "the other pseudo-parameters follow the last row");

// Matrix slot s: MODULATION0<s+1>_AMOUNT, _OUTPUT and _INPUT, its three cells.
constexpr bool matrixRows()
{
    // For each slot the three key helpers must land on rows whose identifier carries the digit
    // slot + 1, whose slot field is the slot and whose cellOffset is the matching MatrixSlot
    // member; slot 0 is MODULATION01_AMOUNT, _OUTPUT and _INPUT.
    for (int slot = 0; slot < param::kMatrixSlots; ++slot)
    {
        const ParamRow* amount = rowOf(param::matrixAmount(slot));
        const ParamRow* output = rowOf(param::matrixOutput(slot));
        const ParamRow* input = rowOf(param::matrixInput(slot));
        if (amount == nullptr || output == nullptr || input == nullptr)
            return false;
        // The amount row sits on the amount member, the output row on destination and the input
        // row on source; swapping two cellOffsets in the table fails here.
        if (!spells(amount->idString, "MODULATION0", slot + 1, "_AMOUNT") || amount->slot != slot
            || amount->cellOffset != static_cast<int32_t>(offsetof(PresetRecord::MatrixSlot, amount)))
            return false;
        if (!spells(output->idString, "MODULATION0", slot + 1, "_OUTPUT") || output->slot != slot
            || output->cellOffset != static_cast<int32_t>(offsetof(PresetRecord::MatrixSlot, destination)))
            return false;
        if (!spells(input->idString, "MODULATION0", slot + 1, "_INPUT") || input->slot != slot
            || input->cellOffset != static_cast<int32_t>(offsetof(PresetRecord::MatrixSlot, source)))
            return false;
    }
    return true;
}
static_assert(matrixRows(), "matrixAmount, matrixOutput and matrixInput name the matrix rows");

// Motion track k: COURBE<k+1>_<suffix> at curve(k, offset), each keeping its
// value in the track's settings; the spares and the record state have no
// identifier, the recorder row stands for the curve k + 1.
struct CurveKey
{
    param::CurveOffset offset;
    const char* suffix;
    int settingsOffset;
};
// One entry per settings member; curveRows checks each against every track, so a new
// MotionCurveSettings member needs an entry here and a row for each of the tracks.
constexpr CurveKey kCurveKeys[] = {
    {param::COURBE_DEST, "_DEST", offsetof(PresetRecord::MotionCurveSettings, destination)},
    {param::COURBE_START, "_START", offsetof(PresetRecord::MotionCurveSettings, start)},
    {param::COURBE_STOP, "_STOP", offsetof(PresetRecord::MotionCurveSettings, stop)},
    {param::COURBE_SPARE3, nullptr, offsetof(PresetRecord::MotionCurveSettings, spare3)},
    {param::COURBE_SPARE4, nullptr, offsetof(PresetRecord::MotionCurveSettings, spare4)},
    {param::COURBE_LOOP, "_LOOP", offsetof(PresetRecord::MotionCurveSettings, loop)},
    {param::COURBE_QUANT, "_QUANT", offsetof(PresetRecord::MotionCurveSettings, quantize)},
    {param::COURBE_SPEED, "_SPEED", offsetof(PresetRecord::MotionCurveSettings, speed)},
    {param::COURBE_READ, "_READ", offsetof(PresetRecord::MotionCurveSettings, read)},
    {param::COURBE_RECORD_STATE, nullptr, offsetof(PresetRecord::MotionCurveSettings, recordState)},
    {param::COURBE_AMOUNT, "_AMOUNT", offsetof(PresetRecord::MotionCurveSettings, amount)},
};

constexpr bool curveRows()
{
    for (int track = 0; track < param::kCurveTracks; ++track)
    {
        // The recorder row keeps no value; its slot holds the curve number track + 1 and it must
        // carry kCurve so valueOffset returns -1 for it.
        const ParamRow* recorder = rowOf(param::curve(track, param::COURBE_RECORDER));
        if (recorder == nullptr || !spells(recorder->idString, "COURBE", track + 1, "_RECORDER")
            || recorder->slot != track + 1 || (recorder->flags & kCurve) == 0)
            return false;
        // Byte offset of this track's settings in the record; consecutive tracks therefore differ
        // by sizeof(MotionCurve), e.g. COURBE1_DEST at 2356 and COURBE2_DEST at 3936 in the table.
        const int settings = static_cast<int>(offsetof(PresetRecord, curves) + track * sizeof(PresetRecord::MotionCurve)
                                              + offsetof(PresetRecord::MotionCurve, settings));
        for (const CurveKey& key : kCurveKeys)
        {
            const ParamRow* row = rowOf(param::curve(track, key.offset));
            // Each settings row must store its value at the track's settings plus the member's
            // offset inside MotionCurveSettings.
            if (row == nullptr || row->recordOffset != settings + key.settingsOffset)
                return false;
            // Spares and the record state must have no identifier; every other member's row must
            // spell COURBE, the digit track + 1 and the member's suffix.
            if (key.suffix == nullptr ? row->idString != nullptr
                                      : !spells(row->idString, "COURBE", track + 1, key.suffix))
                return false;
        }
    }
    // Ties the last track's amount key to kLastInternal, which rowsAscend requires to be the last
    // row's key, 234 in the table.
    return param::curve(param::kCurveTracks - 1, param::COURBE_AMOUNT) == param::kLastInternal;
}
static_assert(curveRows(), "curve(track, offset) names the motion-curve rows");

constexpr bool rowsAscend()
{
    // Requiring strictly increasing keys both forbids duplicate rows and lets isLearnableKey
    // binary-search the array.
    int previous = -1;
    for (const ParamRow& row : kParamRows)
    {
        if (row.key <= previous)
            return false;
        previous = row.key;
    }
    // The array must end exactly at kLastInternal, so a row added past the curve block fails here.
    return previous == param::kLastInternal;
}
static_assert(rowsAscend(), "one row per key, in ascending order");
// Adding or removing a row means updating this count.
static_assert(sizeof(kParamRows) / sizeof(kParamRows[0]) == 179, "179 parameters");

// Weights must exceed this to count; the tests use >, so 0, tiny weights and NaN are all skipped,
// while NBR_VOIES with 0.6666667 counts.
constexpr float kWeightThreshold = 0.01f;

// MatrixSource values that get a route in the sound map.
constexpr int kRouteSources[] = {0, 1, 2, 8, 9, 11};

// Route weight of each MatrixDestination value 0-33; 0 means no route.
constexpr float kRouteDestinationWeights[] = {
    7, 7, 7, 7, 7, 7, 7, 7, 7, // 0-8: oscillator pitch, width, level
    6, 0, 6, 6,                // 9 noise level, 10 none, 11 cutoff, 12 emphasis
    5, 5, 5, 5, 5, 5, 5, 5,    // 13-20: envelope stages and levels
    0, 7, 0, 7,                // 21 none, 22 mix modulation, 23 none, 24 amplifier level
    5, 5,                      // 25-26: LFO rate and level
    7, 7, 7, 7, 7,             // 27-31: grouped oscillator destinations
    0, 7,                      // 32 off, 33 pan
};

// Route key = source * 1000 + destination, e.g. source 8 to destination 11 is 8011; decoding with
// / and % gives the pair back only while destination stays below 1000.
constexpr int kRouteKeyFactor = 1000;

// Identifier reported by describeParameter for the counter line, which has no row.
constexpr const char* kFreqEcoutId = "PARAM_FREQ_ECOUT";
// describeParameter reports this label for every number, including unknown ones.
constexpr const char* kNoLabel = "None";

// Copies a row field by field and turns each flag bit into a 0/1 byte, e.g. kLearn | kCont | kEnc
// gives learnable 1, continuous 1, encodedInText 1 and isCurve 0.
ParamDescriptor toDescriptor(const ParamRow& row)
{
    ParamDescriptor descriptor;
    descriptor.index = row.key;
    descriptor.idString = row.idString;
    descriptor.displayName = row.displayName;
    descriptor.recordOffset = row.recordOffset;
    descriptor.hostName = row.hostName;
    descriptor.slot = row.slot;
    descriptor.cellOffset = row.cellOffset;
    descriptor.stepCount = row.stepCount;
    descriptor.weight = row.weight;
    descriptor.learnable = (row.flags & kLearn) != 0 ? 1 : 0;
    descriptor.isCurve = (row.flags & kCurve) != 0 ? 1 : 0;
    descriptor.continuous = (row.flags & kCont) != 0 ? 1 : 0;
    descriptor.encodedInText = (row.flags & kEnc) != 0 ? 1 : 0;
    return descriptor;
}

bool sameId(const char* idString, const char* name)
{
    // Null counts as the empty string on both sides, so a null or empty name equals a row with no
    // identifier.
    return std::strcmp(idString == nullptr ? "" : idString, name == nullptr ? "" : name) == 0;
}

} // namespace

ParamDescriptorTable::ParamDescriptorTable()
{
    // Every new table shares one static empty Tables, so find returns null, nextKey(-1) returns -1
    // and the counts are 0 until build() runs.
    static const std::shared_ptr<const Tables> empty = std::make_shared<Tables>();
    tables = empty;
    // Clears the buffer behind getDisplayName so it holds an empty string from the start.
    std::memset(textBuffer, 0, sizeof(textBuffer));
}

const std::shared_ptr<const ParamDescriptorTable::Tables>& ParamDescriptorTable::builtTables()
{
    // Built once on the first call; C++ makes the local static's initialisation thread-safe, and
    // the result is shared by every table that has switched to it and not yet copied it.
    static const std::shared_ptr<const Tables> built = [] {
        auto t = std::make_shared<Tables>();
        // fillRows must run first, because applyWeights writes weights into the rows by key.
        fillRows(*t);
        applyWeights(*t);
        return t;
    }();
    return built;
}

void ParamDescriptorTable::fillRows(Tables& t)
{
    // Sets one descriptor per key from kParamRows; entries already held under other keys stay as
    // they are.
    for (const ParamRow& row : kParamRows)
        t.rows[row.key] = toDescriptor(row);
}

void ParamDescriptorTable::applyWeights(Tables& t)
{
    // Resets every row's weight to its kParamRows value.
    for (const ParamRow& row : kParamRows)
        t.rows[row.key].weight = row.weight;

    // Adds a route for each of the 6 sources and each destination with a positive weight: 30
    // destinations, 180 routes. Routes set by setRouteWeight for other pairs stay; those for these
    // pairs are overwritten.
    for (int source : kRouteSources)
    {
        // destination counts positions in kRouteDestinationWeights, so the position is the
        // MatrixDestination value, e.g. source 9 with position 11 gives key 9011 and weight 6.
        int destination = 0;
        for (float weight : kRouteDestinationWeights)
        {
            if (weight > 0.0f)
                t.routeWeights[source * kRouteKeyFactor + destination] = weight;
            ++destination;
        }
    }
}

ParamDescriptorTable::Tables& ParamDescriptorTable::ownTables()
{
    // Copy-on-write: when ownsTables() is false the pointer is replaced with a private copy of the
    // current tables, so other holders keep seeing the old ones unchanged.
    if (!ownsTables())
        tables = std::make_shared<Tables>(*tables);
    // tables points to const, so the cast is needed to hand out a writable reference.
    return const_cast<Tables&>(*tables); // made here, held by nobody else
}

void ParamDescriptorTable::build()
{
    // When ownsTables() is false the table switches to the shared built tables without copying;
    // otherwise its own copy is refilled in place, which resets the rows and weights but keeps
    // routes added by setRouteWeight.
    if (!ownsTables())
    {
        tables = builtTables();
        return;
    }
    Tables& own = ownTables();
    fillRows(own);
    applyWeights(own);
}

void ParamDescriptorTable::setParameterWeights()
{
    // Comparing pointers avoids copying tables whose weights are already in place.
    if (tables == builtTables())
        return; // the built tables carry them
    // Otherwise the weights go into a private copy made by ownTables.
    applyWeights(ownTables());
}

void ParamDescriptorTable::setRouteWeight(int source, int destination, float weight)
{
    // Always writes into a private copy, so the first call on a table still sharing built tables
    // copies them; a weight at or below kWeightThreshold keeps the route out of the counts,
    // features and labels.
    ownTables().routeWeights[source * kRouteKeyFactor + destination] = weight;
}

const ParamDescriptor* ParamDescriptorTable::find(int key) const
{
    // Checked before narrowing, since without it 65541 would wrap to key 5.
    if (key < INT16_MIN || key > INT16_MAX)
        return nullptr;
    const auto found = tables->rows.find(static_cast<int16_t>(key));
    // The pointer refers into the current tables; after ownTables() or build() replaces them it
    // may dangle, so callers should not keep it across such calls.
    return found == tables->rows.end() ? nullptr : &found->second;
}

float ParamDescriptorTable::getValue(int key, const PresetRecord& record) const
{
    const ParamDescriptor* row = find(key);
    // An unknown key reads as 0.0, and so does a curve row, through ParamDescriptor::getValue.
    return row == nullptr ? 0.0f : row->getValue(record);
}

void ParamDescriptorTable::setValue(int key, float value, PresetRecord& record) const
{
    // Unknown keys and curve rows leave the record untouched.
    if (const ParamDescriptor* row = find(key))
        row->setValue(value, record);
}

bool ParamDescriptorTable::findById(const char* name, ParamDescriptor& row) const
{
    // Linear search in key order, so the lowest matching key wins; a null or empty name matches
    // the first row with no identifier, key 120 in the built tables.
    for (const auto& entry : tables->rows)
    {
        if (sameId(entry.second.idString, name))
        {
            // The row is copied out, so the caller's copy stays valid when the tables later
            // change.
            row = entry.second;
            return true;
        }
    }
    return false;
}

int ParamDescriptorTable::findIndexById(const char* name, int& index) const
{
    ParamDescriptor row;
    // 0 means no row has that identifier; index is left as it was.
    if (!findById(name, row))
        return 0;
    // Curve rows return -1 minus the curve number, -2 to -5 for curves 1 to 4 (COURBE2_RECORDER
    // gives -3), and leave index as it was.
    if (row.isCurve != 0)
        return -1 - row.slot;
    index = row.index;
    // Otherwise index receives the key, and the result tells whether the value is written as four
    // integer lines (-100) or as a plain value (-1).
    return row.encodedInText != 0 ? -100 : -1;
}

void ParamDescriptorTable::storeValueById(const char* name, float value, PresetRecord& record) const
{
    ParamDescriptor row;
    // Unknown identifiers are dropped, and a curve row ignores the value inside setValue.
    if (findById(name, row))
        row.setValue(value, record);
}

int ParamDescriptorTable::describeParameter(int number, bool hostRange, const PresetRecord& record, int counter,
                                            const char*& idText, float& value, const char*& label) const
{
    label = kNoLabel;
    // Host numbers are keys as they stand; internal numbers are offsets from kFirstInternal.
    const int key = hostRange ? number : number + param::kFirstInternal;
    // The counter line is answered before find, so it needs no row and reports the counter
    // argument as its value.
    if (key == kFreqEcoutKey)
    {
        idText = kFreqEcoutId;
        value = static_cast<float>(counter);
        return 0;
    }
    const ParamDescriptor* row = find(key);
    if (row == nullptr)
    {
        // Unknown key: empty idText, value left as the caller passed it, result 0.
        idText = "";
        return 0;
    }
    idText = row->idString == nullptr ? "" : row->idString;
    // For a curve row the value carries the curve number 1-4 and the result is kCurveLength; no
    // curve data is read from the record here.
    if (row->isCurve != 0)
    {
        value = static_cast<float>(row->slot);
        return kCurveLength;
    }
    value = row->getValue(record);
    // Encoded rows return kEncodedResult so the caller writes them in their encoded form; plain
    // rows return 0.
    return row->encodedInText != 0 ? kEncodedResult : 0;
}

// Returns textBuffer, shared by every call on this table: the text changes on the next call, so
// calls on one table must not overlap and callers should copy it before asking again.
const char* ParamDescriptorTable::getDisplayName(int key)
{
    const ParamDescriptor* row = find(key);
    // Unknown keys and rows without a display name both give the empty string; a longer name is
    // cut to the buffer's size.
    if (row == nullptr)
        textBuffer[0] = '\0';
    else
        row->copyDisplayName(textBuffer, sizeof(textBuffer));
    return textBuffer;
}

void ParamDescriptorTable::getHostName(int key, char* text, std::size_t capacity) const
{
    // With no buffer or no room, nothing is written, not even a terminator.
    if (text == nullptr || capacity == 0)
        return;
    const ParamDescriptor* row = find(key);
    if (row == nullptr)
        text[0] = '\0';
    else
        row->copyName(text, capacity);
}

bool ParamDescriptorTable::isLearnable(int key) const
{
    const ParamDescriptor* row = find(key);
    // Reads the current tables, unlike isLearnableKey, which reads kParamRows.
    return row != nullptr && row->learnable != 0;
}

bool ParamDescriptorTable::isLearnableKey(int key) noexcept
{
    // Static and noexcept: a binary search over the constexpr rows, valid because rowsAscend
    // proves the keys strictly ascending; no table's state is consulted.
    const auto* const end = std::end(kParamRows);
    const auto* const row =
        std::lower_bound(std::begin(kParamRows), end, key, [](const ParamRow& r, int k) { return r.key < k; });
    // Keys with no row, such as 112, return false, as do rows without kLearn, such as key 12.
    return row != end && row->key == key && (row->flags & kLearn) != 0;
}

bool ParamDescriptorTable::getDescriptor(int key, ParamDescriptor& row) const
{
    const ParamDescriptor* found = find(key);
    if (found == nullptr)
        return false;
    // Copies the row, unlike find, which returns a pointer into the current tables.
    row = *found;
    return true;
}

int ParamDescriptorTable::nextKey(int key) const
{
    // A negative key starts the walk: the first key, or -1 for empty tables such as those before
    // build().
    if (key < 0)
        return tables->rows.empty() ? -1 : tables->rows.begin()->first;
    // A key without a row ends the walk instead of skipping to the next larger key.
    if (find(key) == nullptr)
        return -1;
    // The next larger key: 111 gives 113 since 112 has no row, and the last key gives -1.
    const auto next = tables->rows.upper_bound(static_cast<int16_t>(key));
    return next == tables->rows.end() ? -1 : next->first;
}

void ParamDescriptorTable::appendParameterFeatures(std::vector<float>& features, const PresetRecord& record) const
{
    // Walks the rows in key order and appends one weight-times-value feature per row above the
    // threshold, e.g. weight 10 and value 0.5 give 5; entries already in the vector are kept.
    for (const auto& entry : tables->rows)
        if (entry.second.weight > kWeightThreshold)
            features.push_back(entry.second.weight * entry.second.getValue(record));
}

void ParamDescriptorTable::appendRouteFeatures(std::vector<float>& features, const PresetRecord& record) const
{
    // Walks routeWeights in the same order as countWeightedRoutes and routeWeightLabels, so
    // feature i matches label i.
    for (const auto& route : tables->routeWeights)
    {
        // Written as !(w > t) so a NaN weight is skipped along with small ones.
        if (!(route.second > kWeightThreshold))
            continue;
        float sum = 0.0f;
        // While TRAPPE_MODUL is below 0.5 every route feature is 0, but one is still pushed for
        // each route so the feature count stays the same.
        if (!(record.TRAPPE_MODUL < 0.5f))
        {
            // The key is decoded and turned into floats to compare with the float cells, e.g. key
            // 8011 gives source 8 and destination 11.
            const float source = static_cast<float>(route.first / kRouteKeyFactor);
            const float destination = static_cast<float>(route.first % kRouteKeyFactor);
            for (int slot = 0; slot < 8; ++slot)
            {
                const PresetRecord::MatrixSlot& cell = record.matrix[slot];
                // The amounts of every slot routing this pair add up, so two slots with 8 to 11 at
                // 0.3 and 0.2 give 0.5.
                if (cell.destination == destination && cell.source == source)
                    sum += cell.amount;
            }
        }
        // Exactly one value per weighted route, even when no slot uses it.
        features.push_back(sum);
    }
}

int ParamDescriptorTable::countWeightedParameters() const
{
    int count = 0;
    // Uses the same test as appendParameterFeatures, so this is the number of values it appends.
    for (const auto& entry : tables->rows)
        if (entry.second.weight > kWeightThreshold)
            ++count;
    return count;
}

int ParamDescriptorTable::countWeightedRoutes() const
{
    int count = 0;
    // Uses the same test as appendRouteFeatures; the built tables give 180.
    for (const auto& route : tables->routeWeights)
        if (route.second > kWeightThreshold)
            ++count;
    return count;
}

std::string ParamDescriptorTable::weightedParameterIdList() const
{
    std::string list;
    for (const auto& entry : tables->rows)
    {
        if (!(entry.second.weight > kWeightThreshold))
            continue;
        if (!list.empty())
            list += ", ";
        list += '"';
        // A weighted row without an identifier is listed as "", keeping positions aligned with the
        // features.
        list += entry.second.idString == nullptr ? "" : entry.second.idString;
        list += '"';
    }
    return list;
}

std::string ParamDescriptorTable::routeWeightLabels() const
{
    std::string list;
    for (const auto& route : tables->routeWeights)
    {
        if (!(route.second > kWeightThreshold))
            continue;
        char label[32];
        // Source and destination as zero-padded numbers in quotes, e.g. key 8011 gives "MX_08_11";
        // snprintf truncates anything past the buffer.
        std::snprintf(
            label, sizeof(label), "\"MX_%02d_%02d\"", route.first / kRouteKeyFactor, route.first % kRouteKeyFactor);
        if (!list.empty())
            list += ", ";
        list += label;
    }
    return list;
}

} // namespace tarn
