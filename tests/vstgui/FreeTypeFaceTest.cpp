// The layer's own FreeType faces draw text exactly as JUCE's FreeType
// typefaces made from the same files do: same shapes, advances, ascent and
// kerning, pixel for pixel, at the sizes the editor uses.
#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include "platform/vstgui/fonts/FontFaces.h"
#include "platform/vstgui/fonts/FreeTypeFace.h"
#include "tests/support/soundmap/ImageProbe.h"

using tarn::test::ImageProbe;
using VSTGUI::FontFaces;
using VSTGUI::FreeTypeFace;

namespace {

// Draws the text in black on a white 420 by 40 software image, left-aligned and vertically centred
// in the box inset to (4, 2, 412, 36). Both faces are drawn through this one call, so any pixel
// that differs between the two images comes from the face alone.
juce::Image drawn(const juce::Typeface::Ptr& face, float height, const juce::String& text)
{
    juce::Image image(juce::Image::RGB, 420, 40, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    g.fillAll(juce::Colours::white);
    g.setColour(juce::Colours::black);
    juce::Font font(face);
    font.setHeight(height);
    g.setFont(font);
    // The last argument turns off ellipses, so a string too wide for the box is clipped the same
    // way for both faces instead of being shortened differently.
    g.drawText(text, juce::Rectangle<int>(4, 2, 412, 36), juce::Justification::centredLeft, false);
    return image;
}

} // namespace

TEST(FreeTypeFace, DrawsTextAsJucesOwnFaceFromTheSameFileDoes)
{
    for (const char* file : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"})
    {
        // The folder constant is joined straight to the file name, so it has to end with a path
        // separator.
        const juce::File path(juce::String(FontFaces::kFolder) + file);
        // GTEST_SKIP ends the whole test. If the regular face is present but the bold one is
        // missing, the regular checks have already run and the bold ones are skipped rather than
        // failed.
        if (!path.existsAsFile())
            GTEST_SKIP() << file << " is not installed";
        juce::MemoryBlock data;
        ASSERT_TRUE(path.loadFileAsData(data));
        // JUCE's reference face is built from the file's bytes in memory, while ours is loaded
        // from the path, so both start from identical data.
        const juce::Typeface::Ptr juces = juce::Typeface::createSystemTypefaceFor(data.getData(), data.getSize());
        const juce::Typeface::Ptr ours = FreeTypeFace::load(path);
        ASSERT_NE(ours, nullptr) << file;
        EXPECT_EQ(ours->getName(), juces->getName());
        EXPECT_EQ(ours->getStyle(), juces->getStyle());
        EXPECT_FLOAT_EQ(ours->getAscent(), juces->getAscent());
        // Kerning pairs (AV, To, Wa, Yo), curves, digits, punctuation, the
        // modified mark and accented letters.
        for (const juce::String& text :
             {juce::String("AVATAR To Wa Yo LT 0123456789 * Amber_Drift"),
              juce::String("Cut Off, Res. (%) [Env] -12.5 dB Matrix/Delay?"),
              juce::String::fromUTF8("D\xc3\xa9j\xc3\xa0 \xc3\x89t\xc3\xa9 Gr\xc3\xbc\xc3\x9f")})
            for (const float height : {9.0f, 11.0f, 14.0f, 22.0f})
            {
                // Widths are compared before pixels, so an advance or kerning mismatch is reported
                // on its own even when the glyph shapes also differ.
                EXPECT_FLOAT_EQ(juce::Font(ours).withHeight(height).getStringWidthFloat(text),
                                juce::Font(juces).withHeight(height).getStringWidthFloat(text))
                    << file << " " << height << " " << text;
                // Zero differing pixels means exact equality, with no tolerance for antialiasing.
                EXPECT_EQ(ImageProbe::countDiffering(drawn(ours, height, text), drawn(juces, height, text)), 0)
                    << file << " " << height << " " << text;
            }
    }
}

TEST(FreeTypeFace, AFileThatIsNoFontGivesNoFace)
{
    juce::TemporaryFile notAFont;
    ASSERT_TRUE(notAFont.getFile().replaceWithText("not a font"));
    // A file that exists but holds plain text must give no face, just as a path that does not
    // exist does.
    EXPECT_EQ(FreeTypeFace::load(notAFont.getFile()), nullptr);
    EXPECT_EQ(FreeTypeFace::load(juce::File("/nonexistent/font.ttf")), nullptr);
}
