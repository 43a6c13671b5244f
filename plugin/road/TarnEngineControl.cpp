/*
 * Forwards each engine-control call unchanged to the CTarn held by reference. It keeps no state of
 * its own and adds no checks, so argument ranges, thread rules and return values are whatever the
 * matching CTarn method applies.
 */
#include "plugin/road/TarnEngineControl.h"

#include "engine/CTarn.h"

// The command is passed by non-const reference, so any change handleEngineMessage makes to it is
// visible to the caller.
void TarnEngineControl::send(EngineCommand& command, int32_t type) { engine.handleEngineMessage(command, type); }

int32_t TarnEngineControl::connect(int32_t source, int32_t destination, int32_t voice)
{
    // Returns the engine's result unchanged. Its parameters are source then destination, while
    // disconnect takes destination first.
    return engine.connect(source, destination, voice);
}

void TarnEngineControl::disconnect(int32_t destination, int32_t source, int32_t voice)
{
    // Arguments go on in the order received (destination, source), the reverse of connect's, so a
    // caller that swaps them addresses a different link.
    engine.disconnect(destination, source, voice);
}

void TarnEngineControl::setMotionAmount(int32_t track, float value) { engine.setMotionAmount(track, value); }

void TarnEngineControl::setMotionLoopPoint(int32_t track, int32_t which, float value)
{
    engine.setMotionLoopPoint(track, which, value);
}

void TarnEngineControl::setMotionLoop(int32_t track, float value) { engine.setMotionLoop(track, value); }

void TarnEngineControl::setMotionQuantize(int32_t track, float steps) { engine.setMotionQuantize(track, steps); }

void TarnEngineControl::setMotionRead(int32_t track, float value) { engine.setMotionRead(track, value); }

void TarnEngineControl::setMotionSpeed(int32_t track, float value) { engine.setMotionSpeed(track, value); }

void TarnEngineControl::setMotionRecord(int32_t track, float value) { engine.setMotionRecord(track, value); }

// The curve pointer is handed on as is, with no size or null check here, so the caller must meet
// whatever the engine expects of it.
void TarnEngineControl::setMotionCurve(int32_t track, float* curve) { engine.setMotionCurve(track, curve); }

void TarnEngineControl::feedMotionRecorders(int32_t parameter, float value)
{
    engine.feedMotionRecorders(parameter, value);
}

void TarnEngineControl::setMotionRecorderOn(float value) { engine.setMotionRecorderOn(value); }

void TarnEngineControl::clearMotionPlayheads() { engine.clearMotionPlayheads(); }

// Each formant setter forwards one value. setFormantOn takes an int while setFormantLfoOn takes a
// float, and both pass without conversion.
void TarnEngineControl::setFormantOn(int32_t on) { engine.setFormantOn(on); }
void TarnEngineControl::setFormantMix(float value) { engine.setFormantMix(value); }
void TarnEngineControl::setFormantResonance(float value) { engine.setFormantResonance(value); }
void TarnEngineControl::setFormantLfoRate(float value) { engine.setFormantLfoRate(value); }
void TarnEngineControl::setFormantLfoOn(float value) { engine.setFormantLfoOn(value); }
void TarnEngineControl::setFormantPointX(int32_t point, float value) { engine.setFormantPointX(point, value); }
void TarnEngineControl::setFormantPointY(int32_t point, float value) { engine.setFormantPointY(point, value); }
