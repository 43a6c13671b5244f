#pragma once

#include "presets/files/StoragePaths.h"
#include "presets/library/PresetTree.h"
#include "tests/support/library/RecordingTreeListener.h"

namespace tarn::test {

// One user of the process-wide preset tree (as a plug-in instance is), with a
// recording listener; releases it when destroyed. Create it after the
// TempDataFolder it works in.
class TreeSession
{
public:
    TreeSession();
    ~TreeSession();
    TreeSession(const TreeSession&) = delete;
    TreeSession& operator=(const TreeSession&) = delete;

    PresetTree& tree() { return *treePointer; }
    PresetTree* operator->() { return treePointer; }

    // Every bank, sub-bank and preset name, indented, "All" excluded.
    std::string outline() const;

    StoragePaths paths;
    RecordingTreeListener listener;

private:
    PresetTree* treePointer;
};

} // namespace tarn::test
