// The text display: its size and background from the style, the text cut
// to 255 characters, and its colour and alignment.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/soundmap/ImageProbe.h"
#include "tests/support/ui/vstgui/SolidStrip.h"
#include "tests/support/ui/widgets/WidgetScene.h"
#include "widgets/appearance/ADisplayStyle.h"
#include "widgets/controls/ADisplay.h"

using tarn::test::ImageProbe;
using tarn::test::PixelBox;
using tarn::test::SolidStrip;
using tarn::test::WidgetScene;

namespace {

// Yellow; the paint test looks for it as 0xffff00.
constexpr VSTGUI::CColor kText = VSTGUI::MakeCColor(255, 255, 0);

} // namespace

TEST(Display, TextsAreCutTo255Characters)
{
    ADisplayStyle style(nullptr, 120, 16, 11, kText, VSTGUI::kLeftText, VSTGUI::kNormalFace);
    // 300 characters: 200 'a' followed by 100 'b'. The cut keeps all the 'a's and the first 55
    // 'b's.
    const std::string longText = std::string(200, 'a') + std::string(100, 'b');
    ADisplay display(&style, longText.c_str(), false);
    EXPECT_EQ(display.getText(), longText.substr(0, 255));
    display.setText(std::string(255, 'c').c_str());
    EXPECT_EQ(display.getText().size(), 255u);
    // A null text gives an empty string. The size always comes from the style (120 by 16),
    // whatever the text.
    display.setText(nullptr);
    EXPECT_EQ(display.getText(), "");
    EXPECT_EQ(display.getWidth(), 120);
    EXPECT_EQ(display.getHeight(), 16);
}

TEST(Display, OverItsPictureOrThePanelInTheStylesColourAndAlignment)
{
    SolidStrip picture(120, 16, {0x101010});
    struct Case
    {
        VSTGUI::CBitmap* background;
        int alignment;
        uint32_t ground;
    };
    // The first case draws over a picture strip of 0x101010. The other two have no picture and
    // must show the scene background. The box covers 30 to 150 by 40 to 56 in the scene.
    for (const Case& c : {Case{picture.get(), VSTGUI::kLeftText, 0x101010},
                          Case{nullptr, VSTGUI::kRightText, WidgetScene::kBackground},
                          Case{nullptr, VSTGUI::kCenterText, WidgetScene::kBackground}})
    {
        WidgetScene scene;
        ADisplayStyle style(c.background, 120, 16, 11, kText, c.alignment, VSTGUI::kBoldFace);
        ADisplay display(&style, "Init", true);
        scene.add(&display, 30, 40);
        const juce::Image& image = scene.paint();
        const PixelBox box{30, 40, 150, 56};
        EXPECT_EQ(ImageProbe::rgbAt(image, 30, 40), c.ground);
        const PixelBox ink = ImageProbe::inkBounds(image, box, c.ground);
        ASSERT_FALSE(ink.empty());
        EXPECT_GT(ImageProbe::count(image, box, 0xffff00), 0) << "drawn in the style's colour";
        // Left-aligned ink starts within 6 pixels of the left edge (30), right-aligned ink ends
        // within 6 pixels of the right edge (150), and centred ink is centred on x 90 within 2
        // pixels.
        if (c.alignment == VSTGUI::kLeftText)
        {
            EXPECT_LT(ink.x0, 36);
        }
        else if (c.alignment == VSTGUI::kRightText)
        {
            EXPECT_GT(ink.x1, 144);
        }
        else
        {
            EXPECT_NEAR((ink.x0 + ink.x1) / 2.0, 90.0, 2.0);
        }
    }
}

TEST(Display, ChangesMarkTheDisplayAndAHiddenOneDrawsNothing)
{
    WidgetScene scene;
    ADisplayStyle style(nullptr, 60, 16, 11, kText, VSTGUI::kLeftText, VSTGUI::kNormalFace);
    // A copy is a separate object, so setStyle really changes the pointer, and that change marks
    // the display.
    ADisplayStyle other(style);
    ADisplay display(&style, "", false);
    scene.add(&display, 10, 10);
    display.setUpToDate(true);
    display.setText("Lead");
    EXPECT_FALSE(display.isUpToDate());
    display.setUpToDate(true);
    display.setStyle(&other);
    EXPECT_FALSE(display.isUpToDate());
    EXPECT_EQ(display.getStyle(), &other);
    display.setVisible(false);
    // The display's 60 by 16 area is painted black first. After drawing the hidden display, every
    // pixel in the area must still be black.
    scene.context.setFillColor(VSTGUI::kBlackCColor);
    scene.context.fillRect(VSTGUI::CRect(10, 10, 69, 25));
    display.draw(&scene.context, 10, 10);
    EXPECT_EQ(ImageProbe::count(scene.context.getImage(), {10, 10, 70, 26}, 0x000000), 60 * 16);
}
