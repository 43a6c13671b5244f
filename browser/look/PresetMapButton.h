// The small clickable shape of one preset on the sound map, and the type
// icon of the instrument-type selector, the preset list, the navigator and
// the morph pad's corners: a JUCE ShapeButton whose shape and colours follow
// an instrument type (the record's, else the icon's own), with a red rim
// while it is toggled on.
// Threads: the message thread.
#pragma once

#include "browser/look/PresetShapes.h"
#include "soundmap/PresetMapRecord.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarn {

class PresetShapeCache;

class PresetMapButton : public juce::ShapeButton
{
public:
    // Size a button is made at, before the map places it.
    static constexpr int kSize = 16;
    static constexpr float kOutlineWidth = 2.0f;
    static juce::Colour outlineColour() { return juce::Colour(76, 76, 76); }

    // A type icon without a record, of type 0.
    explicit PresetMapButton(const juce::String& name);
    // The button of `record` (not owned; its name becomes the tooltip).
    PresetMapButton(PresetMapRecord* record, int type);
    ~PresetMapButton() override;

    // 16 x 16, the type's shape (JUCE then sizes the button to the shape's
    // bounds plus one pixel: 17 x 17, 17 x 12 for the bar), a grey outline
    // and the type's colours; the record's name as the tooltip.
    void applyAppearance(const PresetMapRecord* record);

    // The record's instrument type, else the icon's own.
    int getType() const;
    PresetMapRecord* getRecord() const { return record; }
    // An icon shows another type (its shape and colours); the size stays.
    void setType(int type);

    // The map zoom the button was last placed for.
    float getZoom() const { return zoom; }
    void setZoom(float newZoom) { zoom = newZoom; }

    // Paint from a cache of drawn shapes (null: draw directly). Not owned.
    void setShapeCache(PresetShapeCache* shapeCache) { cache = shapeCache; }

    // How the button shows now: its type, under the mouse, held, on (a
    // disabled button is neither under the mouse nor held).
    TypeShapeLook currentLook() const;

    void paintButton(juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

private:
    PresetMapRecord* record = nullptr;
    int typeIndex = 0;
    float zoom = 1.0f;
    PresetShapeCache* cache = nullptr;

    JUCE_DECLARE_NON_COPYABLE(PresetMapButton)
};

} // namespace tarn
