// Colours of the instrument: one set for everything under and around the
// controls (the same in every skin), and the skin-dependent frame, side
// panels, headers and accents.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarn::art {

struct Palette
{
    // The plate every control sits on; knob strips are drawn over exactly this.
    static inline const juce::Colour plate{0xff2c2e33};
    static inline const juce::Colour plateLight{0xff3a3d43};  // plate bevel, upper left
    static inline const juce::Colour plateShadow{0xff1a1b1e}; // plate bevel, lower right
    static inline const juce::Colour recess{0xff161719};      // between and around plates
    static inline const juce::Colour label{0xffd8d4ca};       // control names
    static inline const juce::Colour labelDim{0xffa9a59b};    // position marks, captions
    static inline const juce::Colour engrave{0xff1d1e22};     // divider grooves
    static inline const juce::Colour engraveLight{0xff44474e};

    static inline const juce::Colour knobFace{0xff26272b};
    static inline const juce::Colour knobRim{0xff0e0f11};
    static inline const juce::Colour knobHighlight{0xff55585f};
    static inline const juce::Colour pointer{0xfff2ead8};
    static inline const juce::Colour arcTrack{0xff17181b};
    static inline const juce::Colour arc{0xfff0a23a}; // value arcs, lit marks
    static inline const juce::Colour led{0xffffb03c};
    static inline const juce::Colour ledHot{0xffff5a2a};
    static inline const juce::Colour ledOff{0xff3b2c22};
    static inline const juce::Colour capTop{0xffc9c7c1}; // switch caps
    static inline const juce::Colour capBottom{0xff8c8a85};
    static inline const juce::Colour housing{0xff141517};

    static inline const juce::Colour lcd{0xff0c120e}; // choice windows
    static inline const juce::Colour lcdBezel{0xff08090a};
    static inline const juce::Colour paper{0xffdcd6c6}; // pads and curve screens
    static inline const juce::Colour paperGrid{0xffbdb5a2};
    static inline const juce::Colour paperAxis{0xff8f8775};
    static inline const juce::Colour ink{0xff2a2824};

    static inline const juce::Colour ivory{0xffece7da}; // white keys
    static inline const juce::Colour ivoryShade{0xffc9c3b4};
    static inline const juce::Colour ebony{0xff141416};
    static inline const juce::Colour keyBed{0xff121214};
    static inline const juce::Colour felt{0xff5a1c1c};

    static inline const juce::Colour bar{0xff1f2024}; // the top bar
    static inline const juce::Colour barText{0xffcbbca9};
    static inline const juce::Colour barLit{0xffffb84a};

    static inline const juce::Colour magenta{0xffff00ff};

    // The three motion tracks' colours, as their choices print them.
    static juce::Colour track(int k)
    {
        static const juce::Colour colours[4] = {
            juce::Colour(0xffff3b30), juce::Colour(0xff22c03a), juce::Colour(0xff5a90f9), juce::Colour(0xfff0f0f0)};
        return colours[k & 3];
    }
};

// What a skin changes: the frame and side panels, the section headers and the
// accent lines. Offsets 0, 100 and 200.
struct Skin
{
    int offset;
    const char* name;
    juce::Colour frame;      // side panels and surround
    juce::Colour frameLight; // grain or brushing highlight
    juce::Colour header;     // section header bands
    juce::Colour title;      // section titles on the header bands
    juce::Colour accent;     // trims, hinge, arrows
    int texture;             // 0 anodised metal, 1 brushed metal, 2 leather

    static const Skin& forOffset(int offset);
};

} // namespace tarn::art
