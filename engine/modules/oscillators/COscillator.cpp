// The oscillator as a module: its set-up, the engine's messages and routing,
// a voice's reset and repair, and the block (each voice's generator run, then
// its rings read out at their levels). The generator is in
// COscillatorGenerator.cpp.
#include "engine/modules/oscillators/COscillator.h"

#include "engine/modules/dsp/FiniteOr.h"
#include "engine/modules/dsp/OnePole.h"
#include "engine/modules/dsp/SampleLoops.h"
#include "engine/modules/oscillators/OscillatorLimits.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <new>

namespace {
// Entries of the built-in sine table; one extra guard entry follows them.
constexpr int32_t kSineSize = 8192;
// Number of blocks of tail output, scaled by kTailScale, written after every wave has stopped.
constexpr int32_t kTailBlocks = 3;
constexpr float kTailScale = 1e-20f;
} // namespace

using oscillator_limits::clampFrequency;
using oscillator_limits::kPitchHistory;
using oscillator_limits::kSemitoneCentre;
using oscillator_limits::kSemitoneSize;

COscillator::COscillator() = default;

COscillator::~COscillator() { freeBuffers(); }

// Allocates everything the oscillator uses and leaves each voice reset. It frees any earlier
// allocation first, and on any failure frees everything again before returning 1. Block length and
// voice count come from the engine constants, not from the message. Sine and semitone tables from
// the message are referenced by pointer; only tables built here are owned.
int32_t COscillator::init(ModuleMessage& message, float rate, int32_t number)
{
    freeBuffers();
    oscillatorNumber = number;
    blockLength = kBlockLength;
    voiceCount = kMaxVoices;
    unipolarPulse = message.unipolarPulse;
    setSampleRate(rate > 0.0f ? rate : 44100.0f);
    const int32_t taps = table->taps();
    // Example: a 64-sample block with 100 taps gives 100 + 128 = 228; with 32 taps it gives 2 × 64
    // = 128. Latency is never less than two blocks.
    latency = blockLength < taps ? taps + 2 * blockLength : 2 * blockLength;
    // A block and the latency ahead of it must fit in a ring.
    if (blockLength + latency > kRingSize)
        return 1;
    // Each audio and sync buffer holds this history followed by one block.
    historyLength = quarter + 1;
    bufferLength = historyLength + blockLength;

    sineTable = message.sineTable;
    sineTableLength = message.sineTableSize;
    if (sineTable == nullptr)
    {
        // The last of the kSineSize + 1 entries copies the first, so a read one past index
        // kSineSize - 1 sees the wrapped value.
        ownedSine = new (std::nothrow) float[kSineSize + 1];
        if (ownedSine == nullptr)
            return freeBuffers(), 1;
        for (int32_t k = 0; k < kSineSize; ++k)
            ownedSine[k] = static_cast<float>(std::sin(2.0 * M_PI * k / kSineSize));
        ownedSine[kSineSize] = ownedSine[0];
        sineTable = ownedSine;
        sineTableLength = kSineSize;
    }
    semitoneTable = message.semitoneTable;
    semitoneTableLength = message.semitoneTableSize;
    if (semitoneTable == nullptr || semitoneTableLength != kSemitoneSize)
    {
        // Built whenever no table arrives or its length differs from kSemitoneSize.
        ownedSemitone = new (std::nothrow) float[kSemitoneSize];
        if (ownedSemitone == nullptr)
            return freeBuffers(), 1;
        // Repeated multiplication by the semitone ratio from both sides of the centre.
        const double step = std::pow(2.0, 1.0 / 12.0);
        double up = 1.0;
        double down = 1.0;
        ownedSemitone[kSemitoneCentre] = 1.0f;
        for (int32_t i = 1; i <= kSemitoneCentre; ++i)
        {
            up *= step;
            down /= step;
            // Each step multiplies or divides by 2^(1/12), so twelve steps up give about 2.0 and
            // twelve down about 0.5.
            ownedSemitone[kSemitoneCentre + i] = static_cast<float>(up);
            ownedSemitone[kSemitoneCentre - i] = static_cast<float>(down);
        }
        semitoneTable = ownedSemitone;
        semitoneTableLength = kSemitoneSize;
    }

    // Ring storage for all voices, zero-filled; sawOf, pulseOf and the related accessors address
    // each voice's regions within it.
    floatRings = new (std::nothrow) float[static_cast<size_t>(kMaxVoices) * kVoiceStride]();
    syncRing = new (std::nothrow) int32_t[static_cast<size_t>(kMaxVoices) * kRingSize];
    pitchStore = new (std::nothrow) float[kPitchHistory + blockLength]();
    // The position pages hold two histories: cycle positions in the first kPositionHistoryEntries,
    // width positions after them.
    if (floatRings == nullptr || syncRing == nullptr || pitchStore == nullptr
        || !positionPages.allocate(2 * kPositionHistoryEntries * sizeof(int64_t)))
        return freeBuffers(), 1;
    cyclePosHistory = static_cast<int64_t*>(positionPages.data());
    widthPosHistory = cyclePosHistory + kPositionHistoryEntries;
    // No voice has written positions yet, so resetVoice skips clearing them.
    std::fill(std::begin(positionsWritten), std::end(positionsWritten), 0);
    // pitchBuffer marks the block region, with kPitchHistory earlier entries before it.
    pitchBuffer = pitchStore + kPitchHistory;

    for (int32_t v = 0; v < kMaxVoices; ++v)
    {
        audioBuffer[v] = new (std::nothrow) float[bufferLength]();
        // Allocated without value-initialisation, so it is filled with kNoSync just below.
        syncBuffer[v] = new (std::nothrow) int32_t[bufferLength];
        if (audioBuffer[v] == nullptr || syncBuffer[v] == nullptr)
            return freeBuffers(), 1;
        std::fill(syncBuffer[v], syncBuffer[v] + bufferLength, kNoSync);
        // The sync port copies the audio port's geometry but carries no audio data. Its frequency
        // and inverse read 1 until writeVoiceOutput publishes the voice's values.
        audioPort[v] = SignalPort::signal(audioBuffer[v] + historyLength, historyLength, blockLength, 0);
        syncPort[v] = audioPort[v];
        syncPort[v].data = nullptr;
        syncPort[v].kind = SignalPort::kSync;
        syncPort[v].syncData = syncBuffer[v] + historyLength;
        syncPort[v].syncFrequency = 1.0f;
        syncPort[v].syncInverse = 1.0f;

        voiceState[v] = VOICE_IDLE;
        width[v] = widthTarget[v] = baseWidth[v] = 0.1f;
        pulseLevel[v] = triPulseLevel[v] = -0.5f;
        triScale[v] = triPrevScale[v] = 1.0;
        triInvFreq[v] = 1.0f;
        modInput[v] = bendInput[v] = syncInput[v] = nullptr;
        fmInput[v].clear();
        pwmInput[v].clear();
        voiceWritePos[v] = 0;
        // Runs after allocation, so it clears the new rings and buffers and sets restart.
        resetVoice(v);
    }
    readPos = 0;
    bendRange = 12;
    driftRate = 2e-6f;
    driftDepth = 1.0f;
    // Seeds are kept strictly inside (0, 1). Number 3 gives 0.3 and 0.03; number 0 falls back to
    // 0.1 and 0.01; number 10 falls back to 0.1 for startMap only.
    startMap = 0.1 * number;
    jitterMap = 0.01 * number;
    if (!(startMap > 0.0 && startMap < 1.0))
        startMap = 0.1;
    if (!(jitterMap > 0.0 && jitterMap < 1.0))
        jitterMap = 0.01;
    // Triangle high-pass, fixed at the initialisation rate.
    const double decayBase = -16.0 / sampleRate;
    triCoef = static_cast<float>(std::pow(10.0, 3.0 * decayBase));
    triCoefSlow = static_cast<float>(std::pow(10.0, 0.01 * decayBase));
    return 0;
}

