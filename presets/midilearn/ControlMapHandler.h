#pragma once

namespace tarn {

// Receives the glided values of MIDI-controlled parameters. The plug-in
// implements it by taking its ordinary parameter road (setParameter).
// Called on the audio thread, once per gliding parameter per render step.
class ControlMapHandler
{
public:
    virtual ~ControlMapHandler() = default;

    virtual void applyControlValue(int parameter, float value) = 0;
};

} // namespace tarn
