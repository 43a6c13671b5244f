// Render entries, the external-input FIFO and the block renderer: per block
// the note queue, arpeggiator, input, envelopes, controllers, per-voice
// updates, module blocks, reference tone, pan, voice sum and effects.

#include "engine/CTarn.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "engine/modules/dsp/BlockLoops.h"
#include "engine/modules/dsp/OnePole.h"
#include "engine/modules/dsp/SampleLoops.h"
#include "engine/tables/NoteFrequencyTable.h"

namespace {
// flush() snaps any value smaller in magnitude than this to exactly zero, so a smoothed controller
// that settles on its target ends at 0 well before it could reach the float's subnormal range.
constexpr float kFlushLevel = 1e-37f;
constexpr float kReferenceHz = 440.0f;
constexpr float kReferenceLevel = 0.25f;
constexpr float kVoiceLevel = 0.25f;
// Keyboard-follow source: 0 at note 41, 1.0 at note 95.
constexpr int32_t kKeyboardCentreNote = 41;
// Equals 1/54, the span from note 41 to note 95: a glide position of 95 gives (95 - 41) / 54 =
// 1.0, and 68 gives 0.5.
constexpr float kKeyboardFollowScale = 0.22222222f * 0.083333336f;

float flush(float x) { return std::fabs(x) < kFlushLevel ? 0.0f : x; }
} // namespace

// Turns a time in milliseconds into a length in samples before taking the one-pole rate, so the
// same ms setting keeps its length at any sample rate: at 44100 Hz, 10 ms becomes 441 samples.
float CTarn::rate(float ms) const { return onePoleRate(static_cast<double>(ms) * samplesPerMs); }

// ---------------------------------------------------------------- render entries

int32_t CTarn::renderReplacing(float* left, float* right, int32_t& count, int32_t& more)
{
    // The lock covers one render step, which renders at most one block, so no command rewires
    // ports or buffers while that block runs.
    std::lock_guard<EngineLock> lock(engineLock);
    return renderLocked(left, right, count, more, false);
}

int32_t CTarn::renderAccumulating(float* left, float* right, int32_t& count, int32_t& more)
{
    std::lock_guard<EngineLock> lock(engineLock);
    return renderLocked(left, right, count, more, true);
}

int32_t CTarn::renderLocked(float* left, float* right, int32_t& count, int32_t& more, bool accumulate)
{
    // With mono output, or with no right buffer, the right channel is never written or added to.
    const bool writeRight = right != nullptr && outputChannels == 2;
    // With no buffers, count is clamped to 0..kBlockLength: a request for 100 samples reports 44
    // delivered. Accumulating calls leave the caller's buffers as they were.
    if (initialised == 0)
    {
        // No buffers to deliver from: hand out silence one block at a time.
        const int32_t n = std::clamp(count, 0, kBlockLength);
        if (!accumulate && left != nullptr)
            std::fill(left, left + n, 0.0f);
        if (!accumulate && writeRight)
            std::fill(right, right + n, 0.0f);
        count = n;
        more = 0;
        return 0;
    }
    // The direct path needs distinct left and right arrays, because the block clears and writes
    // each channel as a separate buffer.
    if (pendingOutput == 0 && count >= blockLength && !accumulate && left != nullptr && writeRight && left != right)
    {
        // A whole block the caller takes at once renders straight into its
        // buffers: nothing waits to go before it, nothing stays behind.
        renderBlockLocked(left, right);
        count = blockLength;
        more = 0;
        return 0;
    }
    // Otherwise one block is rendered behind the samples still pending. Example with blocks of 44:
    // pending 0 and count 32 renders 44, delivers 32 and keeps 12; the next call for 32 renders at
    // offset 12 (56 pending), delivers 32 and keeps 24. Pending stays below one block between
    // calls, so the output buffers need room for just under two blocks.
    if (pendingOutput < count)
    {
        renderBlockLocked(outputLeft + pendingOutput, outputRight + pendingOutput);
        pendingOutput += blockLength;
    }
    // A negative count delivers nothing and leaves pending samples in place.
    const int32_t n = std::max(std::min(count, pendingOutput), 0);
    count = n;
    if (n > 0)
    {
        const int32_t rest = pendingOutput - n;
        if (left != nullptr)
        {
            if (accumulate)
                for (int32_t k = 0; k < n; ++k)
                    left[k] += outputLeft[k];
            else
                std::memcpy(left, outputLeft, sizeof(float) * n);
        }
        // The undelivered rest moves to the front, overlapping its old place, which is why memmove
        // is used and not memcpy.
        std::memmove(outputLeft, outputLeft + n, sizeof(float) * rest);
        // In mono only the left buffer holds pending samples, so the right one is neither
        // delivered nor shifted.
        if (outputChannels == 2)
        {
            if (writeRight)
            {
                if (accumulate)
                    for (int32_t k = 0; k < n; ++k)
                        right[k] += outputRight[k];
                else
                    std::memcpy(right, outputRight, sizeof(float) * n);
            }
            std::memmove(outputRight, outputRight + n, sizeof(float) * rest);
        }
        pendingOutput = rest;
    }
    // more is a flag, 1 while samples remain pending and 0 otherwise.
    more = pendingOutput > 0 ? 1 : 0;
    return 0;
}