// Ignores zero, negative and NaN rates. Otherwise it picks the BLEP table for the rate and derives
// every per-rate constant from that table and the rate.
void COscillator::setSampleRate(float rate)
{
    if (!(rate > 0.0f))
        return;
    sampleRate = rate;
    samplesPerMs = rate * 0.001f;
    table = &BlepTable::forRate(rate);
    phases = table->phases;
    // For a power-of-two phase count this is log2 of the count; for example, 64 phases give a
    // shift of 6.
    phaseShift = __builtin_ctz(static_cast<uint32_t>(phases));
    quarter = table->quarter();
    subStepRate = static_cast<double>(phases) * rate;
    // Smoothing times are converted to samples: at 48 kHz, 50 ms becomes 2400 samples for levels
    // and 0.4 ms becomes 19.2 samples for width.
    levelRate = onePoleRate(50.0 * samplesPerMs);
    widthRate = onePoleRate(0.4 * samplesPerMs);
}

// Applies one engine message to the voice clamped from message.voice. Returns 0, except for
// kBendRange, which returns the new range.
int32_t COscillator::params(ModuleMessage& message, Code code)
{
    const int32_t v = clampVoice(message.voice);
    switch (code)
    {
    case kVoiceUpdate:
    {
        voiceState[v] = message.state;
        frequencyTarget[v] = clampFrequency(message.frequency);
        baseWidth[v] = finiteOr(message.width, 0.5f);
        syncModeParam[v] = message.sync;
        lowFrequency[v] = message.lowFrequency != 0 ? 1 : 0;
        audioPort[v].controlRate = lowFrequency[v];
        // In mono mode, voice 0 mirrors the voice just updated and is forced to control rate with
        // sync off; process copies its block to the other voices.
        if (mono != 0)
        {
            voiceState[0] = message.state;
            frequencyTarget[0] = frequencyTarget[v];
            baseWidth[0] = baseWidth[v];
            syncModeParam[0] = 0;
            audioPort[0].controlRate = 1;
            lowFrequency[0] = 1;
        }
        break;
    }
    case kDrift:
        driftRate = finiteOr(message.driftRate, 0.0f);
        driftDepth = finiteOr(message.driftDepth, 0.0f);
        break;
    case kWaveform:
    {
        const float tri = message.triangleOn != 0 ? 1.0f : 0.0f;
        // Only switching the triangle from off to on restarts the voice; switching it off or
        // repeating the same value does not.
        if (tri != triLevelTarget[v] && tri != 0.0f)
        {
            restart[v] = 1;
            // A sync edge still pending would never execute with the triangle on.
            if (edgeState[v] == 2)
                edgeState[v] = pendingCount[v] = 0;
        }
        triLevelTarget[v] = tri;
        sawLevelTarget[v] = message.sawOn != 0 ? 1.0f : 0.0f;
        pulseLevelTarget[v] = message.pulseOn != 0 ? 1.0f : 0.0f;
        triSaw[v] = message.triSaw;
        invertSaw[v] = message.invert;
        // An inactive voice takes the new levels at once, while an active one ramps toward them in
        // writeVoiceOutput.
        if (voiceState[v] != VOICE_ACTIVE)
        {
            triLevelNow[v] = triLevelTarget[v];
            sawLevelNow[v] = sawLevelTarget[v];
            pulseLevelNow[v] = pulseLevelTarget[v];
        }
        break;
    }
    case kVoiceCount: voiceCount = std::clamp(message.count, 1, kMaxVoices); break;
    case kBendRange:
        // The range is in semitones. A bend of 2.0 gives 24 + 0.5, which truncates to 24; a
        // non-finite bend counts as 1.0.
        bendRange = static_cast<int32_t>(std::clamp(finiteOr(message.bend, 1.0f), -100.0f, 100.0f) * 12.0f + 0.5f);
        return bendRange;
    // For example, a depth of 0.5 gives -9.
    case kWheelDepth: modDepth[v] = -18.0f * finiteOr(message.modDepth, 0.0f); break;
    case kMono: mono = message.mono; break;
    case kFreeRunOn: freeRun = 1; break;
    case kFreeRunOff: freeRun = 0; break;
    default: break;
    }
    return 0;
}

