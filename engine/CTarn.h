#pragma once

// The synthesis engine: up to 32 voices held as a structure of arrays across
// its modules, rendered in fixed 44-sample blocks, mixed to stereo and passed
// through the vocal filter, chorus and delay. Every signal path is a routing
// connection from a ModSource to a ModDestination for one voice.
//
// Threads and serialisation. One per-instance lock (engineLock) is held for
// exactly one render step (a render entry call, which renders at most one
// block) and for exactly one command, setter or routing change, unless a
// CommandBatch holds it across a run of calls from one thread. So nothing
// that rewires ports, lists or buffers runs while a block renders, and the
// audio thread never waits longer than one engine command (or a batch, which
// its owner holds only where no render can be waiting). The audio thread
// never allocates and does no file work. Calls marked "editor thread, no lock"
// read single values only. Functions that take the lock must not be called
// from inside a motion track's or module's callback.

#include <atomic>
#include <cstdint>

#include "engine/ArpeggiatorState.h"
#include "engine/EngineCommand.h"
#include "engine/EngineLock.h"
#include "engine/KeyboardMode.h"
#include "engine/ModDestination.h"
#include "engine/ModSource.h"
#include "engine/modules/dsp/RandomPair.h"
#include "engine/modules/effects/CChorus.h"
#include "engine/modules/effects/CDelay.h"
#include "engine/modules/filters/CFormantFilter.h"
#include "engine/modules/filters/CLadderFilter.h"
#include "engine/modules/mixing/CAmplifier.h"
#include "engine/modules/mixing/CMixer.h"
#include "engine/modules/modulation/CEnvelope.h"
#include "engine/modules/modulation/CLfo.h"
#include "engine/modules/modulation/CModMatrix.h"
#include "engine/modules/modulation/CMotionTrack.h"
#include "engine/modules/modulation/CPanModulator.h"
#include "engine/modules/oscillators/CNoise.h"
#include "engine/modules/oscillators/COscillator.h"
#include "engine/plumbing/EngineConstants.h"
#include "engine/plumbing/IAutomationRecorderEvent.h"
#include "engine/plumbing/InputSlots.h"
#include "engine/plumbing/ModuleMessage.h"
#include "engine/plumbing/SignalPort.h"
#include "engine/plumbing/VoiceGate.h"
#include "engine/queues/AKMessageQueue.h"
#include "engine/queues/NoteFifo.h"
#include "engine/tables/SemitoneTable.h"
#include "engine/tables/SineTable.h"
#include "engine/tables/TanTable.h"

class CTarn : public IAutomationRecorderEvent
{
public:
    // Samples rendered but not yet delivered (audio thread: the next block
    // starts this far ahead of what was delivered), and input samples
    // waiting in the FIFO (tests).
    int32_t getPendingOutput() const { return pendingOutput; }
    int32_t getWaitingInput() const { return inputWrite - inputRead; }

    static constexpr int32_t kMotionTracks = 4;
    static constexpr int32_t kInputCapacity = 8192;
    static constexpr int32_t kQueueCapacity = 200;
    static constexpr int32_t kPitchRatioCount = 120;
    static constexpr int32_t kVelocityCount = 128;
    static constexpr int32_t kEngineDestinations = 3;
    // Motion-recorder messages to the editor: {kind, track, parameter, 0}.
    static constexpr int32_t MOTION_MSG_STARTED = 0;
    static constexpr int32_t MOTION_MSG_STOPPED = 1;

    // Setup thread. Buffers stay unallocated until init.
    CTarn();
    ~CTarn() override;
    CTarn(const CTarn&) = delete;
    CTarn& operator=(const CTarn&) = delete;

    // ---- Lifecycle (setup thread) ----
    // command.count = output channels (1 or 2). 0 success, 1 failure (everything freed).
    int32_t init(EngineCommand& command);
    void releaseBuffers();
    // Rate change: resets the voices' envelopes and module states, keeps notes and gates.
    void applySampleRate(float rate);

    // ---- Pages (any thread but the audio thread) ----
    // The big rings and histories take memory only once used. This commits
    // the pages of those the sound runs now (chorus, delay, the soft clippers
    // that are on) and, once a voice has played or with `voices`, the voices'
    // position histories, so that the audio thread's writes never make the
    // kernel commit a page there.
    void commitPagesInUse(bool voices);
    // Any thread: the audio thread ran something whose pages are not
    // committed yet; commitPagesInUse commits them (and clears this).
    bool pagesWanted() const { return wantPages.load(std::memory_order_acquire); }

