#pragma once

// Global low-frequency oscillator shared by all voices, one value per engine
// block: sine from the shared table, square, saws and triangle from a ramp
// generator, chaotic noise (logistic map) and sample-and-hold, free-running or
// synced to the host tempo, with rate (256^x) and amplitude (10^3x) modulation
// averaged over the sounding voices.

#include <cstdint>

#include "engine/plumbing/EngineConstants.h"
#include "engine/plumbing/InputSlots.h"
#include "engine/plumbing/ModuleMessage.h"
#include "engine/plumbing/SignalPort.h"

class CLfo
{
public:
    static constexpr int32_t kModRate = 80;
    static constexpr int32_t kModAmplitude = 81;
    // The LFO's one output (outputPort and releaseOutput take any code).
    static constexpr int32_t kOutput = 0;

    // What a call of init or params does; the engine fills the message fields named.
    enum Code : int32_t
    {
        // The settings (wave, rate Hz, syncOn, tempo bpm, syncRatio).
        kSettings = 1,
        // One voice's state (voice, state): the modulation is averaged over
        // the active voices.
        kVoiceState = 4,
        // init: voice count, block and history lengths and the sine table from
        // the message, whatever the code. params: the voice count (count).
        kSizesFromMessage = 5,
        kVoiceCount = 5,
    };
    // One value per block: nothing above half the block rate can be told
    // apart, so the frequency in force is bounded there (about 501 Hz at
    // 44.1 kHz with 44-sample blocks).
    static constexpr float kMaxFrequencyPerBlockRate = 0.5f;
    // Amplitude-modulation sums beyond this are clamped: 10^(3 x 10) still fits a float.
    static constexpr float kMaxAmplitudeModulation = 10.0f;

    CLfo();
    ~CLfo();
    CLfo(const CLfo&) = delete;
    CLfo& operator=(const CLfo&) = delete;

    // Setup thread: block and history lengths, voice count, and the shared
    // sine table when the message carries one. 0 success, 1 failure (nothing
    // held).
    int32_t init(ModuleMessage& message, Code code, float sampleRate);
    // Setup thread, serialised with the block. Non-positive or non-finite rates are ignored.
    void setSampleRate(float rate);
    // Parameter thread: kSettings, kVoiceCount; audio thread: kVoiceState. Returns 0.
    int32_t params(ModuleMessage& message, Code code);

    // Audio thread: one block. Silent before init.
    void processBlock();

    // Routing, serialised with the block.
    SignalPort* outputPort(int32_t code);
    void releaseOutput(int32_t code);
    int32_t connectModulation(int32_t kind, SignalPort* port, int32_t voice, int32_t sourceId);
    void disconnectModulation(int32_t kind, int32_t voice, int32_t sourceId);

    // Setup thread.
    void releaseBuffers();

    // Inspection (any thread): the frequency in force, the smoothed gain, the bound.
    float getFrequency() const { return frequency; }
    float getAmplitude() const { return amplitude; }
    float getMaxFrequency() const;
    float getFmSum() const { return fmSum; }

private:
    float modulationSum(const InputSlots (&inputs)[kMaxVoices]) const;
    float baseFrequency() const;
    float waveValue(float dt);

    float sampleRate = 44100.0f;
    float samplesPerMs = 44.1f;
    float samplePeriod = 1.0f / 44100.0f;
    int32_t voiceCount = 0;
    int32_t blockLength = 0;
    int32_t historyLength = 0;
    int32_t bufferLength = 0;
    int32_t activeVoices = 0;
    float voiceWeight = 1.0f;
    int32_t voiceActive[kMaxVoices] = {};
    int32_t tableSize = 0;
    int32_t tableMask = 0;
    const float* sineTable = nullptr;
    float* ownedTable = nullptr;
    int32_t ownsTable = 0;
    float rate = 0.1f;
    float frequency = 0.1f;
    float period = 10.0f;
    float duty = 0.5f;
    int32_t wave = LFO_SINE;
    float blocksPerMs = 0.0f;
    int32_t rising = 0;
    double riseEnd = -1.0;
    double fallEnd = -1.0;
    double fallSlope = 0.0;
    double riseSlope = 0.0;
    float sinePhase = 0.0f;
    double ramp = 0.0;
    double triangle = 0.0;
    float held = 0.0f;
    double chaos = 0.1;
    double chaosGain = 0.9999999;
    float holdElapsed = 0.0f;
    float holdPeriod = 0.1f;
    float fmSum = 0.0f;
    float amTarget = 1.0f;
    int32_t needsClear = 0;
    int32_t active = 0;
    int32_t consumerCount = 0;
    int32_t dirty = 0;
    float amplitude = 1.0f;
    float amplitudeSmoothing = 0.0f;
    int32_t syncOn = 0;
    float syncRatio = 1.0f;
    float tempo = 120.0f;
    InputSlots fmInput[kMaxVoices];
    InputSlots amInput[kMaxVoices];
    SignalPort port;
    float* buffer = nullptr;
};
