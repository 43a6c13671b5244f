// The sound map of the preset browser: a square of 1024 x zoom pixels that
// shows the map's background image and one PresetMapButton at the position
// of every preset of the cache. Clicking a button selects its preset through
// the browser; pressing on empty ground morphs between the four nearest
// visible presets (the view is a CMorpherUtil surface; the browser hears of
// the blend once, and the sources' buttons turn on), dragging moves the
// blend live; a right click offers the rebuild of the whole map.
//
// The record list is read once from the cache when the view is made and
// never changes while the view lives: buttons, list rows, the navigator and
// the browser's snapshots point into it.
// Threads: the message thread.
#pragma once

#include "browser/look/PresetMapButton.h"
#include "browser/look/PresetShapeCache.h"
#include "browser/morph/CMorpherUtil.h"
#include "browser/navigator/ThumbnailSource.h"
#include "soundmap/PresetMapRecord.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace tarn {

class IPresetSelector;
class ISoundMapSupport;
class PresetMapBuilder;

class CPresetMapComponent : public juce::Component,
                            public juce::Button::Listener,
                            public CMorpherUtil,
                            public ThumbnailSource
{
public:
    // The map's side at zoom 1, in pixels (the map's own units).
    static constexpr int kMapSide = 1024;
    // A button is 16 x zoom pixels, at most 32.
    static constexpr float kButtonSidePerZoom = 16.0f;
    static constexpr int kMaxButtonSide = 32;
    // Shown where there is no background image.
    static juce::Colour groundColour() { return juce::Colour(218, 218, 225); }

    // The right-click menu and the rebuild's boxes.
    enum MenuItem
    {
        rebuildMapItem = 1
    };
    static const char* const kRebuildMapText;
    static const char* const kRebuildTitle;
    static const char* const kRebuildQuestion;
    static const char* const kRebuildCompleteTitle;
    static const char* const kRebuildCompleteMessage;
    static const char* const kRebuildFailedTitle;

    // Reads the cache and the background through `support` (not owned).
    explicit CPresetMapComponent(ISoundMapSupport* support);
    ~CPresetMapComponent() override;

    // Where button clicks and the rebuild's close request go; set before
    // the first click. Not owned.
    void setSelector(IPresetSelector* presetSelector) { selector = presetSelector; }
    IPresetSelector* getSelector() const { return selector; }

    // Places every button at (int(z x), int(z y)) with side min(int(16 z),
    // 32) and makes the view int(1024 z) square.
    void setZoom(float factor);
    float getZoom() const { return zoom; }

    // Shows exactly the buttons whose type bit (type mod 32) is set.
    void setTypeFilter(int mask);
    // Toggles on the buttons of the `count` records of `list` and off the
    // others, with notification (each changed button reports a click, which
    // reaches IPresetSelector::selectPreset); with `reveal`, the buttons
    // turned on are shown even when the filter hides their type.
    void setCurrentRecords(PresetMapRecord* const* list, int count, bool reveal);
    // The first record with this id, or null.
    PresetMapRecord* findRecord(PresetId presetId);

    std::vector<PresetMapRecord>& getRecords() { return records; }
    const std::vector<std::unique_ptr<PresetMapButton>>& getButtons() const { return buttons; }
    const juce::Image& getBackground() const { return background; }

    // The navigator's picture: the background scaled once and kept, the
    // last gesture, then each visible button from a cache of scaled shapes
    // at a whole-pixel position, without drawing through the buttons.
    juce::Image createThumbnail(float scale) override;

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;
    void buttonStateChanged(juce::Button* button) override;

private:
    // The four nearest presets load into the morph's slots, their buttons
    // turn on and the morph starts at the press.
    void pressOnGround(const juce::MouseEvent& event);
    // The right-click menu and the question; the rebuild starts when the
    // user confirms.
    void offerRebuild();
    // The rebuild behind its progress window (at once without a display).
    void startRebuild();
    // Tells how the rebuild ended and asks the browser to close, which
    // deletes this view: the last act.
    void rebuildEnded(int outcome);

    std::vector<PresetMapRecord> records;
    juce::Image background;
    IPresetSelector* selector = nullptr;
    float zoom = 1.0f;
    std::vector<std::unique_ptr<PresetMapButton>> buttons;
    PresetShapeCache shapes;
    // The background at the thumbnail's size, and the shapes at its scale.
    juce::Image thumbnailGround;
    PresetShapeCache thumbnailShapes;
    // The running rebuild, stopped and waited for when the view goes first.
    std::unique_ptr<PresetMapBuilder> builder;

    JUCE_DECLARE_NON_COPYABLE(CPresetMapComponent)
};

} // namespace tarn