// Returns 0 when the port is stored, 1 for an unknown code, or whatever the FM or width list's
// attach returns.
int32_t COscillator::attachInput(int32_t code, SignalPort* port, int32_t voice, int32_t key)
{
    const int32_t v = clampVoice(voice);
    switch (code)
    {
    // A port that is not a sync port clears the sync input yet still returns 0.
    case kInputSync: syncInput[v] = (port != nullptr && port->kind == SignalPort::kSync) ? port : nullptr; return 0;
    case kInputPitchMod: modInput[v] = port; return 0;
    case kInputBend: bendInput[v] = port; return 0;
    case kInputFm: return fmInput[v].attach(port, key);
    case kInputWidth: return pwmInput[v].attach(port, key);
    default: return 1;
    }
}

void COscillator::detachInput(int32_t code, int32_t voice, int32_t key)
{
    const int32_t v = clampVoice(voice);
    switch (code)
    {
    case kInputSync:
        syncInput[v] = nullptr;
        // Without a master the pending edge could never execute and would freeze the voice.
        if (edgeState[v] == 2)
            edgeState[v] = pendingCount[v] = 0;
        break;
    case kInputPitchMod: modInput[v] = nullptr; break;
    case kInputBend: bendInput[v] = nullptr; break;
    case kInputFm: fmInput[v].detach(key); break;
    case kInputWidth: pwmInput[v].detach(key); break;
    default: break;
    }
}

