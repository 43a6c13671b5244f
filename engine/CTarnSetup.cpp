// Construction, one-time initialisation with the shared tables and default
// routes, buffer release and the sample-rate change of the engine.

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "engine/CTarn.h"

// The per-voice voice-number and sample-and-hold ports each wrap one float member. They pass 0, 1,
// 1 in the argument slots where the block buffers built in initLocked pass historyLength and
// blockLength.
CTarn::CTarn() : queue(kQueueCapacity)
{
    // A failed allocation must leave nothing behind: the destructor does not
    // run for a half-built engine.
    try
    {
        for (int32_t k = 0; k < kMotionTracks; ++k)
            motionTrack[k] = new CMotionTrack(this, k);
        formantFilter = new CFormantFilter();
    }
    catch (...)
    {
        // Every track slot is deleted and nulled before the same exception is rethrown, so a throw
        // from any track or from the formant filter leaves no engine-owned objects behind.
        for (auto*& track : motionTrack)
        {
            delete track;
            track = nullptr;
        }
        throw;
    }
    random.seed();
    for (int32_t v = 0; v < kMaxVoices; ++v)
    {
        voiceNumberPort[v] = SignalPort::signal(&voiceNumber[v], 0, 1, 1);
        sampleHold1Port[v] = SignalPort::signal(&sampleHold1[v], 0, 1, 1);
        sampleHold2Port[v] = SignalPort::signal(&sampleHold2[v], 0, 1, 1);
        voiceState[v] = VOICE_IDLE;
        // A negative voiceNote marks a voice as free for assignVoice, so every voice starts
        // unassigned.
        voiceNote[v] = -72;
        trackExponent[v] = std::numeric_limits<double>::quiet_NaN();
    }
}

CTarn::~CTarn()
{
    // This runs without taking engineLock, unlike the public releaseBuffers.
    releaseBuffersLocked();
    delete formantFilter;
    for (auto*& track : motionTrack)
    {
        delete track;
        track = nullptr;
    }
}

// ---------------------------------------------------------------- lifecycle

int32_t CTarn::init(EngineCommand& command)
{
    // The public entry point takes engineLock for the whole initialisation, so no block or note
    // command can see half-built buffers.
    std::lock_guard<EngineLock> lock(engineLock);
    return initLocked(command);
}

