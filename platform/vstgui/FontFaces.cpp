/*
 * Loads four DejaVu Sans font files from FontFaces::kFolder once, on first use, and hands out JUCE
 * typefaces and fonts by VSTGUI style bits. faces() fills a shared table under std::call_once,
 * face() turns the bold and italic bits into an index into it, and font() builds a sized,
 * optionally underlined font on that typeface.
 */
#include "platform/vstgui/FontFaces.h"

#include <array>
#include <mutex>

namespace VSTGUI {

namespace {

// Indexed by (bold ? 1 : 0) + (italic ? 2 : 0).
constexpr std::array<const char*, 4> kFiles = {
    "DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf", "DejaVuSans-BoldOblique.ttf"};

struct Faces
{
    std::array<juce::Typeface::Ptr, 4> faces;
};

juce::Typeface::Ptr load(const char* file)
{
    juce::MemoryBlock data;
    // A file that can't be read, or reads as empty, leaves its slot null.
    if (!juce::File(juce::String(FontFaces::kFolder) + file).loadFileAsData(data) || data.getSize() == 0)
        return nullptr;
    return juce::Typeface::createSystemTypefaceFor(data.getData(), data.getSize());
}

const Faces& faces()
{
    static Faces loaded;
    static std::once_flag once;
    std::call_once(once, [] {
        for (size_t i = 0; i < kFiles.size(); ++i)
            loaded.faces[i] = load(kFiles[i]);
        // Without the slanted files the upright ones serve.
        for (size_t i = 2; i < kFiles.size(); ++i)
            if (loaded.faces[i] == nullptr)
                loaded.faces[i] = loaded.faces[i - 2];
    });
    return loaded;
}

} // namespace

juce::Typeface::Ptr FontFaces::face(int32_t style)
{
    // Bold with italic gives 1 + 2 = 3, the bold oblique file; underline and other bits don't
    // change the index.
    const size_t index = ((style & kBoldFace) != 0 ? 1u : 0u) + ((style & kItalicFace) != 0 ? 2u : 0u);
    return faces().faces[index];
}

juce::Font FontFaces::font(CCoord height, int32_t style)
{
    juce::Typeface::Ptr typeface = face(style);
    // Even after the upright fallback a slot may be null; the caller then gets a
    // default-constructed font.
    if (typeface == nullptr)
        return {};
    juce::Font result(typeface);
    result.setHeight(static_cast<float>(height));
    result.setUnderline((style & kUnderlineFace) != 0);
    return result;
}

bool FontFaces::available() { return face(kNormalFace) != nullptr; }

} // namespace VSTGUI
