/*
 * Holds a stereo delay whose every change is eased in: init sizes both lines for 5000 ms and
 * starts at 1000 ms, no feedback and fully wet; params and setSide only move targets; process
 * reads the targets once per block. While mix, feedback or a time is off target, a per-sample loop
 * smooths mix and feedback and cross-fades from the committed read distance to the target's,
 * adopting the new times once the fade is done. Otherwise mix and feedback are snapped and the
 * block goes in 64-sample runs of bulk reads and pushes. Each side works on a local Position of
 * its line, written back at the block's end.
 */
#include "engine/modules/effects/CDelay.h"

#include "engine/modules/dsp/FiniteOr.h"
#include "engine/modules/dsp/OnePole.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// A one-pole time constant of 3 ms worth of samples: 132.3 samples at 44.1 kHz.
constexpr float kSmoothingMs = 3.0f;
constexpr float kStartTimeMs = 1000.0f;
// Mix and feedback within this of their targets count as settled; the times must match exactly.
constexpr float kSettled = 1e-4f;
// Past this the fade is treated as finished, snapped to 1, and the targets become the committed
// times.
constexpr float kCrossfadeDone = 0.99f;
constexpr float kDenormal = 1e-37f;

float smoothingFor(float samplesPerMs) { return onePoleRate(static_cast<double>(kSmoothingMs) * samplesPerMs); }

// Samples a steady block takes in one run.
constexpr int32_t kRun = 64;

// The line's input, the feedback of the read plus the dry input, flushed to exact zero once tiny,
// so a decaying tail ends in silence rather than in denormal values.
float lineInput(float r, float feedback, float x)
{
    const float v = r * feedback + x;
    return std::fabs(v) < kDenormal ? 0.0f : v;
}
} // namespace

int32_t CDelay::init(float rate, int32_t block)
{
    // Released first, so a failed init leaves no lines and initialised at 0, and process passes
    // the input dry.
    releaseBuffers();
    if (!std::isfinite(rate) || rate <= 0.0f)
        return 1;
    sampleRate = rate;
    samplesPerMs = rate * 0.001f;
    smoothing = smoothingFor(samplesPerMs);
    blockLength = block;
    if (left.init(rate, kMaxTimeMs) != 0 || right.init(rate, kMaxTimeMs) != 0)
        return releaseBuffers(), 1;
    left.setReadKind(DELAY_READ_NEAREST);
    right.setReadKind(DELAY_READ_NEAREST);
    mix = mixTarget = 1.0f;
    // 1 means no cross-fade in progress; process starts one from 0 when a change arrives.
    crossfade = 1.0f;
    // Times equal to their targets, so the first block takes the steady path.
    timeLeft = timeRight = timeLeftTarget = timeRightTarget = kStartTimeMs;
    feedbackLeft = feedbackRight = feedbackLeftTarget = feedbackRightTarget = 0.0f;
    initialised = 1;
    return 0;
}

void CDelay::setSampleRate(float rate)
{
    if (!std::isfinite(rate) || rate <= 0.0f)
        return;
    sampleRate = rate;
    samplesPerMs = rate * 0.001f;
    smoothing = smoothingFor(samplesPerMs);
    left.setSampleRate(rate);
    right.setSampleRate(rate);
}

void CDelay::setSide(ModuleMessage& m, float& timeTarget, float& feedbackTarget)
{
    if (std::isfinite(m.feedback))
        feedbackTarget = std::clamp(m.feedback, -kMaxFeedback, kMaxFeedback);
    float time = m.timeMs;
    // Synced, the time comes from the tempo and timeMs is ignored: at 120 bpm a beat is 500 ms,
    // ratio 2 gives 1000 ms, ratio -4 gives 125 ms, ratio 0 gives 0 ms.
    if (m.syncOn != 0 && m.tempo != 0.0f)
    {
        const float beat = 60000.0f / m.tempo;
        time = m.syncRatio >= 0.0f ? m.syncRatio * beat : beat / std::fabs(m.syncRatio);
    }
    // An infinite time is not NaN and clamps to 0 or 5000 ms.
    if (std::isnan(time))
        return;
    timeTarget = std::clamp(time, 0.0f, kMaxTimeMs);
}

void CDelay::params(ModuleMessage& m, Code code)
{
    switch (code)
    {
    case kLeft: setSide(m, timeLeftTarget, feedbackLeftTarget); break;
    case kRight: setSide(m, timeRightTarget, feedbackRightTarget); break;
    case kMix:
        if (std::isfinite(m.mix))
            mixTarget = std::clamp(m.mix, 0.0f, 1.0f);
        break;
    default: break;
    }
}