void CTarn::pushAudioInput(const float* left, const float* right, int32_t count)
{
    std::lock_guard<EngineLock> lock(engineLock);
    if (initialised == 0 || left == nullptr || count <= 0)
        return;
    // From the first push on, updateExternalInput feeds the port from the FIFO and no longer
    // writes silence.
    inputSeen = 1;
    // Compaction happens only when a push could overrun the end. Example: capacity 8192, read
    // 8000, write 8100, count 128: since 8100 >= 8064, the 100 waiting samples move to the front
    // and read becomes 0, write 100.
    if (inputWrite >= inputCapacity - count)
    {
        const int32_t waiting = inputWrite - inputRead;
        std::memmove(inputFifo, inputFifo + inputRead, sizeof(float) * waiting);
        inputWrite = waiting;
        inputRead = 0;
    }
    const int32_t n = std::min(count, inputCapacity - inputWrite);
    float* dst = inputFifo + inputWrite;
    // A stereo input is averaged to mono, so both channels at 1.0 store 1.0.
    if (right != nullptr)
        for (int32_t i = 0; i < n; ++i)
            dst[i] = (left[i] + right[i]) * 0.5f;
    else
        std::memcpy(dst, left, sizeof(float) * n);
    inputWrite += n;
}

void CTarn::reset()
{
    std::lock_guard<EngineLock> lock(engineLock);
    resetLocked();
}

void CTarn::resetLocked()
{
    // The note-off with note -1 only goes into the note queue, where drainNotes plays it at the
    // next block. The voice reset below takes effect at once.
    EngineCommand off;
    off.flag = NOTE_EVENT_OFF;
    off.note = -1;
    off.velocity = 0;
    pushNote(off);
    resetVoicesLocked();
}

void CTarn::resetVoices()
{
    std::lock_guard<EngineLock> lock(engineLock);
    resetVoicesLocked();
}

void CTarn::resetVoicesLocked()
{
    if (initialised == 0)
        return;
    // Every voice slot up to kMaxVoices is reset, not only those below voiceCount.
    for (int32_t v = 0; v < kMaxVoices; ++v)
    {
        envelopeMessage.voice = v;
        envelope[0].params(envelopeMessage, CEnvelope::kResetVoice);
        envelope[1].params(envelopeMessage, CEnvelope::kResetVoice);
    }
    chorus.clear();
    delay.clear();
    // pendingOutput and the FIFO indices keep their values, so samples still pending or waiting
    // come out as zeros.
    std::fill(outputLeft, outputLeft + outputBufferLength, 0.0f);
    std::fill(outputRight, outputRight + outputBufferLength, 0.0f);
    std::fill(inputFifo, inputFifo + inputCapacity, 0.0f);
}

// ---------------------------------------------------------------- block renderer

void CTarn::renderBlock(float* left, float* right)
{
    std::lock_guard<EngineLock> lock(engineLock);
    renderBlockLocked(left, right);
}

