/*
 * Mixes each voice's signal over several channels. For every channel and voice, the input port is
 * scaled by a smoothed level times an amplitude-modulation factor, into a buffer that keeps
 * history samples ahead of the block. A chained channel also adds its block into its group buffer,
 * which belongs to the channel that last became that voice's group head: either the most recent
 * unchained channel rendered before it in process's ascending channel loop, or one reset by
 * clearChannel. The external channel is limited and raises a flag that takeOverload hands out.
 * Soft-clipped channels run their clipper after all gain stages, and only then add to the group.
 */
#include "engine/modules/mixing/CMixer.h"

#include "engine/modules/dsp/BlockLoops.h"
#include "engine/modules/dsp/FiniteOr.h"
#include "engine/modules/dsp/OnePole.h"
#include "engine/modules/dsp/SampleLoops.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {
// Out-of-range channels are clamped rather than refused, so -3 selects channel 0.
int32_t clampChannel(int32_t c) { return std::clamp(c, 0, CMixer::kChannels - 1); }

constexpr float kAmLimit = 1.1f;
// The external channel's samples are clamped to plus or minus this.
constexpr float kExternalLimit = 4.0f;
// Any external sample above this, or NaN, sets the overload flag; large negative samples do not.
constexpr float kOverloadLevel = 0.9f;

// Whether x[0 .. n) are all +0 (a -0 would become +0 when rewritten).
bool plainZeros(const float* x, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        if (x[i] != 0.0f || std::signbit(x[i]))
            return false;
    return true;
}
} // namespace

CMixer::CMixer() = default;

CMixer::~CMixer() { freeBuffers(); }

// Returns 1 on any allocation or clipper failure, after freeBuffers has released everything
// allocated so far.
int32_t CMixer::init(ModuleMessage& message, Code code, float rate)
{
    freeBuffers();
    const ModuleGeometry geometry = code == kSizesFromMessage ? ModuleGeometry::of(message) : ModuleGeometry{};
    voiceCount = geometry.voiceCount;
    blockLength = geometry.blockLength;
    // The history and the block share one buffer of at most kMaxLength samples.
    historyLength = std::min(geometry.historyLength, ModuleGeometry::kMaxLength - blockLength);
    bufferLength = historyLength + blockLength;
    sampleRate = rate;
    // The argument is 0.002 s worth of samples, so 96 at 48000 Hz; setSampleRate passes 0.005 s
    // instead.
    levelRate = onePoleRate(0.002 * rate);
    for (int32_t c = 0; c < kChannels; ++c)
    {
        for (int32_t v = 0; v < kMaxVoices; ++v)
        {
            // The buffer is zero-filled by the trailing (), which is why every voice starts marked
            // silent.
            buffer[c][v] = new (std::nothrow) float[bufferLength]();
            if (buffer[c][v] == nullptr)
                return freeBuffers(), 1;
            // The port's data starts after the history, so the block is written at buffer +
            // historyLength.
            outputPort[c][v] = SignalPort::signal(buffer[c][v] + historyLength, historyLength, blockLength, 1);
            input[c][v] = nullptr;
            amInput[c][v].clear();
            levelTarget[c][v] = levelNow[c][v] = 0.0f;
            silent[c][v] = 1;
        }
        // Channel 0 can never become chained through params, so it always heads its own group.
        chained[c] = softClip[c] = consumers[c] = clearRequest[c] = 0;
        if (clipper[c].init(rate) != 0)
            return freeBuffers(), 1;
    }
    // Until a channel is rendered or cleared, every voice's group is its channel 0 output.
    for (int32_t v = 0; v < kMaxVoices; ++v)
    {
        voiceState[v] = VOICE_IDLE;
        groupPort[v] = &outputPort[0][v];
        groupBuffer[v] = outputPort[0][v].data;
        groupChannel[v] = 0;
    }
    freeRun = 0;
    overload = 0;
    return 0;
}

void CMixer::setSampleRate(float rate)
{
    sampleRate = rate;
    levelRate = onePoleRate(0.005 * rate);
}