// Buffers from an earlier init are released first, so re-initialising does not leak. The rate is
// reset to 44100 here even if applySampleRate stored another value earlier. Output channels are
// clamped, so a count of 0 gives 1 and a count of 6 gives 2.
int32_t CTarn::initLocked(EngineCommand& command)
{
    releaseBuffersLocked();
    sampleRate = 44100.0f;
    samplesPerMs = 44.1f;
    samplePeriod = 1.0f / 44100.0f;
    voiceCount = kMaxVoices;
    outputChannels = std::clamp(command.count, 1, 2);
    semitoneRatio = std::pow(2.0, 1.0 / 12.0);

    // Every failure path goes through fail, which frees whatever was already built and clears
    // initialised, then returns the error code 1.
    auto fail = [this]() {
        releaseBuffersLocked();
        return 1;
    };

    // The tables build in order and the chain short-circuits, so a failed semitone table leaves
    // the other two unbuilt; releaseBuffersLocked releases all three regardless.
    if (semitoneTable.build(semitoneRatio) != 0 || tanTable.build() != 0 || sineTable.build() != 0)
        return fail();

    oscillatorMessage = ModuleMessage{};
    oscillatorMessage.count = kMaxVoices;
    oscillatorMessage.sineTable = sineTable.data;
    oscillatorMessage.sineTableSize = sineTable.size;
    oscillatorMessage.semitoneTable = semitoneTable.data;
    oscillatorMessage.semitoneTableSize = semitoneTable.size;
    for (int32_t n = 0; n < 3; ++n)
    {
        // Only the third oscillator (index 2, numbered 3 in init) gets a unipolar pulse.
        oscillatorMessage.unipolarPulse = n == 2 ? 1 : 0;
        if (oscillator[n].init(oscillatorMessage, sampleRate, n + 1) != 0)
            return fail();
    }
    // The flag is cleared again because oscillatorMessage is reused for voice updates in
    // applySampleRateLocked.
    oscillatorMessage.unipolarPulse = 0;
    // The first oscillator decides the block and history lengths that every later module and pool
    // buffer is sized from.
    blockLength = oscillator[0].getBlockLength();
    historyLength = oscillator[0].getHistoryLength();
    // The engine's own buffers and the pan modulator are sized for kBlockLength.
    if (blockLength != kBlockLength || historyLength < 1)
        return fail();
    // The output buffers hold two blocks.
    outputBufferLength = 2 * blockLength;

    // Each module message is zeroed and then given the voice count and the two lengths, so no
    // field from an earlier init survives.
    auto moduleMessage = [this](ModuleMessage& m) {
        m = ModuleMessage{};
        m.count = kMaxVoices;
        m.blockLength = blockLength;
        m.historyLength = historyLength;
    };
    moduleMessage(noiseMessage);
    if (noise.init(noiseMessage, CNoise::kSizesFromMessage, sampleRate) != 0)
        return fail();
    moduleMessage(filterMessage);
    filterMessage.semitoneTable = semitoneTable.data;
    filterMessage.semitoneTableSize = semitoneTable.size;
    filterMessage.semitoneCentre = semitoneTable.centre;
    filterMessage.tanTable = tanTable.data;
    filterMessage.tanTableSize = tanTable.size;
    filterMessage.tanRangeStart = tanTable.rangeStart;
    filterMessage.tanRangeEnd = tanTable.rangeEnd;
    filterMessage.sineTable = sineTable.data;
    filterMessage.sineTableSize = sineTable.size;
    filterMessage.sineRangeStart = sineTable.rangeStart;
    filterMessage.sineRangeEnd = sineTable.rangeEnd;
    if (filter.init(filterMessage, CLadderFilter::kSizesFromMessage, sampleRate) != 0)
        return fail();
    moduleMessage(envelopeMessage);
    // The two envelopes share one message and differ only in envelopeNumber, 1 or 2.
    for (int32_t e = 0; e < 2; ++e)
    {
        envelopeMessage.envelopeNumber = e + 1;
        if (envelope[e].init(envelopeMessage, CEnvelope::kSizesFromMessage, sampleRate) != 0)
            return fail();
    }
    moduleMessage(amplifierMessage);
    if (amplifier.init(amplifierMessage, CAmplifier::kSizesFromMessage, sampleRate) != 0)
        return fail();
    moduleMessage(lfoMessage);
    lfoMessage.sineTable = sineTable.data;
    lfoMessage.sineTableSize = sineTable.size;
    if (lfo.init(lfoMessage, CLfo::kSizesFromMessage, sampleRate) != 0)
        return fail();
    moduleMessage(mixerMessage);
    if (mixer.init(mixerMessage, CMixer::kSizesFromMessage, sampleRate) != 0)
        return fail();
    chorusMessage = ModuleMessage{};
    // Chorus and delay take the rate and block length directly rather than a module message, and
    // both start switched off.
    if (chorus.init(sampleRate, blockLength, sineTable.data) != 0)
        return fail();
    chorusOn = 0;
    chorusDry = 1.0f;
    delayMessage = ModuleMessage{};
    if (delay.init(sampleRate, blockLength) != 0)
        return fail();
    delayOn = 0;
    moduleMessage(matrixMessage);
    if (matrix.init(matrixMessage, CModMatrix::kSizesFromMessage, sampleRate) != 0)
        return fail();

    // One pool: FIFO, output pair, then per voice velocity, pressure, keyboard
    // follow and gate buffers, then the external input and the three shared ports.
    voiceBufferLength = historyLength + blockLength;
    // The sum must match the take calls below, in the same order. The FIFO and two output buffers
    // come first, then four buffers per voice, then four shared ports. With 8 voices that is 36
    // slices of voiceBufferLength.
    const size_t poolSize = static_cast<size_t>(kInputCapacity) + 2 * outputBufferLength
                            + static_cast<size_t>(4 * kMaxVoices + 4) * voiceBufferLength;
    // The brackets zero the whole pool, so the leading silence in the FIFO and every port history
    // start at 0. Nothrow turns an allocation failure into a null check instead of an exception.
    pool = new (std::nothrow) float[poolSize]();
    if (pool == nullptr)
        return fail();
    float* cursor = pool;
    // take hands out consecutive slices and never checks the end, so it relies on poolSize above
    // being large enough.
    auto take = [&cursor](int32_t n) {
        float* p = cursor;
        cursor += n;
        return p;
    };
    inputFifo = take(kInputCapacity);
    outputLeft = take(outputBufferLength);
    outputRight = take(outputBufferLength);
    inputCapacity = kInputCapacity;
    inputRead = 0;
    inputWrite = 2 * blockLength; // two blocks of silence ahead of the first input
    pendingOutput = 0;

    // chaos is the state stepChaos advances; it is seeded here, so each init gives the voices the
    // same detune and pan spread.
    chaos = 0.1;
    spreadWidth = 0.0;
    chaosRate = 0.9999999;
    voiceNumberCount = 0;
    for (int32_t v = 0; v < kMaxVoices; ++v)
    {
        voiceState[v] = VOICE_IDLE;
        voiceNote[v] = -72;
        const double x = stepChaos();
        voiceOffset[v] = x * kVoiceOffsetDepth;
        detune[v] = static_cast<float>(1.0 + voiceOffset[v]);
        // panLeft and panRight always sum to 1, with s shifting the voice off centre by an amount
        // that grows with x.
        const float s = static_cast<float>((0.1 * x + 0.01) * centred(x));
        panRight[v] = 0.5f + s;
        panLeft[v] = 0.5f - s;
    }

    for (int32_t v = 0; v < kMaxVoices; ++v)
    {
        // Each port's data points historyLength floats into its slice. data[-historyLength]
        // through data[blockLength-1] is therefore valid, which fillVelocity relies on.
        velocityPort[v] = SignalPort::signal(take(voiceBufferLength) + historyLength, historyLength, blockLength, 1);
        pressurePort[v] = SignalPort::signal(take(voiceBufferLength) + historyLength, historyLength, blockLength, 1);
        keyboardFollowPort[v] =
            SignalPort::signal(take(voiceBufferLength) + historyLength, historyLength, blockLength, 1);
        gatePort[v] = SignalPort::signal(take(voiceBufferLength) + historyLength, historyLength, blockLength, 1);
        gatePort[v].kind = SignalPort::kGate;
        gatePort[v].gate = &voiceGates[v];
        voiceGates[v] = VoiceGate{};

        voiceVelocity[v] = 0.0f;
        osc3Keyboard[v] = osc2Keyboard[v] = 1;
        filterModulationOn[v] = oscModulationOn[v] = 0;
        voicePitch[v] = 440.0f;
        keyboardTrackRatio[v] = 1.0f;
        voiceNumber[v] = sampleHold1[v] = sampleHold2[v] = 0.0f;
        osc2Sync[v] = osc3Sync[v] = 0;
        for (int32_t k = 0; k < 3; ++k)
        {
            width[k][v] = 0.2f;
            fine[k][v] = 1.0f;
            footage[k][v] = 1.0f;
            frequencyFactor[k][v] = 1.0f;
            bendConnected[k][v] = 0;
        }
        osc3LowFrequency[v] = 0;
        emphasis[v] = 0.707f;
        cutoff[v] = 1000.0f;
        pressure[v] = pressureTarget[v] = 0.0f;
        voiceGlideStep[v] = 0.0f;
        glidePosition[v] = 60.0f;
        // Every modulation route slot of every voice is cleared to -1 before the default routes
        // are connected.
        for (int32_t d = 0; d < kModDestinationCount; ++d)
            for (int32_t s = 0; s < kInputSlots; ++s)
                routes[d][v][s] = -1;
        for (int32_t e = 0; e < kEngineDestinations; ++e)
        {
            destinationCount[e][v] = 0;
            destinationPort[e][v].clear();
        }
    }
    // The external input passes 0 in the fourth argument, where the per-voice ports pass 1. Bend,
    // wheel and expression add a fifth argument of 1.
    externalInputPort = SignalPort::signal(take(voiceBufferLength) + historyLength, historyLength, blockLength, 0);
    bendPort = SignalPort::signal(take(voiceBufferLength) + historyLength, historyLength, blockLength, 1, 1);
    wheelPort = SignalPort::signal(take(voiceBufferLength) + historyLength, historyLength, blockLength, 1, 1);
    expressionPort = SignalPort::signal(take(voiceBufferLength) + historyLength, historyLength, blockLength, 1, 1);
    engineSourceUses = 0;

    fixedPitch = 261.62f;
    keyboardFollowOn = 0;
    keyboardFollowAmount = 0.0f;
    wheel = wheelTarget = bend = bendTarget = expression = expressionTarget = 0.0f;
    // These smoothing rates are recomputed in applySampleRateLocked after a rate change, so the
    // constants must stay the same in both places.
    smoothSlow = rate(0.8f);
    smoothFast = rate(0.02f);
    smoothWheel = rate(3.0f);
    smoothPressure = rate(3.0f);
    masterTune = 1.0f;
    modulationMix = modulationMixEffective = 0.0f;
    glideCoefficient = glideBaseCoefficient = 1.0f;
    glideTimeMs = 0.0f;
    glideTime20 = 1.0f;
    legatoMode = 0;
    monoStyle = 0;
    releasePedalMode = glidePedalMode = 0;
    releaseOn = glideOn = 1;
    bendOn = 0;
    referenceToneOn = 0;
    referencePhase = 0.0f;
    sustainPedal = 0;
    motionRecorderOn = 0;
    channelPressure = 0.0f;

    arp = ArpeggiatorState{};
    arp.clearLists();
    // This is the arpeggiator's clock. A 64-sample block at 44.1 samples per ms gives about 1.451
    // ms per block.
    arp.msPerBlock = static_cast<float>(blockLength) / samplesPerMs;
    noteFifo.clear();
    // The chord window is 200 ms counted in blocks, for example 44.1 × 200 / 64 = 137.8, which
    // truncates to 137. Starting blocksSinceNoteOn one past the window makes the first note-on
    // open a new chord.
    chordWindowBlocks = static_cast<int32_t>(samplesPerMs * 200.0f / static_cast<float>(blockLength));
    blocksSinceNoteOn = chordWindowBlocks + 1;
    referenceNote = 72;
    keyboardMode = KBD_FIRST_FREE;
    roundRobinVoice = 0;
    std::fill(std::begin(heldNotes), std::end(heldNotes), -1);
    heldCount = activeCount = 0;

    for (int32_t i = 0; i < kVelocityCount; ++i)
        VelocityTable[i] = static_cast<float>(i) * 0.007874016f;
    for (int32_t i = 0; i < kPitchRatioCount; ++i)
        PitchRatioTable[i] = static_cast<float>(std::pow(semitoneRatio, static_cast<double>(i - 48)));

    // initialised is set before the default routes are connected. A later failure in the
    // amplifier-port check still clears it through fail.
    initialised = 1;

    for (int32_t v = 0; v < kMaxVoices; ++v)
    {
        // Each voice gets the default patch. Oscillators, noise and external input feed the mixer,
        // the mixer feeds the filter and the filter feeds the amplifier. The gate drives both
        // envelopes and the four motion gates, the envelopes drive the filter and amplifier, and
        // oscillator 1 syncs oscillators 2 and 3.
        connectLocked(SRC_OSC1, DST_MIX_OSC1, v);
        connectLocked(SRC_OSC2, DST_MIX_OSC2, v);
        connectLocked(SRC_OSC3, DST_MIX_OSC3, v);
        connectLocked(SRC_NOISE, DST_MIX_NOISE, v);
        connectLocked(SRC_EXT_IN, DST_MIX_EXT, v);
        connectLocked(SRC_MIX, DST_FILTER_IN, v);
        connectLocked(SRC_FILTER, DST_AMP_IN, v);
        connectLocked(SRC_GATE, DST_EG_VCF_GATE, v);
        connectLocked(SRC_GATE, DST_EG_VCA_GATE, v);
        connectLocked(SRC_GATE, DST_MOTION1_GATE, v);
        connectLocked(SRC_GATE, DST_MOTION2_GATE, v);
        connectLocked(SRC_GATE, DST_MOTION3_GATE, v);
        connectLocked(SRC_GATE, DST_MOTION4_GATE, v);
        connectLocked(SRC_EG_VCF, DST_FILTER_EG, v);
        connectLocked(SRC_EG_VCA, DST_AMP_EG, v);
        connectLocked(SRC_OSC1_SYNC, DST_OSC2_SYNC, v);
        connectLocked(SRC_OSC1_SYNC, DST_OSC3_SYNC, v);
    }
    for (int32_t v = 0; v < kMaxVoices; ++v)
    {
        SignalPort* a = amplifier.sourcePort(CAmplifier::kPortA, v);
        // Each voice's amplifier output buffer is cached. A missing port makes init fail rather
        // than leave a null pointer for later blocks.
        ampOutput[v] = a != nullptr ? a->data : nullptr;
        if (ampOutput[v] == nullptr)
            return fail();
    }
    // The audio mix's and the modulation mix's first channels start groups; the others chain into them.
    for (int32_t v = 0; v < kMaxVoices; ++v)
        for (int32_t c = 0; c < CMixer::kChannels - 1; ++c)
        {
            mixerMessage.voice = v;
            mixerMessage.channel = c;
            mixerMessage.value = 0.0f;
            // The loop stops one short of kChannels, so the last mixer channel keeps its level and
            // chaining from mixer.init.
            mixer.params(mixerMessage, CMixer::kLevel);
            mixerMessage.flag = (c == CMixer::kAudioMixChannel || c == CMixer::kModMixChannel) ? 0 : 1;
            mixer.params(mixerMessage, CMixer::kChained);
        }
    return 0;
}

