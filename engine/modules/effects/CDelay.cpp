#include "engine/modules/effects/CDelay.h"

#include "engine/modules/dsp/FiniteOr.h"
#include "engine/modules/dsp/OnePole.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
constexpr float kSmoothingMs = 3.0f;
constexpr float kStartTimeMs = 1000.0f;
constexpr float kSettled = 1e-4f;
constexpr float kCrossfadeDone = 0.99f;
constexpr float kDenormal = 1e-37f;

float smoothingFor(float samplesPerMs) { return onePoleRate(static_cast<double>(kSmoothingMs) * samplesPerMs); }

float lineInput(float r, float feedback, float x)
{
    const float v = r * feedback + x;
    return std::fabs(v) < kDenormal ? 0.0f : v;
}
} // namespace

int32_t CDelay::init(float rate, int32_t block)
{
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
    crossfade = 1.0f;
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
    if (m.syncOn != 0 && m.tempo != 0.0f)
    {
        const float beat = 60000.0f / m.tempo;
        time = m.syncRatio >= 0.0f ? m.syncRatio * beat : beat / std::fabs(m.syncRatio);
    }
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
    if (inLeft == nullptr || inRight == nullptr || outLeft == nullptr || outRight == nullptr || count <= 0)
        return;
    if (initialised == 0)
    {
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

    if (changing)
    {
        if (crossfade == 1.0f)
            crossfade = 0.0f;
        for (int32_t i = 0; i < count; ++i)
        {
            mix += (mixGoal - mix) * smoothing;
            feedbackLeft += (feedbackLeftGoal - feedbackLeft) * smoothing;
            feedbackRight += (feedbackRightGoal - feedbackRight) * smoothing;
            crossfade += (1.0f - crossfade) * smoothing;
            const float xl = finiteOr(inLeft[i], 0.0f);
            const float xr = finiteOr(inRight[i], 0.0f);
            const float rl = (1.0f - crossfade) * left.read(timeLeft) + crossfade * left.read(leftTarget);
            const float rr = (1.0f - crossfade) * right.read(timeRight) + crossfade * right.read(rightTarget);
            left.push(lineInput(rl, feedbackLeft, xl));
            right.push(lineInput(rr, feedbackRight, xr));
            outLeft[i] = rl * mix + (1.0f - mix) * xl;
            outRight[i] = rr * mix + (1.0f - mix) * xr;
        }
        if (crossfade > kCrossfadeDone)
        {
            crossfade = 1.0f;
            timeLeft = leftTarget;
            timeRight = rightTarget;
        }
        return;
    }

    mix = mixGoal;
    feedbackLeft = feedbackLeftGoal;
    feedbackRight = feedbackRightGoal;
    for (int32_t i = 0; i < count; ++i)
    {
        const float xl = finiteOr(inLeft[i], 0.0f);
        const float xr = finiteOr(inRight[i], 0.0f);
        const float rl = left.read(timeLeft);
        const float rr = right.read(timeRight);
        left.push(lineInput(rl, feedbackLeft, xl));
        right.push(lineInput(rr, feedbackRight, xr));
        outLeft[i] = rl * mix + (1.0f - mix) * xl;
        outRight[i] = rr * mix + (1.0f - mix) * xr;
    }
}

void CDelay::clear()
{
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
    initialised = 0;
    left.release();
    right.release();
}