void CTarn::noteUncommittedPages(bool voicesRan)
{
    // Once any block has run voices, commitPagesInUse commits the oscillators' pages even when its
    // own argument is false.
    if (voicesRan && !voicesPlayed.load(std::memory_order_relaxed))
        voicesPlayed.store(true, std::memory_order_relaxed);
    // While the flag is raised the checks are skipped until commitPagesInUse clears it.
    if (wantPages.load(std::memory_order_relaxed))
        return;
    // Effects that are switched off count as settled, and the oscillators are checked only in
    // blocks that processed voices.
    bool settled = (chorusOn == 0 || chorus.pagesSettled()) && (delayOn == 0 || delay.pagesSettled())
                   && amplifier.clipPagesSettled() && mixer.clipPagesSettled();
    if (voicesRan)
        for (const auto& osc : oscillator)
            settled = settled && osc.pagesSettled();
    if (!settled)
        wantPages.store(true, std::memory_order_release);
}

void CTarn::commitPagesInUse(bool voices)
{
    std::lock_guard<EngineLock> lock(engineLock);
    // Cleared first, under the lock, so a later block raises it again only if some page is still
    // unsettled after these commits.
    wantPages.store(false, std::memory_order_relaxed);
    if (chorusOn != 0)
        chorus.commitPages();
    if (delayOn != 0)
        delay.commitPages();
    amplifier.commitClipPages();
    mixer.commitClipPages();
    if (voices || voicesPlayed.load(std::memory_order_relaxed))
        for (auto& osc : oscillator)
            osc.commitPages();
}

void CTarn::renderBlockLocked(float* left, float* right)
{
    if (initialised == 0)
        return;

    drainNotes();
    // The count stops at chordWindowBlocks + 1 and cannot overflow. Its start value of 201 is
    // already outside the default window of 200.
    if (blocksSinceNoteOn <= chordWindowBlocks)
        ++blocksSinceNoteOn;
    if (arp.arpOn != 0)
        arpeggiatorStep();
    updateExternalInput();

    // The release switch is set before the envelopes run, so a pedal change counts from this block
    // on.
    envelope[0].setReleaseSwitch(releaseOn);
    envelope[1].setReleaseSwitch(releaseOn);
    envelope[0].processBlock();
    envelope[1].processBlock();

    updatePerformanceControllers();

    // Voices above a lowered voiceCount stay in the loop while still active: with voiceCount 4 and
    // voice 9 active, voices 0..9 are processed until 9's envelope ends.
    int32_t highestActive = 0;
    for (int32_t v = 0; v < kMaxVoices; ++v)
        if (voiceState[v] == VOICE_ACTIVE)
            highestActive = v + 1;
    const int32_t loopEnd = std::max(highestActive, voiceCount);

    // The voices' places across the voice count move only with the count.
    if (voiceNumberCount != voiceCount)
    {
        voiceNumberCount = voiceCount;
        for (int32_t i = 0; i < voiceCount; ++i)
            voiceNumber[i] = (static_cast<float>(i) / (static_cast<float>(voiceCount) - 0.99f) - 0.5f) * 2.0f;
    }

    for (int32_t i = 0; i < loopEnd; ++i)
        processVoice(i);

    for (auto* track : motionTrack)
    {
        // With the recorder off, tracks still clear their outputs, so nothing keeps feeding a
        // stale value.
        if (motionRecorderOn != 0)
            track->processBlock();
        else
            track->clearOutputs();
    }

    lfo.processBlock();
    noise.process();
    oscillator[2].process();
    oscillator[0].process();
    oscillator[1].process();
    mixer.process();
    matrix.processBlock();
    filter.process();
    amplifier.process();

    // The tone overwrites the cleared buffers; voices and effects then add to or process what is
    // there.
    std::fill(left, left + blockLength, 0.0f);
    std::fill(right, right + blockLength, 0.0f);
    if (referenceToneOn == 1)
        renderReferenceTone(left, right);

    // Only voices below voiceCount reach the pan modulator and the voice sum, even when
    // processVoice ran voices above it.
    for (int32_t v = 0; v < voiceCount; ++v)
        panModulator.setVoiceState(v, voiceState[v] == VOICE_ACTIVE ? VOICE_ACTIVE : VOICE_IDLE);
    panModulator.process(voiceCount);
    const int32_t summed = sumVoices(left, right);

    formantFilter->setVoiceCount(voiceCount);
    formantFilter->setActiveVoices(summed);
    formantFilter->process(left, right, blockLength);
    if (chorusOn != 0)
        chorus.process(left, right, left, right, blockLength);
    if (delayOn != 0)
        delay.process(left, right, left, right, blockLength);
    noteUncommittedPages(loopEnd > 0);

    // Gate edge flags last one block: they are cleared after every module has read them.
    for (int32_t v = 0; v < voiceCount; ++v)
    {
        voiceGates[v].retrigger = 0;
        voiceGates[v].legato = 0;
        voiceGates[v].release = 0;
    }
}

