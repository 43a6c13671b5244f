// The plain sound the pitch tests play: one sawtooth on oscillator 1 at 8',
// filter open, full sustain, seven voices, every channel, pitch bend of one
// octave; every other value as in the default preset.
#pragma once

#include <cstring>

#include "plugin/params/PresetRecord.h"

namespace tarn::test {

inline void initPlainSaw(tarn::PresetRecord& r)
{
    tarn::initDefaultPreset(r);
    r.RANGE_OSC1 = 0.6f; // 8'
    r.WAVE_OSC1 = 0.4f;  // sawtooth
    r.ON_OSC1 = 1.0f;
    r.ON_OSC2 = r.ON_OSC3 = r.ON_NOISE = r.ON_EXT = 0.0f;
    r.LEVEL_OSC1 = 0.8f;
    r.TUNE = 0.5f;
    r.CUT_OFF = 1.0f;
    r.EMPHASIS = 0.0f;
    r.AMOUNT = 0.0f;
    r.TEMPS_ATTAQUE_VCA = 0.0f;
    r.LEVEL_SUSTAIN_VCA = 1.0f;
    r.VOLUME = 0.8f;
    r.POLY_ON = 1.0f;
    r.NBR_VOIES = 7.0f;
    r.PITCH_BEND_COARSE = 1.0f;
    r.PITCH_BEND_ACTIF = 1.0f;
    r.PITCH_WHEEL_CONTROL = 0.5f;
    r.CANAL_MIDI = 0.0f;
}

// The plain saw with every effect and the modulation matrix off.
inline tarn::PresetRecord plainDrySaw()
{
    tarn::PresetRecord r;
    std::memset(&r, 0, sizeof r);
    initPlainSaw(r);
    r.ON_CHORUS = r.ON_DELAI = r.ON_FORMANT_FILTER = r.ON_MOTION_RECORDER = 0.0f;
    r.TRAPPE_MODUL = 0.0f;
    return r;
}

} // namespace tarn::test
