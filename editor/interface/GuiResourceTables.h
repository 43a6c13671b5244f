// The editor's process-wide appearance descriptors: the knob, switch and
// slider pictures and the choice lists every panel asks for by a small index.
// Each table is built whole from its rows (KnobImageRows, SwitchImageRows,
// SliderImageRows, ChoiceListRows) on its first lookup and lives until
// freeGuiResourceTables; the bitmaps belong to the bitmap cache, which must
// therefore outlive the tables.
//
// A lookup outside its table answers null (asserted in debug builds). A
// picture missing from the library gives the cache's empty 0 x 0 bitmap, so
// a descriptor never holds null where the rows name a strip.
//
// Threads: the UI thread only; the editors of all instances share the tables.
#pragma once

#include "widgets/appearance/ChoiceItemList.h"
#include "widgets/appearance/KnobImage.h"
#include "widgets/appearance/SliderImage.h"
#include "widgets/appearance/SwitchImage.h"

SliderImage* getSliderImage(int index);
KnobImage* getKnobImage(int index);
SwitchImage* getSwitchImage(int index);
ChoiceItemList* getChoiceItemList(int index);

// Deletes every descriptor of the four tables (the bitmaps stay cached); the
// next lookup builds its table again. Called when the last GUI interface of
// the process goes, after every widget that pointed into the tables.
void freeGuiResourceTables();
// Whether the tables exist (built by a lookup since start or the last free).
bool guiResourceTablesExist();
