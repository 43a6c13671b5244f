#pragma once

// Band-limited oscillator for all 32 voices: pulse, sawtooth and triangle per
// voice, made alias-free by inserting tabulated band-limited steps at every
// discontinuity with sub-sample precision. The generator renders ahead into
// per-voice rings, so each step can include its pre-ringing and a hard-synced
// voice can rewind and regenerate its last samples. The triangle integrates a
// band-limited DC-free pulse. Analog traits: random start phase, slow pitch
// drift and a small alternating error on cycle length and step height.

#include <cstddef>
#include <cstdint>

#include "engine/modules/dsp/ZeroedPages.h"
#include "engine/plumbing/EngineConstants.h"
#include "engine/plumbing/InputSlots.h"
#include "engine/plumbing/ModuleMessage.h"
#include "engine/plumbing/SignalPort.h"
#include "engine/tables/BlepTable.h"

class COscillator
{
public:
    // Input codes for attachInput / detachInput.
    static constexpr int32_t kInputSync = 7;
    static constexpr int32_t kInputPitchMod = 9;
    static constexpr int32_t kInputBend = 10;
    static constexpr int32_t kInputFm = 11;
    static constexpr int32_t kInputWidth = 12;
    // What a call of params does; the engine fills the message fields named.
    enum Code : int32_t
    {
        // One voice's update, sent every block (voice, state, frequency Hz,
        // width 0..1, sync mode, lowFrequency). With mono set voice 0 follows.
        kVoiceUpdate = 3,
        // The slow random pitch drift (driftRate, driftDepth).
        kDrift = 6,
        // One voice's waveforms (voice, sawOn, pulseOn, triangleOn, triSaw, invert).
        kWaveform = 10,
        // The voice count (count).
        kVoiceCount = 11,
        // The bend range (bend, in octaves); params returns it in semitones.
        kBendRange = 13,
        // One voice's modulation-wheel depth (voice, modDepth 0..1).
        kWheelDepth = 14,
        // Mono (mono): voice 0 follows every voice update.
        kMono = 15,
        // Render every voice whatever its state (on), or only active ones (off).
        kFreeRunOn = 16,
        kFreeRunOff = 17,
    };
    // Port types for sourcePort / releasePort.
    static constexpr int32_t kPortAudio = 6;
    static constexpr int32_t kPortSync = 7;
    // Sync data value meaning "no cycle position".
    static constexpr int32_t kNoSync = -300000;
    // Ring length: a block of 44 and the 88-sample latency fit in 256.
    static constexpr int32_t kRingSize = 256;
    static constexpr int32_t kRingMask = kRingSize - 1;

    COscillator();
    ~COscillator();
    COscillator(const COscillator&) = delete;
    COscillator& operator=(const COscillator&) = delete;

    // Setup thread, before rendering. Takes the sine and semitone tables and
    // the unipolar-pulse flag from the message. Allocates everything;
    // 0 success, 1 failure (nothing stays allocated then).
    int32_t init(ModuleMessage& message, float rate, int32_t oscillatorNumber);
    // Serialised with the block: rate constants, step table and smoothing rates.
    void setSampleRate(float rate);
    // Command thread. Returns 0 (kBendRange: the new bend range in semitones).
    int32_t params(ModuleMessage& message, Code code);

    // Routing, serialised with the block. attachInput: 0 attached, 1 refused.
    int32_t attachInput(int32_t code, SignalPort* port, int32_t voice, int32_t key);
    void detachInput(int32_t code, int32_t voice, int32_t key);
    SignalPort* sourcePort(int32_t type, int32_t voice);
    void releasePort(int32_t type, int32_t voice);

    // Audio thread: one block for all voices.
    void process();
    // Serialised with the block, at a note's start: a voice whose phase,
    // rings or triangle state are not finite or far outside their range (a
    // broken state, never one a note drives) is reset, so it starts afresh.
    // True when it was.
    bool repairVoice(int32_t voice);

