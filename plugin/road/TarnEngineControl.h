// IEngineControl over the plug-in's own CTarn.
// Threads: as IEngineControl.
#pragma once

#include "plugin/road/IEngineControl.h"

// A forward declaration is enough here because only a reference is held; the .cpp includes the
// full engine header.
class CTarn;

// Every override forwards to the one engine reference, so all instances built on the same CTarn
// drive the same engine.
class TarnEngineControl : public IEngineControl
{
public:
    // The engine is referenced, not owned, so the CTarn must outlive this object. explicit stops a
    // CTarn converting to a control implicitly.
    explicit TarnEngineControl(CTarn& engine) : engine(engine) {}

    void send(EngineCommand& command, int32_t type) override;
    int32_t connect(int32_t source, int32_t destination, int32_t voice) override;
    void disconnect(int32_t destination, int32_t source, int32_t voice) override;

    void setMotionAmount(int32_t track, float value) override;
    void setMotionLoopPoint(int32_t track, int32_t which, float value) override;
    void setMotionLoop(int32_t track, float value) override;
    void setMotionQuantize(int32_t track, float steps) override;
    void setMotionRead(int32_t track, float value) override;
    void setMotionSpeed(int32_t track, float value) override;
    void setMotionRecord(int32_t track, float value) override;
    void setMotionCurve(int32_t track, float* curve) override;
    void feedMotionRecorders(int32_t parameter, float value) override;
    void setMotionRecorderOn(float value) override;
    void clearMotionPlayheads() override;

    void setFormantOn(int32_t on) override;
    void setFormantMix(float value) override;
    void setFormantResonance(float value) override;
    void setFormantLfoRate(float value) override;
    void setFormantLfoOn(float value) override;
    void setFormantPointX(int32_t point, float value) override;
    void setFormantPointY(int32_t point, float value) override;

private:
    // Because this is a reference member, copy assignment is implicitly deleted, while copy
    // construction still binds the same engine.
    CTarn& engine;
};