int32_t CMixer::params(ModuleMessage& message, Code code)
{
    switch (code)
    {
    // A count of 0 or less gives 1, and one above kMaxVoices gives kMaxVoices.
    case kVoiceCount: voiceCount = std::clamp(message.count, 1, kMaxVoices); break;
    case kVoiceState:
    {
        const int32_t v = clampVoice(message.voice);
        // Only a change from active to idle clears the voice on every allocated channel; other
        // changes just record the state.
        if (voiceState[v] == VOICE_ACTIVE && message.state == VOICE_IDLE)
            for (int32_t c = 0; c < kChannels; ++c)
                if (buffer[c][v] != nullptr)
                {
                    std::fill(buffer[c][v], buffer[c][v] + bufferLength, 0.0f);
                    silent[c][v] = 1;
                }
        voiceState[v] = message.state;
        break;
    }
    case kLevel:
    {
        const float value = message.value;
        // A non-finite level becomes 0, which process treats as an unconnected input.
        levelTarget[clampChannel(message.channel)][clampVoice(message.voice)] = std::isfinite(value) ? value : 0.0f;
        break;
    }
    case kChained:
        // Channel 0 and negative channels are ignored, and channels past the last one set the last
        // channel.
        if (message.channel > 0)
            chained[std::min(message.channel, kChannels - 1)] = message.flag;
        break;
    case kSoftClip: softClip[clampChannel(message.channel)] = message.flag; break;
    case kFreeRunOn: freeRun = 1; break;
    case kFreeRunOff: freeRun = 0; break;
    default: break;
    }
    return 0;
}

int32_t CMixer::attachInput(int32_t channel, SignalPort* port, int32_t voice)
{
    input[clampChannel(channel)][clampVoice(voice)] = port;
    return 0;
}

void CMixer::detachInput(int32_t channel, int32_t voice) { input[clampChannel(channel)][clampVoice(voice)] = nullptr; }

void CMixer::attachAm(int32_t channel, SignalPort* port, int32_t voice, int32_t key)
{
    amInput[clampChannel(channel)][clampVoice(voice)].attach(port, key);
}

void CMixer::detachAm(int32_t channel, int32_t voice, int32_t key)
{
    amInput[clampChannel(channel)][clampVoice(voice)].detach(key);
}

SignalPort* CMixer::sourcePort(int32_t channel, int32_t voice)
{
    const int32_t c = clampChannel(channel);
    // Each call counts one consumer and asks for a clear, which process performs only while the
    // channel is not being rendered.
    ++consumers[c];
    clearRequest[c] = 1;
    return &outputPort[c][clampVoice(voice)];
}

void CMixer::releasePort(int32_t channel)
{
    const int32_t c = clampChannel(channel);
    // Extra releases stop at 0 consumers.
    consumers[c] = std::max(consumers[c] - 1, 0);
}

int32_t CMixer::takeOverload()
{
    // Written only when set: the editor asks at every idle, and the flag lies
    // beside what the audio thread reads.
    const int32_t flag = overload;
    if (flag != 0)
        overload = 0;
    return flag;
}

float CMixer::amFactor(int32_t c, int32_t v) const
{
    // With no modulation sources attached, the factor is 1. A NaN sum is treated as 0, which also
    // gives 1.
    if (!amInput[c][v].any())
        return 1.0f;
    float sum = amInput[c][v].sum();
    if (std::isnan(sum))
        sum = 0.0f;
    sum = std::clamp(sum, -kAmLimit, kAmLimit);
    // For example, a sum of 0.5 gives 10, and -0.5 gives 0.1.
    return std::pow(10.0f, 2.0f * sum);
}