void CDelay::process(const float* inLeft, const float* inRight, float* outLeft, float* outRight, int32_t count)
{
    // Bad arguments write nothing to the outputs.
    if (inLeft == nullptr || inRight == nullptr || outLeft == nullptr || outRight == nullptr || count <= 0)
        return;
    if (initialised == 0)
    {
        // memmove, as the buffers may overlap.
        if (outLeft != inLeft)
            std::memmove(outLeft, inLeft, sizeof(float) * static_cast<size_t>(count));
        if (outRight != inRight)
            std::memmove(outRight, inRight, sizeof(float) * static_cast<size_t>(count));
        return;
    }

    // Targets are read once so a change arriving mid-block waits for the next one.
    const float leftTarget = timeLeftTarget;
    const float rightTarget = timeRightTarget;
    const float feedbackLeftGoal = feedbackLeftTarget;
    const float feedbackRightGoal = feedbackRightTarget;
    const float mixGoal = mixTarget;
    const bool changing = std::fabs(mix - mixGoal) > kSettled || leftTarget != timeLeft || rightTarget != timeRight
                          || std::fabs(feedbackLeft - feedbackLeftGoal) > kSettled
                          || std::fabs(feedbackRight - feedbackRightGoal) > kSettled;

    // The lines' positions and the running values in locals, which the
    // output stores cannot alias.
    DelayLine::Position l = left.position();
    DelayLine::Position r = right.position();
    // The times hold for the block, so each read's distance is taken once;
    // an initialised delay has both lines.
    const int32_t backLeft = l.samplesBack(timeLeft);
    // Nearest reads at a time held for the whole block, so each distance is taken once.
    const int32_t backRight = r.samplesBack(timeRight);
    if (changing)
    {
        // A fade already under way keeps its progress, now towards the target this block read.
        if (crossfade == 1.0f)
            crossfade = 0.0f;
        const float rate = smoothing;
        float mixNow = mix;
        float feedbackL = feedbackLeft;
        float feedbackR = feedbackRight;
        float fade = crossfade;
        const int32_t backLeftTarget = l.samplesBack(leftTarget);
        const int32_t backRightTarget = r.samplesBack(rightTarget);
        for (int32_t i = 0; i < count; ++i)
        {
            mixNow += (mixGoal - mixNow) * rate;
            feedbackL += (feedbackLeftGoal - feedbackL) * rate;
            feedbackR += (feedbackRightGoal - feedbackR) * rate;
            // The fade eases towards 1 at the same rate as mix and feedback.
            fade += (1.0f - fade) * rate;
            const float xl = finiteOr(inLeft[i], 0.0f);
            const float xr = finiteOr(inRight[i], 0.0f);
            // Old and new read distances blended; only the committed times move the reads, not the
            // targets.
            const float rl = (1.0f - fade) * l.readBack(backLeft) + fade * l.readBack(backLeftTarget);
            const float rr = (1.0f - fade) * r.readBack(backRight) + fade * r.readBack(backRightTarget);
            // Feedback goes through the smoothed coefficient, so a jump in feedback does not click
            // either.
            l.pushLive(lineInput(rl, feedbackL, xl));
            r.pushLive(lineInput(rr, feedbackR, xr));
            outLeft[i] = rl * mixNow + (1.0f - mixNow) * xl;
            outRight[i] = rr * mixNow + (1.0f - mixNow) * xr;
        }
        mix = mixNow;
        feedbackLeft = feedbackL;
        feedbackRight = feedbackR;
        crossfade = fade;
        left.setPosition(l);
        right.setPosition(r);
        // Not yet done, the fade resumes from here next block with the old times still committed.
        if (crossfade > kCrossfadeDone)
        {
            crossfade = 1.0f;
            timeLeft = leftTarget;
            timeRight = rightTarget;
        }
        return;
    }

    // Within kSettled of the goals, so the remaining step is inaudible and the steady loops use
    // constants.
    mix = mixGoal;
    feedbackLeft = feedbackLeftGoal;
    feedbackRight = feedbackRightGoal;
    // Runs of samples that read nothing the run itself pushes: the reads
    // first, then the mix and the lines' inputs side by side, then the pushes.
    int32_t from = 0;
    for (; from < count; from += kRun)
    {
        const int32_t n = std::min(kRun, count - from);
        // A push inside the run would overwrite a sample a later read in the same run takes, so
        // with a distance under n - 1 (63 samples, about 1.4 ms at 44.1 kHz, for a full run) the
        // rest of the block goes sample by sample.
        if (backLeft < n - 1 || backRight < n - 1)
            break;
        float readLeft[kRun], readRight[kRun], pushLeft[kRun], pushRight[kRun];
        int32_t at[kRun];
        // All the run's reads come before any of its pushes, which the check above allows.
        l.readBackRun(backLeft, readLeft, n);
        r.readBackRun(backRight, readRight, n);
        for (int32_t i = 0; i < n; ++i)
        {
            const float xl = finiteOr(inLeft[from + i], 0.0f);
            const float xr = finiteOr(inRight[from + i], 0.0f);
            const float rl = readLeft[i];
            const float rr = readRight[i];
            pushLeft[i] = lineInput(rl, feedbackLeftGoal, xl);
            pushRight[i] = lineInput(rr, feedbackRightGoal, xr);
            outLeft[from + i] = rl * mixGoal + (1.0f - mixGoal) * xl;
            outRight[from + i] = rr * mixGoal + (1.0f - mixGoal) * xr;
        }
        l.pushRun(pushLeft, at, n);
        r.pushRun(pushRight, at, n);
    }
    // Reached only when a run broke off; otherwise from already equals count.
    for (int32_t i = from; i < count; ++i)
    {
        const float xl = finiteOr(inLeft[i], 0.0f);
        const float xr = finiteOr(inRight[i], 0.0f);
        const float rl = l.readBack(backLeft);
        const float rr = r.readBack(backRight);
        l.pushLive(lineInput(rl, feedbackLeftGoal, xl));
        r.pushLive(lineInput(rr, feedbackRightGoal, xr));
        outLeft[i] = rl * mixGoal + (1.0f - mixGoal) * xl;
        outRight[i] = rr * mixGoal + (1.0f - mixGoal) * xr;
    }
    // The pushes made on the locals become the lines' state.
    left.setPosition(l);
    right.setPosition(r);
}

void CDelay::clear()
{
    // Only the lines are silenced; times, feedback and mix keep their values.
    left.clear();
    right.clear();
}

void CDelay::commitPages()
{
    left.commitPages();
    right.commitPages();
}

void CDelay::releaseBuffers()
{
    // Cleared before the lines go, so process passes audio dry rather than touching freed lines.
    initialised = 0;
    left.release();
    right.release();
}
