#include "resources/panels/TransitionArt.h"

#include "resources/drawing/Shapes.h"
#include "uidata/pictures/SkinPictures.h"

#include <cmath>

namespace tarn::art {

namespace {
constexpr int kTop = 31 + kTransitionTop; // first window row of a frame
constexpr int kClosedHinge = 31 + 184;    // bottom of each page's fold band, window rows
constexpr int kOpenHinge = 31 + 212;
} // namespace

juce::Image TransitionArt::frame(const juce::Image& closed, const juce::Image& open, int index, int count)
{
    const int w = kTransitionWidth, h = kTransitionHeight;
    if (index <= 0)
        return closed.getClippedImage({0, kTop, w, h}).createCopy();
    if (index >= count - 1)
        return open.getClippedImage({0, kTop, w, h}).createCopy();

    const float t = float(index) / float(count - 1);
    const float eased = 0.5f - 0.5f * std::cos(t * juce::MathConstants<float>::pi);
    juce::Image out = canvas(w, h, juce::Colours::black);
    juce::Graphics g(out);
    g.setOrigin(0, -kTop);

    // The front: the open one is wiped in from under the hinge, over the closed one.
    const int hinge = int(std::round(kClosedHinge + (kOpenHinge - kClosedHinge) * eased));
    const int bottom = kTop + h;
    const int wipe = int(std::round(hinge + (bottom - hinge) * eased));
    g.saveState();
    g.reduceClipRegion(juce::Rectangle<int>(0, wipe, w, bottom - wipe));
    g.drawImageAt(closed, 0, 0);
    g.restoreState();
    g.saveState();
    g.reduceClipRegion(juce::Rectangle<int>(0, hinge, w, wipe - hinge));
    g.drawImageAt(open, 0, 0);
    g.restoreState();
    // A shadow along the wipe's edge.
    juce::ColourGradient edge(juce::Colours::black.withAlpha(0.6f),
                              0.0f,
                              float(wipe),
                              juce::Colours::transparentBlack,
                              0.0f,
                              float(wipe - 12),
                              false);
    g.setGradientFill(edge);
    g.fillRect(0, std::max(hinge, wipe - 12), w, std::min(12, wipe - hinge));

    // The upper sections, in the lid's shadow until it has lifted.
    const juce::Rectangle<int> upper(0, kTop, w, hinge - kTop);
    g.saveState();
    g.reduceClipRegion(upper);
    g.setOpacity(1.0f);
    g.drawImageAt(open, 0, hinge - kOpenHinge);
    g.setColour(juce::Colours::black.withAlpha(0.85f * (1.0f - eased)));
    g.fillRect(upper);
    // The lid, seen edge-on more and more as it swings up.
    const float lidHeight = float(kClosedHinge - kTop) * std::cos(eased * juce::MathConstants<float>::halfPi);
    if (lidHeight >= 1.0f)
    {
        const juce::Rectangle<float> lid(0.0f, float(kTop), float(w), lidHeight);
        g.setOpacity(1.0f); // the shadow's colour above set a translucent fill
        g.drawImage(closed.getClippedImage({0, kTop, w, kClosedHinge - kTop}), lid);
        g.setColour(juce::Colours::black.withAlpha(0.5f * eased));
        g.fillRect(lid);
        g.setColour(juce::Colours::white.withAlpha(0.25f));
        g.fillRect(lid.withTop(lid.getBottom() - 2.0f));
    }
    g.restoreState();
    return toRgb(out);
}

} // namespace tarn::art
