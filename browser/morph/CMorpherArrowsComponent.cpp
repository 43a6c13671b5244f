/*
 * Draws the arrows of a morph gesture over its host: red from each filled snapshot slot, green
 * from the press point, all ending at the pointer. The host supplies the snapshot positions once
 * through attachTo, then calls start and moveTo as the gesture goes on.
 */
#include "browser/morph/CMorpherArrowsComponent.h"

#include "browser/morph/MorphArrow.h"
#include "soundmap/CMorphEngine.h"

namespace tarn {

namespace {
constexpr float kArrowThickness = 1.0f;
}

CMorpherArrowsComponent::CMorpherArrowsComponent()
{
    // The host below keeps receiving the gesture's mouse events.
    setInterceptsMouseClicks(false, false);
}

CMorpherArrowsComponent::~CMorpherArrowsComponent() = default;

// Neither pointer is owned; the positions array must outlive the overlay and hold four entries.
void CMorpherArrowsComponent::attachTo(juce::Component* hostComponent, const juce::Point<float>* snapshotPositions)
{
    host = hostComponent;
    positions = snapshotPositions;
}

void CMorpherArrowsComponent::start(juce::Point<float> point, int mask)
{
    slotMask = mask;
    // Resized on every start, so it follows the host's current size.
    if (host != nullptr)
        setBounds(host->getLocalBounds());
    setVisible(true);
    pressPoint = currentPoint = point;
}

void CMorpherArrowsComponent::moveTo(juce::Point<float> point)
{
    currentPoint = point;
    repaint();
}

void CMorpherArrowsComponent::paint(juce::Graphics& g)
{
    g.setColour(juce::Colours::red);
    if (positions != nullptr)
        for (int k = 0; k < CMorphEngine::kSlotCount; ++k)
            if ((slotMask & (1 << k)) != 0)
                drawMorphArrow(g, positions[k].x, positions[k].y, currentPoint.x, currentPoint.y, kArrowThickness);
    g.setColour(juce::Colours::green);
    drawMorphArrow(g, pressPoint.x, pressPoint.y, currentPoint.x, currentPoint.y, kArrowThickness);
}

} // namespace tarn
