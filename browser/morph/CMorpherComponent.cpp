/*
 * The morph pad: a fixed 512-pixel square whose corners each stand for one snapshot slot. The
 * corners table supplies, per slot, the morph position, the label, icon and caption bounds, the
 * action message and the report name. storeSnapshot fills a corner, and that corner's icon then
 * sends its message when clicked. The gesture itself comes from the CMorpherUtil base, which the
 * mouse handlers and paint hand on to. comparisonReport measures map distances between the filled
 * slots.
 */
#include "browser/morph/CMorpherComponent.h"

#include "browser/look/CMapLookAndFeel.h"
#include "platform/vstgui/bitmaps/BitmapResources.h"
#include "plugin/library/mapsupport/ISoundMapSupport.h"
#include "uidata/rows/BrowserPictureRows.h"

#include <charconv>
#include <cmath>

namespace tarn {

// Every label's text until storeSnapshot fills its slot.
const char* const CMorpherComponent::kEmptyLabel = "<no preset loaded>";

namespace {

constexpr float kFontHeight = 15.0f;
// Significant digits of a distance in the report.
constexpr int kDistanceDigits = 6;

// "%g": the general format with six significant digits, with a point as
// the decimal mark whatever the process's locale is.
juce::String formatDistance(double distance)
{
    // 32 bytes hold any six-digit general form, such as "1.23457e+06".
    char digits[32];
    const auto result =
        std::to_chars(digits, digits + sizeof digits, distance, std::chars_format::general, kDistanceDigits);
    return juce::String(digits, static_cast<std::size_t>(result.ptr - digits));
}

} // namespace

const std::array<CMorpherComponent::Corner, CMorpherComponent::kSlotCount>& CMorpherComponent::corners()
{
    // Row k is slot k; each row holds its position, label, icon bounds, message, caption, caption
    // bounds and compass name.
    static const std::array<Corner, kSlotCount> table = {{
        {{256.0f, 32.0f}, {272, 72, 104, 16}, {240, 33, 32, 32}, "FN", "Snap #2", {295, 55, 57, 14}, "North"},
        {{480.0f, 256.0f}, {360, 296, 104, 16}, {447, 240, 32, 32}, "FE", "Snap #4", {403, 276, 57, 14}, "East"},
        {{256.0f, 480.0f}, {128, 440, 104, 16}, {240, 447, 32, 32}, "FS", "Snap #3", {151, 424, 57, 14}, "South"},
        {{32.0f, 256.0f}, {40, 224, 104, 16}, {34, 240, 32, 32}, "FW", "Snap #1", {59, 204, 57, 14}, "West"},
    }};
    return table;
}

CMorpherComponent::CMorpherComponent(ISoundMapSupport* mapSupport)
{
    for (int k = 0; k < kSlotCount; ++k)
    {
        auto label = std::make_unique<juce::Label>(juce::String(), kEmptyLabel);
        label->setFont(juce::Font(kFontHeight, juce::Font::plain));
        label->setJustificationType(juce::Justification::centredLeft);
        label->setEditable(false, false, false);
        label->setColour(juce::Label::textColourId, CMapLookAndFeel::light());
        label->setColour(juce::TextEditor::textColourId, juce::Colours::black);
        label->setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
        addAndMakeVisible(label.get());
        labels[static_cast<std::size_t>(k)] = std::move(label);
    }
    for (int k = 0; k < kSlotCount; ++k)
    {
        auto button = std::make_unique<PresetMapButton>(corners()[static_cast<std::size_t>(k)].compassName);
        button->addListener(this);
        // The icons stay hidden until their slot holds a snapshot.
        addChildComponent(button.get());
        cornerButtons[static_cast<std::size_t>(k)] = std::move(button);
    }
    // Converted to RGB, dropping any alpha, before paint scales it over the whole pad.
    padImage = VSTGUI::BitmapResources::decode(kMorphPadPicture).convertedToFormat(juce::Image::RGB);
    support = mapSupport;
    // Each slot's morph position starts as its corner's position from the table.
    for (int k = 0; k < kSlotCount; ++k)
        snapshotPositions[static_cast<std::size_t>(k)] = corners()[static_cast<std::size_t>(k)].position;
    attach(this, mapSupport);
    setSize(kSide, kSide);
}

CMorpherComponent::~CMorpherComponent() { removeAllChildren(); }

void CMorpherComponent::resized()
{
    for (int k = 0; k < kSlotCount; ++k)
    {
        const Corner& corner = corners()[static_cast<std::size_t>(k)];
        labels[static_cast<std::size_t>(k)]->setBounds(corner.label);
        cornerButtons[static_cast<std::size_t>(k)]->setBounds(corner.button);
    }
}

void CMorpherComponent::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::white);
    if (padImage.isValid())
    {
        g.setColour(juce::Colours::black);
        g.drawImage(padImage, 0, 0, kSide, kSide, 0, 0, padImage.getWidth(), padImage.getHeight());
    }
    g.setColour(CMapLookAndFeel::light());
    g.setFont(juce::Font(kFontHeight, juce::Font::plain));
    for (const Corner& corner : corners())
        g.drawText(corner.caption, corner.captionBounds, juce::Justification::centred, true);
    // The gesture, drawn by the base, goes on top of the pad and captions.
    paintGesture(g);
}

