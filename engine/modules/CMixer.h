#pragma once

// Per-voice mixer of eight channels: each channel scales its audio input by a
// smoothed level and an exponential amplitude-modulation factor, optionally
// soft-clips it, and chained channels sum into their group's first channel.

#include <cstdint>

#include "engine/EngineConstants.h"
#include "engine/InputSlots.h"
#include "engine/ModuleMessage.h"
#include "engine/SignalPort.h"
#include "engine/modules/SoftClipper.h"

class CMixer
{
public:
    static constexpr int32_t kChannels = 8;
    // The external channel, limited to +-4 with an overload flag.
    static constexpr int32_t kExternalChannel = 4;

    CMixer();
    ~CMixer();
    CMixer(const CMixer&) = delete;
    CMixer& operator=(const CMixer&) = delete;

    // Setup thread. Code 116 takes sizes from the message (else 1, 44, 12).
    // 0 success, 1 failure (nothing stays allocated then).
    int32_t init(ModuleMessage& message, int32_t code, float rate);
    // Serialised with the block: level smoothing follows the rate (5 ms).
    void setSampleRate(float rate);
    // Command thread. Codes 116 voice count, 118 voice state, 119 level
    // (channel, voice, value), 121 chained (channel, flag), 128 soft clip
    // (channel, flag), 129/130 free run on/off. Returns 0.
    int32_t params(ModuleMessage& message, int32_t code);

    // Routing, serialised with the block.
    int32_t attachInput(int32_t channel, SignalPort* port, int32_t voice);
    void detachInput(int32_t channel, int32_t voice);
    void attachAm(int32_t channel, SignalPort* port, int32_t voice, int32_t key);
    void detachAm(int32_t channel, int32_t voice, int32_t key);
    SignalPort* sourcePort(int32_t channel, int32_t voice);
    void releasePort(int32_t channel);

    // Editor thread: the overload flag, cleared by the read.
    int32_t takeOverload();

    // Audio thread: one block for all voices.
    void process();
    // Setup thread.
    void freeBuffers();

private:
    float amFactor(int32_t channel, int32_t voice) const;
    void gainStage(int32_t channel, int32_t voice, const float* in, float* out, float target);
    void clearChannel(int32_t channel);

    int32_t voiceCount = 0;
    int32_t blockLength = 0;
    int32_t historyLength = 0;
    int32_t bufferLength = 0;
    float sampleRate = 0.0f;
    float levelRate = 0.0f;
    SignalPort* input[kChannels][kMaxVoices] = {};
    SignalPort outputPort[kChannels][kMaxVoices];
    float* buffer[kChannels][kMaxVoices] = {};
    InputSlots amInput[kChannels][kMaxVoices];
    SignalPort* groupPort[kMaxVoices] = {};
    float* groupBuffer[kMaxVoices] = {};
    int32_t freeRun = 0;
    int32_t consumers[kChannels] = {};
    int32_t clearRequest[kChannels] = {};
    int32_t voiceState[kChannels][kMaxVoices] = {};
    float levelTarget[kChannels][kMaxVoices] = {};
    float levelNow[kChannels][kMaxVoices] = {};
    int32_t chained[kChannels] = {};
    int32_t softClip[kChannels] = {};
    SoftClipper clipper[kChannels];
    int32_t overload = 0;
};
