// Keeps a working placement on its entries while the library changes: after
// every change of the lists the position follows the placement's keys
// (PresetPosition::refind), as the preset interface's current one follows
// its own. A save or rename holds one while it edits the library.
// Threads: the thread that edits the library.
#pragma once

#include "presets/library/PresetTreeListener.h"

namespace tarn {
class PresetTree;
struct PresetPlacement;
} // namespace tarn

class PlacementFollower : public tarn::PresetTreeListener
{
public:
    PlacementFollower(tarn::PresetTree& tree, tarn::PresetPlacement& at);
    ~PlacementFollower() override;
    PlacementFollower(const PlacementFollower&) = delete;
    PlacementFollower& operator=(const PlacementFollower&) = delete;

    void banksChanged() override { refind(); }
    void subBanksChanged() override { refind(); }
    void presetsChanged() override { refind(); }

private:
    void refind();

    tarn::PresetTree& tree;
    tarn::PresetPlacement& at;
};
