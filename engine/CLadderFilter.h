#pragma once

// Four-pole transistor-ladder low-pass per voice with resonance, cutoff
// modulation in semitones from the envelope and modulation inputs, table-based
// cutoff calibration and a slow analog drift.

#include <cstdint>

#include "engine/EngineConstants.h"
#include "engine/ModuleMessage.h"
#include "engine/SignalPort.h"

class CLadderFilter
{
public:
    static constexpr int32_t kInputMod = 16;
    static constexpr int32_t kInputEnvelope = 18;
    static constexpr int32_t kInputCutoff = 20;
    static constexpr int32_t kInputEmphasis = 21;
    static constexpr int32_t kInputAudio = 23;

    CLadderFilter();
    ~CLadderFilter();
    CLadderFilter(const CLadderFilter&) = delete;
    CLadderFilter& operator=(const CLadderFilter&) = delete;

    // Setup thread. 0 success, 1 failure.
    int32_t init(ModuleMessage& message, int32_t code, float rate);
    void setSampleRate(float rate);
    // Codes 3, 4, 6, 7, 8, 9, 10, 11. Returns 0.
    int32_t params(ModuleMessage& message, int32_t code);

    // Routing, serialised with the block. attachInput: 0 attached, 1 refused.
    int32_t attachInput(int32_t code, SignalPort* port, int32_t voice, int32_t key);
    int32_t attachAudioInput(SignalPort* port, int32_t voice);
    void detachInput(int32_t code, int32_t voice, int32_t key);
    SignalPort* sourcePort(int32_t voice);
    void releasePort(int32_t voice);

    // Audio thread: one block for all voices.
    void process();
    void freeBuffers();

private:
    float sampleRate = 0.0f;
    int32_t blockLength = 0;
    int32_t historyLength = 0;
    int32_t bufferLength = 0;
    int32_t voiceCount = 0;
    float emphasis[kMaxVoices] = {};
    float cutoffBase[kMaxVoices] = {};
    SignalPort* modInput[kMaxVoices] = {};
    SignalPort* envelopeInput[kMaxVoices] = {};
    SignalPort* cutoffSlots[kMaxVoices][kInputSlots] = {};
    int32_t cutoffKeys[kMaxVoices][kInputSlots] = {};
    SignalPort* emphasisSlots[kMaxVoices][kInputSlots] = {};
    int32_t emphasisKeys[kMaxVoices][kInputSlots] = {};
    SignalPort* audioInput[kMaxVoices] = {};
    int32_t voiceState[kMaxVoices] = {};
    float contourDepth[kMaxVoices] = {};
    float modDepth[kMaxVoices] = {};
    int32_t hasConsumer = 0;
    int32_t clearRequest = 0;
    int32_t consumerCount = 0;
    SignalPort outputPort[kMaxVoices];
    float* outputBuffer[kMaxVoices] = {};
    int32_t freeRun = 0;
    float driftDepth = 1.0f;
    float driftRate = 2e-6f;
};