// Counts the request toward consumerCount and toward the per-voice count for the port type.
// clearRequest makes process blank the buffers once after the last consumer is gone.
SignalPort* COscillator::sourcePort(int32_t type, int32_t voice)
{
    const int32_t v = clampVoice(voice);
    ++consumerCount;
    hasConsumer = 1;
    clearRequest = 1;
    if (type == kPortAudio)
    {
        ++audioPortUsers[v];
        return &audioPort[v];
    }
    if (type == kPortSync)
    {
        ++syncPortUsers[v];
        return &syncPort[v];
    }
    return nullptr;
}

void COscillator::releasePort(int32_t type, int32_t voice)
{
    const int32_t v = clampVoice(voice);
    // When the last reader of a port type leaves a voice, that buffer is blanked. The > 0 tests
    // keep an extra release from driving the counts negative.
    if (type == kPortAudio && audioPortUsers[v] > 0 && --audioPortUsers[v] == 0 && audioBuffer[v] != nullptr)
        std::fill(audioBuffer[v], audioBuffer[v] + bufferLength, 0.0f);
    if (type == kPortSync && syncPortUsers[v] > 0 && --syncPortUsers[v] == 0 && syncBuffer[v] != nullptr)
        std::fill(syncBuffer[v], syncBuffer[v] + bufferLength, kNoSync);
    // Once the last consumer is gone, every voice is reset, so the next consumer starts from
    // silence.
    if (--consumerCount <= 0)
    {
        consumerCount = 0;
        hasConsumer = 0;
        for (int32_t i = 0; i < kMaxVoices; ++i)
            resetVoice(i);
    }
}

// Returns one voice to silence by clearing its filter state, buffers and ring regions. restart
// then makes process realign the voice's write position with readPos before rendering it again.
void COscillator::resetVoice(int32_t v)
{
    triHighPassState[v] = 0.0f;
    triIntegral[v] = 0.0;
    if (audioBuffer[v] != nullptr)
        std::fill(audioBuffer[v], audioBuffer[v] + bufferLength, 0.0f);
    if (syncBuffer[v] != nullptr)
        std::fill(syncBuffer[v], syncBuffer[v] + bufferLength, kNoSync);
    if (floatRings != nullptr)
    {
        std::fill(sawOf(v), sawOf(v) + kRingSize, 0.0f);
        std::fill(pulseOf(v), pulseOf(v) + kRingSize, 0.0f);
        std::fill(triPulseOf(v), triPulseOf(v) + kRingSize, 0.0f);
        std::fill(triOf(v), triOf(v) + kRingSize, 0.0f);
        std::fill(syncOf(v), syncOf(v) + kRingSize, kNoSync);
        std::fill(inverseHistoryOf(v), inverseHistoryOf(v) + kRingSize, 1.0f);
        std::fill(widthHistoryOf(v), widthHistoryOf(v) + kRingSize, 0.5f);
        // Unwritten since the last reset they still read zero (and, never
        // written, take no memory).
        if (positionsWritten[v] != 0)
        {
            std::fill(cycleHistoryOf(v), cycleHistoryOf(v) + kRingSize, 0);
            std::fill(widthPosHistoryOf(v), widthPosHistoryOf(v) + kRingSize, 0);
            positionsWritten[v] = 0;
        }
    }
    historyIndex[v] = 0;
    latchedWidth[v] = 0.0f;
    pendingCount[v] = widthChanged[v] = frequencyChanged[v] = edgeState[v] = 0;
    frequency[v] = inverseFrequency[v] = 1.0f;
    restart[v] = 1;
}

