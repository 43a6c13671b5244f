/*
 * Records one parameter's movements into a curve supplied through voiceUpdate and plays that curve
 * back per voice. processBlock does nothing while no curve is set. It records while the recorder
 * is armed, and otherwise plays back only if a consumer holds an output. While recording, a gate
 * rise on any voice starts a take and a fall ends it. offerParameter, called from other threads,
 * latches the first parameter index through atomics. The audio thread writes one point each time
 * the head crosses an integer position, bracketing every write with the odd/even curve sequence.
 * During playback each voice advances speed × 0.024 points per block, wraps or holds at the loop
 * end, and writes its interpolated or quantised value, scaled by amount, to sample 0.
 */
#include "engine/modules/modulation/CMotionTrack.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// Points advanced per block at speed 1 (and while recording).
constexpr float kPointsPerBlock = 0.024f;
// Playhead history interval in blocks: 8820000 / sample rate (200 at 44.1 kHz).
constexpr int32_t kHistoryScale = 8820000;
// Quantisation: the curve is 48 steps of 8 points long at q = 48.
constexpr float kQuantizeSpan = 48.0f;
constexpr int32_t kLastPoint = CMotionTrack::kCurvePoints - 1;

// Clamps a point index to 0..383.
int32_t clampPoint(int32_t p) { return std::clamp(p, 0, kLastPoint); }
int32_t pointOf(float position)
{
    // Non-finite or negative positions map to 0, and others are truncated, e.g. 12.7 becomes 12
    // and 500 becomes 383. The 1e6 bound keeps the float-to-int cast in range.
    return std::isfinite(position) ? clampPoint(static_cast<int32_t>(std::clamp(position, 0.0f, 1e6f))) : 0;
}
} // namespace

CMotionTrack::CMotionTrack(IAutomationRecorderEvent* o, int32_t index) : owner(o), trackIndex(index)
{
    // The buffers live in the zero-initialised storage, so every output starts at +0, which
    // matches outputsCleared.
    for (int32_t v = 0; v < kMaxVoices; ++v)
    {
        buffer[v] = storage[v];
        port[v] = SignalPort::signal(buffer[v] + historyLength, historyLength, blockLength, 1);
        voiceState[v] = VOICE_IDLE;
    }
}

void CMotionTrack::setSampleRate(float rate)
{
    if (!std::isfinite(rate) || rate < 1.0f)
        return;
    sampleRate = rate;
    // At 48 kHz this gives 8820000 / 48000 = 183 after integer division. Rates of at least 1 rule
    // out division by zero.
    historyInterval = kHistoryScale / static_cast<int32_t>(std::min(rate, 1e9f));
}

void CMotionTrack::voiceUpdate(ModuleMessage& message)
{
    voiceState[clampVoice(message.voice)] = message.state;
    // The curve pointer is replaced on every call; a null pointer makes processBlock return at
    // once.
    curve = message.curve;
}

void CMotionTrack::offerParameter(int32_t index, float value)
{
    if (!std::isfinite(value))
        return;
    int32_t latched = recordedParameter.load(std::memory_order_relaxed);
    // startRecording resets the latch to -1, so the first parameter offered after a take starts is
    // the one recorded. If the take is already running, its value is posted so the audio thread
    // can back-fill the points already passed.
    if (latched == -1)
    {
        recordedParameter.store(index, std::memory_order_relaxed);
        latched = index;
        if (recordingStarted.load(std::memory_order_relaxed) != 0)
        {
            pendingFillValue.store(value, std::memory_order_relaxed);
            pendingFill.store(1, std::memory_order_release);
        }
    }
    // Offers for any other parameter are ignored.
    if (index == latched)
        recordedValue.store(value, std::memory_order_relaxed);
}

void CMotionTrack::setLoopPoint(int32_t which, float value)
{
    if (!std::isfinite(value))
        return;
    // Maps through startPosition: -1 gives point 0, 0 gives 192 and 1 gives 384.
    value = std::clamp(value, -1.0f, 1.0f);
    if (which == 0)
        loopStart = value;
    else if (which == 1)
        loopEnd = value;
}

// Zero, negative or non-finite q turns quantisation off.
void CMotionTrack::setQuantize(float q) { quantize = std::isfinite(q) && q > 0.0f ? q : 0.0f; }

void CMotionTrack::setRecord(float value) { recordState.store(value > 0.5f ? 1 : 0, std::memory_order_relaxed); }

void CMotionTrack::setAmount(float v)
{
    if (std::isfinite(v))
        amount = v;
}

