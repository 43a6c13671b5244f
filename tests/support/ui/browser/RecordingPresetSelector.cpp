/*
 * Stands in for a preset selector: each call is logged in order, then the test's hook for it runs.
 * Because a hook runs only after its call is logged, a hook that deletes the view still leaves the
 * call on record.
 */
#include "tests/support/ui/browser/RecordingPresetSelector.h"

#include "soundmap/PresetMapRecord.h"

namespace tarn::test {

void RecordingPresetSelector::selectPreset(PresetMapRecord* record)
{
    selected.push_back(record);
    // A null record is logged as "(none)", the same as selectedNames reports it.
    calls.push_back("select " + std::string(record != nullptr ? record->name : "(none)"));
    // The hook runs last, after both lists are updated.
    if (onSelect)
        onSelect(record);
}

// Blend is only logged; it has no hook.
void RecordingPresetSelector::selectBlend() { calls.push_back("blend"); }

void RecordingPresetSelector::requestClose()
{
    ++closeRequests;
    calls.push_back("close");
    if (onClose)
        onClose();
}

std::vector<std::string> RecordingPresetSelector::selectedNames() const
{
    std::vector<std::string> names;
    for (const PresetMapRecord* record : selected)
        names.push_back(record != nullptr ? record->name : "(none)");
    return names;
}

} // namespace tarn::test