void CMixer::gainStage(int32_t c, int32_t v, const float* in, float* out, float target, float* sum)
{
    float g = target * amFactor(c, v);
    // A negative or NaN gain is treated as 0.
    if (!(g > 0.0f))
        g = 0.0f;
    float level = levelNow[c][v];
    // A non-finite level jumps straight to the new gain instead of ramping from it.
    if (!std::isfinite(level))
        level = g;
    const int32_t n = blockLength;
    // Each sample moves level toward g by levelRate of the remaining gap. With a rate of 0.1, a
    // step from 0 to 1 gives 0.1, then 0.19, then 0.271.
    if (std::fabs(level - g) > 1e-4f)
    {
        for (int32_t i = 0; i < n; ++i)
        {
            level -= (level - g) * levelRate;
            out[i] = level * in[i];
        }
        // A ramp that has ended near 0 is snapped to exactly 0.
        if (level < 1e-12f)
            level = 0.0f;
    }
    else
    {
        level = g;
        // The external channel is limited before it joins the sum; the others
        // join it in the same pass.
        if (sum != nullptr && c != kExternalChannel)
        {
            BlockLoops::scaleAndAdd(out, sum, in, g, n);
            // Setting sum to nullptr keeps the final add from adding the block a second time.
            sum = nullptr;
        }
        else
            BlockLoops::scale(out, in, g, n);
    }
    if (c == kExternalChannel)
        for (int32_t i = 0; i < n; ++i)
        {
            const float x = out[i];
            if (!(x <= kOverloadLevel))
                overload = 1;
            out[i] = std::isnan(x) ? 0.0f : std::clamp(x, -kExternalLimit, kExternalLimit);
        }
    // This covers a ramped block, and an external block once it has been limited.
    if (sum != nullptr)
        BlockLoops::add(sum, out, n);
    levelNow[c][v] = level;
}

void CMixer::clearChannel(int32_t c)
{
    clearRequest[c] = 0;
    for (int32_t v = 0; v < kMaxVoices; ++v)
    {
        std::fill(buffer[c][v], buffer[c][v] + bufferLength, 0.0f);
        silent[c][v] = 1;
        // Clearing also makes this channel the group head of every voice, at control rate, with
        // its level snapped to its target.
        groupBuffer[v] = outputPort[c][v].data;
        groupChannel[v] = c;
        groupPort[v] = &outputPort[c][v];
        groupPort[v]->controlRate = 1;
        if (softClip[c] != 0)
            clipper[c].resetVoice(v);
        levelNow[c][v] = levelTarget[c][v];
    }
}

void CMixer::process()
{
    // buffer[0][0] is null before init succeeds or after freeBuffers.
    if (buffer[0][0] == nullptr)
        return;
    for (int32_t c = 0; c < kChannels; ++c)
    {
        bool processed = consumers[c] > 0;
        // Walking back, the search stops at the first unchained channel after checking its
        // consumers. With channels 1 and 2 chained and only channel 0 consumed, channel 2 is
        // rendered.
        if (!processed && chained[c] != 0)
            for (int32_t back = c - 1; back >= 0; --back)
            {
                if (consumers[back] > 0)
                {
                    processed = true;
                    break;
                }
                if (chained[back] == 0)
                    break;
            }
        if (!processed)
        {
            if (clearRequest[c] != 0)
                clearChannel(c);
            continue;
        }
        // The voices' clipping runs after their gain stages, a few voices at
        // once, and then their chained sums.
        float* clipped[kMaxVoices];
        float* clippedGroup[kMaxVoices];
        int32_t clippedVoice[kMaxVoices];
        int32_t clips = 0;
        for (int32_t v = 0; v < voiceCount; ++v)
        {
            float* b = buffer[c][v];
            float* out = b + historyLength;
            if (freeRun == 0 && voiceState[v] != VOICE_ACTIVE)
            {
                // Only the block's second sample is tested, so a one-sample block is never cleared
                // here.
                if (blockLength > 1 && out[1] != 0.0f)
                {
                    if (softClip[c] != 0)
                        clipper[c].resetVoice(v);
                    std::fill(b, b + bufferLength, 0.0f);
                    silent[c][v] = 1;
                    levelNow[c][v] = levelTarget[c][v];
                }
                continue;
            }
            const SignalPort* in = input[c][v];
            const float target = levelTarget[c][v];
            SignalPort& port = outputPort[c][v];
            if (in == nullptr || in->data == nullptr || target == 0.0f)
            {
                // A silent buffer stays as it is: its history and block would
                // be written with the zeros they hold.
                if (silent[c][v] == 0)
                {
                    keepHistory(b, blockLength, historyLength);
                    std::fill(out, out + blockLength, 0.0f);
                    // A history that still holds nonzero or -0 samples keeps the buffer marked as
                    // not silent, so its history goes on being shifted.
                    silent[c][v] = plainZeros(b, historyLength) ? 1 : 0;
                }
                // An unconnected, unchained channel still becomes the voice's group head, so later
                // chained channels add into its zeroed block.
                if (chained[c] == 0)
                {
                    groupBuffer[v] = out;
                    groupChannel[v] = c;
                    groupPort[v] = &port;
                    port.controlRate = 1;
                }
                continue;
            }
            keepHistory(b, blockLength, historyLength);
            silent[c][v] = 0;
            // Control-rate inputs are never clipped.
            const bool clip = softClip[c] != 0 && in->controlRate == 0;
            if (chained[c] == 0)
            {
                port.controlRate = in->controlRate;
                groupBuffer[v] = out;
                groupChannel[v] = c;
                groupPort[v] = &port;
                gainStage(c, v, in->data, out, target, nullptr);
                if (clip)
                {
                    clipped[clips] = out;
                    clippedGroup[clips] = out;
                    clippedVoice[clips++] = v;
                }
            }
            else
            {
                port.controlRate = in->controlRate;
                // A control-rate group head becomes audio-rate once any chained member delivers
                // audio-rate samples.
                if (groupPort[v]->controlRate == 1)
                    groupPort[v]->controlRate = in->controlRate;
                float* group = groupBuffer[v];
                // The group head will receive added samples, so it can no longer be skipped as
                // silent. group equals out when this channel is its own group head, and then
                // nothing is added.
                if (group != out)
                    silent[groupChannel[v]][v] = 0;
                // A clipped channel joins its group after the clipper has run.
                gainStage(c, v, in->data, out, target, clip || group == out ? nullptr : group);
                if (clip)
                {
                    clipped[clips] = out;
                    clippedGroup[clips] = group;
                    clippedVoice[clips++] = v;
                }
            }
        }
        if (clips == 0)
            continue;
        // The clipper works in place on the listed blocks, and only then are chained blocks added
        // to their groups.
        clipper[c].processBlocks(clipped, clippedVoice, clips, blockLength);
        for (int32_t k = 0; k < clips; ++k)
        {
            float* group = clippedGroup[k];
            const float* out = clipped[k];
            if (group != out)
                BlockLoops::add(group, out, blockLength);
        }
    }
}

