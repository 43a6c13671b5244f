#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/EngineConstants.h"

// Parameter record the engine fills before calling a module's params() or
// init(). Each module owns one; a call reads only the fields its code names.
//
// Fields the engine fills, per module and code:
//   COscillator init: count, sineTable/Size, semitoneTable/Size, unipolarPulse.
//     3 voice, state, frequency, width, sync, lowFrequency; 6 driftRate, driftDepth;
//     10 voice, sawOn, pulseOn, triangleOn, triSaw, invert; 11 count; 13 bend;
//     14 voice, modDepth; 15 voice, mono; 16, 17 none.
//   CNoise init(36): count, blockLength, historyLength. 36 count; 38 voice, state; 39 colour.
//   CLadderFilter init(2): count, blockLength, historyLength, the semitone, tan and
//     sine tables with sizes and ranges. 3 voice, cutoff, emphasis; 4 voice, state;
//     6 voice, value (contour); 7 voice, value (minus the wheel depth); 8 count;
//     9, 10 none; 11 driftDepth, driftRate.
//   CEnvelope init(52): count, blockLength, historyLength, envelopeNumber.
//     52 count; 53 voice; 54 voice, values[0..5].
//   CMixer init(116): count, blockLength, historyLength. 116 count; 118 voice, state;
//     119 channel, voice, value (level); 121 channel, flag; 128 channel, flag; 129, 130 none.
//   CAmplifier init(100): count, blockLength, historyLength. 100 count; 101 voice, state;
//     102 value (volume); 105 flag; 112, 113 none.
//   CLfo init(5): count, blockLength, historyLength, sineTable/Size.
//     1 wave, rate, syncOn, tempo, syncRatio; 4 voice, state; 5 count.
//   CModMatrix init(5): count, blockLength, historyLength. 1 channel (slot), voice,
//     value (amount); 2 voice, state; 5 count.
//   CChorus 25: tapMode, rate, depth, spreadRate, spread, baseDelay, mix.
//   CDelay 22 (left), 23 (right): timeMs, syncRatio, feedback, syncOn, tempo; 24 mix.
//   CMotionTrack voiceUpdate: voice, state, curve.
struct ModuleMessage
{
    // Voice addressing and sizes.
    int32_t voice = 0;
    int32_t state = 18;
    int32_t count = 32; // voice count
    int32_t blockLength = 44;
    int32_t historyLength = 9;

    // Shared tables (owned by the engine).
    const float* sineTable = nullptr;
    int32_t sineTableSize = 0;
    float sineRangeStart = 0.0f;
    float sineRangeEnd = 0.0f;
    const float* semitoneTable = nullptr;
    int32_t semitoneTableSize = 0;
    int32_t semitoneCentre = 0;
    const float* tanTable = nullptr;
    int32_t tanTableSize = 0;
    float tanRangeStart = 0.0f;
    float tanRangeEnd = 0.0f;

    // Oscillators.
    int32_t unipolarPulse = 0;
    float frequency = 0.0f; // Hz
    float width = 0.0f;     // pulse width 0..1
    int32_t sync = 0;       // sync mode
    int32_t lowFrequency = 0;
    int32_t sawOn = 0;
    int32_t pulseOn = 0;
    int32_t triangleOn = 0;
    int32_t triSaw = 0;
    int32_t invert = 0;
    int32_t mono = 0;
    float driftRate = 0.0f;
    float driftDepth = 0.0f;
    float modDepth = 0.0f; // modulation-wheel depth 0..1
    float bend = 0.0f;     // bend range, in octaves (12 semitones per unit)

    // Filter.
    float cutoff = 0.0f;   // Hz
    float emphasis = 0.0f; // 0..4
    float value = 0.0f;    // contour amount, wheel depth, level, volume

    // Mixer and amplifier.
    int32_t channel = 0;
    int32_t flag = 0;

    // Noise.
    int32_t colour = 3; // 3 white, other pink

    // Envelopes.
    int32_t envelopeNumber = 1; // 1 filter envelope, 2 amplifier envelope
    float values[6] = {0, 0, 0, 0, 0, 0};

    // LFO.
    int32_t wave = 64;
    float rate = 0.0f; // Hz
    int32_t syncOn = 0;
    float tempo = 120.0f; // beats per minute
    float syncRatio = 1.0f;

    // Chorus.
    int32_t tapMode = 0;
    float depth = 0.0f;
    float spreadRate = 0.0f; // Hz
    float spread = 0.0f;
    float baseDelay = 0.0f; // ms
    float mix = 0.0f;

    // Delay.
    float timeMs = 0.0f;
    float feedback = 0.0f;

    // Motion tracks.
    float* curve = nullptr; // 384 points
};

// Voice count, block length and history length of a module. The defaults are
// the stand-alone sizes a module takes when initialised with another code.
struct ModuleGeometry
{
    // Largest block or history length taken from a message.
    static constexpr int32_t kMaxLength = 4096;

    int32_t voiceCount = 1;
    int32_t blockLength = 44;
    int32_t historyLength = 12;

    // The sizes the message carries, each clamped to its range.
    static ModuleGeometry of(const ModuleMessage& message)
    {
        ModuleGeometry g;
        g.voiceCount = std::clamp(message.count, 1, kMaxVoices);
        g.blockLength = std::clamp(message.blockLength, 1, kMaxLength);
        g.historyLength = std::clamp(message.historyLength, 0, kMaxLength);
        return g;
    }
};
