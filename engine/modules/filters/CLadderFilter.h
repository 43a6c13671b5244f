#pragma once

// Four-pole transistor-ladder low-pass per voice: four bilinear one-pole
// stages in double precision at four times the sample rate, the last stage fed
// back through an arctangent in proportion to the emphasis (self-oscillating
// at the top). The cutoff moves per sample by the envelope, modulation and
// matrix inputs in semitones; calibration tables correct cutoff, feedback and
// gain. Analog traits: slow cutoff drift, injected noise at high emphasis and
// a leak of the cutoff modulation into the audio.

#include <cstdint>

#include "engine/plumbing/EngineConstants.h"
#include "engine/plumbing/InputSlots.h"
#include "engine/plumbing/ModuleMessage.h"
#include "engine/plumbing/SignalPort.h"
#include "engine/tables/LadderTables.h"

class CLadderFilter
{
public:
    static constexpr int32_t kInputMod = 16;
    static constexpr int32_t kInputEnvelope = 18;
    static constexpr int32_t kInputCutoff = 20;
    static constexpr int32_t kInputEmphasis = 21;
    static constexpr int32_t kInputAudio = 23;

    // What a call of init or params does; the engine fills the message fields named.
    enum Code : int32_t
    {
        // init: block and history lengths, the rate fields and the tables from
        // the message, whatever the code.
        kSizesFromMessage = 2,
        // One voice's base cutoff (voice, cutoff Hz, 10 at least) and emphasis
        // (emphasis, 4 at most), sent every block.
        kCutoffEmphasis = 3,
        // One voice's state (voice, state); going idle zeroes its output.
        kVoiceState = 4,
        // One voice's envelope contour amount (voice, value).
        kContour = 6,
        // One voice's modulation-wheel depth (voice, value: the depth negated).
        kWheelDepth = 7,
        // The voice count (count).
        kVoiceCount = 8,
        // Render every voice whatever its state (on), or only active ones (off).
        kFreeRunOn = 9,
        kFreeRunOff = 10,
        // The slow random drift of the cutoff (driftDepth, driftRate).
        kDrift = 11,
    };

    CLadderFilter();
    ~CLadderFilter();
    CLadderFilter(const CLadderFilter&) = delete;
    CLadderFilter& operator=(const CLadderFilter&) = delete;

    // Setup thread: block and history length and the semitone table from the
    // message. 0 success, 1 failure (nothing stays allocated then).
    int32_t init(ModuleMessage& message, Code code, float rate);
    // Serialised with the block.
    void setSampleRate(float rate);
    // Command thread. Returns 0.
    int32_t params(ModuleMessage& message, Code code);
    // Setup thread: replaces the calibration tables (the calibration tool uses
    // this); null restores the standard ones. The tables must outlive the filter.
    void setTables(const LadderTables* replacement);

    // Routing, serialised with the block. attachInput: 0 attached, 1 refused.
    int32_t attachInput(int32_t code, SignalPort* port, int32_t voice, int32_t key);
    int32_t attachAudioInput(SignalPort* port, int32_t voice);
    void detachInput(int32_t code, int32_t voice, int32_t key);
    SignalPort* sourcePort(int32_t voice);
    void releasePort(int32_t voice);

    // Audio thread: one block for all voices.
    void process();
    // Serialised with the block, at a note's start: a voice whose ladder
    // state is not finite or far outside what any input drives it to is
    // cleared, as a fresh filter's. True when it was.
    bool repairVoice(int32_t voice);
    // Setup thread.
    void freeBuffers();

    // Voices rendered together (even); their independent ladders interleave per sample.
    static constexpr int32_t kGroup = 8;
    // A group's coefficient store per sample and lane: table cutoff, feedback x
    // emphasis, gain and the ladder input.
    static constexpr int32_t kCoefPlanes = 4;

private:
    // Groups' coefficient and sum stores kept at once (two groups run together).
    static constexpr int32_t kStoredGroups = 2;

