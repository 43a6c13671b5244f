/*
 * Holds the default sound and the clean-up steps for preset records. initDefaultPreset writes the
 * listed fields, matrix slots, motion curves and name. fixLegacyLfoWave derives LFO_WAVE_EXT for
 * records that lack it. normalizePresetRecord and normalizeSwitches snap switches to their states
 * and tie source switches to their levels. The last two functions copy the program name to and
 * from host buffers. Fields are reached through pointer-to-member tables, so one loop serves each
 * list.
 */
#include "plugin/params/PresetRecord.h"

#include <cstring>

namespace tarn {

namespace {

struct DefaultValue
{
    float PresetRecord::*field;
    float value;
};

// The default sound, field by field in record order.
constexpr DefaultValue kDefaults[] = {
    {&PresetRecord::RANGE_OSC1, 0.5f},
    {&PresetRecord::RANGE_OSC2, 0.5f},
    {&PresetRecord::RANGE_OSC3, 0.5f},
    {&PresetRecord::WAVE_OSC1, 0.5f},
    {&PresetRecord::WAVE_OSC2, 0.5f},
    {&PresetRecord::WAVE_OSC3, 0.5f},
    {&PresetRecord::WIDTH_OSC1, 0.5f},
    {&PresetRecord::WIDTH_OSC2, 0.5f},
    {&PresetRecord::WIDTH_OSC3, 0.5f},
    {&PresetRecord::ACCORD_OSC2, 0.5f},
    {&PresetRecord::ACCORD_OSC3, 0.5f},
    {&PresetRecord::KEYB_OSC3, 0.0f},
    {&PresetRecord::MODUL_OSC, 0.0f},
    {&PresetRecord::SYNCHRO_OSC1, 0.0f},
    {&PresetRecord::ON_OSC1, 1.0f},
    {&PresetRecord::ON_OSC2, 1.0f},
    {&PresetRecord::ON_OSC3, 0.0f},
    {&PresetRecord::ON_NOISE, 0.0f},
    {&PresetRecord::ON_EXT, 0.0f},
    {&PresetRecord::ON_ROSE, 0.0f},
    {&PresetRecord::MODUL_FILTRE, 0.0f},
    {&PresetRecord::KEYB_FOLLOW1_ON, 0.0f},
    {&PresetRecord::KEYB_FOLLOW2_ON, 0.0f},
    {&PresetRecord::MODE_ZONE, 0.0f},
    {&PresetRecord::MODE_LEGATO, 0.0f},
    {&PresetRecord::POLY_ON, 0.0f},
    {&PresetRecord::UNISSON_ON, 0.0f},
    {&PresetRecord::NBR_VOIES, 1.0f},
    {&PresetRecord::SOFT_DIST, 0.0f},
    {&PresetRecord::MIXE_MODULATION, 0.0f},
    {&PresetRecord::FINE_OSC2, 0.5f},
    {&PresetRecord::FINE_OSC3, 0.5f},
    {&PresetRecord::LEVEL_OSC1, 0.5f},
    {&PresetRecord::LEVEL_OSC2, 0.5f},
    {&PresetRecord::LEVEL_OSC3, 0.5f},
    {&PresetRecord::LEVEL_NOISE, 0.5f},
    {&PresetRecord::LEVEL_EXT, 0.5f},
    {&PresetRecord::CUT_OFF, 0.5f},
    {&PresetRecord::EMPHASIS, 0.0f},
    {&PresetRecord::AMOUNT, 0.5f},
    {&PresetRecord::TEMPS_ATTAQUE_VCF, 0.0f},
    {&PresetRecord::TEMPS_DECAY_VCF, 0.5f},
    {&PresetRecord::LEVEL_SUSTAIN_VCF, 0.5f},
    {&PresetRecord::TEMPS_ATTAQUE_VCA, 0.0f},
    {&PresetRecord::TEMPS_DECAY_VCA, 0.5f},
    {&PresetRecord::LEVEL_SUSTAIN_VCA, 0.5f},
    {&PresetRecord::LFO_RATE, 0.5f},
    {&PresetRecord::LFO_WAVE, 0.0f},
    {&PresetRecord::LFO_SYNC, 0.0f},
    {&PresetRecord::VOLUME, 0.5f},
    {&PresetRecord::PORTAMENTO, 0.5f},
    {&PresetRecord::TUNE, 0.5f},
    {&PresetRecord::DETUNE_VOIES, 0.0f},
    {&PresetRecord::ON_GLIDE, 0.0f},
    {&PresetRecord::ON_RELEASE, 0.0f},
    {&PresetRecord::PEDAL_GLIDE, 0.0f},
    {&PresetRecord::PEDAL_RELEASE, 0.0f},
    {&PresetRecord::SPEED_CHORUS, 0.5f},
    {&PresetRecord::DEPTH_CHORUS, 0.5f},
    {&PresetRecord::DRY_WET_CHORUS, 0.5f},
    {&PresetRecord::ON_CHORUS, 0.0f},
    {&PresetRecord::TYPE_CHORUS, 0.0f},
    {&PresetRecord::SPEED_DELAI_LEFT, 0.5f},
    {&PresetRecord::DEPTH_DELAI_LEFT, 0.5f},
    {&PresetRecord::SPEED_DELAI_RIGHT, 0.5f},
    {&PresetRecord::DEPTH_DELAI_RIGHT, 0.5f},
    {&PresetRecord::DRY_WET_DELAI, 0.0f},
    {&PresetRecord::ON_DELAI, 1.0f},
    {&PresetRecord::SYNC_DELAI, 0.0f},
    {&PresetRecord::PITCH_WHEEL_CONTROL, 0.5f},
    {&PresetRecord::MODULATION_WHEEL_CONTROL, 0.0f},
    {&PresetRecord::FOOT_WHEEL_CONTROL, 0.0f},
    {&PresetRecord::ARP_MODE, 0.0f},
    {&PresetRecord::ARP_SPEED, 0.0f},
    {&PresetRecord::ARP_SYNC, 0.0f},
    {&PresetRecord::ARP_HOLD, 0.0f},
    {&PresetRecord::ARP_OCTAVE, 0.0f},
    {&PresetRecord::ARP_PLAY, 0.0f},
    {&PresetRecord::ARP_REPEAT, 0.0f},
    {&PresetRecord::TRAPPE_MODUL, 0.0f},
    {&PresetRecord::PITCH_BEND_COARSE, 1.0f},
    {&PresetRecord::PITCH_BEND_ACTIF, 1.0f},
    {&PresetRecord::ON_A440, 0.0f},
    {&PresetRecord::KEYB_OSC2, 1.0f},
    {&PresetRecord::spareSwitch744, 0.0f},
    {&PresetRecord::FORMANT_DRY_WET, 0.5f},
    {&PresetRecord::FORMANT_Q, 0.5f},
    {&PresetRecord::FORMANT_LISTENER_X, 0.5f},
    {&PresetRecord::FORMANT_LISTENER_Y, 0.5f},
    {&PresetRecord::FORMANT_A_X, 0.5f},
    {&PresetRecord::FORMANT_A_Y, 0.1f},
    {&PresetRecord::FORMANT_E_X, 0.8f},
    {&PresetRecord::FORMANT_E_Y, 0.4f},
    {&PresetRecord::FORMANT_I_X, 0.7f},
    {&PresetRecord::FORMANT_I_Y, 0.7f},
    {&PresetRecord::FORMANT_O_X, 0.3f},
    {&PresetRecord::FORMANT_O_Y, 0.7f},
    {&PresetRecord::FORMANT_U_X, 0.2f},
    {&PresetRecord::FORMANT_U_Y, 0.4f},
    {&PresetRecord::ON_FORMANT_FILTER, 0.0f},
    {&PresetRecord::FORMANT_LFO_RATE, 0.0f},
    {&PresetRecord::FORMANT_LFO_ON, 1.0f},
    {&PresetRecord::ON_MOTION_RECORDER, 0.0f},
    {&PresetRecord::LFO_WAVE_EXT, -1.0f},
};

constexpr PresetRecord::MatrixSlot kDefaultMatrixSlot = {32.0f, 12.0f, 0.5f};

constexpr PresetRecord::MotionCurveSettings kDefaultCurveSettings = {
    32.0f, -1.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.5f, 1.0f, 0.0f, 1.0f};

// Copied with its terminator by initDefaultPreset, so the name field must hold at least this many
// bytes.
constexpr char kDefaultName[] = "defaut";

// Switches that are either off or on.
constexpr float PresetRecord::*kTwoStateSwitches[] = {
    &PresetRecord::KEYB_OSC3,
    &PresetRecord::MODUL_OSC,
    &PresetRecord::SYNCHRO_OSC1,
    &PresetRecord::ON_OSC1,
    &PresetRecord::ON_OSC2,
    &PresetRecord::ON_OSC3,
    &PresetRecord::ON_NOISE,
    &PresetRecord::ON_ROSE,
    &PresetRecord::MODUL_FILTRE,
    &PresetRecord::KEYB_FOLLOW1_ON,
    &PresetRecord::KEYB_FOLLOW2_ON,
    &PresetRecord::POLY_ON,
    &PresetRecord::UNISSON_ON,
    &PresetRecord::SOFT_DIST,
    &PresetRecord::ARP_PLAY,
    &PresetRecord::TRAPPE_MODUL,
};

struct SwitchLevelPair
{
    float PresetRecord::*onSwitch;
    float PresetRecord::*level;
};

// A source that is off has no level, and a source without level is off.
constexpr SwitchLevelPair kCoupledSources[] = {
    {&PresetRecord::ON_OSC1, &PresetRecord::LEVEL_OSC1},
    {&PresetRecord::ON_OSC2, &PresetRecord::LEVEL_OSC2},
    {&PresetRecord::ON_OSC3, &PresetRecord::LEVEL_OSC3},
    {&PresetRecord::ON_NOISE, &PresetRecord::LEVEL_NOISE},
};

// A level at or below this value counts as silent and switches its source off.
constexpr float kSilentLevel = 0.01f;

// LFO_WAVE spans the first six of the seven LFO wave ranges in older sounds.
constexpr float kLegacyLfoWaveScale = 0.14285715f;
constexpr float kLegacyLfoWaveLimit = 0.85714287f;
constexpr float kLegacyLfoWaveTop = 0.8471429f;

// Only values above 0.5 become 1; exactly 0.5 and NaN become 0.
float quantizeSwitch(float value) { return value > 0.5f ? 1.0f : 0.0f; }

} // namespace

void initDefaultPreset(PresetRecord& record)
{
    // Writes only the fields listed in kDefaults, in table order.
    for (const DefaultValue& entry : kDefaults)
        record.*entry.field = entry.value;
    for (PresetRecord::MatrixSlot& slot : record.matrix)
        slot = kDefaultMatrixSlot;
    for (PresetRecord::MotionCurve& curve : record.curves)
    {
        for (float& point : curve.points)
            point = 0.0f;
        curve.settings = kDefaultCurveSettings;
    }
    std::memcpy(record.name, kDefaultName, sizeof(kDefaultName));
    record.controlMapId = 0;
}

void fixLegacyLfoWave(PresetRecord& record)
{
    // Only a negative value marks a record to convert; NaN and any value of 0 or more are left as
    // they are.
    if (!(record.LFO_WAVE_EXT < 0.0f))
        return;
    // For example, LFO_WAVE 0.5 gives about 0.4286. LFO_WAVE 1 gives 6/7, which reaches the limit
    // and is replaced by 0.8471429.
    float wave = record.LFO_WAVE * 6.0f * kLegacyLfoWaveScale;
    if (wave >= kLegacyLfoWaveLimit)
        wave = kLegacyLfoWaveTop;
    record.LFO_WAVE_EXT = wave;
}

bool curveHasPoints(const PresetRecord& record, int track)
{
    // An out-of-range track reports no points instead of indexing past the curve array.
    if (track < 0 || track >= PresetRecord::kMotionCurveCount)
        return false;
    for (float point : record.curves[track].points)
        if (point < 0.0f || point > 0.0f)
            return true;
    return false;
}

void normalizePresetRecord(PresetRecord& record)
{
    // These two switches are quantized here but not in normalizeSwitches, so a direct call to
    // normalizeSwitches leaves them unchanged.
    record.KEYB_OSC2 = quantizeSwitch(record.KEYB_OSC2);
    record.spareSwitch744 = quantizeSwitch(record.spareSwitch744);
    normalizeSwitches(record);
}

void normalizeSwitches(PresetRecord& record)
{
    for (float PresetRecord::*field : kTwoStateSwitches)
        record.*field = quantizeSwitch(record.*field);

    // The external input has three states: off, amplifier feedback, input.
    if (record.ON_EXT < 0.3333333f)
        record.ON_EXT = 0.0f;
    else if (record.ON_EXT > 0.6666666f)
        record.ON_EXT = 1.0f;
    else
        record.ON_EXT = 0.5f;

    // Runs after quantizing, so each switch is 0 or 1 by now. An off source has its level zeroed;
    // an on source with a level of at most 0.01 is switched off. Only these four sources are
    // coupled.
    for (const SwitchLevelPair& pair : kCoupledSources)
    {
        if (record.*pair.onSwitch < 0.5f)
            record.*pair.level = 0.0f;
        else if (record.*pair.level <= kSilentLevel)
            record.*pair.onSwitch = 0.0f;
    }
}

void copyProgramNameToHost(const PresetRecord& record, char* text)
{
    if (text == nullptr)
        return;
    // strnlen stops at the first terminator or at kHostProgramNameSize - 1, so the host buffer
    // must hold kHostProgramNameSize bytes.
    const std::size_t length = strnlen(record.name, kHostProgramNameSize - 1);
    std::memcpy(text, record.name, length);
    text[length] = '\0';
}

void storeProgramNameFromHost(PresetRecord& record, const char* text)
{
    // A null or empty text leaves an empty name; a longer text is cut to kNameSize - 1 characters.
    const std::size_t length = text == nullptr ? 0 : strnlen(text, PresetRecord::kNameSize - 1);
    if (length > 0)
        std::memcpy(record.name, text, length);
    // The terminator is always written, at an index of at most kNameSize - 1.
    record.name[length] = '\0';
}

} // namespace tarn
