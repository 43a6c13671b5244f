#pragma once

#include "presets/midilearn/ControlGlideEntry.h"

#include <map>

namespace tarn {

class ControlMap;
class ControlMapHandler;

// One-pole glides of MIDI-controlled parameters toward their controller
// targets, stepped once per render step. Distances above 0.05 close with the
// fast coefficient, the last 0.05 with the slow one; a glide ends (landing
// exactly on its target) once a step comes within 0.005 of it.
//
// Threads: addParameter, removeParameter and resetToMap allocate and run on the
// UI thread; setTarget and stepAll run on the audio thread and never allocate.
// The owner (ControlManager) serialises the two sides with its control lock.
class ControlGlideTable
{
public:
    // 1 - e^(-1/44.1) and 1 - e^(-1/352.8): time constants of one and eight
    // milliseconds' worth of 44.1 kHz samples, per render step. They do not
    // follow the host's sample rate.
    static const float fastCoefficient;
    static const float slowCoefficient;

    // Distance above which the fast coefficient is used.
    static constexpr float kFastDistance = 0.05f;
    // Distance under which a glide snaps to its target and stops.
    static constexpr float kSnapDistance = 0.005f;

    // One glide step from current toward target.
    static float controlGlideStep(float target, float current) noexcept;

    // UI thread: inserts an idle entry starting at 0.0 unless present.
    void addParameter(int parameter);
    // UI thread.
    void removeParameter(int parameter);
    // UI thread: an idle entry for every parameter the map drives; a null map
    // leaves the table as it is.
    void resetToMap(const ControlMap* map);

    // Audio thread: starts a glide of an existing entry toward x.
    void setTarget(int parameter, float x) noexcept;

    // Audio thread: one step of every gliding entry, in ascending parameter
    // order, each sent to the handler (when given).
    void stepAll(ControlMapHandler* handler);

    // The thread that owns the table at the moment (see above): the entry,
    // or null when absent. For inspection.
    const ControlGlideEntry* find(int parameter) const noexcept;
    bool contains(int parameter) const noexcept { return find(parameter) != nullptr; }
    int size() const noexcept { return static_cast<int>(entries.size()); }

private:
    std::map<int, ControlGlideEntry> entries;
};

} // namespace tarn
