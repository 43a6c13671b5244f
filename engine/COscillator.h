#pragma once

// Band-limited oscillator for all 32 voices: pulse, sawtooth and triangle per
// voice, made alias-free by inserting tabulated band-limited steps at every
// discontinuity, with hard sync and analog-style drift.

#include <cstdint>

#include "engine/EngineConstants.h"
#include "engine/ModuleMessage.h"
#include "engine/SignalPort.h"

class COscillator
{
public:
    // Input codes for attachInput / detachInput.
    static constexpr int32_t kInputSync = 7;
    static constexpr int32_t kInputPitchMod = 9;
    static constexpr int32_t kInputBend = 10;
    static constexpr int32_t kInputFm = 11;
    static constexpr int32_t kInputWidth = 12;
    // Port types for sourcePort / releasePort.
    static constexpr int32_t kPortAudio = 6;
    static constexpr int32_t kPortSync = 7;

    COscillator();
    ~COscillator();
    COscillator(const COscillator&) = delete;
    COscillator& operator=(const COscillator&) = delete;

    // Setup thread, before rendering. Allocates everything; 0 success, 1 failure.
    int32_t init(ModuleMessage& message, float rate, int32_t oscillatorNumber);
    // Serialised with the block.
    void setSampleRate(float rate);
    // Command thread; codes 3, 6, 10, 11, 13, 14, 15, 16, 17. Returns 0 (13: bend range).
    int32_t params(ModuleMessage& message, int32_t code);

    // Routing, serialised with the block. attachInput: 0 attached, 1 refused.
    int32_t attachInput(int32_t code, SignalPort* port, int32_t voice, int32_t key);
    void detachInput(int32_t code, int32_t voice, int32_t key);
    SignalPort* sourcePort(int32_t type, int32_t voice);
    void releasePort(int32_t type, int32_t voice);

    // Audio thread: one block for all voices.
    void process();

    const float* getSineTable() const { return sineTable; }
    int32_t getSineTableLength() const { return sineTableLength; }
    int32_t getBlockLength() const { return blockLength; }
    int32_t getHistoryLength() const { return historyLength; }

    // Frees every buffer and owned table.
    void freeBuffers();

private:
    void resetVoice(int32_t voice);

    int32_t oscillatorNumber = -1;
    float sampleRate = 0.0f;
    int32_t blockLength = 0;
    int32_t historyLength = 0;
    int32_t bufferLength = 0;
    int32_t voiceCount = 0;

    const float* sineTable = nullptr;
    int32_t sineTableLength = 0;
    float* ownedSine = nullptr;
    const float* semitoneTable = nullptr;
    int32_t semitoneTableLength = 0;
    float* ownedSemitone = nullptr;

    float* audioBuffer[kMaxVoices] = {};
    int32_t* syncBuffer[kMaxVoices] = {};
    SignalPort audioPort[kMaxVoices];
    SignalPort syncPort[kMaxVoices];

    SignalPort* modInput[kMaxVoices] = {};
    SignalPort* bendInput[kMaxVoices] = {};
    SignalPort* syncInput[kMaxVoices] = {};
    SignalPort* fmInput[kMaxVoices][kInputSlots] = {};
    int32_t fmKey[kMaxVoices][kInputSlots] = {};
    SignalPort* pwmInput[kMaxVoices][kInputSlots] = {};
    int32_t pwmKey[kMaxVoices][kInputSlots] = {};

    int32_t voiceState[kMaxVoices] = {};
    float frequencyTarget[kMaxVoices] = {};
    float baseWidth[kMaxVoices] = {};
    int32_t syncModeParam[kMaxVoices] = {};
    float modDepth[kMaxVoices] = {};
    int32_t audioPortUsers[kMaxVoices] = {};
    int32_t syncPortUsers[kMaxVoices] = {};
    float sawLevelTarget[kMaxVoices] = {};
    float pulseLevelTarget[kMaxVoices] = {};
    float triLevelTarget[kMaxVoices] = {};
    int32_t triSaw[kMaxVoices] = {};
    int32_t invertSaw[kMaxVoices] = {};

    float driftRate = 0.0f;
    float driftDepth = 0.0f;
    int32_t bendRange = 12;
    int32_t mono = 0;
    int32_t freeRun = 0;
    int32_t unipolarPulse = 0;
    int32_t hasConsumer = 0;
    int32_t clearRequest = 0;
    int32_t consumerCount = 0;
};