    // ---- Audio thread ----
    // Pull rendering: delivers at most one block's worth per call; count in =
    // samples wanted, out = samples delivered; more = samples still pending.
    // Call again with advanced pointers until a call delivers 0. Returns 0.
    int32_t renderReplacing(float* left, float* right, int32_t& count, int32_t& more);
    int32_t renderAccumulating(float* left, float* right, int32_t& count, int32_t& more);
    // Appends host input to the external-input FIFO; right may be null. Samples
    // that do not fit in the FIFO (after moving the waiting ones to the front)
    // are dropped, whatever count is.
    void pushAudioInput(const float* left, const float* right, int32_t count);
    // One block of kBlockLength samples into left and right.
    void renderBlock(float* left, float* right);
    // Plays out the queued note events now instead of at the next block (a
    // full note queue does the same). Any thread.
    void flushNoteQueue();
    // All notes off, then resetVoices.
    void reset();
    void resetVoices();

    // ---- Batches of calls (any thread) ----
    // Holds the engine lock from construction to destruction, so the calls
    // this thread makes meanwhile take it only once. Every other thread, a
    // render included, waits for the whole batch: hold one only where no
    // render can be waiting (the plug-in mutes its processing) or on the
    // rendering thread itself.
    class CommandBatch
    {
    public:
        explicit CommandBatch(CTarn& engine) : lock(engine.engineLock) { lock.lock(); }
        ~CommandBatch() { lock.unlock(); }
        CommandBatch(const CommandBatch&) = delete;
        CommandBatch& operator=(const CommandBatch&) = delete;

    private:
        EngineLock& lock;
    };
    // How often the engine lock was taken so far (tests and diagnostics).
    uint64_t getLockAcquisitions() const { return engineLock.acquisitions(); }

    // ---- Commands (any thread that changes a parameter) ----
    void handleEngineMessage(EngineCommand& command, int32_t type);
    void applyModWheel(int32_t voice, float value);

    // ---- Routing (any thread that changes a parameter) ----
    // 0 connected (or, with destination < 0, disconnected everywhere), 1 refused.
    int32_t connect(int32_t source, int32_t destination, int32_t voice);
    void disconnect(int32_t destination, int32_t source, int32_t voice);
    static int32_t slotsPerDestination(int32_t destination);

    // ---- Direct setters (any thread that changes a parameter) ----
    void setMotionCurve(int32_t k, float* curve);
    void setMotionAmount(int32_t k, float v);
    void setMotionLoopPoint(int32_t k, int32_t which, float v);
    void setMotionLoop(int32_t k, float v);
    void setMotionQuantize(int32_t k, float v);
    void setMotionRead(int32_t k, float v);
    void setMotionSpeed(int32_t k, float v);
    void setMotionRecord(int32_t k, float v);
    void feedMotionRecorders(int32_t parameter, float v);
    void setMotionRecorderOn(float v);
    void setFormantOn(int32_t on);
    void setFormantMix(float v);
    void setFormantResonance(float v);
    void setFormantLfoRate(float v);
    void setFormantLfoOn(float v);
    void setFormantPointX(int32_t i, float v);
    void setFormantPointY(int32_t i, float v);
    void setFormantPoint(int32_t i, float x, float y);
    // Editor thread: registers (or, with null, unregisters) its 8 loop points.
    // After it returns the engine no longer writes through the old pointer.
    void setCurveLoopPoints(float* points);

    // ---- Getters (editor thread, no lock) ----
    float getMotionQuantize(int32_t k) const;
    int32_t getMotionRecordState(int32_t k) const;
    const float* getMotionPlayheads(int32_t k) const;
    // Any thread, serialised with the block: forgets every track's playheads.
    void clearMotionPlayheads();
    int32_t motionDisplayChanged() const;
    int32_t takeOverload();
    int32_t getFormantRadius(float& out) const;
    bool getFormantPoint(int32_t i, float& x, float& y);
    int32_t getVoiceGate(int32_t i) const;
    AKMessageQueue& messageQueue() { return queue; }

