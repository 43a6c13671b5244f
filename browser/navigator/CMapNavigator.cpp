#include "browser/navigator/CMapNavigator.h"

namespace tarn {

namespace {

// The map's coordinates run over this many units on either axis.
constexpr float kMapUnits = 1024.0f;

} // namespace

CMapNavigator::CMapNavigator(ObservableViewport* viewport)
    : ViewportNavigator(viewport), marker(std::make_unique<PresetMapButton>("current preset"))
{
    marker->setSize(kMarkerSize, kMarkerSize);
    marker->setToggleState(true, juce::dontSendNotification);
    // The marker is a picture only: a press on it belongs to the frame
    // beneath.
    marker->setInterceptsMouseClicks(false, false);
    addChildComponent(marker.get());
}

CMapNavigator::~CMapNavigator()
{
    removeChildComponent(marker.get());
    marker.reset();
}

void CMapNavigator::showRecord(const PresetMapRecord* record)
{
    if (record == nullptr)
    {
        marker->setVisible(false);
        return;
    }
    marker->setType(record->instrumentType);
    marker->setTopLeftPosition(static_cast<int>(static_cast<float>(getWidth()) * record->x / kMapUnits),
                               static_cast<int>(static_cast<float>(getHeight()) * record->y / kMapUnits));
    marker->setVisible(true);
}

} // namespace tarn
