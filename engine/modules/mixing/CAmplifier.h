#pragma once

// Per-voice amplifier: a DC-blocked input times the envelope, a smoothed
// amplitude-modulation factor and the smoothed master volume, with an optional
// soft clipper. Output B is output A through a one-pole low-pass (~127 Hz).

#include <cstdint>

#include "engine/modules/effects/SoftClipper.h"
#include "engine/plumbing/EngineConstants.h"
#include "engine/plumbing/InputSlots.h"
#include "engine/plumbing/ModuleMessage.h"
#include "engine/plumbing/SignalPort.h"

class CAmplifier
{
public:
    static constexpr int32_t kInputAudio = 1;
    static constexpr int32_t kInputAm = 4;
    static constexpr int32_t kInputEnvelope = 5;
    static constexpr int32_t kPortA = 2;
    static constexpr int32_t kPortB = 3;

    // What a call of init or params does; the engine fills the message fields named.
    enum Code : int32_t
    {
        // init: voice count, block and history lengths from the message (any
        // other code: 1, 44, 12). params: the voice count (count).
        kSizesFromMessage = 100,
        kVoiceCount = 100,
        // One voice's state (voice, state); going idle zeroes its outputs.
        kVoiceState = 101,
        // The master volume (value); the target is half of it.
        kVolume = 102,
        // Two values of a voice (voice, values[0..1]) and one value (value),
        // kept but never read.
        kUnusedPair = 103,
        kUnusedValue = 104,
        // Soft clipping on or off (flag).
        kSoftClip = 105,
        // Sent with the keyboard mode as to the other voice modules, which
        // then render every voice or only active ones; the amplifier ignores both.
        kFreeRunOn = 112,
        kFreeRunOff = 113,
    };

    CAmplifier();
    ~CAmplifier();
    CAmplifier(const CAmplifier&) = delete;
    CAmplifier& operator=(const CAmplifier&) = delete;

    // Setup thread. 0 success, 1 failure (nothing stays allocated then).
    int32_t init(ModuleMessage& message, Code code, float rate);
    // Serialised with the block: the AM and volume smoothing follow the rate.
    void setSampleRate(float rate);
    // Command thread. Returns 0.
    int32_t params(ModuleMessage& message, Code code);

    // Routing, serialised with the block. attachInput: 0 attached, 1 refused.
    int32_t attachInput(int32_t code, SignalPort* port, int32_t voice, int32_t key);
    void detachInput(int32_t code, int32_t voice, int32_t key);
    SignalPort* sourcePort(int32_t type, int32_t voice);
    void releasePort(int32_t type, int32_t voice);

    // Audio thread: one block for all voices.
    void process();
    // Serialised with the block, at a note's start: a voice whose smoothing,
    // DC-blocker or output state is not finite or far outside its range is
    // silenced and cleared, as a fresh voice's. True when it was.
    bool repairVoice(int32_t voice);
    // Setup thread.
    void freeBuffers();
    // Any thread but the audio thread: commits the clipper's pages when soft
    // clipping is on; clipPagesSettled (any thread): nothing of that left.
    void commitClipPages();
    bool clipPagesSettled() const { return softClip == 0 || clipper.pagesSettled(); }

private:
    // Voices rendered side by side.
    static constexpr int32_t kGroupLanes = 8;

    void computeGain(int32_t voice, float* gainOut);
    template <int32_t N, bool kClip>
    void renderGroup(const int32_t* voices);
    // The last group, of fewer than kGroupLanes voices.
    template <bool kClip>
    void renderRest(const int32_t* voices, int32_t count);
    void silenceVoice(int32_t voice, bool wholeBuffers);

    int32_t voiceCount = 0;
    int32_t blockLength = 0;
    int32_t historyLength = 0;
    int32_t bufferLength = 0;
    float sampleRate = 0.0f;
    SignalPort* input[kMaxVoices] = {};
    SignalPort outputA[kMaxVoices];
    SignalPort outputB[kMaxVoices];
    float* bufferA[kMaxVoices] = {};
    float* bufferB[kMaxVoices] = {};
    SignalPort* envelopeInput[kMaxVoices] = {};
    InputSlots amInput[kMaxVoices];
    float* gain = nullptr;     // kGroupLanes blocks: the per-sample gain of the voices being rendered
    float* clipRows = nullptr; // a block of rows of kGroupLanes voices: output A on its way through the clipper
    float volume = 1.0f;
    float volumeTarget = 1.0f;
    float amState[kMaxVoices] = {};
    float unusedValue = 0.0f;
    float unusedPair[2][kMaxVoices] = {};
    int32_t hasConsumer = 0;
    int32_t clearRequest = 0;
    int32_t voiceState[kMaxVoices] = {};
    int32_t inputCount = 0;
    int32_t consumerCount = 0;
    float amRate = 0.0f;
    float volumeRate = 0.0f;
    float dcState[kMaxVoices] = {};
    float dcCoef = 0.0f;
    float dcInputCoef = 0.0f;
    int32_t softClip = 0;
    SoftClipper clipper;
    float lastA[kMaxVoices] = {};
    float stateB[kMaxVoices] = {};
    float lowPassK1 = 0.0f;
    float lowPassK2 = 0.0f;
};