void CTarn::releaseBuffers()
{
    // This locked wrapper lets callers free every buffer outside of init.
    std::lock_guard<EngineLock> lock(engineLock);
    releaseBuffersLocked();
}

void CTarn::releaseBuffersLocked()
{
    // initialised is cleared first, so flushNoteQueue stops draining notes into modules whose
    // buffers are going away.
    initialised = 0;
    for (auto& osc : oscillator)
        osc.freeBuffers();
    noise.freeBuffer();
    filter.freeBuffers();
    for (auto& env : envelope)
        env.releaseBuffers();
    mixer.freeBuffers();
    amplifier.freeBuffers();
    matrix.freeBuffers();
    lfo.releaseBuffers();
    chorus.releaseBuffers();
    delay.releaseBuffers();
    semitoneTable.release();
    tanTable.release();
    sineTable.release();
    // Every port buffer lives in the pool, so one delete[] frees them all. The pointers into it
    // are then nulled. A second call finds pool null, and delete[] on null does nothing.
    delete[] pool;
    pool = nullptr;
    inputFifo = outputLeft = outputRight = nullptr;
    for (auto& a : ampOutput)
        a = nullptr;
    for (int32_t v = 0; v < kMaxVoices; ++v)
    {
        velocityPort[v].data = pressurePort[v].data = keyboardFollowPort[v].data = gatePort[v].data = nullptr;
    }
    externalInputPort.data = bendPort.data = wheelPort.data = expressionPort.data = nullptr;
    pendingOutput = 0;
}

