/*
 * Builds the Sound MAP window's content and routes every preset change through one guarded path.
 * The constructor wires the map (owned by its viewport), the list, the morph pad, the bar and the
 * zoom controls, and makes the browser a listener of each. Bar, pad and zoom-button clicks arrive
 * as action strings in actionListenerCallback, which dispatches to history travel, snapshot slots,
 * zoom, view switching or the tool menu, then refreshes the history buttons. showPreset is the one
 * place that loads a preset and updates every view; stepTo and travel add the back/forward history
 * around it. The destructor tears children down in dependency order.
 */
#include "browser/window/CPresetBrowser.h"

#include "browser/base/BrowserPopupMenu.h"
#include "browser/look/BrowserButtonLook.h"
#include "browser/map/CPresetMapComponent.h"
#include "browser/map/MapBuilderSettings.h"
#include "browser/window/BrowserAction.h"
#include "browser/window/CPresetBrowserWindow.h"
#include "plugin/library/mapsupport/ISoundMapSupport.h"
#include "presets/prompts/PromptOwner.h"
#include "presets/prompts/PromptService.h"
#include "soundmap/MapBackground.h"
#include "soundmap/PresetCache.h"
#include "soundmap/SoundMapRebuild.h"
#include "uidata/rows/BrowserPictureRows.h"

