#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/plumbing/EngineConstants.h"

// Parameter record the engine fills before calling a module's params() or
// init(). Each module owns one; a call reads only the fields its code names:
// each module lists its codes, and the fields each reads, in its Code enum
// (CMotionTrack::voiceUpdate reads voice, state and curve).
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