    // ---- Inspection (tests and diagnostics; read under no lock) ----
    int32_t isInitialised() const { return initialised; }
    int32_t getVoiceCount() const { return voiceCount; }
    int32_t getBlockLength() const { return blockLength; }
    int32_t getHistoryLength() const { return historyLength; }
    float getSampleRate() const { return sampleRate; }
    int32_t getVoiceNote(int32_t v) const { return voiceNote[clampVoice(v)]; }
    int32_t getVoiceState(int32_t v) const { return voiceState[clampVoice(v)]; }
    float getVoicePitch(int32_t v) const { return voicePitch[clampVoice(v)]; }
    float getGlidePosition(int32_t v) const { return glidePosition[clampVoice(v)]; }
    float getVoiceVelocity(int32_t v) const { return voiceVelocity[clampVoice(v)]; }
    const VoiceGate& getGate(int32_t v) const { return voiceGates[clampVoice(v)]; }
    int32_t getRoute(int32_t destination, int32_t voice, int32_t slot) const;
    int32_t getHeldCount() const { return heldCount; }
    int32_t getActiveCount() const { return activeCount; }
    int32_t getMonoStyle() const { return monoStyle; }
    float getArpPeriodMs() const { return arp.arpPeriodMs; }
    float getSampleHold(int32_t which, int32_t v) const;
    // The port a source gives a voice, without registering a consumer.
    const SignalPort* peekSourcePort(int32_t source, int32_t voice);
    float getPan(int32_t voice, int32_t sample) const;
    RandomPair& randomPair() { return random; }
    // Note starts (any thread) that found a voice in a broken state (not
    // finite, or far outside its range) and cleared it: zero unless something
    // went wrong, so a test sees any voice that needed it.
    uint64_t getVoiceRepairs() const { return voiceRepairs.load(std::memory_order_relaxed); }

    // ---- IAutomationRecorderEvent (audio thread, from a motion track's block) ----
    void recordingStarted(int32_t track) override;
    void recordingStopped(int32_t track, int32_t parameterIndex, int32_t loopSlot, float loopEnd) override;

private:
    float rate(float ms) const;

    // Unlocked bodies of the public entries.
    int32_t initLocked(EngineCommand& command);
    void releaseBuffersLocked();
    void applySampleRateLocked(float rate);
    int32_t renderLocked(float* left, float* right, int32_t& count, int32_t& more, bool accumulate);
    void renderBlockLocked(float* left, float* right);
    // Audio thread, after a block: raises wantPages when something that ran
    // has pages left to commit.
    void noteUncommittedPages(bool voicesRan);
    void resetLocked();
    void resetVoicesLocked();
    void handleLocked(EngineCommand& command, int32_t type);
    void applyModWheelLocked(int32_t voice, float value);

    // Render loop pieces.
    void updateExternalInput();
    void updatePerformanceControllers();
    void processVoice(int32_t i);
    void glideVoice(int32_t i, float& pitch);
    void renderReferenceTone(float* left, float* right);
    int32_t sumVoices(float* left, float* right);

    // Commands.
    void pushNote(const EngineCommand& command);
    void updateFrequencyFactor(int32_t osc, int32_t v);
    void setRange(int32_t osc, const EngineCommand& command);
    void setWave(int32_t osc, EngineCommand& command);
    void setVoiceCountLocked(int32_t count);
    void setVoiceMode(const EngineCommand& command);
    void setSustain(int32_t flag);
    void setVoiceSpread(float spread);
    void spreadVoices();
    // Voice v's place across the spread's width, 0..31/32: a fixed order that
    // sets neighbouring voices apart.
    static double spreadPlace(int32_t v) { return static_cast<double>((13 * v) % 32) * 0.03125; }
    // The spread's width per unit of the spread command over 0.1, and the
    // largest random offset of a voice, both shares of the frequency.
    static constexpr double kSpreadDepth = 0.044;
    static constexpr double kVoiceOffsetDepth = 0.0001;
    void setArpeggiator(EngineCommand& command);
    double stepChaos();
    // A value of the logistic map (0..1) taken to -1..1, so that the voice
    // spread pans voices to both sides of the centre alike.
    static double centred(double x) { return 2.0 * x - 1.0; }

    // Routing.
    int32_t connectLocked(int32_t source, int32_t destination, int32_t voice);
    void disconnectLocked(int32_t destination, int32_t source, int32_t voice);
    SignalPort* sourcePort(int32_t source, int32_t voice);
    int32_t attachInput(int32_t destination, SignalPort* port, int32_t voice, int32_t source);
    void detachInput(int32_t destination, int32_t voice, int32_t source);
    void releaseSource(int32_t source, int32_t voice);
    void routeModulationMix(int32_t voice);
    void routePitchBend(int32_t voice);
    int32_t engineDestinationIndex(int32_t destination) const;
    float engineDestinationSum(int32_t index, int32_t voice, int32_t& sources) const;

