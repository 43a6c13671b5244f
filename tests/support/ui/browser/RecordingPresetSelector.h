#pragma once

#include "browser/base/IPresetSelector.h"

#include <functional>
#include <string>
#include <vector>

namespace tarn::test {

// Stands in for the preset browser behind the views: records every
// selection and close request in order, and runs what a test asks for on
// each (the browser's call back into a view, or its deletion of the window).
class RecordingPresetSelector : public IPresetSelector
{
public:
    void selectPreset(PresetMapRecord* record) override;
    void selectBlend() override;
    void requestClose() override;

    // The names of the records selected, in order.
    std::vector<std::string> selectedNames() const;

    std::vector<PresetMapRecord*> selected;
    int closeRequests = 0;
    // Every call in order: "select <name>", "blend" or "close".
    std::vector<std::string> calls;

    std::function<void(PresetMapRecord*)> onSelect;
    std::function<void()> onClose;
};

} // namespace tarn::test
