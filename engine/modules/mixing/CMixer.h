#pragma once

// Per-voice mixer of eight channels: each channel scales its audio input by a
// smoothed level and an exponential amplitude-modulation factor, optionally
// soft-clips it, and chained channels sum into their group's first channel.

#include <cstdint>

#include "engine/modules/effects/SoftClipper.h"
#include "engine/plumbing/EngineConstants.h"
#include "engine/plumbing/InputSlots.h"
#include "engine/plumbing/ModuleMessage.h"
#include "engine/plumbing/SignalPort.h"

class CMixer
{
public:
    static constexpr int32_t kChannels = 8;
    // The external channel, limited to +-4 with an overload flag.
    static constexpr int32_t kExternalChannel = 4;
    // The first channel of the audio mix (oscillator 1) and of the modulation
    // mix (oscillator 3), whose outputs carry their groups' sums, and the
    // modulation mix's noise channel.
    static constexpr int32_t kAudioMixChannel = 0;
    static constexpr int32_t kModMixChannel = 5;
    static constexpr int32_t kModMixNoiseChannel = 6;

    // What a call of init or params does; the engine fills the message fields
    // named. Channels are clamped to 0..7, voices to 0..31.
    enum Code : int32_t
    {
        // init: voice count, block and history lengths from the message (any
        // other code: 1, 44, 12). params: the voice count (count).
        kSizesFromMessage = 116,
        kVoiceCount = 116,
        // One voice's state in every channel (voice, state); going idle zeroes
        // the voice's buffers.
        kVoiceState = 118,
        // The level of one channel for one voice (channel, voice, value).
        kLevel = 119,
        // Whether a channel adds into its group's first channel (channel, flag);
        // channels below 1 are ignored.
        kChained = 121,
        // Soft clipping of one channel (channel, flag).
        kSoftClip = 128,
        // Render every voice whatever its state (on), or only active ones (off).
        kFreeRunOn = 129,
        kFreeRunOff = 130,
    };

    CMixer();
    ~CMixer();
    CMixer(const CMixer&) = delete;
    CMixer& operator=(const CMixer&) = delete;

    // Setup thread. 0 success, 1 failure (nothing stays allocated then).
    int32_t init(ModuleMessage& message, Code code, float rate);
    // Serialised with the block: level smoothing follows the rate (5 ms).
    void setSampleRate(float rate);
    // Command thread. Returns 0.
    int32_t params(ModuleMessage& message, Code code);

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
    // Serialised with the block, at a note's start: a voice whose levels or
    // channel outputs are not finite or far outside their range is cleared,
    // as a fresh voice's. True when it was.
    bool repairVoice(int32_t voice);
    // Setup thread.
    void freeBuffers();
    // Any thread but the audio thread: commits the clippers' pages of the
    // channels that soft clip; clipPagesSettled (any thread): nothing of that
    // left.
    void commitClipPages();
    bool clipPagesSettled() const;

private:
    float amFactor(int32_t channel, int32_t voice) const;
    // The channel's gain into out; sum, when not null, then has out added.
    void gainStage(int32_t channel, int32_t voice, const float* in, float* out, float target, float* sum);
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
    int32_t groupChannel[kMaxVoices] = {};
    int32_t freeRun = 0;
    int32_t consumers[kChannels] = {};
    int32_t clearRequest[kChannels] = {};
    // A voice's state, the same in every channel.
    int32_t voiceState[kMaxVoices] = {};
    // Whether a voice's buffer (history and block) holds only +0.
    int32_t silent[kChannels][kMaxVoices] = {};
    float levelTarget[kChannels][kMaxVoices] = {};
    float levelNow[kChannels][kMaxVoices] = {};
    int32_t chained[kChannels] = {};
    int32_t softClip[kChannels] = {};
    SoftClipper clipper[kChannels];
    int32_t overload = 0;
};
