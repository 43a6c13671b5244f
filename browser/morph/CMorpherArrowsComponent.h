// The transparent overlay that shows a morph gesture while it is in
// progress: a red arrow from each filled snapshot slot to the pointer and a
// green one from the press point to the pointer. It covers its host, takes
// no mouse clicks, and is visible only between a press and its release.
// Threads: the message thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarn {

class CMorpherArrowsComponent : public juce::Component
{
public:
    CMorpherArrowsComponent();
    ~CMorpherArrowsComponent() override;

    // Remembers the host and its four snapshot positions (host pixels);
    // the host adds the overlay as a child without making it visible.
    void attachTo(juce::Component* hostComponent, const juce::Point<float>* snapshotPositions);
    // Covers the host and shows the gesture from `point`; bit k of `mask`
    // marks slot k as filled.
    void start(juce::Point<float> point, int mask);
    void moveTo(juce::Point<float> point);

    void paint(juce::Graphics& g) override;

    juce::Point<float> getPressPoint() const { return pressPoint; }
    juce::Point<float> getCurrentPoint() const { return currentPoint; }
    int getSlotMask() const { return slotMask; }

private:
    juce::Component* host = nullptr;
    const juce::Point<float>* positions = nullptr;
    juce::Point<float> pressPoint;
    juce::Point<float> currentPoint;
    int slotMask = 0;

    JUCE_DECLARE_NON_COPYABLE(CMorpherArrowsComponent)
};

} // namespace tarn
