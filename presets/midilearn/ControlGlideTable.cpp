/*
 * Keeps one glide entry per parameter in an ordered map and moves every gliding entry one one-pole
 * step toward its target on each stepAll call. The UI-side methods build or trim the set of
 * entries. setTarget only changes entries already present, so a value for a parameter without an
 * entry is dropped.
 */
#include "presets/midilearn/ControlGlideTable.h"

#include "presets/midilearn/ControlMap.h"
#include "presets/midilearn/ControlMapHandler.h"

#include <cmath>

namespace tarn {

// 44.1 samples per millisecond at 44100 Hz; the slow glide is eight times longer.
const float ControlGlideTable::fastCoefficient = static_cast<float>(1.0 - std::exp(-1.0 / 44.1));
const float ControlGlideTable::slowCoefficient = static_cast<float>(1.0 - std::exp(-1.0 / 352.8));

float ControlGlideTable::controlGlideStep(float target, float current) noexcept
{
    const float d = target - current;
    // Example: target 1, current 0 gives d = 1 > 0.05, so the fast coefficient (about 0.0224)
    // moves current to about 0.0224.
    const float k = std::abs(d) > kFastDistance ? fastCoefficient : slowCoefficient;
    return current + k * d;
}

void ControlGlideTable::addParameter(int parameter) { entries.emplace(parameter, ControlGlideEntry{}); }

void ControlGlideTable::removeParameter(int parameter) { entries.erase(parameter); }

void ControlGlideTable::resetToMap(const ControlMap* map)
{
    if (map == nullptr)
        return;

    // Cleared only after the null check, so a null map keeps the existing glides; each entry
    // restarts idle at 0.0, not at its last value.
    entries.clear();
    for (const int parameter : map->getAssignedParameters())
        entries.emplace(parameter, ControlGlideEntry{});
}

void ControlGlideTable::setTarget(int parameter, float x) noexcept
{
    const auto it = entries.find(parameter);
    if (it == entries.end())
        return;

    it->second.target = x;
    it->second.gliding = true;
}

void ControlGlideTable::stepAll(ControlMapHandler* handler)
{
    for (auto& [parameter, entry] : entries)
    {
        if (!entry.gliding)
            continue;

        const float next = controlGlideStep(entry.target, entry.current);

        // Snapping lands exactly on the target and ends the glide; either way this step's value
        // still goes to the handler.
        if (std::abs(next - entry.target) >= kSnapDistance)
        {
            entry.current = next;
        }
        else
        {
            entry.current = entry.target;
            entry.gliding = false;
        }

        if (handler != nullptr)
            handler->applyControlValue(parameter, entry.current);
    }
}

const ControlGlideEntry* ControlGlideTable::find(int parameter) const noexcept
{
    const auto it = entries.find(parameter);
    return it == entries.end() ? nullptr : &it->second;
}

} // namespace tarn