void CTarn::updateExternalInput()
{
    float* block = externalInputPort.data;
    // The history in front of the port data is updated before the new block overwrites it.
    keepHistory(block - historyLength, blockLength, historyLength);
    if (inputSeen != 0)
    {
        // Fewer than a block waiting: the port repeats its previous block.
        if (inputWrite - inputRead >= blockLength)
        {
            std::memcpy(block, inputFifo + inputRead, sizeof(float) * blockLength);
            inputRead += blockLength;
        }
    }
    else
    {
        std::fill(block, block + blockLength, 0.0f);
    }
}

void CTarn::updatePerformanceControllers()
{
    // Each block moves a smoothed value a share of the way to its target: with smoothWheel 0.1, a
    // wheel going from 0 to 1 reads 0.1, then 0.19. Bend uses the fast rate while more than 0.5
    // away and the slow rate nearer.
    wheel = flush(wheel - (wheel - wheelTarget) * smoothWheel);
    wheelPort.data[0] = wheel;
    expression = flush(expression - (expression - expressionTarget) * smoothWheel);
    expressionPort.data[0] = expression;
    const float d = bend - bendTarget;
    bend = flush(bend - d * (std::fabs(d) > 0.5f ? smoothFast : smoothSlow));
    bendPort.data[0] = bend;
}

