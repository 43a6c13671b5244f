#pragma once

// Attack-decay-sustain-release contour generator for all voices: one-pole
// segments aiming past their targets (overshoot on attack, undershoot on decay
// and release), gated and retriggered through each voice's gate port. The
// first block after a gate-on on a resting voice is silent so the contour
// starts on a block boundary.

#include <cstdint>

#include "engine/plumbing/EngineConstants.h"
#include "engine/plumbing/InputSlots.h"
#include "engine/plumbing/ModuleMessage.h"
#include "engine/plumbing/SignalPort.h"

class CEnvelope
{
public:
    // Modulation kinds for connectModulation.
    static constexpr int32_t kModSustain = 3;
    static constexpr int32_t kModAttack = 4;
    static constexpr int32_t kModDecay = 5;
    static constexpr int32_t kModLevel = 7;
    static constexpr int32_t kGate = 1;

    // What a call of init or params does; the engine fills the message fields named.
    enum Code : int32_t
    {
        // init: voice count, block and history lengths and the envelope number
        // from the message, whatever the code. params: the voice count (count).
        kSizesFromMessage = 52,
        kVoiceCount = 52,
        // Puts one voice to rest (voice): stage EG_IDLE, gate seen closed.
        kResetVoice = 53,
        // One voice's stage values (voice, values): [0] attack ms, [1] decay ms,
        // [2] negative = hold, [5] sustain 0..1; [3] and [4] are not read.
        kStageValues = 54,
    };

    CEnvelope();
    ~CEnvelope();
    CEnvelope(const CEnvelope&) = delete;
    CEnvelope& operator=(const CEnvelope&) = delete;

    // Setup thread: sizes and envelope number (1 filter, 2 amplifier) from the
    // message. 0 success, 1 failure (no buffer held then).
    int32_t init(ModuleMessage& message, Code code, float sampleRate);
    // Serialised with the block: recomputes the base rates from the stored times.
    void setSampleRate(float rate);
    // Command thread. Returns 0.
    int32_t params(ModuleMessage& message, Code code);

    // Audio thread: one block for all voices.
    void processBlock();
    // Any thread: stage code of a voice (EG_IDLE while nothing consumes the output).
    int32_t getStage(int32_t voice) const;
    // Command thread: sustain-pedal hold for all voices.
    void setHold(int32_t on) { hold = on; }
    // Audio thread, every block: 1 long release (decay rate), 0 short release.
    void setReleaseSwitch(int32_t on);

    // Routing, serialised with the block.
    SignalPort* outputPort(int32_t voice);
    void releaseOutput();
    int32_t connectGate(int32_t kind, SignalPort* port, int32_t voice);
    void disconnectGate(int32_t kind, int32_t voice);
    int32_t connectModulation(int32_t kind, SignalPort* port, int32_t voice, int32_t sourceId);
    void disconnectModulation(int32_t kind, int32_t voice, int32_t sourceId);

    // Setup thread.
    void releaseBuffers();

    // One voice's moving contour for a block (used inside processBlock): the
    // level in double precision stepping towards the target at the rate until
    // it crosses the limit, where it lands on `landing`.
    struct Contour
    {
        enum Kind : int32_t
        {
            kAttack,
            kDecay,
            kSustain,
            kRelease,
            kKinds
        };
        int32_t kind = kSustain;
        double x = 0.0;
        double target = 0.0;
        double rate = 0.0;
        double limit = 0.0;
        double landing = 0.0;
        double nextRate = 0.0;    // attack: the decay's, taken at the peak
        double nextTarget = 0.0;  // attack: the decay's
        bool flushToZero = false; // sustain at 0: tiny levels become 0
        bool done = false;
        bool crossed = false;
        float* out = nullptr;
    };

    // Serialised with the block, at a note's start: a voice whose level is
    // not finite or far outside 0..1 starts from silence, as a fresh
    // voice's. True when it was.
    bool repairVoice(int32_t voice);

private:
    // Voices run side by side in the per-sample loops: eight, so that the
    // one-pole step, three operations deep, has enough independent lanes.
    static constexpr int32_t kContourLanes = 8;

    float rateOf(double ms) const;
    void computeBaseRates(int32_t voice);
    float modulationSum(int32_t input, int32_t voice) const;
    void moveHistory(int32_t voice);
    // Gate, modulation and the stage's block set-up of a voice; true when its
    // contour moves sample by sample (then c holds it), false when the block
    // is already written.
    bool startVoice(int32_t voice, Contour& c);
    void runContours(int32_t kind, Contour* const* lanes, int32_t count);
    // After the per-sample loop: stage changes, the level kept, the release test.
    void finishVoice(int32_t voice, const Contour& c);

    float samplesPerMs = 0.0f;
    float sampleRate = 0.0f;
    float samplePeriod = 0.0f;
    int32_t voiceCount = 0;
    int32_t blockLength = 0;
    int32_t historyLength = 0;
    int32_t bufferLength = 0;
    float sustainSmoothing = 1.0f;
    int32_t stage[kMaxVoices] = {};
    int32_t lastGate[kMaxVoices] = {};
    int32_t wroteBlock[kMaxVoices] = {};
    double level[kMaxVoices] = {};
    float attackRate[kMaxVoices] = {};
    float decayRate[kMaxVoices] = {};
    float releaseRate[kMaxVoices] = {};
    float sustain[kMaxVoices] = {};
    float levelScale[kMaxVoices] = {};
    float peakScale[kMaxVoices] = {};
    float sustainParam[kMaxVoices] = {};
    float attackTime[kMaxVoices] = {};
    float decayTime[kMaxVoices] = {};
    float attackRateBase[kMaxVoices] = {};
    float decayRateBase[kMaxVoices] = {};
    float shortReleaseRate[kMaxVoices] = {};
    int32_t keyDown[kMaxVoices] = {};
    int32_t holdFlag[kMaxVoices] = {};
    float threshold = 0.001f;
    float overshoot = 1.5f;
    float undershoot = 0.2f;
    int32_t releaseSwitch = 1;
    int32_t active = 0;
    int32_t needsClear = 0;
    int32_t consumerCount = 0;
    int32_t envelopeNumber = 0;
    SignalPort port[kMaxVoices];
    float* buffer[kMaxVoices] = {};
    SignalPort* gatePort[kMaxVoices] = {};
    InputSlots modPort[4][kMaxVoices];
    int32_t modCount[4][kMaxVoices] = {};
    int32_t hold = 0;
    // The block's moving contours, one per voice: kept here so a block does
    // not construct all of them afresh (startVoice sets each one it uses).
    Contour contours[kMaxVoices];
};