    // Notes and voices.
    void drainNotes();
    void noteOn(int32_t note, int32_t velocity);
    void noteOff(int32_t note, int32_t velocity);
    void assignVoice(int32_t note, int32_t velocity, int32_t mode, int32_t startNote);
    void releaseNote(int32_t note);
    void releaseVoice(int32_t voice);
    void dropAllVoices();
    void gateVoice(int32_t note, int32_t voice, int32_t startedFree);
    void retuneVoice(int32_t note, int32_t voice);
    void fillVelocity(int32_t voice);
    // At a note's start: clears what a voice holds that no note could have
    // left it (a state not finite or far outside its range) in every module
    // and counts the voice. What a note carries over by design stays.
    void repairVoice(int32_t voice);
    void arpeggiatorStep();
    void arpInsert(int32_t note, int32_t velocity);
    void arpRemoveReleased();
    static int32_t arpNote(int32_t note, int32_t octave);

    EngineLock engineLock;

    // 1. Scalars.
    int32_t initialised = 0;
    int32_t pendingOutput = 0;
    int32_t outputBufferLength = 0;
    float sampleRate = 44100.0f;
    float samplePeriod = 1.0f / 44100.0f;
    float samplesPerMs = 44.1f;
    int32_t blockLength = kBlockLength;
    int32_t historyLength = 0;
    int32_t outputChannels = 2;
    int32_t voiceBufferLength = 0;
    int32_t voiceCount = kMaxVoices;

    // 2. External input FIFO.
    int32_t inputRead = 0;
    int32_t inputWrite = 0;
    int32_t inputCapacity = kInputCapacity;
    int32_t inputSeen = 0;

    // 3. Shared tables.
    SemitoneTable semitoneTable;
    TanTable tanTable;
    SineTable sineTable;

    // 4. Buffers: one pool holds the FIFO, the output pair and every engine port buffer.
    float* pool = nullptr;
    float* inputFifo = nullptr;
    float* outputLeft = nullptr;
    float* outputRight = nullptr;

    // 5.-6. Voice outputs and motion tracks.
    float* ampOutput[kMaxVoices] = {};
    CMotionTrack* motionTrack[kMotionTracks] = {};
    float* motionCurve[kMotionTracks] = {};
    ModuleMessage motionTrackMessage;

    // 7. Modules.
    COscillator oscillator[3];
    // Left by the audio thread for commitPagesInUse (see pagesWanted).
    std::atomic<bool> wantPages{false};
    std::atomic<bool> voicesPlayed{false};
    std::atomic<uint64_t> voiceRepairs{0};
    ModuleMessage oscillatorMessage;
    CPanModulator panModulator;
    CNoise noise;
    ModuleMessage noiseMessage;
    CLadderFilter filter;
    ModuleMessage filterMessage;
    ModuleMessage envelopeMessage;
    CEnvelope envelope[2];
    CMixer mixer;
    ModuleMessage mixerMessage;
    ModuleMessage amplifierMessage;
    CAmplifier amplifier;
    CModMatrix matrix;
    ModuleMessage matrixMessage;
    CLfo lfo;
    ModuleMessage lfoMessage;
    ModuleMessage chorusMessage;
    int32_t chorusOn = 0;
    float chorusDry = 1.0f;
    CChorus chorus;
    ModuleMessage delayMessage;
    int32_t delayOn = 0;
    CDelay delay;

    // 8. Voice allocation.
    int32_t chordWindowBlocks = 200;
    int32_t blocksSinceNoteOn = 201;
    int32_t referenceNote = 72;
    int32_t keyboardMode = KBD_FIRST_FREE;
    int32_t roundRobinVoice = 0;
    int32_t heldNotes[128] = {};
    int32_t heldCount = 0;
    int32_t activeCount = 0;

    // 9. Per-voice note state.
    float voiceVelocity[kMaxVoices] = {};
    int32_t voiceState[kMaxVoices] = {};
    int32_t voiceNote[kMaxVoices] = {};
    int32_t osc3Keyboard[kMaxVoices] = {};
    int32_t osc2Keyboard[kMaxVoices] = {};
    int32_t filterModulationOn[kMaxVoices] = {};
    int32_t oscModulationOn[kMaxVoices] = {};
    float fixedPitch = 261.62f;
    float voicePitch[kMaxVoices] = {};
    float keyboardTrackRatio[kMaxVoices] = {};
    double trackExponent[kMaxVoices];  // of the last keyboard-tracking power taken (NaN: none)
    float trackRatio[kMaxVoices] = {}; // its result
    int32_t keyboardFollowOn = 0;
    float keyboardFollowAmount = 0.0f;

