/*
 * Turns the modulation matrix's stored choice numbers into engine modulation sources and
 * destinations by indexing two constant tables with the stored value. Each lookup checks the range
 * before indexing. A negative or too-large value therefore returns kOutOfRange instead of reading
 * outside a table, and the "Off" entry in each table yields kOff in place of an engine signal.
 */
#include "plugin/params/MatrixRouteMap.h"

#include "engine/ModDestination.h"
#include "engine/ModSource.h"

namespace tarn {

namespace {

// Local alias so the table entries at source position 12 and destination position 32 can name the
// "Off" answer directly.
constexpr int32_t kOff = MatrixRouteMap::kOff;

// MatrixSource value -> ModSource.
constexpr int32_t kSources[MatrixRouteMap::kSourceCount] = {
    SRC_OSC3,       // 0
    SRC_EG_VCF,     // 1
    SRC_EG_VCA,     // 2
    SRC_PITCH_BEND, // 3
    SRC_MOD_WHEEL,  // 4
    SRC_AFTERTOUCH, // 5
    SRC_FOOT,       // 6
    SRC_VELOCITY,   // 7
    SRC_LFO,        // 8
    SRC_KBD_FOLLOW, // 9
    SRC_EXT_IN,     // 10
    SRC_VCA_OUT,    // 11
    kOff,           // 12 "Off"
    SRC_VOICE_NUM,  // 13
    SRC_SH1,        // 14
    SRC_SH2,        // 15
};

// MatrixDestination value -> ModDestination.
constexpr int32_t kDestinations[MatrixRouteMap::kDestinationCount] = {
    DST_OSC1_FM,         // 0
    DST_OSC1_PWM,        // 1
    DST_OSC1_AM,         // 2
    DST_OSC2_FM,         // 3
    DST_OSC2_PWM,        // 4
    DST_OSC2_AM,         // 5
    DST_OSC3_FM,         // 6
    DST_OSC3_PWM,        // 7
    DST_OSC3_AM,         // 8
    DST_NOISE_AM,        // 9
    DST_EXT_AM,          // 10
    DST_FILTER_CUTOFF,   // 11
    DST_FILTER_EMPHASIS, // 12
    DST_EG_VCF_ATTACK,   // 13
    DST_EG_VCF_DECAY,    // 14
    DST_EG_VCF_SUSTAIN,  // 15
    DST_EG_VCF_LEVEL,    // 16
    DST_EG_VCA_ATTACK,   // 17
    DST_EG_VCA_DECAY,    // 18
    DST_EG_VCA_SUSTAIN,  // 19
    DST_EG_VCA_LEVEL,    // 20
    DST_GLIDE,           // 21
    DST_MIX_MOD,         // 22
    DST_MOD_WHEEL,       // 23
    DST_AMP_AM,          // 24
    DST_LFO_FM,          // 25
    DST_LFO_AM,          // 26
    DST_OSC12_FM,        // 27
    DST_OSC123_FM,       // 28
    DST_OSC12_PWM,       // 29
    DST_OSC123_PWM,      // 30
    DST_OSC12_AM,        // 31
    kOff,                // 32 "Off"
    DST_PAN,             // 33
    DST_FORMANT_X,       // 34
    DST_FORMANT_Y,       // 35
};

} // namespace

int32_t MatrixRouteMap::source(int32_t value)
{
    // The check comes first, so -1 or 16 return kOutOfRange rather than reading before or past
    // kSources; 0 to 15 index the table directly.
    if (value < 0 || value >= kSourceCount)
        return kOutOfRange;
    return kSources[value];
}

int32_t MatrixRouteMap::destination(int32_t value)
{
    // Same rule for destinations: 36 is the first value out of range, and 32 yields kOff from the
    // table.
    if (value < 0 || value >= kDestinationCount)
        return kOutOfRange;
    return kDestinations[value];
}

} // namespace tarn
