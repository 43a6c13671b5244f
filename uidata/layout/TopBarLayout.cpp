/*
 * Lays out the top bar as constant rows: each has a control kind, a tag, a rectangle given as
 * left, top, right and bottom edges, bitmaps, a style, a tooltip and words. Rows are looked up by
 * tag. Bank, sub-bank and preset each pair a small menu with an edit box, both inside the span of
 * a background picture. The separator helper fills the gaps between groups.
 */
#include "uidata/layout/TopBarLayout.h"

#include "uidata/layout/PanelParameters.h"

namespace tarn {

using namespace panel;
using namespace topbar;

namespace {
constexpr TopBarControl Kick = TopBarControl::Kick;
constexpr TopBarControl OnOff = TopBarControl::OnOff;
constexpr TopBarControl Menu = TopBarControl::Menu;
constexpr TopBarControl Image = TopBarControl::Image;
constexpr TopBarControl Edit = TopBarControl::Edit;
constexpr TopBarControl Lamp = TopBarControl::Lamp;
constexpr int kNoText = 0x800;      // the menu draws no text of its own
constexpr int kCheckedMenu = 0xC01; // no text, check mark on the current entry, toggle on pick

// A separator is an Image row with tag 0, running from x to x + 4 over the bar's full 24-pixel
// height. separator(65), for example, fills 65–69 between Save As (right edge 63) and the bank
// picture (left edge 70).
constexpr TopBarRow separator(int x) { return {Image, 0, x, 0, x + 4, 24, kTopBarSeparator, 0, 0, nullptr, nullptr}; }
} // namespace

// The tags mix the top bar's own tags with parameter ids such as CANAL_MIDI, NBR_VOIES and
// MODE_ZONE. Because topBarRow returns the first match, equal tags, such as the 0 of every
// separator, resolve to the earliest row. The preset step picture (362–385) holds the previous and
// next kicks, stacked at y 3–12 and 12–20.
const TopBarRow kTopBarRows[kTopBarRowCount] = {
    // control, tag, left, top, right, bottom, bitmap(s), style, tooltip, words
    {Kick, kSaveTag, 1, 0, 32, 24, 129, 0, 0, "Save", "Save"},
    {Menu, kSaveAsTag, 32, 0, 63, 24, 130, 131, kNoText, "Save As", "Save As"},
    {Menu, kBankMenuTag, 74, 3, 81, 20, 165, 165, kCheckedMenu, nullptr, nullptr},
    {Image, kBankFieldPicture, 70, 0, 167, 24, 162, 0, 0, nullptr, nullptr},
    {Edit, kBankFieldTag, 81, 0, 163, 24, 0, 0, 0, "Bank", nullptr},
    {Menu, kSubBankMenuTag, 172, 3, 179, 20, 165, 165, kCheckedMenu, nullptr, nullptr},
    {Image, kSubBankFieldPicture, 168, 0, 265, 24, 162, 0, 0, nullptr, nullptr},
    {Edit, kSubBankFieldTag, 179, 0, 261, 24, 0, 0, 0, "Sub-Bank", nullptr},
    {Menu, kPresetMenuTag, 270, 3, 277, 20, 165, 165, kCheckedMenu, nullptr, nullptr},
    {Image, kPresetFieldPicture, 266, 0, 362, 24, 163, 0, 0, nullptr, nullptr},
    {Edit, kPresetFieldTag, 277, 0, 359, 24, 0, 0, 0, "Preset", nullptr},
    {Image, kPresetStepPicture, 362, 0, 385, 24, 169, 0, 0, nullptr, nullptr},
    {Kick, kPreviousTag, 366, 3, 381, 12, 147, 0, 0, "Preceding preset", nullptr},
    {Kick, kNextTag, 366, 12, 381, 20, 146, 0, 0, "Next preset", nullptr},
    {Menu, kExportTag, 390, 0, 421, 24, 140, 141, kNoText, "Export presets", "Export"},
    {Kick, kImportTag, 421, 0, 452, 24, 139, 0, 0, "Import presets", "Import"},
    {Image, kMidiLabelPicture, 460, 0, 481, 24, 166, 0, 0, nullptr, "MIDI"},
    {Menu, CANAL_MIDI, 481, 0, 512, 24, 158, 158, 0, "MIDI channel", nullptr},
    {Lamp, kMidiLampTag, 515, 0, 525, 24, 148, 0, 0, nullptr, nullptr},
    {Image, kPolyLabelPicture, 531, 0, 554, 24, 168, 0, 0, nullptr, "Poly"},
    {Menu, NBR_VOIES, 554, 0, 585, 24, 160, 160, 0, "Polyphony", nullptr},
    {Image, kModeLabelPicture, 588, 0, 619, 24, 167, 0, 0, nullptr, "Mode"},
    {Menu, MODE_ZONE, 619, 0, 665, 24, 159, 159, 0, "Mode", nullptr},
    {OnOff, TOGGLE_SOUND_MAP, 672, 0, 709, 24, 152, 0, 0, "Open Sound Map", "Map"},
    {OnOff, ON_MOTION_RECORDER, 715, 0, 752, 24, 153, 0, 0, "Enable Motion recorder", "Motion"},
    {OnOff, START_MOTION_RECORD, 751, 0, 771, 24, 154, 0, 0, "Start/Stop Motion record", nullptr},
    {OnOff, ON_FORMANT_FILTER, 777, 0, 814, 24, 155, 0, 0, "Formant filter", "Vocal"},
    {OnOff, TRAPPE_MODUL, 814, 0, 851, 24, 149, 0, 0, "Matrix", "Matrix"},
    {OnOff, ON_DELAI, 850, 0, 887, 24, 144, 0, 0, "Delay", "Delay"},
    {OnOff, ON_CHORUS, 887, 0, 924, 24, 145, 0, 0, "Chorus", "Chorus"},
    {OnOff, kLearnButtonTag, 927, 0, 961, 24, 99102, 0, 0, "Learn MIDI assignment", "Learn"},
    {Menu, kLearnMenuTag, 961, 0, 973, 24, 99100, 99101, kCheckedMenu, "MIDI assignment menu", nullptr},
    {Kick, kPanelTag, 976, 0, 1013, 24, 150, 151, 0, "Open/Close Panel", "Open|Close"},
    separator(65),
    separator(386),
    separator(453),
    separator(526),
    separator(667),
    separator(711),
    separator(772),
    separator(924),
    separator(972),
};

// Scans the rows in order and returns the first whose tag matches; topBarRow(kPanelTag), for
// example, gives the Open/Close row. The reference points into the constant table, so it stays
// valid for the program's life.
const TopBarRow& topBarRow(int tag)
{
    for (const TopBarRow& row : kTopBarRows)
        if (row.tag == tag)
            return row;
    // An unknown tag yields row 0, the Save kick, not a failure. Unless it asked for kSaveTag, a
    // caller must compare row.tag to tell the two cases apart.
    return kTopBarRows[0];
}

} // namespace tarn
