// Everything the plug-in side sends to the synthesis engine: commands,
// routing changes and the direct setters. The plug-in talks to the engine
// only through this, so the parameter road and MIDI intake can be observed.
// Threads: whichever thread changes a parameter or plays a note; each call is
// one engine operation, serialised by the engine with its render step.
#pragma once

#include <cstdint>

struct EngineCommand;

class IEngineControl
{
public:
    virtual ~IEngineControl() = default;

    virtual void send(EngineCommand& command, int32_t type) = 0;
    virtual int32_t connect(int32_t source, int32_t destination, int32_t voice) = 0;
    virtual void disconnect(int32_t destination, int32_t source, int32_t voice) = 0;

    virtual void setMotionAmount(int32_t track, float value) = 0;
    virtual void setMotionLoopPoint(int32_t track, int32_t which, float value) = 0;
    virtual void setMotionLoop(int32_t track, float value) = 0;
    virtual void setMotionQuantize(int32_t track, float steps) = 0;
    virtual void setMotionRead(int32_t track, float value) = 0;
    virtual void setMotionSpeed(int32_t track, float value) = 0;
    virtual void setMotionRecord(int32_t track, float value) = 0;
    virtual void setMotionCurve(int32_t track, float* curve) = 0;
    virtual void feedMotionRecorders(int32_t parameter, float value) = 0;
    virtual void setMotionRecorderOn(float value) = 0;
    // Clears the recent playback positions of the four motion tracks.
    virtual void clearMotionPlayheads() = 0;

    virtual void setFormantOn(int32_t on) = 0;
    virtual void setFormantMix(float value) = 0;
    virtual void setFormantResonance(float value) = 0;
    virtual void setFormantLfoRate(float value) = 0;
    virtual void setFormantLfoOn(float value) = 0;
    virtual void setFormantPointX(int32_t point, float value) = 0;
    virtual void setFormantPointY(int32_t point, float value) = 0;
};