// Checks the voice's phases, triangle state, width, frequency, rings and audio buffer against
// fixed bounds. If any check fails, it resets the voice, zeroes both phases, snaps width to its
// target and returns true. It returns false when every check passes or when the buffers are not
// allocated.
bool COscillator::repairVoice(int32_t v)
{
    // A pending edge lets the phase fall on for the edge's delay, a sync
    // jump adds up to two cycles: its own range never strays past a few
    // cycles, whatever the rate. The triangle swings about +-1.
    constexpr double kPhaseBound = 64.0;
    constexpr float kRingBound = 64.0f;
    constexpr double kTriangleBound = 1e6;
    if (floatRings == nullptr || audioBuffer[v] == nullptr)
        return false;
    const bool sound =
        withinBound(phase[v], kPhaseBound) && withinBound(syncPhase[v], kPhaseBound)
        && withinBound(triHighPassState[v], kTriangleBound) && withinBound(triIntegral[v] * triScale[v], kTriangleBound)
        && std::isfinite(width[v]) && std::isfinite(frequency[v]) && allWithinBound(sawOf(v), kRingSize, kRingBound)
        && allWithinBound(pulseOf(v), kRingSize, kRingBound) && allWithinBound(triPulseOf(v), kRingSize, kRingBound)
        && allWithinBound(triOf(v), kRingSize, kRingBound) && allWithinBound(audioBuffer[v], bufferLength, kRingBound);
    if (sound)
        return false;
    resetVoice(v);
    phase[v] = syncPhase[v] = 0.0;
    width[v] = widthTarget[v];
    return true;
}

// Deletes the per-voice buffers, the rings, the position pages, the pitch store and only the
// tables this object built. Every pointer is nulled, so a second call deletes nothing again, and
// the ports are left without data.
void COscillator::freeBuffers()
{
    for (int32_t v = 0; v < kMaxVoices; ++v)
    {
        delete[] audioBuffer[v];
        delete[] syncBuffer[v];
        audioBuffer[v] = nullptr;
        syncBuffer[v] = nullptr;
        audioPort[v].data = nullptr;
        syncPort[v].syncData = nullptr;
    }
    delete[] floatRings;
    delete[] syncRing;
    positionPages.release();
    delete[] pitchStore;
    floatRings = nullptr;
    syncRing = nullptr;
    cyclePosHistory = widthPosHistory = nullptr;
    pitchStore = pitchBuffer = nullptr;
    delete[] ownedSine;
    delete[] ownedSemitone;
    ownedSine = nullptr;
    ownedSemitone = nullptr;
    sineTable = nullptr;
    semitoneTable = nullptr;
}

