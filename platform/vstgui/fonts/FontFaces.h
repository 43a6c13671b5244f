// The DejaVu Sans faces every text of the layer is drawn with, each read once
// from its file (the fonts-dejavu-core package) when first asked for, never
// looked up through JUCE's default fonts, which would start JUCE's desktop
// and with it a display connection. They are FreeTypeFaces, not JUCE's own,
// whose first use would read every font file on the machine. A face whose
// file is missing is null: texts in it are not drawn and measure 0.
// Threads: any (each face is loaded once, locked).
#pragma once

#include <juce_graphics/juce_graphics.h>

#include "platform/vstgui/fonts/CFontDesc.h"

namespace VSTGUI {

class FontFaces
{
public:
    static constexpr const char* kFolder = "/usr/share/fonts/truetype/dejavu/";

    // The face for CTxtFace bits (bold and italic are honoured).
    static juce::Typeface::Ptr face(int32_t style);
    // A JUCE font of `height` pixels in that face; a default-constructed font
    // when the face is missing.
    static juce::Font font(CCoord height, int32_t style);
    static bool available();
    // Draws `text` in `font` where nobody sees it, so that its glyphs are
    // read from the face and rendered now rather than at the text's first
    // showing, which may come in an idle that should stay short.
    static void prepareGlyphs(CFontRef font, const char* text);
};

} // namespace VSTGUI
