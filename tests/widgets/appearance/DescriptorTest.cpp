// The appearance descriptors: sizes taken from strips, frame offsets, the
// disabled frame, the colour keys they set on the shared bitmaps, and the
// three forms of the choice list.
#include <gtest/gtest.h>

#include <type_traits>

#include "platform/vstgui/bitmaps/CBitmap.h"
#include "tests/support/soundmap/ImageProbe.h"
#include "tests/support/ui/vstgui/StripPicture.h"
#include "widgets/appearance/ADisplayStyle.h"
#include "widgets/appearance/ButtonImage.h"
#include "widgets/appearance/ChoiceItemList.h"
#include "widgets/appearance/KnobImage.h"
#include "widgets/appearance/SliderImage.h"
#include "widgets/appearance/StripImage.h"
#include "widgets/appearance/SwitchImage.h"

using tarn::test::BitmapRef;
using tarn::test::ImageProbe;
using VSTGUI::CBitmap;

namespace {

// A uniformly filled bitmap of the given size, held by a BitmapRef so that one test can share it
// between several descriptors.
BitmapRef picture(int width, int height) { return BitmapRef(new CBitmap(ImageProbe::filled(width, height, 0x808080))); }

TEST(KnobImageDescriptor, DefaultsAndTheCentreAtHalfTheFrame)
{
    BitmapRef strip = picture(45, 41 * 64);
    BitmapRef overlay = picture(45, 41 * 64);
    // The centre is half the frame, truncated: 45/2 = 22 and 41/2 = 20. The strip holds 64 frames
    // of height 41.
    KnobImage knob(strip.get(), 45, 41, 64, false, overlay.get());
    EXPECT_EQ(knob.centreX, 22);
    EXPECT_EQ(knob.centreY, 20);
    EXPECT_FLOAT_EQ(knob.startAngle, 0.52333331f);
    EXPECT_FLOAT_EQ(knob.endAngle, 5.7566667f);
    EXPECT_FLOAT_EQ(knob.defaultValue, 0.5f);
    EXPECT_TRUE(knob.circular);
    EXPECT_FALSE(knob.stepped || knob.reversed || knob.clickSteps || knob.glideBack);
    EXPECT_EQ(knob.doubleClickTime, 0);
    // With the fifth argument false the strip keeps no key colour, but the overlay is keyed
    // magenta either way.
    EXPECT_FALSE(strip->hasTransparentColor()) << "an opaque knob's strip is not keyed";
    EXPECT_EQ(overlay->getTransparentColor(), VSTGUI::kMagentaCColor);

    // Passing true keys the same shared bitmap, so the earlier descriptor's strip now carries
    // magenta too. A frame count of 0 is stored as 1.
    KnobImage keyed(strip.get(), 45, 41, 0, true, nullptr);
    EXPECT_EQ(strip->getTransparentColor(), VSTGUI::kMagentaCColor) << "set on the shared bitmap";
    EXPECT_EQ(keyed.frameCount, 1) << "a count below 1 counts as 1";
}

TEST(ButtonImageDescriptor, SizesFromTheStripAndFrameOffsets)
{
    BitmapRef strip = picture(40, 60);
    // Widths and heights of -1 are taken from the strip: width 40, and a frame height of half the
    // strip's 60.
    ButtonImage button(strip.get(), -1, -1, nullptr, nullptr);
    EXPECT_EQ(button.width, 40);
    EXPECT_EQ(button.frameHeight, 30);
    // With the first argument 1, each step of the second argument moves one frame height: -1 gives
    // 30, 0 gives 60, 1 gives 90.
    EXPECT_EQ(button.frameOffset(1, -1), 30);
    EXPECT_EQ(button.frameOffset(1, 0), 60);
    EXPECT_EQ(button.frameOffset(1, 1), 90);
    EXPECT_EQ(strip->getTransparentColor(), VSTGUI::kMagentaCColor);

    // Without a strip, both derived sizes are 0. Sizes that are given explicitly take precedence
    // over the strip.
    ButtonImage empty(nullptr, -1, -1, nullptr, nullptr);
    EXPECT_EQ(empty.width, 0);
    EXPECT_EQ(empty.frameHeight, 0);
    ButtonImage given(strip.get(), 25, 12, nullptr, nullptr);
    EXPECT_EQ(given.width, 25);
}

TEST(SwitchImageDescriptor, ADisabledFrameWhenTheStripIsTallerThanItsPositions)
{
    struct Case
    {
        int stripHeight;
        int frames;
        bool disabledFrame;
    };
    // A disabled frame exists when the strip is taller than frameCount × 20. For example, 80 > 60,
    // but 60 is not. Counts 0 and -2 become 1, so 40 > 20 while 20 is not.
    for (const Case& c : {Case{80, 3, true}, Case{60, 3, false}, Case{40, 0, true}, Case{20, -2, false}})
    {
        BitmapRef strip = picture(20, c.stripHeight);
        SwitchImage image(strip.get(), 20, 20, c.frames, false, nullptr);
        EXPECT_EQ(image.hasDisabledFrame, c.disabledFrame) << c.stripHeight << " " << c.frames;
        EXPECT_GE(image.frameCount, 1);
        EXPECT_EQ(strip->getTransparentColor(), VSTGUI::kMagentaCColor) << "a switch strip is always keyed";
    }
    // With no strip there is no disabled frame. The fifth argument true selects kModeStep.
    SwitchImage noStrip(nullptr, 20, 20, 2, true, nullptr);
    EXPECT_FALSE(noStrip.hasDisabledFrame);
    EXPECT_EQ(noStrip.mode, SwitchImage::kModeStep);
}

TEST(OtherDescriptors, SliderStripAndDisplayRecords)
{
    BitmapRef handle = picture(20, 10);
    // Only the handle bitmap is given, and it is keyed magenta. The ninth and tenth arguments are
    // the travel (90) and the step count (5).
    SliderImage slider(nullptr, handle.get(), 20, 100, 20, 10, 0, 0, 90, 5, nullptr);
    EXPECT_EQ(handle->getTransparentColor(), VSTGUI::kMagentaCColor);
    EXPECT_EQ(slider.steps, 5);
    EXPECT_FALSE(slider.horizontal);
    EXPECT_EQ(slider.backgroundX, 0);

    BitmapRef strip = picture(10, 10);
    StripImage plain(strip.get(), 10, 10, true);
    // A StripImage built with true is keyed green, not magenta. extra defaults to 0 when omitted.
    EXPECT_EQ(strip->getTransparentColor(), VSTGUI::kGreenCColor);
    EXPECT_EQ(plain.extra, 0);
    EXPECT_EQ(plain.spare, 0);
    StripImage withExtra(strip.get(), 10, 10, false, 7);
    EXPECT_EQ(withExtra.extra, 7);

    ADisplayStyle style(nullptr, 100, 16, 11, VSTGUI::kWhiteCColor, VSTGUI::kRightText, VSTGUI::kNormalFace);
    // ADisplayStyle is a copyable value record, so changing the copy's width leaves the original
    // at 100.
    ADisplayStyle copy = style;
    copy.width = 50;
    EXPECT_EQ(style.width, 100);
    EXPECT_EQ(copy.alignment, VSTGUI::kRightText);
    EXPECT_EQ(copy.textColour, VSTGUI::kWhiteCColor);
}

// In the list form, items are appended with explicit values. A negative value stands for the
// item's own index. indexOfValue returns the first match, and setLabel changes nothing.
TEST(ChoiceLists, TheListForm)
{
    ChoiceItemList list(VSTGUI::kNormalFontSmall, 0, -1, VSTGUI::kWhiteCColor, VSTGUI::kBlackCColor, nullptr);
    list.addItem("Off", 12);
    list.addItem("LFO", 4);
    list.addItem("Env", 4);
    list.addItem("Next", -1);
    EXPECT_FALSE(list.isNumbered());
    EXPECT_EQ(list.getCount(), 4);
    EXPECT_EQ(list.getValue(3), 3) << "a negative value stands for the index";
    EXPECT_STREQ(list.getLabel(1), "LFO");
    EXPECT_EQ(list.indexOfValue(4), 1) << "the first item of the value";
    EXPECT_EQ(list.indexOfValue(99), -1);
    // Indices outside 0..count-1 give an empty label, never null, and a value of -1.
    EXPECT_STREQ(list.getLabel(4), "");
    EXPECT_STREQ(list.getLabel(-1), "");
    EXPECT_EQ(list.getValue(4), -1);
    list.setLabel(0, "ignored");
    EXPECT_STREQ(list.getLabel(0), "Off");
}

TEST(ChoiceLists, TheNumberedForms)
{
    // The numbered form starts with three empty labels. setLabel truncates to 63 characters,
    // indexOfValue returns its argument unchanged, and addItem is ignored.
    ChoiceItemList blank(3, VSTGUI::kNormalFontSmall, 11, 0, VSTGUI::kWhiteCColor, VSTGUI::kBlackCColor, nullptr);
    EXPECT_TRUE(blank.isNumbered());
    EXPECT_EQ(blank.getCount(), 3);
    EXPECT_STREQ(blank.getLabel(2), "");
    blank.setLabel(2, std::string(100, 'x').c_str());
    EXPECT_EQ(std::string(blank.getLabel(2)).size(), 63u);
    EXPECT_EQ(blank.getValue(1), 1);
    EXPECT_EQ(blank.indexOfValue(5), 5) << "the value itself, even past the items";
    blank.addItem("ignored", 0);
    EXPECT_EQ(blank.getCount(), 3);

    // Labels given up front. A value past the last item answers -1.
    ChoiceItemList given(
        {"1/4", "1/8", "1/16"}, VSTGUI::kNormalFontSmall, 11, 0, VSTGUI::kWhiteCColor, VSTGUI::kBlackCColor, nullptr);
    EXPECT_STREQ(given.getLabel(1), "1/8");
    EXPECT_EQ(given.getValue(7), -1);
    EXPECT_EQ(given.getFontSize(), 11);
    // A choice list cannot be copied, so its labels are never shared between two lists.
    static_assert(!std::is_copy_constructible_v<ChoiceItemList>, "a choice list owns its labels");
}

} // namespace