    const float* getSineTable() const { return sineTable; }
    int32_t getSineTableLength() const { return sineTableLength; }
    int32_t getBlockLength() const { return blockLength; }
    int32_t getHistoryLength() const { return historyLength; }

    // Setup thread: frees every buffer and owned table.
    void freeBuffers();
    // Any thread but the audio thread: commits the position histories'
    // pages, so the voices' writes take no page fault; pagesSettled (any
    // thread): nothing left to commit.
    void commitPages() { positionPages.commit(); }
    bool pagesSettled() const { return positionPages.settled(); }

private:
    static constexpr size_t kVoiceStride = 6 * static_cast<size_t>(kRingSize); // the six float rings

    void resetVoice(int32_t voice);
    void renderVoice(int32_t voice);
    void runSteady(int32_t voice);
    template <bool kSaw, bool kPulse>
    bool runUnsettledTriangle(int32_t voice);
    template <bool kSaw, bool kPulse, bool kTri>
    void runSteadyPasses(int32_t voice);
    void writeVoiceOutput(int32_t voice);
    void gatherPitchInputs(int32_t voice);
    void gatherWidthInputs(int32_t voice);
    bool updateFrequency(int32_t voice);
    void updatePeriod(int32_t voice);
    void executeEdge(int32_t voice, int64_t f, double m, double h, double l, int64_t e, int32_t r, bool cycleStart);
    // The triangle's pitch or width changes from the next sample written: see
    // the definition. lastAtNew: that sample's predecessor's position in the
    // new cycle (sub-steps).
    void keepTriangleCentre(int32_t voice, double oldLevel, double lastAtNew, int64_t oldPeriod, int64_t oldWidthPos,
                            float oldInverse, float oldWidth);
    bool keepsTriangleCentre(int32_t voice, int64_t oldPeriod) const;
    // The same where the pitch changes mid-cycle and where it changes at a
    // cycle's start, from the old cycle's period, width position and pitch.
    void keepCentreMidCycle(int32_t voice, int64_t oldPeriod, int64_t oldWidthPos, float oldInverse);
    void keepCentreAtCycleStart(int32_t voice, int64_t oldPeriod, int64_t oldWidthPos, float oldInverse,
                                float oldWidth);
    void insertStep(float* ring, double height, int64_t position, int64_t offset, bool sawPrecision);
    void cycleJitter(int32_t voice, double& h, double& m);
    // The triangle's running state, held in locals across a run of samples.
    struct TriangleRun
    {
        double integral;
        double scale;
        double prevScale;
        float width;
        float inverseFrequency;
        float highPass;
        int32_t readPos;
        // Fixed for the run: the high-pass coefficient, 1 minus it, the saw's
        // share, the rate, the history delay and the voice's rings.
        float coef;
        float inputCoef;
        float sawGain;
        float sampleRate;
        int32_t lookBack;
        float* rings; // the voice's float rings, saw first
    };
    TriangleRun loadTriangle(int32_t voice) const;
    void storeTriangle(int32_t voice, const TriangleRun& state);
    template <bool kReadHistory, bool kCheckFinite>
    static void triangleSample(TriangleRun& state, int32_t at, int32_t history);
    template <bool kReadHistory, bool kCheckFinite>
    static void triangleSampleAt(TriangleRun& state, int32_t at, int32_t readAt, int32_t back);
    static TriangleRun triangleRun(TriangleRun state, int32_t at0, int32_t history0, int32_t length);
    void triangleStep(int32_t voice);
    float semitoneRatio(float semitones) const;
    double nextStartValue();
    double nextJitterValue();
    int32_t masterSync(int32_t voice, int32_t index) const;