// Shifts the history, then mixes the live waves from their rings at readPos into the block: the
// first wave is written and the rest are added. It also clears ring regions that have already been
// read, copies sync marks for readers, writes a short tail once every wave stops, and resets the
// voice on a non-finite sample.
void COscillator::writeVoiceOutput(int32_t v)
{
    float* buffer = audioBuffer[v];
    float* out = buffer + historyLength;
    keepHistory(buffer, blockLength, historyLength);
    bool first = true;
    bool wrote = false;

    // A level counts as settled within 0.01 of its target; for example, 0.995 heading to 1 snaps
    // to 1. params only sets targets of 0 or 1, so a settled, sounding wave is just the ring value
    // times sign.
    auto writeWave = [&](const float* ring, float sign, float& now, float target) {
        const int32_t start = readPos & kRingMask;
        const bool contiguous = start + blockLength <= kRingSize;
        if (std::fabs(now - target) <= 0.01f && contiguous)
        {
            // Settled level: a plain scaled copy (or nothing for a silent wave).
            now = target;
            const float gain = target * sign;
            const float* src = ring + start;
            if (first)
                for (int32_t i = 0; i < blockLength; ++i)
                    out[i] = gain * src[i];
            else if (gain != 0.0f)
                for (int32_t i = 0; i < blockLength; ++i)
                    out[i] += gain * src[i];
        }
        else if (std::fabs(now - target) <= 0.01f)
        {
            // Settled where the block wraps round the ring: the values of the
            // sample-by-sample loop below, in two contiguous runs.
            now = target;
            const int32_t run = kRingSize - start;
            const float* pieces[2] = {ring + start, ring};
            const int32_t lengths[2] = {run, blockLength - run};
            float* to = out;
            for (int32_t p = 0; p < 2; ++p)
            {
                const float* src = pieces[p];
                const int32_t n = lengths[p];
                if (target == 0.0f)
                {
                    if (first)
                        std::fill(to, to + n, 0.0f);
                    else
                        for (int32_t i = 0; i < n; ++i)
                            to[i] += 0.0f;
                }
                else if (first)
                    for (int32_t i = 0; i < n; ++i)
                        to[i] = src[i] * sign;
                else
                    for (int32_t i = 0; i < n; ++i)
                        to[i] += src[i] * sign;
                to += n;
            }
        }
        else
            for (int32_t i = 0; i < blockLength; ++i)
            {
                float s = ring[(readPos + i) & kRingMask] * sign;
                // While ramping, the level takes one levelRate step toward the target per sample,
                // and values below 1e-37 are flushed to zero.
                if (std::fabs(now - target) > 0.01f)
                {
                    now += (target - now) * levelRate;
                    if (std::fabs(now) < 1e-37f)
                        now = 0.0f;
                    s *= now;
                }
                else
                {
                    now = target;
                    if (target == 0.0f)
                        s = 0.0f;
                }
                out[i] = first ? s : out[i] + s;
            }
        first = false;
        wrote = true;
    };
    // The block behind the latency window, as at most two contiguous runs of the ring.
    const int32_t behind = (readPos - latency) & kRingMask;
    const int32_t behindRun = std::min(blockLength, kRingSize - behind);
    auto clearBehind = [&](float* ring) {
        std::fill(ring + behind, ring + behind + behindRun, 0.0f);
        std::fill(ring, ring + (blockLength - behindRun), 0.0f);
    };

    // The triangle also clears the saw ring, because process sets sawRingOn for a triangle with
    // triSaw.
    if (triOn[v] != 0)
    {
        writeWave(triOf(v), 1.0f, triLevelNow[v], triLevelTarget[v]);
        clearBehind(sawOf(v));
        // Set to 1 here and consumed later in this same call, so the pulse rings are cleared only
        // in blocks where the triangle or pulse plays.
        ringClearPending[v] = 1;
        tailBlocks[v] = kTailBlocks;
    }
    if (pulseOn[v] != 0)
    {
        writeWave(pulseOf(v), 1.0f, pulseLevelNow[v], pulseLevelTarget[v]);
        ringClearPending[v] = 1;
        tailBlocks[v] = kTailBlocks;
    }
    if (sawOn[v] != 0)
    {
        // The saw is negated unless invertSaw is set.
        writeWave(sawOf(v), invertSaw[v] != 0 ? 1.0f : -1.0f, sawLevelNow[v], sawLevelTarget[v]);
        clearBehind(sawOf(v));
        tailBlocks[v] = kTailBlocks;
        sawClearPending[v] = 1;
    }
    else if (sawClearPending[v] != 0)
    {
        // Once the saw stops, its whole ring is zeroed a single time.
        std::fill(sawOf(v), sawOf(v) + kRingSize, 0.0f);
        sawClearPending[v] = 0;
    }

    // Runs only while something reads the sync port: the block's sync marks are copied from the
    // ring in up to two runs, and the voice's frequency and inverse are published alongside them.
    if (syncPortUsers[v] > 0)
    {
        int32_t* s = syncBuffer[v];
        keepHistory(s, blockLength, historyLength);
        syncPort[v].syncFrequency = frequency[v];
        syncPort[v].syncInverse = inverseFrequency[v];
        const int32_t start = readPos & kRingMask;
        const int32_t run = std::min(blockLength, kRingSize - start);
        const int32_t* ring = syncOf(v);
        std::copy(ring + start, ring + start + run, s + historyLength);
        std::copy(ring, ring + (blockLength - run), s + historyLength + run);
    }
    if (ringClearPending[v] > 0)
    {
        clearBehind(pulseOf(v));
        clearBehind(triPulseOf(v));
        --ringClearPending[v];
    }
    // With no wave written, the next kTailBlocks blocks get nextStartValue values scaled by
    // kTailScale instead of exact zeros.
    if (!wrote && tailBlocks[v] > 0)
    {
        --tailBlocks[v];
        for (int32_t i = 0; i < blockLength; ++i)
            out[i] = static_cast<float>(nextStartValue()) * kTailScale;
    }
    // A non-finite sample (only possible from corrupted state) restarts the voice.
    uint32_t nonFinite = 0;
    // An exponent with all bits set means infinity or NaN. The flags are OR-ed without branching,
    // and resetVoice then zeroes audioBuffer, which holds this block.
    for (int32_t i = 0; i < blockLength; ++i)
    {
        uint32_t bits;
        std::memcpy(&bits, out + i, sizeof(bits));
        nonFinite |= (bits & 0x7f800000u) == 0x7f800000u ? 1u : 0u;
    }
    if (nonFinite != 0)
        resetVoice(v);
}