void CMorpherComponent::mouseDown(const juce::MouseEvent& event)
{
    // The base handler runs before the morph sees the event.
    juce::Component::mouseDown(event);
    beginMorph(event);
}

void CMorpherComponent::mouseDrag(const juce::MouseEvent& event)
{
    juce::Component::mouseDrag(event);
    dragMorph(event);
}

void CMorpherComponent::mouseUp(const juce::MouseEvent& event)
{
    juce::Component::mouseUp(event);
    endMorph(event);
}

void CMorpherComponent::storeSnapshot(PresetMapRecord* record, int slot)
{
    // A null record or a slot outside 0..3 is ignored, leaving the corner as it was.
    if (record == nullptr || slot < 0 || slot >= kSlotCount)
        return;
    const std::size_t k = static_cast<std::size_t>(slot);
    snapshotRecords[k] = record;
    labels[k]->setText(juce::String::fromUTF8(record->name), juce::sendNotificationAsync);
    cornerButtons[k]->setType(record->instrumentType);
    cornerButtons[k]->repaint();
    cornerButtons[k]->setVisible(true);
    // The slot's image is whatever the plug-in holds now, not the record's stored preset.
    snapshotImages[k] = support->getCurrentPreset();
}

void CMorpherComponent::buttonClicked(juce::Button* button)
{
    for (int k = 0; k < kSlotCount; ++k)
        if (button == cornerButtons[static_cast<std::size_t>(k)].get())
            sendActionMessage(corners()[static_cast<std::size_t>(k)].message);
}

juce::String CMorpherComponent::comparisonReport() const
{
    juce::String text = "\n\n\nCouple, Dist. carte\n";
    // Visits each of the six slot pairs once, i before j.
    for (int i = 0; i < kSlotCount; ++i)
        for (int j = i + 1; j < kSlotCount; ++j)
        {
            const PresetMapRecord* a = snapshotRecords[static_cast<std::size_t>(i)];
            const PresetMapRecord* b = snapshotRecords[static_cast<std::size_t>(j)];
            // Pairs with an empty slot are left out of the report.
            if (a == nullptr || b == nullptr)
                continue;
            const double dx = static_cast<double>(a->x) - static_cast<double>(b->x);
            const double dy = static_cast<double>(a->y) - static_cast<double>(b->y);
            // Slots 0 at (0, 0) and 1 at (3, 4) give the line "North-East, 5".
            text << corners()[static_cast<std::size_t>(i)].compassName << "-"
                 << corners()[static_cast<std::size_t>(j)].compassName << ", "
                 << formatDistance(std::sqrt(dx * dx + dy * dy)) << "\n";
        }
    return text;
}

// Replaces the clipboard's text with the report, even when no pair was filled.
void CMorpherComponent::comparePresets() { juce::SystemClipboard::copyTextToClipboard(comparisonReport()); }

} // namespace tarn