void CTarn::processVoice(int32_t i)
{
    // Envelope 1's stage decides whether a voice lives.
    const int32_t stage = envelope[1].getStage(i);
    if (stage == EG_FINISHED || stage == EG_IDLE)
    {
        bool justIdle = false;
        if (voiceState[i] == VOICE_ACTIVE)
        {
            voiceState[i] = VOICE_IDLE;
            envelopeMessage.voice = i;
            envelope[0].params(envelopeMessage, CEnvelope::kResetVoice);
            envelope[1].params(envelopeMessage, CEnvelope::kResetVoice);
            justIdle = true;
        }
        pressure[i] = pressureTarget[i] = voiceVelocity[i] = 0.0f;
        keyboardFollowPort[i].data[0] = 0.0f;
        std::fill(velocityPort[i].data - historyLength, velocityPort[i].data + blockLength, 0.0f);
        std::fill(pressurePort[i].data - historyLength, pressurePort[i].data + blockLength, 0.0f);
        // The block in which a voice goes idle still runs the rest of this function, so modules
        // get the idle state once. With monoStyle 1, idle voices keep running every block.
        if (!justIdle && monoStyle != 1)
            return;
    }
    else
    {
        voiceState[i] = VOICE_ACTIVE;
    }
    const int32_t state = voiceState[i];

    // Pressure is smoothed after any idle reset above, so a freshly idle voice stays at 0.
    pressure[i] = flush(pressure[i] - (pressure[i] - pressureTarget[i]) * smoothPressure);
    pressurePort[i].data[0] = pressure[i];

    lfoMessage.voice = amplifierMessage.voice = mixerMessage.voice = matrixMessage.voice = i;
    lfoMessage.state = amplifierMessage.state = mixerMessage.state = matrixMessage.state = state;
    lfo.params(lfoMessage, CLfo::kVoiceState);
    amplifier.params(amplifierMessage, CAmplifier::kVoiceState);
    mixer.params(mixerMessage, CMixer::kVoiceState);
    matrix.params(matrixMessage, CModMatrix::kVoiceState);

    float pitch = voicePitch[i];
    glideVoice(i, pitch);

    oscillatorMessage.voice = i;
    oscillatorMessage.state = state;
    oscillatorMessage.frequency = pitch * frequencyFactor[0][i];
    oscillatorMessage.width = width[0][i];
    oscillatorMessage.sync = 0;
    oscillatorMessage.lowFrequency = 0;
    oscillator[0].params(oscillatorMessage, COscillator::kVoiceUpdate);
    // Oscillators 2 and 3 follow the glided keyboard pitch only when their keyboard switch is on,
    // and fixedPitch otherwise. The shared message's sync and lowFrequency are set anew for each
    // oscillator because it is reused.
    oscillatorMessage.frequency = (osc2Keyboard[i] != 0 ? pitch : fixedPitch) * frequencyFactor[1][i];
    oscillatorMessage.width = width[1][i];
    oscillatorMessage.sync = osc2Sync[i];
    oscillator[1].params(oscillatorMessage, COscillator::kVoiceUpdate);
    oscillatorMessage.frequency = (osc3Keyboard[i] != 0 ? pitch : fixedPitch) * frequencyFactor[2][i];
    oscillatorMessage.width = width[2][i];
    oscillatorMessage.sync = osc3Sync[i];
    oscillatorMessage.lowFrequency = osc3LowFrequency[i];
    oscillator[2].params(oscillatorMessage, COscillator::kVoiceUpdate);

    const float fromCentre = glidePosition[i] - static_cast<float>(kKeyboardCentreNote);
    keyboardTrackRatio[i] = 1.0f;
    if (keyboardFollowOn != 0)
    {
        // The glide position mostly holds: the power is taken again only when its exponent moves.
        const double exponent = static_cast<double>(fromCentre * keyboardFollowAmount * 0.083333336f);
        // Written as a negated equality so that the NaN start value compares unequal and the first
        // block takes the power.
        if (!(exponent == trackExponent[i]))
        {
            trackExponent[i] = exponent;
            trackRatio[i] = static_cast<float>(std::pow(semitoneRatio, exponent));
        }
        keyboardTrackRatio[i] = trackRatio[i];
    }

    motionTrackMessage.voice = i;
    motionTrackMessage.state = state;
    for (int32_t k = 0; k < kMotionTracks; ++k)
    {
        motionTrackMessage.curve = motionCurve[k];
        motionTrack[k]->voiceUpdate(motionTrackMessage);
    }

    keyboardFollowPort[i].data[0] = fromCentre * kKeyboardFollowScale;

    filterMessage.voice = i;
    filterMessage.state = state;
    // Without keyboard follow the ratio is 1 and the cutoff passes through unchanged.
    filterMessage.cutoff = cutoff[i] * keyboardTrackRatio[i];
    filterMessage.emphasis = emphasis[i];
    filter.params(filterMessage, CLadderFilter::kCutoffEmphasis);
    filter.params(filterMessage, CLadderFilter::kVoiceState);
    noiseMessage.voice = i;
    noiseMessage.state = state;
    noise.params(noiseMessage, CNoise::kVoiceState);

    int32_t sources = 0;
    const float mixSum = engineDestinationSum(1, i, sources);
    // Routed sources scale the mix by 10^(2 * sum): a sum of 0.5 gives ten times modulationMix and
    // -0.5 a tenth. The two mixer levels below always add to 1.
    modulationMixEffective = (sources == 0 || mixSum == 0.0f)
                                 ? modulationMix
                                 : static_cast<float>(std::pow(10.0, 2.0 * mixSum)) * modulationMix;
    mixerMessage.voice = i;
    mixerMessage.channel = CMixer::kModMixChannel;
    mixerMessage.value = 1.0f - modulationMixEffective;
    mixer.params(mixerMessage, CMixer::kLevel);
    mixerMessage.channel = CMixer::kModMixNoiseChannel;
    mixerMessage.value = modulationMixEffective;
    mixer.params(mixerMessage, CMixer::kLevel);

    // Any routed wheel sum acts as an offset on the current wheel target and is applied only when
    // nonzero.
    const float wheelSum = engineDestinationSum(2, i, sources);
    if (sources > 0 && wheelSum != 0.0f)
        applyModWheelLocked(i, wheelSum + wheelTarget);
}