    int32_t oscillatorNumber = -1;
    float sampleRate = 0.0f;
    float samplesPerMs = 0.0f;
    double subStepRate = 0.0;
    int32_t blockLength = 0;
    int32_t historyLength = 0;
    int32_t bufferLength = 0;
    int32_t voiceCount = 0;
    int32_t latency = 0;
    const BlepTable* table = nullptr;
    int32_t phases = 0;
    int32_t phaseShift = 0; // phases is 1 << phaseShift
    int32_t quarter = 0;
    double triLead = 0.0; // sub-steps the triangle's integral runs ahead of the cycle positions

    const float* sineTable = nullptr;
    int32_t sineTableLength = 0;
    float* ownedSine = nullptr;
    const float* semitoneTable = nullptr;
    int32_t semitoneTableLength = 0;
    float* ownedSemitone = nullptr;

    // Rings of kRingSize entries. A voice's float rings lie side by side
    // (saw, pulse, triangle pulse, triangle, inverse-frequency and width
    // history), so its steady loops address them all from one pointer.
    float* floatRings = nullptr;
    int32_t* syncRing = nullptr;
    // The two position histories share zeroed pages: a voice that never
    // renders leaves its part untouched, and a reset clears only the voices
    // that rendered since the last one.
    static constexpr size_t kPositionHistoryEntries = static_cast<size_t>(kMaxVoices) * kRingSize;
    ZeroedPages positionPages;
    int64_t* cyclePosHistory = nullptr;
    int64_t* widthPosHistory = nullptr;
    int32_t positionsWritten[kMaxVoices] = {}; // rendered since its last reset
    enum FloatRing : int32_t
    {
        kSawRing,
        kPulseRing,
        kTriPulseRing,
        kTriRing,
        kInverseRing,
        kWidthRing
    };
    float* voiceRings(int32_t v) const { return floatRings + static_cast<size_t>(v) * kVoiceStride; }
    static float* ring(float* rings, FloatRing which) { return rings + static_cast<size_t>(which) * kRingSize; }
    float* sawOf(int32_t v) const { return ring(voiceRings(v), kSawRing); }
    float* pulseOf(int32_t v) const { return ring(voiceRings(v), kPulseRing); }
    float* triPulseOf(int32_t v) const { return ring(voiceRings(v), kTriPulseRing); }
    float* triOf(int32_t v) const { return ring(voiceRings(v), kTriRing); }
    float* inverseHistoryOf(int32_t v) const { return ring(voiceRings(v), kInverseRing); }
    float* widthHistoryOf(int32_t v) const { return ring(voiceRings(v), kWidthRing); }
    int32_t* syncOf(int32_t v) const { return syncRing + static_cast<size_t>(v) * kRingSize; }
    int64_t* cycleHistoryOf(int32_t v) const { return cyclePosHistory + static_cast<size_t>(v) * kRingSize; }
    int64_t* widthPosHistoryOf(int32_t v) const { return widthPosHistory + static_cast<size_t>(v) * kRingSize; }
    float* pitchStore = nullptr;
    float* pitchBuffer = nullptr; // pitchStore + pitch history; valid from -(kMaxQuarter + 1)

    // Generator position for the voice being rendered.
    int32_t readPos = 0;
    int32_t writePos = 0;
    int32_t prevWritePos = 0;
    int32_t runCounter = 0;
    int32_t triReadPos = 0;
    int32_t currentHistory = 0;
    int32_t currentVoice = 0;
    float triSawGain = 0.0f;

