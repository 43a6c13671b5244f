#include "browser/map/CPresetMapComponent.h"

#include "browser/base/BrowserPopupMenu.h"
#include "browser/base/IPresetSelector.h"
#include "browser/base/PromptWindow.h"
#include "browser/map/NearestPresets.h"
#include "browser/map/PresetMapBuilder.h"
#include "platform/vstgui/bitmaps/BitmapResources.h"
#include "plugin/library/mapsupport/ISoundMapSupport.h"
#include "presets/prompts/PromptOwner.h"
#include "presets/prompts/PromptService.h"
#include "soundmap/PresetCache.h"

#include <algorithm>

namespace tarn {

const char* const CPresetMapComponent::kRebuildMapText = "Rebuild map...";
const char* const CPresetMapComponent::kRebuildTitle = "Rebuild Preset Map";
const char* const CPresetMapComponent::kRebuildQuestion =
    "This will recalculate the preset locations on the map, and is the only way to see recently added "
    "preset.This operation may take a long time (10-30 min.), are you sure you want to proceed now ?";
const char* const CPresetMapComponent::kRebuildCompleteTitle = "Rebuild complete";
const char* const CPresetMapComponent::kRebuildCompleteMessage =
    "The Preset Map window will close now, and the updated map will be available next time you open the Preset "
    "Map.";
const char* const CPresetMapComponent::kRebuildFailedTitle = "Rebuild failed";

namespace {

const char* const kOk = "OK";
const char* const kCancel = "Cancel";

// The background file, which the user may have removed, replaced or
// damaged: an invalid image unless it decodes completely.
juce::Image loadBackground(const std::string& path)
{
    const juce::String name = juce::String::fromUTF8(path.c_str());
    if (!juce::File::isAbsolutePath(name))
        return {};
    juce::MemoryBlock bytes;
    if (!juce::File(name).loadFileAsData(bytes))
        return {};
    return VSTGUI::BitmapResources::decodeOpaqueRgb(bytes.getData(), bytes.getSize());
}

} // namespace

CPresetMapComponent::CPresetMapComponent(ISoundMapSupport* mapSupport)
{
    support = mapSupport;
    if (support != nullptr)
        readPresetCache(records, support->getPresetCachePath(), support->getStoragePaths());

    buttons.reserve(records.size());
    for (PresetMapRecord& record : records)
    {
        auto button = std::make_unique<PresetMapButton>(&record, 0);
        button->setTopLeftPosition(static_cast<int>(record.x), static_cast<int>(record.y));
        button->setShapeCache(&shapes);
        // A button draws only inside its bounds: JUCE can skip clipping each
        // of thousands of them, and the search for opaque siblings above it.
        button->setPaintingIsUnclipped(true);
        button->addListener(this);
        addAndMakeVisible(button.get());
        buttons.push_back(std::move(button));
    }
    attach(this, support);
    setSize(kMapSide, kMapSide);
    setOpaque(true);
    if (support != nullptr)
        background = loadBackground(support->getMapBackgroundPath(true));
}

CPresetMapComponent::~CPresetMapComponent()
{
    builder.reset();
    // From the last child down, which is cheap for thousands of buttons.
    removeAllChildren();
    buttons.clear();
}

void CPresetMapComponent::setZoom(float factor)
{
    const int side = std::clamp(static_cast<int>(factor * kButtonSidePerZoom), 0, kMaxButtonSide);
    if (buttons.empty() || buttons.front()->getWidth() != side)
        shapes.clear();
    zoom = factor;
    // One repaint of the whole view first: the buttons' own repaints then
    // fall inside it.
    repaint();
    for (const auto& button : buttons)
    {
        const PresetMapRecord* record = button->getRecord();
        button->setZoom(factor);
        button->setBounds(static_cast<int>(factor * record->x), static_cast<int>(factor * record->y), side, side);
    }
    const int size = static_cast<int>(factor * kMapSide);
    setSize(size, size);
}

void CPresetMapComponent::setTypeFilter(int mask)
{
    const unsigned bits = static_cast<unsigned>(mask);
    for (const auto& button : buttons)
        button->setVisible(((bits >> (static_cast<unsigned>(button->getType()) & 31u)) & 1u) != 0);
}

void CPresetMapComponent::setCurrentRecords(PresetMapRecord* const* list, int count, bool reveal)
{
    const int n = list != nullptr ? std::max(count, 0) : 0;
    for (const auto& button : buttons)
    {
        const bool on = std::find(list, list + n, button->getRecord()) != list + n;
        button->setToggleState(on, juce::sendNotification);
        if (on && reveal)
            button->setVisible(true);
    }
}

PresetMapRecord* CPresetMapComponent::findRecord(PresetId presetId)
{
    for (PresetMapRecord& record : records)
        if (record.presetId == presetId)
            return &record;
    return nullptr;
}

void CPresetMapComponent::paint(juce::Graphics& g)
{
    g.fillAll(groundColour());
    if (background.isValid())
    {
        g.setColour(juce::Colours::black);
        g.drawImage(background, 0, 0, getWidth(), getHeight(), 0, 0, background.getWidth(), background.getHeight());
    }
    paintGesture(g);
}

juce::Image CPresetMapComponent::createThumbnail(float scale)
{
    const int width = juce::roundToInt(scale * static_cast<float>(getWidth()));
    const int height = juce::roundToInt(scale * static_cast<float>(getHeight()));
    if (width <= 0 || height <= 0)
        return {};
    // The scale a snapshot would use, exactly.
    const float sx = static_cast<float>(width) / static_cast<float>(getWidth());
    const float sy = static_cast<float>(height) / static_cast<float>(getHeight());

    if (thumbnailGround.getWidth() != width || thumbnailGround.getHeight() != height)
    {
        thumbnailGround = juce::Image(juce::Image::RGB, width, height, false, juce::SoftwareImageType());
        juce::Graphics g(thumbnailGround);
        g.fillAll(groundColour());
        if (background.isValid())
        {
            g.setColour(juce::Colours::black);
            g.drawImage(background, 0, 0, width, height, 0, 0, background.getWidth(), background.getHeight());
        }
    }
    juce::Image picture = thumbnailGround.createCopy();
    juce::Graphics g(picture);
    {
        juce::Graphics::ScopedSaveState saved(g);
        g.addTransform(juce::AffineTransform::scale(sx, sy));
        paintGesture(g);
    }

    thumbnailShapes.setScale(sx);
    for (const auto& button : buttons)
    {
        if (!button->isVisible() || !PresetShapeCache::holds(button->getWidth(), button->getHeight()))
            continue;
        const juce::Image& shape = thumbnailShapes.get(button->currentLook(), button->getWidth(), button->getHeight());
        g.drawImageAt(shape,
                      juce::roundToInt(sx * static_cast<float>(button->getX())),
                      juce::roundToInt(sy * static_cast<float>(button->getY())));
    }

    // The arrows of a morph under way, above the buttons.
    if (overlay != nullptr && overlay->isVisible())
    {
        g.addTransform(juce::AffineTransform::scale(sx, sy));
        g.setOrigin(overlay->getPosition());
        overlay->paintEntireComponent(g, false);
    }
    return picture;
}

void CPresetMapComponent::resized() {}

void CPresetMapComponent::buttonClicked(juce::Button* button)
{
    auto* mapButton = dynamic_cast<PresetMapButton*>(button);
    if (selector != nullptr && mapButton != nullptr && mapButton->getParentComponent() == this
        && mapButton->getRecord() != nullptr)
        selector->selectPreset(mapButton->getRecord());
}

void CPresetMapComponent::buttonStateChanged(juce::Button*) {}

void CPresetMapComponent::mouseDown(const juce::MouseEvent& event)
{
    const PromptOwner::Scope prompts(PromptWindow::promptOwnerOf(*this));
    if (event.mods.isRightButtonDown())
        offerRebuild();
    else
        pressOnGround(event);
}

void CPresetMapComponent::mouseDrag(const juce::MouseEvent& event) { dragMorph(event); }

void CPresetMapComponent::mouseUp(const juce::MouseEvent& event) { endMorph(event); }

void CPresetMapComponent::pressOnGround(const juce::MouseEvent& event)
{
    const juce::MouseEvent local = event.getEventRelativeTo(this);
    if (findNearestPresets(
            *this, static_cast<float>(local.x), static_cast<float>(local.y), snapshotRecords, snapshotPositions)
        < 2)
        return;

    // Plain loads: the morph's own press takes the process lock afterwards.
    // The lowest slot is loaded last: the blend takes its names from that
    // slot's image, so the plug-in's library position, the names the blend
    // carries and the preset the editor shows as modified are one preset.
    for (int k = kSlotCount - 1; k >= 0; --k)
        if (PresetMapRecord* record = snapshotRecords[static_cast<std::size_t>(k)])
        {
            support->loadPresetById(record->presetId);
            snapshotImages[static_cast<std::size_t>(k)] = support->getCurrentPreset();
        }

    // One step for the whole gesture: the browser hears of the blend, and the
    // buttons of its sources turn on without asking for their presets.
    if (selector != nullptr)
        selector->selectBlend();
    for (const auto& button : buttons)
    {
        const bool on =
            std::find(snapshotRecords.begin(), snapshotRecords.end(), button->getRecord()) != snapshotRecords.end();
        button->setToggleState(on, juce::dontSendNotification);
        if (on)
            button->setVisible(true);
    }
    beginMorph(local);
}

void CPresetMapComponent::offerRebuild()
{
    // The menu runs a loop of its own, during which the browser window (and
    // this view with it) may be closed; the question's answer comes later
    // still. Look before touching anything of the view.
    juce::Component::SafePointer<CPresetMapComponent> alive(this);
    juce::PopupMenu menu;
    menu.addItem(rebuildMapItem, kRebuildMapText);
    if (BrowserPopupMenu::show(menu) != rebuildMapItem || alive == nullptr || support == nullptr || builder != nullptr)
        return;
    PromptService::get().askQuestion(
        kRebuildTitle, kRebuildQuestion, kOk, kCancel, PromptService::Icon::none, [alive](bool confirmed) {
            if (confirmed && alive != nullptr)
                alive->startRebuild();
        });
}

void CPresetMapComponent::startRebuild()
{
    if (support == nullptr || builder != nullptr)
        return;
    juce::Component::SafePointer<CPresetMapComponent> alive(this);
    PresetMapBuilder::start(*support, builder, [alive](SoundMapRebuild::Outcome outcome) {
        if (alive != nullptr)
            alive->rebuildEnded(outcome);
    });
}

void CPresetMapComponent::rebuildEnded(int result)
{
    const auto outcome = static_cast<SoundMapRebuild::Outcome>(result);
    if (outcome == SoundMapRebuild::rebuilt)
        PromptService::get().showMessage(
            kRebuildCompleteTitle, kRebuildCompleteMessage, kOk, PromptService::Icon::none);
    else if (const char* failure = SoundMapRebuild::failureMessage(outcome))
        PromptService::get().showWarning(kRebuildFailedTitle, failure);
    // The browser deletes its window, and this view (with the builder, whose
    // window has ended), before this returns: the last act.
    if (selector != nullptr)
        selector->requestClose();
}

} // namespace tarn