void CTarn::applySampleRate(float newRate)
{
    std::lock_guard<EngineLock> lock(engineLock);
    applySampleRateLocked(newRate);
}

void CTarn::applySampleRateLocked(float newRate)
{
    // The negated comparison rejects NaN as well as zero and negative rates, and isfinite rejects
    // infinity. Rejected values leave every field unchanged.
    if (!(newRate > 0.0f) || !std::isfinite(newRate))
        return;
    sampleRate = newRate;
    samplePeriod = 1.0f / newRate;
    samplesPerMs = newRate * 0.001f;
    // Before init only the three rate fields are stored, and initLocked later overwrites them with
    // 44100.
    if (initialised == 0)
        return;

    // A rate change silences every voice. Both envelopes are reset, each module is told the voice
    // is idle, and the oscillators are parked at fixedPitch with sync and low-frequency mode off.
    for (int32_t v = 0; v < kMaxVoices; ++v)
    {
        envelopeMessage.voice = v;
        envelope[0].params(envelopeMessage, CEnvelope::kResetVoice);
        envelope[1].params(envelopeMessage, CEnvelope::kResetVoice);
        voiceState[v] = VOICE_IDLE;
        amplifierMessage.voice = filterMessage.voice = oscillatorMessage.voice = v;
        noiseMessage.voice = mixerMessage.voice = matrixMessage.voice = v;
        amplifierMessage.state = filterMessage.state = oscillatorMessage.state = VOICE_IDLE;
        noiseMessage.state = mixerMessage.state = matrixMessage.state = VOICE_IDLE;
        amplifier.params(amplifierMessage, CAmplifier::kVoiceState);
        filter.params(filterMessage, CLadderFilter::kVoiceState);
        oscillatorMessage.frequency = fixedPitch;
        oscillatorMessage.width = width[0][v];
        oscillatorMessage.sync = 0;
        oscillatorMessage.lowFrequency = 0;
        for (auto& osc : oscillator)
            osc.params(oscillatorMessage, COscillator::kVoiceUpdate);
        noise.params(noiseMessage, CNoise::kVoiceState);
        mixer.params(mixerMessage, CMixer::kVoiceState);
        matrix.params(matrixMessage, CModMatrix::kVoiceState);
    }

    // One block of each module runs with these idle states before any module receives the new
    // rate.
    envelope[0].processBlock();
    envelope[1].processBlock();
    for (auto& osc : oscillator)
        osc.process();
    noise.process();
    filter.process();
    mixer.process();
    matrix.processBlock();
    amplifier.process();
    lfo.processBlock();

    // The new rate reaches every module, including the formant filter and each motion track.
    filter.setSampleRate(newRate);
    formantFilter->setSampleRate(newRate);
    for (auto* track : motionTrack)
        track->setSampleRate(newRate);
    for (auto& osc : oscillator)
        osc.setSampleRate(newRate);
    noise.setSampleRate(newRate);
    envelope[0].setSampleRate(newRate);
    envelope[1].setSampleRate(newRate);
    amplifier.setSampleRate(newRate);
    lfo.setSampleRate(newRate);
    mixer.setSampleRate(newRate);
    matrix.setSampleRate(newRate);
    delay.setSampleRate(newRate);
    chorus.setSampleRate(newRate);

    smoothSlow = rate(0.8f);
    smoothFast = rate(0.02f);
    smoothWheel = rate(3.0f);
    smoothPressure = rate(3.0f);
    arp.msPerBlock = static_cast<float>(blockLength) / samplesPerMs;
    // A glide time of zero gives a coefficient of 1. Any positive time is converted with rate at
    // the new sample rate.
    glideBaseCoefficient = glideTimeMs > 0.0f ? rate(glideTimeMs) : 1.0f;
}
