/*
 * Draws a preset map button as the shape of its instrument type in that type's base colour,
 * turning white on hover. The type comes from the record when there is one, else from the stored
 * type index, which the record-less button used as the list's icon changes through setType.
 * Painting uses a PresetShapeCache image when a cache is set and holds the button's size,
 * otherwise draws the shape directly.
 */
#include "browser/look/PresetMapButton.h"

#include "browser/look/PresetShapeCache.h"
#include "soundmap/InstrumentTypeColours.h"

namespace tarn {

PresetMapButton::PresetMapButton(const juce::String& name)
    : juce::ShapeButton(name, juce::Colours::black, juce::Colours::black, juce::Colours::black)
{
    applyAppearance(nullptr);
}

PresetMapButton::PresetMapButton(PresetMapRecord* mapRecord, int type)
    : juce::ShapeButton(juce::String(), juce::Colours::black, juce::Colours::black, juce::Colours::black),
      record(mapRecord),
      typeIndex(type)
{
    applyAppearance(mapRecord);
}

PresetMapButton::~PresetMapButton() = default;

int PresetMapButton::getType() const { return record != nullptr ? record->instrumentType : typeIndex; }

void PresetMapButton::applyAppearance(const PresetMapRecord* shown)
{
    setSize(kSize, kSize);
    if (shown != nullptr)
        setTooltip(juce::String::fromUTF8(shown->name));
    // The outline is still 0 here, so the button becomes the shape's size
    // plus one.
    setShape(typeShape(getType()), true, true, false);
    setOutline(outlineColour(), kOutlineWidth);
    const juce::Colour base = InstrumentTypeColours::colour(InstrumentTypeColours::base, getType());
    // Normal and pressed show the type's base colour, hover shows white.
    setColours(base, juce::Colours::white, base);
}

void PresetMapButton::setType(int type)
{
    // Setting the same type again costs nothing: no reshaping and no repaint.
    if (type == typeIndex)
        return;
    typeIndex = type;
    // Unlike applyAppearance, the new shape does not resize the button, so the icon keeps the size
    // it was given.
    setShape(typeShape(getType()), false, true, false);
    const juce::Colour base = InstrumentTypeColours::colour(InstrumentTypeColours::base, getType());
    setColours(base, juce::Colours::white, base);
    repaint();
}

TypeShapeLook PresetMapButton::currentLook() const
{
    const bool enabled = isEnabled();
    // Hover and press count only while enabled, as in paintButton.
    return {getType(), enabled && isOver(), enabled && isDown(), getToggleState()};
}

void PresetMapButton::paintButton(juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    if (!isEnabled())
        isMouseOver = isButtonDown = false;
    const TypeShapeLook look{getType(), isMouseOver, isButtonDown, getToggleState()};
    const int width = getWidth();
    const int height = getHeight();
    // The cached image is used only for sizes the cache holds; any other size paints the shape
    // directly each time.
    if (cache != nullptr && PresetShapeCache::holds(width, height))
        g.drawImageAt(cache->get(look, width, height), 0, 0);
    else
        paintTypeShape(g, static_cast<float>(width), static_cast<float>(height), look);
}

} // namespace tarn