namespace tarn {

const char* const CPresetBrowser::kNotEnoughTitle = "Not Enough Snapshots";
const char* const CPresetBrowser::kNotEnoughForMorphing =
    "You have to take at least two snapshots before entering the morphing view";
const char* const CPresetBrowser::kNotEnoughForComparing =
    "You have to take at least two snapshots before comparing presets";
const char* const CPresetBrowser::kBackgroundNotWrittenMessage =
    "The map background could not be written. The previous background is kept.";

namespace {

// The zoom slider's face and text-box background share this colour.
const juce::Colour kSliderFace(0xff292b2a);
const juce::Colour kSliderText(0xffdce0df);
constexpr int kZoomTextBoxWidth = 32;
constexpr int kZoomTextBoxHeight = 20;
constexpr double kZoomStep = 1.0;
constexpr double kActualSize = 1.0;

// Map, list and pad all take this same square, and setView leaves only one of them visible.
const juce::Rectangle<int> kViewBounds(0, 30, 512, 512);
const juce::Rectangle<int> kTypeSelectorBounds(512, 205, 128, 336);
const juce::Rectangle<int> kNavigatorBounds(512, 30, 128, 128);
const juce::Rectangle<int> kZoomSliderBounds(512, 158, 128, 24);
const juce::Rectangle<int> kBarBounds(0, 0, 640, 30);
constexpr int kZoomButtonX = 512;
constexpr int kZoomButtonStep = 32;
constexpr int kZoomButtonY = 182;
constexpr int kZoomButtonWidth = 34;
constexpr int kZoomButtonHeight = 23;

// The zoom buttons: out, in, actual size, fit.
struct ZoomButtonRow
{
    const char* name;
    int picture;
    const juce::String* action;
};
// Built once on first call; the index of each row matches the index into zoomButtons, which
// buttonClicked relies on to map a click to its action.
const std::array<ZoomButtonRow, 4>& zoomButtonRows()
{
    static const std::array<ZoomButtonRow, 4> rows = {{
        {"zoom out", kZoomOutPicture, &BrowserAction::zoomOut},
        {"zoom in", kZoomInPicture, &BrowserAction::zoomIn},
        {"zoom actual", kZoomActualPicture, &BrowserAction::zoomActual},
        {"zoom fit", kZoomFitPicture, &BrowserAction::zoomFit},
    }};
    return rows;
}

} // namespace

CPresetBrowser::CPresetBrowser(ISoundMapSupport* mapSupport)
{
    setName("Preset Browser");

    list = std::make_unique<CPresetListComponent>();
    addAndMakeVisible(list.get());
    morpher = std::make_unique<CMorpherComponent>(mapSupport);
    addAndMakeVisible(morpher.get());
    mapViewport = std::make_unique<tarn::ObservableViewport>("map viewport");
    addAndMakeVisible(mapViewport.get());
    // The viewport takes ownership of the map (the `true` argument), so the map is deleted with
    // the viewport, not by the browser.
    mapViewport->setViewedComponent(new CPresetMapComponent(mapSupport), true);

    typeSelector = std::make_unique<CInstSelectorComponent>();
    addAndMakeVisible(typeSelector.get());
    navigator = std::make_unique<tarn::CMapNavigator>();
    addAndMakeVisible(navigator.get());

    zoomSlider = std::make_unique<SliderExt>("zoom slider");
    zoomSlider->setTooltip("Map Zoom Factor");
    zoomSlider->setSliderStyle(juce::Slider::LinearHorizontal);
    zoomSlider->setRange(kMinZoom, kMaxZoom, 0.0);
    zoomSlider->setTextBoxStyle(juce::Slider::TextBoxRight, true, kZoomTextBoxWidth, kZoomTextBoxHeight);
    zoomSlider->setColour(juce::Slider::backgroundColourId, kSliderFace);
    zoomSlider->setColour(juce::Slider::textBoxTextColourId, kSliderText);
    zoomSlider->setColour(juce::Slider::textBoxBackgroundColourId, kSliderFace);
    // Zoom changes reach the map only through sliderValueChanged; the buttons and zoom actions
    // just move the slider.
    zoomSlider->addListener(this);
    addAndMakeVisible(zoomSlider.get());

    bar = std::make_unique<CPresetBrowserBar>();
    addAndMakeVisible(bar.get());

    for (std::size_t i = 0; i < zoomButtons.size(); ++i)
    {
        auto button = std::make_unique<juce::ImageButton>(zoomButtonRows()[i].name);
        BrowserButtonLook::apply(*button, zoomButtonRows()[i].picture);
        addAndMakeVisible(button.get());
        button->addListener(this);
        // Looks and listeners are set before the move, while `button` still owns the object.
        zoomButtons[i] = std::move(button);
    }

    support = mapSupport;
    showing = 0;
    current = nullptr;
    snapshots.fill(nullptr);

    navigator->setViewport(mapViewport.get());

    typeSelector->addChangeListener(this);
    bar->addActionListener(this);
    morpher->addActionListener(this);

    if (CPresetMapComponent* map = getMap())
    {
        map->setSelector(this);
        // The list is given the address of the map's record vector, so it must not outlive the
        // map; the destructor resets it before the viewport.
        list->setRecords(&map->getRecords());
    }
    list->setSelector(this);
    // The list receives the address of the browser's own slot array rather than a copy of its
    // contents.
    list->setSnapshotSlots(snapshots.data());

    // The map receives zoom 1 once the message loop runs.
    setZoomAsync(kActualSize);

    // The map is the view shown first; list and pad start hidden.
    setView(mapView);
    setSize(kWidth, kHeight);
}

CPresetBrowser::~CPresetBrowser()
{
    // Its answer, which would reach this browser, is dropped with it.
    delete weightsDialog.getComponent();
    // The navigator listens to the viewport, the list points into the map's
    // records: both go before the map.
    navigator->setViewport(nullptr);
    navigator.reset();
    list.reset();
    // Listeners are removed before each broadcaster is destroyed, so no late message reaches this
    // object.
    morpher->removeActionListener(this);
    morpher.reset();
    // Resetting the viewport also deletes the map it owns; nothing that still points into the
    // map's records may remain after this line.
    mapViewport.reset();
    typeSelector->removeChangeListener(this);
    typeSelector.reset();
    zoomSlider.reset();
    bar->removeActionListener(this);
    bar.reset();
    for (auto& button : zoomButtons)
        button.reset();
}

CPresetMapComponent* CPresetBrowser::getMap() const
{
    // Null whenever the viewport's component is absent or is not a map, so every caller checks the
    // result.
    return dynamic_cast<CPresetMapComponent*>(mapViewport->getViewedComponent());
}

void CPresetBrowser::paint(juce::Graphics& g) { g.fillAll(juce::Colours::white); }

void CPresetBrowser::resized()
{
    list->setBounds(kViewBounds);
    morpher->setBounds(kViewBounds);
    mapViewport->setBounds(kViewBounds);
    typeSelector->setBounds(kTypeSelectorBounds);
    navigator->setBounds(kNavigatorBounds);
    zoomSlider->setBounds(kZoomSliderBounds);
    bar->setBounds(kBarBounds);
    // Buttons step 32 pixels but are 34 wide: x is 512, 544, 576 and 608, each overlapping its
    // neighbour by 2.
    for (int i = 0; i < static_cast<int>(zoomButtons.size()); ++i)
        zoomButtons[static_cast<std::size_t>(i)]->setBounds(
            kZoomButtonX + kZoomButtonStep * i, kZoomButtonY, kZoomButtonWidth, kZoomButtonHeight);
}

void CPresetBrowser::showPreset(PresetMapRecord* record, bool alreadyLoaded)
{
    // Re-entrancy guard: the map, list and navigator updates below can call back into selectPreset
    // or selectBlend, and those calls must not start a second load.
    if (showing != 0)
        return;
    showing = 1;
    // A null record still clears the current preset and the highlights, but nothing is loaded.
    if (!alreadyLoaded && support != nullptr && record != nullptr)
        support->loadPresetById(record->presetId);
    current = record;
    if (support != nullptr)
        support->requestPresetMenuRefresh();
    if (CPresetMapComponent* map = getMap())
    {
        // Every button toggled here reports a click, which comes back into
        // selectPreset and is ignored while `showing` is set.
        map->setCurrentRecords(&record, record != nullptr ? 1 : 0, true);
        // Only repaints when hideGesture reports that something was hidden.
        if (map->hideGesture())
            map->repaint();
    }
    navigator->showRecord(record);
    list->selectRecord(record);
    bar->setPresetName(record != nullptr ? juce::String::fromUTF8(record->name) : juce::String());
    // Cleared only at the end, so every callback raised above is ignored.
    showing = 0;
}

void CPresetBrowser::leaveCurrent()
{
    if (current != nullptr)
    {
        // A null current (after a blend) is not pushed, so "<" skips over the blend itself.
        backHistory.push_back(current);
        bar->setButtonEnabled(BrowserAction::back, true);
    }
    // Any new step throws away the forward history, as in a web browser.
    forwardHistory.clear();
    bar->setButtonEnabled(BrowserAction::forward, false);
}

void CPresetBrowser::stepTo(PresetMapRecord* record, bool alreadyLoaded)
{
    // Selecting the preset that is already current records no history entry.
    if (showing != 0 || record == current)
        return;
    leaveCurrent();
    showPreset(record, alreadyLoaded);
}

void CPresetBrowser::selectBlend()
{
    if (showing != 0)
        return;
    leaveCurrent();
    // Nothing on the map is highlighted while a blend is current; blendSource remembers which
    // preset the blend is an edit of.
    current = nullptr;
    blendSource = support != nullptr ? support->getCurrentPresetId() : kNoPresetId;
    // The map shows the blend's sources itself. The name is the one the
    // blend carries, the preset the editor shows it as an edit of.
    navigator->showRecord(nullptr);
    list->selectRecord(nullptr);
    CPresetMapComponent* map = getMap();
    const PresetMapRecord* named = map != nullptr ? map->findRecord(blendSource) : nullptr;
    bar->setPresetName(named != nullptr ? juce::String::fromUTF8(named->name) : juce::String());
}

void CPresetBrowser::selectPreset(PresetMapRecord* record) { stepTo(record, false); }

void CPresetBrowser::selectLoadedPreset(PresetMapRecord* record) { stepTo(record, true); }

void CPresetBrowser::requestClose()
{
    if (support != nullptr)
        support->closeSoundMapWindow();
}

void CPresetBrowser::selectPresetById(int presetId, bool edited)
{
    CPresetMapComponent* map = getMap();
    // Example: a blend made while the plug-in held preset 7 sets blendSource to 7; a later report
    // of (7, edited) is the blend itself and is ignored, while (7, not edited) makes record 7
    // current.
    if (map == nullptr || (current == nullptr && presetId == blendSource && edited))
        return;
    if (PresetMapRecord* record = map->findRecord(static_cast<PresetId>(presetId)))
    {
        // Already loaded, so no load goes back to the plug-in; a record that is already current is
        // left as it is, and in that case current still equals record below.
        selectLoadedPreset(record);
        if (current == record)
            blendSource = kNoPresetId;
    }
}

void CPresetBrowser::travel(std::vector<PresetMapRecord*>& from, std::vector<PresetMapRecord*>& to)
{
    if (from.empty())
        return;
    // A null current (a blend) is not recorded in `to`, so travelling back again skips it.
    if (current != nullptr)
        to.push_back(current);
    PresetMapRecord* record = from.back();
    from.pop_back();
    // Travel loads the preset, unlike selectPresetById, and does not call leaveCurrent, so the
    // forward list survives. The bar's buttons are refreshed by the caller afterwards.
    showPreset(record, false);
}

void CPresetBrowser::updateHistoryButtons()
{
    bar->setButtonEnabled(BrowserAction::back, !backHistory.empty());
    bar->setButtonEnabled(BrowserAction::forward, !forwardHistory.empty());
}

// The async notification means the map zooms in a later message-loop turn. Slider::setValue keeps
// the value within 0.5 to 5, so repeated "+" stops at the maximum.
void CPresetBrowser::setZoomAsync(double zoom) { zoomSlider->setValue(zoom, juce::sendNotificationAsync); }

void CPresetBrowser::setView(View view)
{
    mapViewport->setVisible(view == mapView);
    list->setVisible(view == listView);
    morpher->setVisible(view == morpherView);
}

int CPresetBrowser::countSnapshots() const
{
    int count = 0;
    // Empty slots are null; two slots holding the same record count twice.
    for (const PresetMapRecord* snapshot : snapshots)
        if (snapshot != nullptr)
            ++count;
    return count;
}

void CPresetBrowser::fillSnapshot(int slot)
{
    // No range check here; both callers check the slot first.
    snapshots[static_cast<std::size_t>(slot)] = current;
    bar->setSnapshotFilled(BrowserAction::recall(slot), true);
    morpher->storeSnapshot(current, slot);
}

void CPresetBrowser::useSnapshot(int slot)
{
    if (slot < 0 || slot >= kSlotCount)
        return;
    // A filled slot shows its preset without a history step. An empty slot takes the current
    // preset, and with no current preset nothing happens.
    if (PresetMapRecord* stored = snapshots[static_cast<std::size_t>(slot)])
        showPreset(stored, false);
    else if (current != nullptr)
        fillSnapshot(slot);
}

void CPresetBrowser::storeSnapshot(int slot)
{
    if (slot >= 0 && slot < kSlotCount && current != nullptr)
        fillSnapshot(slot);
}

void CPresetBrowser::alertNotEnoughSnapshots(const char* message)
{
    PromptService::get().showMessage(kNotEnoughTitle, message, "OK", PromptService::Icon::none);
}

void CPresetBrowser::actionListenerCallback(const juce::String& message)
{
    using A = BrowserAction;
    // What the action opens belongs to the window's editor.
    const PromptOwner::Scope prompts(CPresetBrowserWindow::promptOwnerOf(*this));
    // A menu below runs a loop of its own, in which the window (and this
    // browser) may be closed.
    juce::Component::SafePointer<CPresetBrowser> alive(this);
    // Actions are matched as strings; a message that matches none still reaches
    // updateHistoryButtons below.
    if (message == A::back)
        travel(backHistory, forwardHistory);
    else if (message == A::forward)
        travel(forwardHistory, backHistory);
    else if (message == A::zoomIn)
        setZoomAsync(zoomSlider->getValue() + kZoomStep);
    else if (message == A::zoomOut)
        setZoomAsync(zoomSlider->getValue() - kZoomStep);
    else if (message == A::zoomActual)
        setZoomAsync(kActualSize);
    else if (message == A::zoomFit)
        setZoomAsync(kMinZoom);
    else if (message == A::showMap)
        setView(mapView);
    else if (message == A::showList)
        setView(listView);
    else if (message == A::showMorpher)
    {
        if (countSnapshots() >= 2)
            setView(morpherView);
        else
            alertNotEnoughSnapshots(kNotEnoughForMorphing);
    }
    else if (message == A::recallW)
        useSnapshot(3);
    else if (message == A::recallN)
        useSnapshot(0);
    else if (message == A::recallS)
        useSnapshot(2);
    else if (message == A::recallE)
        useSnapshot(1);
    else if (message == A::storeW)
        storeSnapshot(3);
    else if (message == A::storeN)
        storeSnapshot(0);
    else if (message == A::storeS)
        storeSnapshot(2);
    else if (message == A::storeE)
        storeSnapshot(1);
    else if (message == A::tool)
    {
        juce::PopupMenu menu;
        menu.addItem(comparePresetsItem, "Compare presets");
        menu.addItem(buildPresetDataItem, "Build preset data for MDS");
        menu.addItem(insertCoordinatesItem, "Insert coordinates and save");
        menu.addItem(buildBackgroundItem, "Build background image");
        menu.addItem(mdsItem, "MDS");
        menu.addItem(showInfosItem, "Show infos");
        // The menu runs its own loop, during which the window may be closed; a dismissed menu
        // returns 0, which runToolItem treats as doing nothing.
        const int item = BrowserPopupMenu::show(menu);
        // A browser that is gone, or has asked to close, must not be touched, so the
        // history-button refresh is skipped as well.
        if (alive == nullptr || runToolItem(item))
            return;
    }
    // Runs after every action, correcting the states that leaveCurrent or travel left on the bar.
    if (alive != nullptr)
        updateHistoryButtons();
}

bool CPresetBrowser::runToolItem(int item)
{
    switch (item)
    {
    case comparePresetsItem:
        // Comparing needs two filled slots, the same limit the morpher view uses.
        if (countSnapshots() < 2)
            alertNotEnoughSnapshots(kNotEnoughForComparing);
        else
            morpher->comparePresets();
        return false;
    case buildBackgroundItem: buildBackground(); return false;
    // The only item whose result can be true, namely when the browser has already asked to close.
    case mdsItem: return rebuildMapHere();
    case showInfosItem: morpher->showInfos(); return false;
    default:
        // "Build preset data for MDS", "Insert coordinates and save" and a
        // dismissed menu do nothing.
        return false;
    }
}

void CPresetBrowser::buildBackground()
{
    if (support == nullptr)
        return;
    // The open map keeps the background it has. An unreadable cache
    // leaves the old picture rather than an empty one.
    std::vector<PresetMapRecord> records;
    // The records are read into a fresh vector, so the open map keeps its own. A failed read skips
    // both the write and the warning; only a failed write warns.
    if (readPresetCache(records, support->getPresetCachePath(), support->getStoragePaths())
        && !saveMapBackground(records, *support))
        PromptService::get().showWarning(CPresetMapComponent::kRebuildFailedTitle, kBackgroundNotWrittenMessage);
}

bool CPresetBrowser::rebuildMapHere()
{
    // Only one settings dialog at a time: while weightsDialog still points at a live dialog, the
    // item does nothing.
    if (support == nullptr || weightsDialog != nullptr)
        return false;
    juce::Component::SafePointer<CPresetBrowser> alive(this);
    // Shared with the callback, so the flag stays valid whether the callback runs before or after
    // editMapWeights returns.
    const auto closed = std::make_shared<bool>(false);
    juce::Component* dialog = editMapWeights(this, [alive, closed] {
        // The dialog may be answered after the browser is gone; the SafePointer turns that into a
        // no-op.
        if (alive == nullptr)
            return;
        alive->rebuildWithStoredWeights();
        *closed = true;
    });
    // If the callback ran before editMapWeights returned, the rebuild and requestClose have
    // already happened.
    if (*closed)
        return true; // nothing of the browser may be touched now
    // Stored in a SafePointer, so it goes null if the dialog closes itself; the destructor deletes
    // it otherwise.
    weightsDialog = dialog;
    return false;
}

void CPresetBrowser::rebuildWithStoredWeights()
{
    ISoundMapSupport* const mapSupport = support;
    if (mapSupport == nullptr)
        return;
    // On the message thread, without a progress window. The walk gives the
    // plug-in back the preset and the edits it had.
    const SoundMapRebuild::Outcome outcome = SoundMapRebuild::placeAnew(*mapSupport);
    // A null message means the rebuild succeeded; the close request follows either way.
    if (const char* failure = SoundMapRebuild::failureMessage(outcome))
        PromptService::get().showWarning(CPresetMapComponent::kRebuildFailedTitle, failure);
    // The new map shows in the next browser; this one goes now, and
    // nothing of it is touched afterwards.
    requestClose();
}

void CPresetBrowser::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (source != typeSelector.get())
        return;
    // Map and list receive the same mask, so both views filter the same instrument types.
    const int mask = typeSelector->getTypeMask();
    if (CPresetMapComponent* map = getMap())
        map->setTypeFilter(mask);
    list->setTypeFilter(mask);
}