// Renders one block for each voice below voiceCount and advances readPos by one block. Without
// buffers it does nothing; without consumers it blanks the outputs once and leaves readPos where
// it is.
void COscillator::process()
{
    if (audioBuffer[0] == nullptr || floatRings == nullptr)
        return;
    if (hasConsumer == 0)
    {
        if (clearRequest != 0)
        {
            clearRequest = 0;
            for (int32_t v = 0; v < kMaxVoices; ++v)
            {
                restart[v] = 1;
                std::fill(audioBuffer[v], audioBuffer[v] + bufferLength, 0.0f);
                std::fill(syncBuffer[v], syncBuffer[v] + bufferLength, kNoSync);
            }
        }
        return;
    }
    for (int32_t v = 0; v < voiceCount; ++v)
    {
        const bool used = voiceState[v] == VOICE_ACTIVE && (audioPortUsers[v] > 0 || syncPortUsers[v] > 0);
        // Voice 0 comes first in this loop, so the other voices copy this block's mono output.
        if (mono != 0 && v >= 1)
        {
            float* buffer = audioBuffer[v];
            keepHistory(buffer, blockLength, historyLength);
            std::memcpy(buffer + historyLength,
                        audioBuffer[0] + historyLength,
                        sizeof(float) * static_cast<size_t>(blockLength));
            started[v] = 0;
            continue;
        }
        // Inactive or unread voices are skipped unless the oscillator is free-running or in mono
        // mode; a skipped voice that had started is reset once.
        if (mono == 0 && freeRun == 0 && !used)
        {
            if (started[v] == 1)
            {
                resetVoice(v);
                started[v] = 0;
            }
            continue;
        }
        if (restart[v] == 1)
            voiceWritePos[v] = readPos;
        // A wave stays live while either its level or its target is nonzero, so a wave being
        // switched off keeps rendering while it fades.
        const bool pulseLive = pulseLevelNow[v] != 0.0f || pulseLevelTarget[v] != 0.0f;
        const bool sawLive = sawLevelNow[v] != 0.0f || sawLevelTarget[v] != 0.0f;
        const bool triLive = triLevelNow[v] != 0.0f || triLevelTarget[v] != 0.0f;
        pulseOn[v] = pulseLive ? 1 : 0;
        sawOn[v] = sawLive ? 1 : 0;
        triOn[v] = triLive ? 1 : 0;
        // These members describe only the current voice's rings; they are set fresh for each voice
        // just before renderVoice.
        anyRing = (pulseLive || sawLive || triLive) ? 1 : 0;
        pulseRingOn = (pulseLive || triLive) ? 1 : 0;
        sawRingOn = (sawLive || (triLive && triSaw[v] != 0)) ? 1 : 0;
        triRingOn = triLive ? 1 : 0;
        renderVoice(v);
        writeVoiceOutput(v);
    }
    // A single readPos serves every voice and wraps with kRingMask.
    readPos = (readPos + blockLength) & kRingMask;
}
