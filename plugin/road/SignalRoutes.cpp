/*
 * Keeps the engine's per-voice connections in step with routing parameters and remembers each
 * route in `current`. Every change disconnects the remembered old route for all voices, connects
 * the new one and then records it, so the next change knows what to release. Matrix and motion
 * values go through MatrixRouteMap: "Off" becomes -1 (no route).
 */
#include "plugin/road/SignalRoutes.h"

#include "engine/ModDestination.h"
#include "engine/ModSource.h"
#include "plugin/params/MatrixRouteMap.h"
#include "plugin/road/IEngineControl.h"

using tarn::MatrixRouteMap;

namespace {
// The external channel's source for each ExternalSource.
constexpr int32_t kExternalSources[3] = {-1, SRC_EXT_IN, SRC_VCA_OUT};
} // namespace

// reset only writes the record and makes no engine calls, so the record starts out matching the
// routing the engine builds at its initialisation.
SignalRoutes::SignalRoutes(IEngineControl& engine) : engine(engine) { reset(); }

void SignalRoutes::reset()
{
    for (int32_t& d : current.matrixDestinations)
        d = -1;
    for (int32_t& s : current.matrixSources)
        s = -1;
    for (int32_t& d : current.curveDestinations)
        d = -1;
    for (int32_t& s : current.sourceStates)
        s = 1;
}

void SignalRoutes::switchMixerSource(int32_t stateIndex, int32_t source, int32_t destination, bool on)
{
    int32_t& routed = current.sourceStates[stateIndex];
    // Acting only on a change means repeating a value never connects a source twice: `on` with
    // `routed` already 1 does nothing.
    if (!on && routed == 1)
    {
        for (int32_t v = 0; v < kVoices; ++v)
            engine.disconnect(destination, source, v);
        routed = 0;
    }
    else if (on && routed == 0)
    {
        for (int32_t v = 0; v < kVoices; ++v)
            engine.connect(source, destination, v);
        routed = 1;
    }
}

void SignalRoutes::selectExternalSource(int32_t next)
{
    int32_t& state = current.sourceStates[kExternalState];
    if (next == state || next < kExternalNone || next > kExternalFeedback)
        return;
    // A state outside the enum is treated as having nothing connected. kExternalNone maps to -1,
    // so switching from None to Input only connects SRC_EXT_IN.
    const int32_t oldSource = state >= kExternalNone && state <= kExternalFeedback ? kExternalSources[state] : -1;
    const int32_t newSource = kExternalSources[next];
    for (int32_t v = 0; v < kVoices; ++v)
    {
        if (oldSource >= 0)
            engine.disconnect(DST_MIX_EXT, oldSource, v);
        if (newSource >= 0)
            engine.connect(newSource, DST_MIX_EXT, v);
    }
    state = next;
}

void SignalRoutes::releaseMatrix()
{
    for (int32_t k = 0; k < kMatrixSlots; ++k)
    {
        for (int32_t v = 0; v < kVoices; ++v)
        {
            engine.disconnect(current.matrixDestinations[k], SRC_MATRIX1 + k, v);
            engine.disconnect(DST_MATRIX1 + k, current.matrixSources[k], v);
        }
        current.matrixDestinations[k] = -1;
        current.matrixSources[k] = -1;
    }
}

// Moves `source` from destination `from` to `to` (-1: nowhere) for every voice.
void SignalRoutes::reroute(int32_t source, int32_t& from, int32_t to)
{
    for (int32_t v = 0; v < kVoices; ++v)
    {
        engine.disconnect(from, source, v);
        if (to >= 0)
            engine.connect(source, to, v);
    }
    // `from` is updated only after the loop, because every voice's disconnect must use the old
    // destination.
    from = to;
}

void SignalRoutes::routeMatrixOutput(int32_t slot, int32_t destinationValue)
{
    const int32_t target = MatrixRouteMap::destination(destinationValue);
    if (target == MatrixRouteMap::kOutOfRange)
        return;
    // Unlike an out-of-range value, which leaves the slot routed as before, "Off" disconnects the
    // old destination and connects nothing.
    reroute(SRC_MATRIX1 + slot, current.matrixDestinations[slot], target == MatrixRouteMap::kOff ? -1 : target);
}

bool SignalRoutes::routeMatrixInput(int32_t slot, int32_t sourceValue)
{
    int32_t source = MatrixRouteMap::source(sourceValue);
    const bool valid = source != MatrixRouteMap::kOutOfRange;
    // An invalid source still releases the slot, unlike routeMatrixOutput; the caller learns about
    // it from the false return value.
    if (!valid || source == MatrixRouteMap::kOff)
        source = -1;
    for (int32_t v = 0; v < kVoices; ++v)
    {
        engine.disconnect(DST_MATRIX1 + slot, current.matrixSources[slot], v);
        if (source >= 0)
            engine.connect(source, DST_MATRIX1 + slot, v);
    }
    current.matrixSources[slot] = source;
    return valid;
}

void SignalRoutes::routeCurve(int32_t track, int32_t destinationValue)
{
    const int32_t target = MatrixRouteMap::destination(destinationValue);
    if (target == MatrixRouteMap::kOutOfRange)
        return;
    // Motion tracks use their own SRC_MOTION sources but share the matrix destination table.
    reroute(SRC_MOTION1 + track, current.curveDestinations[track], target == MatrixRouteMap::kOff ? -1 : target);
}
