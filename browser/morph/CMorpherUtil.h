// The morph's state and gestures, a base of both surfaces that morph (the
// map view and the morph pad). Four snapshot slots hold a preset each, with
// a position on the surface and the preset's full record; the weight of a
// slot is 1 / distance to the pointer. A press replaces the plug-in's whole
// preset with the blend at the press point (under the process lock), a drag
// then moves only the host-visible parameters live, and the release leaves
// the last blend in the plug-in and shows the gesture as a cyan arrow until
// the next press.
// Threads: the message thread.
#pragma once

#include "browser/morph/CMorpherArrowsComponent.h"
#include "plugin/params/PresetRecord.h"
#include "soundmap/CMorphEngine.h"
#include "soundmap/PresetMapRecord.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace tarn {

class ISoundMapSupport;

class CMorpherUtil
{
public:
    static constexpr int kSlotCount = CMorphEngine::kSlotCount;
    // The cursor's hot spot inside its 16 x 16 picture.
    static constexpr int kCursorHotSpot = 8;

    CMorpherUtil() = default;
    virtual ~CMorpherUtil();
    CMorpherUtil(const CMorpherUtil&) = delete;
    CMorpherUtil& operator=(const CMorpherUtil&) = delete;

    // Called once by the owning surface's constructor: empties the slots,
    // adds the (hidden) overlay on top of the host's children and sets the
    // host's morph cursor. Neither pointer is owned.
    void attach(juce::Component* hostComponent, ISoundMapSupport* mapSupport);

    // The surface's mouseDown, mouseDrag and mouseUp, after JUCE's own.
    void beginMorph(const juce::MouseEvent& event);
    void dragMorph(const juce::MouseEvent& event);
    void endMorph(const juce::MouseEvent& event);
    // The same at a point in host pixels.
    void beginMorph(juce::Point<float> point);
    void dragMorph(juce::Point<float> point);
    void endMorph();
    // At the end of the surface's paint: the last gesture's arrow.
    void paintGesture(juce::Graphics& g);

    // The gesture's steps.
    // Weights at `point`, the lowest filled slot's image as the base, then
    // the blend into morphedImage.
    void computeMorphWeights(juce::Point<float> point);
    // morphedImage becomes the plug-in's whole preset, under the process
    // lock, at the plug-in's place in the library.
    void applyMorph();
    // The host-visible parameters of morphedImage go to the plug-in live.
    void pushMorphedParameters();
    // Bit k set when slot k holds a snapshot.
    int presentSlotMask() const;

    bool isDragging() const { return dragging; }
    bool isShowingGesture() const { return showGesture; }
    // Stops drawing the last gesture's arrow (the caller repaints); false
    // when none was drawn.
    bool hideGesture();
    const CMorpherArrowsComponent* getOverlay() const { return overlay.get(); }

    // The slots, filled by the surface (null marks an empty slot).
    std::array<PresetMapRecord*, kSlotCount> snapshotRecords{};
    std::unique_ptr<CMorpherArrowsComponent> overlay;
    ISoundMapSupport* support = nullptr;
    std::array<juce::Point<float>, kSlotCount> snapshotPositions{};
    std::array<PresetRecord, kSlotCount> snapshotImages{};
    PresetRecord morphedImage{};
    CMorphEngine engine;

    // The morph cursor (16 x 16, hot spot (8, 8)) once the plug-in's
    // windowing runs; JUCE's default before.
    static juce::MouseCursor morphCursor();

private:
    juce::Point<float> hostPoint(const juce::MouseEvent& event) const;
    // A point as fractions of the host's size, so the arrow follows a zoom.
    juce::Point<float> toFraction(juce::Point<float> point) const;

    bool dragging = false;
    bool showGesture = false;
    juce::Point<float> gestureStart;
    juce::Point<float> gestureEnd;
    juce::Component* host = nullptr;
};

} // namespace tarn
