/*
 * Maps CTxtFace bits to one of four DejaVu Sans files and loads each through FreeTypeFace on first
 * request, guarded by a once_flag for each index. The index is bold + 2 * italic and selects both
 * the file and the cached face. font wraps a face in a JUCE font of the given height, adding
 * underline from the style. prepareGlyphs draws into a throwaway image so that glyphs load before
 * they are first shown.
 */
#include "platform/vstgui/fonts/FontFaces.h"

#include <array>
#include <mutex>

#include "platform/vstgui/fonts/FreeTypeFace.h"

namespace VSTGUI {

namespace {

// Indexed by (bold ? 1 : 0) + (italic ? 2 : 0).
constexpr std::array<const char*, 4> kFiles = {
    "DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf", "DejaVuSans-BoldOblique.ttf"};

struct Faces
{
    // An entry stays null when its file could not be loaded.
    std::array<juce::Typeface::Ptr, 4> faces;
    std::array<std::once_flag, 4> loaded;
};

juce::Typeface::Ptr load(const char* file)
{
    return FreeTypeFace::load(juce::File(juce::String(FontFaces::kFolder) + file));
}

// Each face is read the first time it is asked for: a face no text uses
// costs nothing.
juce::Typeface::Ptr faceAt(size_t index)
{
    static Faces faces;
    // call_once makes concurrent first requests for one index wait for a single load. The fallback
    // asks for index 0 or 1, whose flags are different, so it never re-enters the same flag.
    std::call_once(faces.loaded[index], [index] {
        faces.faces[index] = load(kFiles[index]);
        // Without the slanted files the upright ones serve.
        if (faces.faces[index] == nullptr && index >= 2)
            faces.faces[index] = faceAt(index - 2);
    });
    return faces.faces[index];
}

} // namespace

juce::Typeface::Ptr FontFaces::face(int32_t style)
{
    // Other bits, such as underline, do not choose a face.
    const size_t index = ((style & kBoldFace) != 0 ? 1u : 0u) + ((style & kItalicFace) != 0 ? 2u : 0u);
    return faceAt(index);
}

juce::Font FontFaces::font(CCoord height, int32_t style)
{
    juce::Typeface::Ptr typeface = face(style);
    if (typeface == nullptr)
        return {};
    juce::Font result(typeface);
    result.setHeight(static_cast<float>(height));
    // Underline is drawn by JUCE rather than taken from a separate file.
    result.setUnderline((style & kUnderlineFace) != 0);
    return result;
}

bool FontFaces::available() { return face(kNormalFace) != nullptr; }

void FontFaces::prepareGlyphs(CFontRef font, const char* text)
{
    if (font == nullptr || text == nullptr || !available())
        return;
    const juce::Font drawn = FontFaces::font(font->getSize(), font->getStyle());
    // The image is two pixels taller than the font, and the baseline sits two pixels up from its
    // bottom. What lands in it is never looked at.
    const int size = juce::jmax(1, juce::roundToInt(drawn.getHeight()) + 2);
    juce::Image scratch(juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
    juce::Graphics g(scratch);
    g.setFont(drawn);
    g.drawSingleLineText(juce::String::fromUTF8(text), 0, size - 2);
}

} // namespace VSTGUI
