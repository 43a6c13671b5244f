/*
 * Finds up to four visible preset buttons near a point on the map view, for the morph's snapshot
 * slots. The point is brought into map units by dividing by the view's zoom. Each button's record
 * position, shifted by half a button in map units, is compared by squared distance. The first four
 * buttons fill the slots, and later ones displace the farthest slot that is farther than
 * themselves. Each slot also gets the button's centre in view pixels.
 */
#include "browser/map/NearestPresets.h"

#include "browser/map/CPresetMapComponent.h"

#include <algorithm>

namespace tarn {

namespace {

// Starting best distance of every slot (squared, map units).
constexpr float kFar = 100000.0f;

} // namespace

int findNearestPresets(const CPresetMapComponent& view, float px, float py,
                       std::array<PresetMapRecord*, kNearestPresetCount>& outRecords,
                       std::array<juce::Point<float>, kNearestPresetCount>& outPositions)
{
    outRecords.fill(nullptr);
    std::array<float, kNearestPresetCount> best;
    best.fill(kFar);

    const float zoom = view.getZoom();
    // Worked example: zoom 2 and px 100 give q.x 50.
    const juce::Point<float> q(px * (1.0f / zoom), py * (1.0f / zoom));
    int found = 0;
    int half = -1;
    float offset = 0.0f;
    for (const auto& button : view.getButtons())
    {
        if (button == nullptr || !button->isVisible())
            continue;
        if (half < 0)
        {
            // Every button is taken to be as wide as the first visible one.
            half = std::max(button->getWidth() / 2, 1);
            offset = static_cast<float>(half) / zoom;
        }
        PresetMapRecord* record = button->getRecord();
        // A record at x 40 with q.x 50 and offset 5 gives dx -5.
        const float dx = record->x - q.x + offset;
        const float dy = record->y - q.y + offset;
        const float d2 = dx * dx + dy * dy;
        const juce::Point<float> centre(static_cast<float>(button->getX() + half),
                                        static_cast<float>(button->getY() + half));

        int slot = -1;
        if (found < kNearestPresetCount)
        {
            slot = found++;
        }
        else
        {
            // Starting at d2 means only slots strictly farther than this button can be taken; the
            // strict > keeps the lowest slot among equals.
            float farthest = d2;
            for (int k = 0; k < kNearestPresetCount; ++k)
                if (best[static_cast<std::size_t>(k)] > farthest)
                {
                    farthest = best[static_cast<std::size_t>(k)];
                    slot = k;
                }
        }
        if (slot < 0)
            continue;
        const std::size_t s = static_cast<std::size_t>(slot);
        outRecords[s] = record;
        best[s] = d2;
        outPositions[s] = centre;
    }
    // Counts only the slots filled by the first four buttons, so it is never above four.
    return found;
}

} // namespace tarn
