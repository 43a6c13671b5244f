// The engine routes that parameters switch: which sources feed the mixer's
// oscillator, noise and external channels, and where each modulation-matrix
// slot and motion track takes its signal from and sends it to. Every change
// is made for all 32 voices and remembered, so the next change knows what to
// release.
// Threads: the thread that changes the parameter; plain fields, not locked.
#pragma once

#include <cstdint>

class IEngineControl;

class SignalRoutes
{
public:
    static constexpr int32_t kVoices = 32;
    static constexpr int32_t kMatrixSlots = 8;
    static constexpr int32_t kMotionTracks = 4;
    static constexpr int32_t kMixerSources = 5; // oscillators 1-3, noise, external channel
    static constexpr int32_t kExternalState = 4;
    // What feeds the external channel: nothing, the external input, or the
    // amplifier's own output fed back.
    enum ExternalSource : int32_t
    {
        kExternalNone = 0,
        kExternalInput = 1,
        kExternalFeedback = 2
    };

    // Where each routed signal goes now; -1 is none. Mixer source states are
    // 1 (connected) or 0, the external channel's one of ExternalSource.
    struct State
    {
        int32_t matrixDestinations[kMatrixSlots];
        int32_t matrixSources[kMatrixSlots];
        int32_t curveDestinations[kMotionTracks];
        int32_t sourceStates[kMixerSources];
    };

    explicit SignalRoutes(IEngineControl& engine);

    // The routes the engine makes at its initialisation: no matrix or motion
    // routes, every mixer source connected.
    void reset();

    // Connects or disconnects a mixer channel's source, only on a change.
    void switchMixerSource(int32_t stateIndex, int32_t source, int32_t destination, bool on);
    // Puts `next` (an ExternalSource) on the external channel, only on a change.
    void selectExternalSource(int32_t next);
    // Releases both sides of every matrix slot.
    void releaseMatrix();
    // Routes slot `slot`'s output to a MatrixDestination value; values outside
    // 0-35 change nothing, "Off" only releases.
    void routeMatrixOutput(int32_t slot, int32_t destinationValue);
    // Feeds slot `slot` from a MatrixSource value; false (and "Off") for a
    // value outside 0-15.
    bool routeMatrixInput(int32_t slot, int32_t sourceValue);
    // Routes motion track `track`'s output like a matrix slot's.
    void routeCurve(int32_t track, int32_t destinationValue);

    const State& state() const { return current; }

private:
    void reroute(int32_t source, int32_t& from, int32_t to);

    IEngineControl& engine;
    State current{};
};