void CMixer::commitClipPages()
{
    // Only channels with soft clipping on are committed or checked for settled pages.
    for (int32_t c = 0; c < kChannels; ++c)
        if (softClip[c] != 0)
            clipper[c].commitPages();
}

bool CMixer::clipPagesSettled() const
{
    for (int32_t c = 0; c < kChannels; ++c)
        if (softClip[c] != 0 && !clipper[c].pagesSettled())
            return false;
    return true;
}

void CMixer::freeBuffers()
{
    for (int32_t c = 0; c < kChannels; ++c)
    {
        for (int32_t v = 0; v < kMaxVoices; ++v)
        {
            delete[] buffer[c][v];
            buffer[c][v] = nullptr;
            // Nulling the port's data keeps ports from pointing at released memory, and makes a
            // later delete[] of the null buffer do nothing.
            outputPort[c][v].data = nullptr;
        }
        clipper[c].freeBuffers();
    }
}

bool CMixer::repairVoice(int32_t v)
{
    // The external channel is limited to +-4 and the oscillators swing about
    // +-1: a channel's output never comes near this.
    constexpr float kStateBound = 1e4f;
    bool sound = true;
    for (int32_t c = 0; c < kChannels; ++c)
        sound = sound && withinBound(levelNow[c][v], kStateBound)
                && (buffer[c][v] == nullptr || allWithinBound(buffer[c][v], bufferLength, kStateBound));
    if (sound)
        return false;
    // A failed check resets the voice on every channel: zeroed buffers, level at its target, and a
    // fresh clipper state.
    for (int32_t c = 0; c < kChannels; ++c)
    {
        if (buffer[c][v] != nullptr)
            std::fill(buffer[c][v], buffer[c][v] + bufferLength, 0.0f);
        levelNow[c][v] = levelTarget[c][v];
        if (softClip[c] != 0)
            clipper[c].resetVoice(v);
    }
    return true;
}
