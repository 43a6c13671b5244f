#pragma once

#include <cstdint>

// What a motion track tells its owner when a recording starts and stops.
// Called on the audio thread from inside the track's block.
class IAutomationRecorderEvent
{
public:
    virtual ~IAutomationRecorderEvent() = default;
    virtual void recordingStarted(int32_t track) = 0;
    virtual void recordingStopped(int32_t track, int32_t parameterIndex, int32_t loopSlot, float loopEnd) = 0;
};
