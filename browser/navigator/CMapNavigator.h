// The sound map's navigator: the viewport navigator, plus a small marker on
// the thumbnail at the browser's current preset.
// Threads: the message thread.
#pragma once

#include "browser/look/PresetMapButton.h"
#include "browser/navigator/ViewportNavigator.h"

#include <memory>

namespace tarn {

class CMapNavigator : public ViewportNavigator
{
public:
    static constexpr int kMarkerSize = 9;

    explicit CMapNavigator(ObservableViewport* viewport = nullptr);
    ~CMapNavigator() override;

    // Hides the marker for null; otherwise shows it in the record's type at
    // its map position scaled onto the navigator. Not owned.
    void showRecord(const PresetMapRecord* record);

    const PresetMapButton& getMarker() const { return *marker; }

private:
    std::unique_ptr<PresetMapButton> marker;

    JUCE_DECLARE_NON_COPYABLE(CMapNavigator)
};

} // namespace tarn
