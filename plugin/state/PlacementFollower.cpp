/*
 * Registers with the tree for its lifetime and, on every change notification, refinds the
 * placement's position from its three keys.
 */
#include "plugin/state/PlacementFollower.h"

#include "plugin/library/position/PresetPlacement.h"
#include "presets/library/PresetTree.h"

PlacementFollower::PlacementFollower(tarn::PresetTree& t, tarn::PresetPlacement& a) : tree(t), at(a)
{
    tree.addListener(this);
}

PlacementFollower::~PlacementFollower() { tree.removeListener(this); }

void PlacementFollower::refind() { at.position.refind(tree, at.bankKey, at.subBankKey, at.presetKey); }
