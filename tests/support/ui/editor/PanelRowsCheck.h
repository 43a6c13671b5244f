// Checks a panel built from layout rows against the rows: one child per
// row, in row order (the mouse's stacking order), each of the row's widget
// class, bound to the row's parameters, at the row's position with the size
// its picture entry gives, and assignable where MIDI learn may take it.
#pragma once

#include "uidata/layout/PanelControlRow.h"

class APanel;

namespace tarn::test {

void expectBuiltFromRows(APanel& panel, const PanelControlRow* rows, int count);

} // namespace tarn::test
