#include "browser/morph/CMorpherUtil.h"

#include "browser/morph/MorphArrow.h"
#include "platform/vstgui/bitmaps/BitmapResources.h"
#include "plugin/library/mapsupport/ISoundMapSupport.h"
#include "plugin/process/JuceEnvironment.h"
#include "plugin/process/ProcessLockImpl.h"
#include "uidata/rows/BrowserPictureRows.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tarn {

namespace {

// Closer than this, a snapshot's weight no longer grows: a press exactly on
// it gives 1 / kNearest.
constexpr float kNearest = 0.000001f;
constexpr float kGestureThickness = 3.0f;

void emptyNames(PresetRecord& record)
{
    std::memset(record.categoryPath, 0, sizeof record.categoryPath);
    std::memset(record.name, 0, sizeof record.name);
}

} // namespace

CMorpherUtil::~CMorpherUtil() = default;

void CMorpherUtil::attach(juce::Component* hostComponent, ISoundMapSupport* mapSupport)
{
    host = hostComponent;
    support = mapSupport;
    engine.setSupport(mapSupport);

    overlay = std::make_unique<CMorpherArrowsComponent>();
    overlay->attachTo(host, snapshotPositions.data());
    host->addChildComponent(overlay.get());

    for (int k = 0; k < kSlotCount; ++k)
    {
        snapshotRecords[static_cast<std::size_t>(k)] = nullptr;
        PresetRecord& image = snapshotImages[static_cast<std::size_t>(k)];
        initDefaultPreset(image);
        emptyNames(image);
    }
    emptyNames(morphedImage);
    host->setMouseCursor(morphCursor());
}

juce::MouseCursor CMorpherUtil::morphCursor()
{
    // A picture cursor is made on the display at once, so only once the
    // plug-in's windowing has started; JUCE's own cursor until then, and
    // when the picture is missing.
    if (!JuceEnvironment::isWindowing())
        return juce::MouseCursor(juce::MouseCursor::NormalCursor);
    const juce::Image picture = VSTGUI::BitmapResources::decodeWithAlpha(kMorphCursorPicture);
    if (!picture.isValid())
        return juce::MouseCursor(juce::MouseCursor::NormalCursor);
    return juce::MouseCursor(picture, kCursorHotSpot, kCursorHotSpot);
}

juce::Point<float> CMorpherUtil::hostPoint(const juce::MouseEvent& event) const
{
    const juce::MouseEvent local = host != nullptr ? event.getEventRelativeTo(host) : event;
    return {static_cast<float>(local.x), static_cast<float>(local.y)};
}

juce::Point<float> CMorpherUtil::toFraction(juce::Point<float> point) const
{
    const float width = host != nullptr ? static_cast<float>(host->getWidth()) : 0.0f;
    const float height = host != nullptr ? static_cast<float>(host->getHeight()) : 0.0f;
    return {width > 0.0f ? point.x / width : 0.0f, height > 0.0f ? point.y / height : 0.0f};
}

void CMorpherUtil::computeMorphWeights(juce::Point<float> point)
{
    float weights[kSlotCount] = {};
    int base = -1;
    for (int k = 0; k < kSlotCount; ++k)
    {
        const std::size_t slot = static_cast<std::size_t>(k);
        if (snapshotRecords[slot] == nullptr)
            continue;
        weights[k] = 1.0f / std::max(point.getDistanceFrom(snapshotPositions[slot]), kNearest);
        if (base < 0)
            base = k;
    }
    // What the blend does not write (names, curves, the rest of the preset
    // state) comes from the lowest filled slot.
    if (base >= 0)
        morphedImage = snapshotImages[static_cast<std::size_t>(base)];
    engine.blendPresets(morphedImage, snapshotImages.data(), weights, kSlotCount);
}

void CMorpherUtil::applyMorph()
{
    // Where a preset lies in the library is no part of its sound: a blend of
    // the slots' places would name some other preset. The blend stays where
    // the plug-in is (after the map's loads, at the preset whose names it
    // carries).
    const PresetRecord current = support->getCurrentPreset();
    morphedImage.bankPosition = current.bankPosition;
    morphedImage.subBankPosition = current.subBankPosition;
    morphedImage.presetPosition = current.presetPosition;
    {
        ProcessLockImpl::Hold hold(*support->getProcessLock());
        support->setCurrentPreset(morphedImage);
    }
    support->markSoundModified();
}

void CMorpherUtil::pushMorphedParameters()
{
    for (int i = support->getNextParameter(-1); i >= 0; i = support->getNextParameter(i))
        if (support->isParameterMorphable(i))
            support->setParameterValue(i, nullptr, support->getParameterValue(i, morphedImage));
}

int CMorpherUtil::presentSlotMask() const
{
    int mask = 0;
    for (int k = 0; k < kSlotCount; ++k)
        if (snapshotRecords[static_cast<std::size_t>(k)] != nullptr)
            mask |= 1 << k;
    return mask;
}

void CMorpherUtil::beginMorph(const juce::MouseEvent& event) { beginMorph(hostPoint(event)); }
void CMorpherUtil::dragMorph(const juce::MouseEvent& event) { dragMorph(hostPoint(event)); }
void CMorpherUtil::endMorph(const juce::MouseEvent&) { endMorph(); }

void CMorpherUtil::beginMorph(juce::Point<float> point)
{
    dragging = true;
    showGesture = false;
    computeMorphWeights(point);
    applyMorph();
    overlay->start(point, presentSlotMask());
    gestureStart = gestureEnd = toFraction(point);
}

void CMorpherUtil::dragMorph(juce::Point<float> point)
{
    if (!dragging)
        return;
    computeMorphWeights(point);
    pushMorphedParameters();
    overlay->moveTo(point);
    gestureEnd = toFraction(point);
}

void CMorpherUtil::endMorph()
{
    overlay->setVisible(false);
    dragging = false;
    showGesture = true;
}

bool CMorpherUtil::hideGesture()
{
    const bool shown = showGesture;
    showGesture = false;
    return shown;
}

void CMorpherUtil::paintGesture(juce::Graphics& g)
{
    if (!showGesture || host == nullptr)
        return;
    const float width = static_cast<float>(host->getWidth());
    const float height = static_cast<float>(host->getHeight());
    juce::Graphics::ScopedSaveState saved(g);
    g.setColour(juce::Colours::cyan);
    drawMorphArrow(g,
                   gestureStart.x * width,
                   gestureStart.y * height,
                   gestureEnd.x * width,
                   gestureEnd.y * height,
                   kGestureThickness);
}

} // namespace tarn