    int32_t voiceWritePos[kMaxVoices] = {};
    int32_t historyIndex[kMaxVoices] = {};
    float frequency[kMaxVoices] = {};
    float inverseFrequency[kMaxVoices] = {};
    float latchedWidth[kMaxVoices] = {};
    double phase[kMaxVoices] = {};
    int64_t cyclePos[kMaxVoices] = {};
    double phaseStep[kMaxVoices] = {};
    double inversePeriod[kMaxVoices] = {};
    int64_t period[kMaxVoices] = {};
    int64_t widthPos[kMaxVoices] = {};
    double wrapThreshold[kMaxVoices] = {};
    double fallThreshold[kMaxVoices] = {};
    double syncPhase[kMaxVoices] = {};
    int64_t syncEdgeAt[kMaxVoices] = {}; // the followed master edge's position, counted on
    float pulseLevel[kMaxVoices] = {};
    float triPulseLevel[kMaxVoices] = {};
    int32_t highHalf[kMaxVoices] = {};
    int32_t restart[kMaxVoices] = {};
    int32_t started[kMaxVoices] = {};
    int32_t pendingCount[kMaxVoices] = {};
    int32_t edgeState[kMaxVoices] = {};
    int32_t widthChanged[kMaxVoices] = {};
    int32_t frequencyChanged[kMaxVoices] = {};
    float frequencyTarget[kMaxVoices] = {};
    float width[kMaxVoices] = {};
    float widthTarget[kMaxVoices] = {};
    float baseWidth[kMaxVoices] = {};
    int32_t syncModeParam[kMaxVoices] = {};
    int32_t syncMode[kMaxVoices] = {};
    int32_t edgeMarker[kMaxVoices] = {};
    int32_t jitterToggle[kMaxVoices] = {};
    float modDepth[kMaxVoices] = {};
    float lastModBase[kMaxVoices] = {};
    int32_t lowFrequency[kMaxVoices] = {};

    SignalPort* modInput[kMaxVoices] = {};
    SignalPort* bendInput[kMaxVoices] = {};
    SignalPort* syncInput[kMaxVoices] = {};
    InputSlots fmInput[kMaxVoices];
    InputSlots pwmInput[kMaxVoices];

    float* audioBuffer[kMaxVoices] = {};
    int32_t* syncBuffer[kMaxVoices] = {};
    SignalPort audioPort[kMaxVoices];
    SignalPort syncPort[kMaxVoices];

    int32_t tailBlocks[kMaxVoices] = {};
    int32_t ringClearPending[kMaxVoices] = {};
    int32_t sawClearPending[kMaxVoices] = {};
    float pulseLevelNow[kMaxVoices] = {};
    float sawLevelNow[kMaxVoices] = {};
    float triLevelNow[kMaxVoices] = {};
    float pulseLevelTarget[kMaxVoices] = {};
    float sawLevelTarget[kMaxVoices] = {};
    float triLevelTarget[kMaxVoices] = {};
    float levelRate = 0.0f;
    float widthRate = 0.0f;
    int32_t pitchConstant = 1;
    float pwmSum = 0.0f;
    int32_t bendRange = 12;

    int32_t voiceState[kMaxVoices] = {};
    int32_t hasConsumer = 0;
    int32_t clearRequest = 0;
    int32_t consumerCount = 0;

    float triHighPassState[kMaxVoices] = {};
    float triCoef = 0.0f;
    float triCoefSlow = 0.0f;
    double triIntegral[kMaxVoices] = {};
    double triScale[kMaxVoices] = {};
    double triPrevScale[kMaxVoices] = {};
    float triWidth[kMaxVoices] = {};
    float triInvFreq[kMaxVoices] = {};
    int32_t triWarmup[kMaxVoices] = {};

    int32_t pulseOn[kMaxVoices] = {};
    int32_t sawOn[kMaxVoices] = {};
    int32_t triOn[kMaxVoices] = {};
    int32_t invertSaw[kMaxVoices] = {};
    int32_t triSaw[kMaxVoices] = {};
    int32_t syncPortUsers[kMaxVoices] = {};
    int32_t audioPortUsers[kMaxVoices] = {};

    uint32_t lcgSeed = 0;
    float driftWalk = 0.0f;
    float jitterWalk = 0.0f;
    float driftRate = 2e-6f;
    float driftDepth = 1.0f;
    double startMap = 0.1;
    double jitterMap = 0.01;

    int32_t anyRing = 0;
    int32_t pulseRingOn = 0;
    int32_t sawRingOn = 0;
    int32_t triRingOn = 0;
    int32_t freeRun = 0;
    int32_t mono = 0;
    int32_t unipolarPulse = 0;
};