void CMotionTrack::setSpeed(float factor)
{
    if (std::isfinite(factor))
        speed = std::max(factor, 0.0f);
}

float CMotionTrack::getPosition(int32_t voice) const { return position[clampVoice(voice)]; }

const VoiceGate* CMotionTrack::gateOf(int32_t v) const
{
    const SignalPort* p = gatePort[v];
    // A port of any other kind counts as no gate.
    return (p != nullptr && p->kind == SignalPort::kGate) ? p->gate : nullptr;
}

float CMotionTrack::startPosition() const { return (loopStart + 1.0f) * 0.5f * length; }

void CMotionTrack::beginCurveWrite()
{
    // Makes the sequence odd before the curve changes; readers reject copies taken while it is odd
    // or after it has changed.
    curveSequence.store(curveSequence.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
}

void CMotionTrack::endCurveWrite()
{
    // Returns the sequence to even with release, so a reader that acquires the even value sees the
    // finished points.
    curveSequence.store(curveSequence.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

void CMotionTrack::processBlock()
{
    if (curve == nullptr)
        return;
    // An armed recorder takes priority, so playback outputs are not updated while armed.
    if (recordState.load(std::memory_order_relaxed) != 0)
        record();
    else if (active != 0)
        playback();
}

void CMotionTrack::startRecording()
{
    recordingStarted.store(1, std::memory_order_relaxed);
    if (owner != nullptr)
        owner->recordingStarted(trackIndex);
    // State 2 marks a running take, as distinct from 1, which only means armed.
    recordState.store(2, std::memory_order_relaxed);
    recordedParameter.store(-1, std::memory_order_relaxed);
    pendingFill.store(0, std::memory_order_relaxed);
    position[0] = 0.0f;
    // Point 0 is then set only by a pending fill, because the crossing check skips p == 0.
    lastWrittenPoint = 0;
}

// The rest of the curve holds the last point written; the loop ends where the
// recording ended.
void CMotionTrack::finishRecording()
{
    const int32_t p = pointOf(position[0]);
    beginCurveWrite();
    // Fills points p+1..383 with point p; when p is 383 the fill is empty.
    std::fill(curve + p + 1, curve + kCurvePoints, curve[p]);
    endCurveWrite();
    // For example, stopping at position 96 gives 96 × 2 / 384 - 1 = -0.5.
    loopEnd = std::clamp(position[0] * 2.0f / length - 1.0f, -1.0f, 1.0f);
    if (owner != nullptr)
        owner->recordingStopped(trackIndex, recordedParameter.load(std::memory_order_relaxed), trackIndex, loopEnd);
    recordState.store(0, std::memory_order_relaxed);
    recordedParameter.store(-1, std::memory_order_relaxed);
    recordedValue.store(0.0f, std::memory_order_relaxed);
    recordingStarted.store(0, std::memory_order_relaxed);
    pendingFill.store(0, std::memory_order_relaxed);
}

void CMotionTrack::record()
{
    for (int32_t v = 0; v < kMaxVoices; ++v)
    {
        playheads[v][0] = 0.0f;
        const VoiceGate* gate = gateOf(v);
        if (gate == nullptr)
            continue;
        const int32_t g = gate->gate;
        // A rising edge or a retrigger on any voice restarts the take from point 0.
        if (g != lastGate[v] || gate->retrigger == 1)
        {
            if (g == 1)
                startRecording();
            else if (recordingStarted.load(std::memory_order_relaxed) != 0)
                finishRecording(); // a release while only armed changes nothing
        }
        lastGate[v] = g;
    }
    if (recordingStarted.load(std::memory_order_relaxed) == 0)
        return;

    if (pendingFill.exchange(0, std::memory_order_acquire) != 0)
    {
        // The curve holds value - 0.5, e.g. 0.8 is stored as 0.3. Points 0 through the head are
        // filled.
        const float value = pendingFillValue.load(std::memory_order_relaxed) - 0.5f;
        beginCurveWrite();
        std::fill(curve, curve + pointOf(position[0]) + 1, value);
        endCurveWrite();
    }
    position[0] += kPointsPerBlock;
    // Reaching the curve end finishes the take automatically, after 16000 blocks at 0.024 points
    // per block, leaving loopEnd at 1.
    if (position[0] >= length)
    {
        finishRecording();
        return;
    }
    const int32_t p = static_cast<int32_t>(position[0]);
    // At 0.024 points per block, a new point is written about every 42 blocks.
    if (p != lastWrittenPoint && p >= 0 && p < kCurvePoints)
    {
        beginCurveWrite();
        curve[p] = recordedValue.load(std::memory_order_relaxed) - 0.5f;
        endCurveWrite();
        lastWrittenPoint = p;
    }
}

void CMotionTrack::playback()
{
    for (int32_t v = 0; v < kMaxVoices; ++v)
    {
        const VoiceGate* gate = gateOf(v);
        if (gate == nullptr)
            continue;
        const int32_t g = gate->gate;
        // A rise or retrigger restarts this voice at the loop start and clears its playhead
        // history.
        if ((g != lastGate[v] || gate->retrigger == 1) && g == 1)
        {
            std::fill(playheads[v], playheads[v] + kPlayheads, 0.0f);
            historyCounter[v] = 0;
            position[v] = startPosition();
            lastWrittenPoint = 0;
        }
        lastGate[v] = g;
    }

    const float start = startPosition();
    const float end = (loopEnd + 1.0f) * 0.5f * length;
    // For example, q = 16 gives steps of 3 points and q = 3 gives 16; q above 48 still gives 1.
    const int32_t step = quantize > 0.0f ? std::max(1, static_cast<int32_t>(kQuantizeSpan / quantize)) : 0;
    for (int32_t v = 0; v < kMaxVoices; ++v)
    {
        // Inactive voices keep their position and their output sample.
        if (voiceState[v] != VOICE_ACTIVE)
        {
            std::fill(playheads[v], playheads[v] + kPlayheads, 0.0f);
            continue;
        }
        float pos = position[v] + speed * kPointsPerBlock;
        if (!std::isfinite(pos))
            pos = start;
        // With loop off, the voice holds at 383 or at the loop end. With loop on and the end at
        // 288, a voice at 287.99 moving to 288.014 jumps back to the start.
        if (pos >= length)
            pos = loop != 0 ? start : length - 1.0f;
        if (pos >= end)
            pos = loop != 0 ? start : end;
        position[v] = pos;

        const int32_t i = pointOf(pos);
        const float f = std::clamp(pos - static_cast<float>(i), 0.0f, 1.0f);
        // j is capped so that interpolation at point 383 does not read past the curve.
        const int32_t j = std::min(i + 1, kLastPoint);

        // Because of > and the reset to 0, a push happens every 201 blocks at the default interval
        // of 200.
        if (++historyCounter[v] > historyInterval)
        {
            playheadsChanged = 1;
            historyCounter[v] = 0;
            // Shifts older entries down one place, drops the oldest and puts the newest at index
            // 0.
            std::copy_backward(playheads[v], playheads[v] + kPlayheads - 1, playheads[v] + kPlayheads);
            playheads[v][0] = static_cast<float>(i);
        }

        // Quantised output takes the first point of the step, e.g. step 4 and i 10 read curve[8],
        // with no interpolation.
        const float value = step > 0 ? curve[(i / step) * step] : (1.0f - f) * curve[i] + f * curve[j];
        const float out = value * amount;
        port[v].data[0] = std::isfinite(out) ? out : 0.0f;
        // Marks the outputs dirty so the next clearOutputs writes again.
        outputsCleared = false;
    }
}

void CMotionTrack::clearOutputs()
{
    if (outputsCleared)
        return;
    bool cleared = true;
    for (int32_t v = 0; v < kMaxVoices; ++v)
    {
        float& sample = port[v].data[0];
        // Only active voices are zeroed. A bit test treats -0.0 or a leftover inactive value as
        // not cleared, so the flag stays false.
        if (voiceState[v] == VOICE_ACTIVE)
            sample = 0.0f;
        uint32_t bits;
        std::memcpy(&bits, &sample, sizeof(bits));
        cleared = cleared && bits == 0u;
    }
    outputsCleared = cleared;
}

SignalPort* CMotionTrack::outputPort(int32_t voice)
{
    // Any acquisition enables playback, and active stays on until the count returns to 0.
    ++consumerCount;
    active = 1;
    return &port[clampVoice(voice)];
}

void CMotionTrack::releaseOutput()
{
    // Extra releases floor the count at 0.
    if (--consumerCount <= 0)
    {
        consumerCount = 0;
        active = 0;
    }
}

int32_t CMotionTrack::connectGate(int32_t, SignalPort* p, int32_t voice)
{
    // The kind argument is ignored; only the pointer is stored, and it is read each block.
    gatePort[clampVoice(voice)] = p;
    return 0;
}

void CMotionTrack::disconnectGate(int32_t voice) { gatePort[clampVoice(voice)] = nullptr; }
