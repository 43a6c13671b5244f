// The preset browser, the content of the "Sound MAP" window: the sound map
// (in its viewport, with the navigator beside it), the preset list and the
// morph pad share one 512 x 512 area; around them the button bar, the
// instrument-type filter, the zoom slider and four zoom buttons.
//
// The browser is the one place where a preset becomes current: map buttons
// and list rows ask through IPresetSelector, the browser loads the preset
// into the plug-in, keeps a back and forward history and makes every view
// show it. It also keeps four snapshot memories for the morph pad and
// answers the short action messages of the bar, the zoom buttons and the
// pad. Every record pointer it holds points into the map view's record list,
// which lives as long as the browser.
// Threads: the message thread. Menus, boxes and the settings dialog run
// modal loops; after each the handlers look whether the browser still
// exists, and after requestClose they touch nothing.
#pragma once

#include "browser/base/IPresetSelector.h"
#include "browser/list/CPresetListComponent.h"
#include "browser/map/CInstSelectorComponent.h"
#include "browser/morph/CMorpherComponent.h"
#include "browser/navigator/CMapNavigator.h"
#include "browser/navigator/ObservableViewport.h"
#include "browser/navigator/SliderExt.h"
#include "browser/window/CPresetBrowserBar.h"
#include "plugin/library/mapsupport/PresetId.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

namespace tarn {

class CPresetMapComponent;
class ISoundMapSupport;

class CPresetBrowser : public juce::Component,
                       public juce::ChangeListener,
                       public juce::ActionListener,
                       public IPresetSelector,
                       public juce::Slider::Listener,
                       public juce::Button::Listener
{
public:
    static constexpr int kWidth = 641;
    static constexpr int kHeight = 542;
    static constexpr int kSlotCount = 4;
    static constexpr double kMinZoom = 0.5;
    static constexpr double kMaxZoom = 5.0;
    static constexpr int kViewSide = 512;

    enum View
    {
        mapView,
        listView,
        morpherView
    };

    // The tool menu's items.
    enum ToolItem
    {
        comparePresetsItem = 1,
        buildPresetDataItem,
        insertCoordinatesItem,
        buildBackgroundItem,
        mdsItem,
        showInfosItem
    };
    static const char* const kNotEnoughTitle;
    static const char* const kNotEnoughForMorphing;
    static const char* const kNotEnoughForComparing;
    static const char* const kBackgroundNotWrittenMessage;

    // `support` is the plug-in's sound-map side (not owned).
    explicit CPresetBrowser(ISoundMapSupport* support);
    ~CPresetBrowser() override;

    // Makes `record` current without touching the history; loads it unless
    // the plug-in has it already.
    virtual void showPreset(PresetMapRecord* record, bool alreadyLoaded);
    // A history step to `record`, which the plug-in has already.
    virtual void selectLoadedPreset(PresetMapRecord* record);

    // IPresetSelector: a history step to `record`, loaded.
    void selectPreset(PresetMapRecord* record) override;
    // A history step to the blend a press on the map made: nothing is
    // current or highlighted, the name is that of the preset the blend
    // carries (the plug-in's after the press's loads); "<" goes back to the
    // preset before it.
    void selectBlend() override;
    // Asks the plug-in to close the window, which deletes this browser
    // before the call returns.
    void requestClose() override;

    // The map's record of this preset becomes current without a load; an
    // id the map does not hold does nothing. While a blend sounds, the id of
    // the preset its last load left in the plug-in, `edited` (the blend
    // itself, as the editor follows it), does nothing either; that preset
    // loaded again (not edited) becomes current.
    void selectPresetById(int presetId, bool edited = false);

    int countSnapshots() const;
    // Recalls slot 0-3 (N, E, S, W), or fills an empty one with the current
    // preset.
    void useSnapshot(int slot);
    // Stores the current preset into slot 0-3.
    void storeSnapshot(int slot);
    void setView(View view);

    // One tool-menu item, as the menu's choice runs it (the menu itself is
    // the "T" action). True when it asked to close (item 5 after a rebuild,
    // when its dialog was answered at once): the caller then touches nothing
    // of the browser.
    bool runToolItem(int item);

    PresetMapRecord* getCurrent() const { return current; }
    const std::vector<PresetMapRecord*>& getBackHistory() const { return backHistory; }
    const std::vector<PresetMapRecord*>& getForwardHistory() const { return forwardHistory; }
    PresetMapRecord* getSnapshot(int slot) const { return snapshots[static_cast<std::size_t>(slot)]; }
    // The map view, or null when the viewport shows something else.
    CPresetMapComponent* getMap() const;
    tarn::ObservableViewport& getMapViewport() { return *mapViewport; }
    CPresetListComponent& getList() { return *list; }
    CMorpherComponent& getMorpher() { return *morpher; }
    CInstSelectorComponent& getTypeSelector() { return *typeSelector; }
    tarn::CMapNavigator& getNavigator() { return *navigator; }
    SliderExt& getZoomSlider() { return *zoomSlider; }
    CPresetBrowserBar& getBar() { return *bar; }
    juce::ImageButton& getZoomButton(int i) { return *zoomButtons[static_cast<std::size_t>(i)]; }

    void actionListenerCallback(const juce::String& message) override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void sliderValueChanged(juce::Slider* slider) override;
    void buttonClicked(juce::Button* button) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    // The history step shared by selectPreset and selectLoadedPreset.
    void stepTo(PresetMapRecord* record, bool alreadyLoaded);
    // The current preset onto the back history (when there is one), the
    // forward history emptied.
    void leaveCurrent();
    // "<" and ">": the last record of `from` is shown (loaded) and the
    // current one goes to `to`.
    void travel(std::vector<PresetMapRecord*>& from, std::vector<PresetMapRecord*>& to);
    void setZoomAsync(double zoom);
    // The slot takes the current preset: the bar's recall button and the
    // pad's corner follow.
    void fillSnapshot(int slot);
    void showToolMenu();
    // "Not Enough Snapshots" with one of the two messages.
    void alertNotEnoughSnapshots(const char* message);
    // Tool items 4 and 5. Item 5 opens the settings dialog; its OK rebuilds
    // and asks to close (true when that happened before it returned). A file
    // that could not be written keeps its previous version, and the user is
    // told, as the map's rebuild does.
    void buildBackground();
    bool rebuildMapHere();
    // The map computed again with the stored weights, then the close request.
    void rebuildWithStoredWeights();
    void updateHistoryButtons();

    ISoundMapSupport* support = nullptr;
    // The settings dialog while it shows: it goes with the browser.
    juce::Component::SafePointer<juce::Component> weightsDialog;
    std::vector<PresetMapRecord*> backHistory;
    std::vector<PresetMapRecord*> forwardHistory;
    PresetMapRecord* current = nullptr;
    // The plug-in's preset after the last blend's loads; kNoPresetId when
    // none was made.
    PresetId blendSource = kNoPresetId;
    std::array<PresetMapRecord*, kSlotCount> snapshots{};
    int showing = 0;
    std::unique_ptr<CPresetListComponent> list;
    std::unique_ptr<CMorpherComponent> morpher;
    std::unique_ptr<tarn::ObservableViewport> mapViewport;
    std::unique_ptr<CInstSelectorComponent> typeSelector;
    std::unique_ptr<tarn::CMapNavigator> navigator;
    std::unique_ptr<SliderExt> zoomSlider;
    std::unique_ptr<CPresetBrowserBar> bar;
    std::array<std::unique_ptr<juce::ImageButton>, 4> zoomButtons;

    JUCE_DECLARE_NON_COPYABLE(CPresetBrowser)
};

} // namespace tarn