void CTarn::glideVoice(int32_t i, float& pitch)
{
    int32_t sources = 0;
    const float w = engineDestinationSum(0, i, sources);
    if (sources == 0 || w == 0.0f)
    {
        glideCoefficient = glideBaseCoefficient;
        glideStep = voiceGlideStep[i];
    }
    else
    {
        // Routed glide adds 5000 ms per unit: sum 0.1 with glideTimeMs 500 gives 1000 ms, a step
        // of 127 / 20000 = 0.00635 notes per block. A total at or below zero sets the coefficient
        // to 1, which turns glide off below.
        const float s = w * 5000.0f + glideTimeMs;
        if (s > 0.0f)
        {
            glideCoefficient = rate(s);
            glideStep = 127.0f / (20.0f * s);
        }
        else
        {
            glideCoefficient = 1.0f;
            glideStep = 127.0f;
        }
    }

    pitch = voicePitch[i];
    const int32_t n = voiceNote[i];
    // The position steps toward the note without overshooting it. The pitch is then read between
    // table entries: position 60.25 gives 0.75 * T[60] + 0.25 * T[61].
    if (glideCoefficient != 1.0f && glideOn != 0)
    {
        if (n > 0)
        {
            const float target = static_cast<float>(n);
            float& p = glidePosition[i];
            if (p < target)
                p = std::min(p + glideStep, target);
            else if (p > target)
                p = std::max(p - glideStep, target);
        }
        const float p = std::clamp(glidePosition[i], 0.0f, static_cast<float>(kNoteFrequencyCount - 1));
        const int32_t k = static_cast<int32_t>(p);
        const float f = p - static_cast<float>(k);
        pitch = (1.0f - f) * NoteFrequencyTable[k] + f * NoteFrequencyTable[k + 1];
    }
    else if (n > 0)
    {
        // Without glide the voice keeps voicePitch, and the position jumps to the note so that a
        // later glide starts from there.
        glidePosition[i] = static_cast<float>(n);
    }
}

void CTarn::renderReferenceTone(float* left, float* right)
{
    // The tone uses oscillator 0's sine table when it offers one and the engine's own table
    // otherwise.
    const float* table = oscillator[0].getSineTable();
    int32_t size = oscillator[0].getSineTableLength();
    if (table == nullptr || size <= 0)
    {
        table = sineTable.data;
        size = sineTable.size;
    }
    const float tableSize = static_cast<float>(size);
    // The phase advance per sample in table entries: a table of 4096 at 44100 Hz moves about 40.9
    // entries per sample. referencePhase carries over between blocks, so the tone runs on without
    // a click.
    const float step = tableSize * samplePeriod * kReferenceHz;
    for (int32_t k = 0; k < blockLength; ++k)
    {
        // Wrapping into [0, size) keeps the index and its neighbour inside the
        // table and its guard entry.
        referencePhase += step;
        while (referencePhase >= tableSize)
            referencePhase -= tableSize;
        if (referencePhase < 0.0f)
            referencePhase = 0.0f;
        const int32_t i = std::min(static_cast<int32_t>(referencePhase), size - 1);
        const float f = referencePhase - static_cast<float>(i);
        const float value = ((1.0f - f) * table[i] + f * table[i + 1]) * kReferenceLevel;
        left[k] = value;
        right[k] = value;
    }
}

int32_t CTarn::sumVoices(float* left, float* right)
{
    int32_t summed = 0;
    for (int32_t j = 0; j < voiceCount; ++j)
    {
        // Voices that are not active, or that have no amplifier output, are skipped and left out
        // of the returned count.
        if (voiceState[j] != VOICE_ACTIVE || ampOutput[j] == nullptr)
            continue;
        const float* a = ampOutput[j];
        const float* p = panModulator.output(j);
        // Each voice is added at level 0.25, scaled by its fixed left and right pan and by the pan
        // modulator's per-sample output.
        BlockLoops::pan(left, right, a, p, kVoiceLevel * panLeft[j], kVoiceLevel * panRight[j], blockLength);
        ++summed;
    }
    return summed;
}

// ---------------------------------------------------------------- inspection

float CTarn::getSampleHold(int32_t which, int32_t v) const
{
    // A which of 0 selects the first sample-and-hold and any other value the second. The voice is
    // clamped into range.
    return which == 0 ? sampleHold1[clampVoice(v)] : sampleHold2[clampVoice(v)];
}

float CTarn::getPan(int32_t voice, int32_t sample) const
{
    // The sample index is clamped to 0..kBlockLength-1.
    return panModulator.output(clampVoice(voice))[std::clamp(sample, 0, kBlockLength - 1)];
}

int32_t CTarn::getRoute(int32_t destination, int32_t voice, int32_t slot) const
{
    // An out-of-range destination or slot returns -1, the same value a free slot holds.
    if (destination < 0 || destination >= kModDestinationCount || slot < 0 || slot >= kInputSlots)
        return -1;
    return routes[destination][clampVoice(voice)][slot];
}