void CPresetBrowser::sliderValueChanged(juce::Slider* slider)
{
    CPresetMapComponent* map = getMap();
    if (slider != zoomSlider.get() || map == nullptr)
        return;
    // The map point at the centre of the view stays there.
    const int oldSize = static_cast<int>(map->getZoom() * static_cast<float>(CPresetMapComponent::kMapSide));
    const juce::Rectangle<int> area = mapViewport->getViewArea();
    const float cx =
        (static_cast<float>(area.getX()) + static_cast<float>(area.getWidth()) * 0.5f) / static_cast<float>(oldSize);
    const float cy =
        (static_cast<float>(area.getY()) + static_cast<float>(area.getHeight()) * 0.5f) / static_cast<float>(oldSize);
    map->setZoom(static_cast<float>(slider->getValue()));
    const int newSize = static_cast<int>(map->getZoom() * static_cast<float>(CPresetMapComponent::kMapSide));
    // kViewSide is used for both axes. When the map is smaller than the view, maxPos goes negative
    // and the clamp below ends at 0.
    const int maxPos = newSize - kViewSide;
    const auto place = [&](float centre, int visible) {
        // Continuing the example: a new size of 2048 gives 2048 * 0.5 - 256 = 768, which is then
        // clamped to 0 through maxPos.
        const int position = static_cast<int>(static_cast<float>(newSize) * centre) - visible / 2;
        return std::max(std::min(position, maxPos), 0);
    };
    mapViewport->setViewPosition(place(cx, area.getWidth()), place(cy, area.getHeight()));
}

void CPresetBrowser::buttonClicked(juce::Button* button)
{
    for (std::size_t i = 0; i < zoomButtons.size(); ++i)
        if (button == zoomButtons[i].get())
        {
            // Zoom buttons go through the action handler, so they share its clamping and its
            // history-button refresh.
            actionListenerCallback(*zoomButtonRows()[i].action);
            return;
        }
}

} // namespace tarn
