// A typeface read from a font file with FreeType, glyph by glyph as it is
// first drawn, shaped as JUCE's own FreeType typefaces shape them. Made
// without JUCE's list of the system's fonts, which JUCE fills, reading every
// font file on the machine, before it makes its first typeface: tens of
// milliseconds here, more where many fonts are installed.
// Kerning is read for the pairs whose second character is below
// kKerningLimit (Latin, Greek and Cyrillic), not for all the face's
// thousands of characters at each new glyph.
// Threads: as JUCE's typefaces (glyphs load on first use, unlocked).
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>

namespace VSTGUI {

class FreeTypeFace : public juce::CustomTypeface
{
public:
    static constexpr juce::juce_wchar kKerningLimit = 0x530;

    // The face in `file`; null when it cannot be read as a scalable face.
    static juce::Typeface::Ptr load(const juce::File& file);

    ~FreeTypeFace() override;
    FreeTypeFace(const FreeTypeFace&) = delete;
    FreeTypeFace& operator=(const FreeTypeFace&) = delete;

    bool loadGlyphIfPossible(juce::juce_wchar character) override;

private:
    struct FreeType;
    explicit FreeTypeFace(std::unique_ptr<FreeType> freeType);

    std::unique_ptr<FreeType> freeType;
};

} // namespace VSTGUI