    // 10. Engine-owned source ports.
    SignalPort bendPort;
    SignalPort wheelPort;
    SignalPort expressionPort;
    float voiceNumber[kMaxVoices] = {};
    // The voice count voiceNumber was taken for (0: none yet).
    int32_t voiceNumberCount = 0;
    float sampleHold1[kMaxVoices] = {};
    float sampleHold2[kMaxVoices] = {};
    SignalPort voiceNumberPort[kMaxVoices];
    SignalPort sampleHold1Port[kMaxVoices];
    SignalPort sampleHold2Port[kMaxVoices];
    RandomPair random;
    SignalPort velocityPort[kMaxVoices];
    SignalPort pressurePort[kMaxVoices];
    SignalPort keyboardFollowPort[kMaxVoices];
    SignalPort externalInputPort;
    SignalPort gatePort[kMaxVoices];
    VoiceGate voiceGates[kMaxVoices];
    int32_t engineSourceUses = 0;

    // 11. Per-voice pitch set-up.
    float detune[kMaxVoices] = {};
    // The spread's full width (a share of the frequency) and each voice's own
    // small random offset, which the spread adds to the voice's place.
    double spreadWidth = 0.0;
    double voiceOffset[kMaxVoices] = {};
    float panRight[kMaxVoices] = {};
    float panLeft[kMaxVoices] = {};
    int32_t osc2Sync[kMaxVoices] = {};
    int32_t osc3Sync[kMaxVoices] = {};
    float width[3][kMaxVoices] = {};
    float fine[3][kMaxVoices] = {};
    float footage[3][kMaxVoices] = {};
    float frequencyFactor[3][kMaxVoices] = {};
    int32_t osc3LowFrequency[kMaxVoices] = {};
    float modulationMixEffective = 0.0f;
    float modulationMix = 0.0f;

    // 12.
    int32_t bendConnected[3][kMaxVoices] = {};
    float emphasis[kMaxVoices] = {};
    float cutoff[kMaxVoices] = {};
    float VelocityTable[kVelocityCount] = {};

    // 13. Smoothing of the performance controllers.
    float smoothSlow = 0.0f;
    float smoothFast = 0.0f;
    float smoothWheel = 0.0f;
    float smoothPressure = 0.0f;
    double semitoneRatio = 1.0594630943592953;
    float pressure[kMaxVoices] = {};
    float pressureTarget[kMaxVoices] = {};
    // The last channel pressure: a voice that starts takes it at once.
    float channelPressure = 0.0f;
    float wheel = 0.0f;
    float wheelTarget = 0.0f;
    float bend = 0.0f;
    float bendTarget = 0.0f;
    float expression = 0.0f;
    float expressionTarget = 0.0f;

    // 14. Glide.
    float glideCoefficient = 1.0f;
    float glideBaseCoefficient = 1.0f;
    float glideTimeMs = 0.0f;
    float glideTime20 = 1.0f;
    int32_t legatoMode = 0;
    int32_t monoStyle = 0;

    // 15. Engine summing destinations (DST_GLIDE, DST_MIX_MOD, DST_MOD_WHEEL).
    int32_t destinationCount[kEngineDestinations][kMaxVoices] = {};
    InputSlots destinationPort[kEngineDestinations][kMaxVoices];

    // 16. Switches.
    int32_t releasePedalMode = 0;
    int32_t glidePedalMode = 0;
    int32_t releaseOn = 1;
    int32_t glideOn = 1;
    float masterTune = 1.0f;
    int32_t bendOn = 0;
    int32_t referenceToneOn = 0;
    float referencePhase = 0.0f;

    // 17.
    float glideStep = 0.0f;
    float voiceGlideStep[kMaxVoices] = {};
    float glidePosition[kMaxVoices] = {};
    float PitchRatioTable[kPitchRatioCount] = {};

    // 18. Arpeggiator, note FIFO, analog spread.
    ArpeggiatorState arp;
    NoteFifo noteFifo;
    double chaos = 0.1;
    double chaosRate = 0.9999999;
    int32_t sustainPedal = 0;

    // 19. Routing table: the source in each slot, -1 free (a byte holds every source).
    static_assert(kModSourceCount <= INT8_MAX, "a route's source fits a byte");
    int8_t routes[kModDestinationCount][kMaxVoices][kInputSlots] = {};

    // 20.
    CFormantFilter* formantFilter = nullptr;
    float* curveLoopPoints = nullptr;
    int32_t motionRecorderOn = 0;
    AKMessageQueue queue;
};