    void prepareVoice(int32_t voice, int32_t lane);
    // Table factors and input of a group into coef (kCoefPlanes x blockLength
    // x kGroup), which lanes are used and which resonant into flags (2 x
    // kGroup). Returns whether any lane is resonant.
    bool prepareCoefficients(const int32_t* voices, int32_t count, double* coef, double* flags);
    // A group's ladder state, each row's lanes stride apart; unused lanes 0.
    void loadState(const int32_t* voices, int32_t count, double* state, int32_t stride) const;
    // Back into the voices after the ladder loop, with the outputs from sums.
    void storeGroup(const int32_t* voices, int32_t count, const double* state, int32_t stride, const double* sums);
    void renderGroup(const int32_t* voices, int32_t count);
    // A full group and the next (full or not) in one ladder loop.
    void renderPair(const int32_t* first, const int32_t* second, int32_t secondCount);
    // Values per sample the ladder loop may draw ahead for the next lanes (at
    // most lanes), with room made for them at the queue's end.
    int32_t noiseAhead(int32_t lanes);
    void gatherCutoffModulation(int32_t voice, float* m);
    // A settled modulation that jumped since the last block ramps there from
    // the last value across the block; keeps the block's last value.
    void rampFromLast(int32_t voice, float* m);
    float gatherEmphasisModulation(int32_t voice);
    void resetLadder(int32_t voice);
    // The next count noise values in order (drawn now when not drawn ahead).
    const double* takeNoise(int32_t count);
    // Moves the waiting values to the front when count more would not fit.
    void makeNoiseRoom(int32_t count);

    float sampleRate = 0.0f;
    float samplesPerMs = 0.0f;
    float samplePeriod = 0.0f;
    int32_t blockLength = 0;
    float inverseBlockLength = 0.0f;
    int32_t historyLength = 0;
    int32_t bufferLength = 0;
    int32_t voiceCount = 0;
    double stageIn[4][kMaxVoices] = {};
    double stageOut[4][kMaxVoices] = {};
    float emphasis[kMaxVoices] = {};
    float smoothCutoff[kMaxVoices] = {};
    float cutoffBase[kMaxVoices] = {};
    SignalPort* modInput[kMaxVoices] = {};
    SignalPort* envelopeInput[kMaxVoices] = {};
    InputSlots cutoffSlots[kMaxVoices];
    InputSlots emphasisSlots[kMaxVoices];
    SignalPort* audioInput[kMaxVoices] = {};
    float* modStore = nullptr;   // kGroup lanes of bufferLength floats
    float* laneMod[kGroup] = {}; // each valid from index -2
    // The injection-noise map's values, drawn ahead in order: [noiseRead, noiseEnd) wait.
    static constexpr int32_t kNoiseGroups = 4; // groups' worth of room: a pair's draws ahead and what waits
    double* noiseQueue = nullptr;
    int32_t noiseCapacity = 0;
    int32_t noiseRead = 0;
    int32_t noiseEnd = 0;
    double* coefStore = nullptr; // kCoefPlanes x blockLength x kGroup per stored group
    double laneFlags[kStoredGroups][2 * kGroup] = {};
    double* sumStore = nullptr; // blockLength x kGroup ladder output sums
    float laneEmphasis[kGroup] = {};
    static_assert(kGroup % 2 == 0, "lanes go in pairs");
    double laneNoiseAmount[kGroup] = {};
    double laneLeak[kGroup] = {};
    float lastMod[kMaxVoices] = {};
    int32_t modConstant = 1;
    int32_t voiceState[kMaxVoices] = {};
    int32_t previousState[kMaxVoices] = {};
    float contourDepth[kMaxVoices] = {};
    float modDepth[kMaxVoices] = {};
    int32_t hasConsumer = 0;
    int32_t clearRequest = 0;
    int32_t consumerCount = 0;
    SignalPort outputPort[kMaxVoices];
    float* outputBuffer[kMaxVoices] = {};
    double noiseValue = 0.1; // the map's state after the last value drawn
    double noiseRate = 0.999;
    int32_t freeRun = 0;
    float driftDepth = 1.0f;
    float driftRate = 2e-6f;
    double driftValue = 0.1;
    double driftMapRate = 1.0;
    float driftWalk = 0.0f;
    const float* semitoneTable = nullptr;
    float* ownedSemitone = nullptr;
    double inputHistory1[kMaxVoices] = {};
    double inputHistory2[kMaxVoices] = {};
    double noiseAmount = 0.0;
    double modLeak = 0.0;
    const LadderTables* tables = nullptr;
};
