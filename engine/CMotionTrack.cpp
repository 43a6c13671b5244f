/*
 * Holds per-voice control-rate output buffers for a motion track and stores its loop, quantise and
 * record settings; the block step writes zeros for now. The constructor allocates, voiceUpdate
 * supplies voice state and the curve, and outputPort/releaseOutput count consumers.
 */
#include "engine/CMotionTrack.h"

#include <algorithm>
#include <new>

namespace
{
int32_t clampVoice(int32_t v) { return std::clamp(v, 0, kMaxVoices - 1); }
}

CMotionTrack::CMotionTrack(IAutomationRecorderEvent* o, int32_t index) : owner(o), trackIndex(index)
{
    for (int32_t v = 0; v < kMaxVoices; ++v)
    {
        buffer[v] = new (std::nothrow) float[bufferLength]();
        port[v] = SignalPort{};
        port[v].controlRate = 1;
        // A failed allocation leaves that voice's port without data, and clearOutputs skips it.
        port[v].data = buffer[v] != nullptr ? buffer[v] + historyLength : nullptr;
        port[v].historyLength = historyLength;
        port[v].blockLength = blockLength;
        voiceState[v] = VOICE_IDLE;
    }
}

CMotionTrack::~CMotionTrack()
{
    for (auto*& b : buffer)
    {
        delete[] b;
        b = nullptr;
    }
}

void CMotionTrack::setSampleRate(float rate) { sampleRate = rate; }

void CMotionTrack::voiceUpdate(ModuleMessage& message)
{
    voiceState[clampVoice(message.voice)] = message.state;
    // All voices share one curve pointer, so the last voiceUpdate decides it.
    curve = message.curve;
}

void CMotionTrack::offerParameter(int32_t, float) {}

void CMotionTrack::setLoopPoint(int32_t which, float value)
{
    // Any which other than 0 sets the loop end.
    if (which == 0)
        loopStart = value;
    else
        loopEnd = value;
}

void CMotionTrack::setQuantize(float q) { quantize = q; }

// Values above 0.5 turn recording on.
void CMotionTrack::setRecord(float value) { recordState = value > 0.5f ? 1 : 0; }

void CMotionTrack::processBlock()
{
    // Placeholder: outputs 0.
    clearOutputs();
}

void CMotionTrack::clearOutputs()
{
    // Only the first sample of each active voice's block is written; idle voices keep their
    // contents.
    for (int32_t v = 0; v < kMaxVoices; ++v)
        if (voiceState[v] == VOICE_ACTIVE && port[v].data != nullptr)
            port[v].data[0] = 0.0f;
}

SignalPort* CMotionTrack::outputPort(int32_t voice)
{
    ++consumerCount;
    active = 1;
    return &port[clampVoice(voice)];
}

void CMotionTrack::releaseOutput()
{
    if (--consumerCount <= 0)
    {
        consumerCount = 0;
        active = 0;
    }
}

int32_t CMotionTrack::connectGate(int32_t, SignalPort* p, int32_t voice)
{
    gatePort[clampVoice(voice)] = p;
    return 0;
}

void CMotionTrack::disconnectGate(int32_t voice) { gatePort[clampVoice(voice)] = nullptr; }
