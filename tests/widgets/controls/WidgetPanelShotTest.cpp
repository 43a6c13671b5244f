// A test panel holding one of each toolkit control with the editor's own
// pictures, each labelled, painted headless and saved as a screenshot for
// review. The probes only check that every control put something on the
// panel where it stands.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/soundmap/ImageProbe.h"
#include "tests/support/soundmap/TestOutput.h"
#include "tests/support/ui/vstgui/StripPicture.h"
#include "tests/support/ui/widgets/FrozenClock.h"
#include "tests/support/ui/widgets/WidgetScene.h"
#include "widgets/appearance/ADisplayStyle.h"
#include "widgets/appearance/ButtonImage.h"
#include "widgets/appearance/ChoiceItemList.h"
#include "widgets/appearance/KnobImage.h"
#include "widgets/appearance/SliderImage.h"
#include "widgets/appearance/SwitchImage.h"
#include "widgets/controls/AButton.h"
#include "widgets/controls/AButtonGroup.h"
#include "widgets/controls/AChoice.h"
#include "widgets/controls/ACloseButton.h"
#include "widgets/controls/ADisplay.h"
#include "widgets/controls/AHitZone.h"
#include "widgets/controls/AKickButton.h"
#include "widgets/controls/ALamp.h"
#include "widgets/controls/ASwitch.h"
#include "widgets/knobs/AControlPopup.h"
#include "widgets/knobs/ADoubleKnob.h"
#include "widgets/knobs/AKnob.h"
#include "widgets/knobs/ASlider.h"
#include "widgets/popups/ANamePopup.h"
#include "widgets/popups/AOscFreqPopup.h"

using tarn::test::BitmapRef;
using tarn::test::ImageProbe;
using tarn::test::RecordingInstrument;
using tarn::test::WidgetScene;

namespace {

// Builds one panel holding one of each toolkit control, paints it headless, draws three popups
// onto the same drawing context, saves the picture and then checks that each owned control left
// non-plate pixels inside its own bounds. The TestPanel constructor makes every picture through
// helpers that keep the loaded bitmaps in one vector, hands each control to own() so the panel
// keeps it alive, and lays it out with place(), which also adds a name label below it. Controls
// are read back from the widgets vector by the test, so only owned controls are probed; the labels
// and popups are not.
constexpr int kPanelWidth = 860;
constexpr int kPanelHeight = 360;
// The plate fills the scene and is also the colour the ink probe ignores, so a control passes as
// soon as any pixel in its box differs from it.
constexpr uint32_t kPlate = 0x2c2c30;
constexpr VSTGUI::CColor kLabelColour = VSTGUI::MakeCColor(220, 200, 150);

// Parameters the panel's controls show.
enum Parameter
{
    // Implicit numbering gives kRange 11, kKick 12 and kWave 13; kCoarse, kFine and kLevel follow
    // kCutoff as 31, 32 and 33.
    kToggle = 10,
    kRange,
    kKick,
    kWave,
    kFirstSelector = 20,
    kCutoff = 30,
    kCoarse,
    kFine,
    kLevel
};

// The editor's pictures (resource ids of the generated artwork).
constexpr int kToggleStrip = 2003; // 38 x 18, 2 frames
constexpr int kRangeStrip = 3068;  // 14 x 41, 3 frames picked by height
constexpr int kKickStrip = 2005;   // 21 x 33, 2 frames
constexpr int kLampStrip = 3025;   // 28 x 29, 2 frames
constexpr int kButtonStrip = 4501; // 20 x 20 per frame
constexpr int kDisabledButton = 4514;
constexpr int kDisabledButtonStrip = 4513;
constexpr int kSelectorStrips[] = {4502, 4503, 4504};
constexpr int kKnobStrip = 2001;       // 44 x 39, 64 frames
constexpr int kDoubleKnobStrip = 2010; // 51 x 45, 64 frames
constexpr int kSliderBack = 99001;     // 22 x 61 (the MIDI-learn window's range sliders)
constexpr int kSliderHandle = 99000;   // 16 x 8

// The panel: the controls of this toolkit on a plain plate, each with its
// name below it.
struct TestPanel
{
    TestPanel()
        : scene(kPanelWidth, kPanelHeight, 31, kPlate),
          labelStyle(nullptr, 96, 14, 11, kLabelColour, VSTGUI::kCenterText, VSTGUI::kNormalFace),
          displayStyle(nullptr, 110, 18, 12, VSTGUI::MakeCColor(255, 190, 80), VSTGUI::kCenterText, VSTGUI::kBoldFace),
          waves(VSTGUI::kNormalFont, 12, VSTGUI::kBoldFace, VSTGUI::MakeCColor(240, 240, 240),
                VSTGUI::MakeCColor(120, 120, 120), nullptr)
    {
        // Four items with values 0 to 3; kWave is set to 2.0f below, one of these values.
        waves.addItem("-GWaves", 0);
        waves.addItem("Saw", 1);
        waves.addItem("Square", 2);
        waves.addItem("Noise", 3);
        RecordingInstrument& instrument = scene.instrument;
        // Starting parameter values the controls read when they are built and painted; the
        // toggle's 0.75f and the range switch's 0.5f sit inside the 0 to 1 span.
        instrument.values = {{kToggle, 0.75f},
                             {kRange, 0.5f},
                             {kKick, 0.0f},
                             {kWave, 2.0f},
                             {kCutoff, 0.7f},
                             {kCoarse, 0.25f},
                             {kFine, 0.5f},
                             {kLevel, 0.5f}};
        // Only kToggle gets a name and display text, because the value popup drawn in the test is
        // built for kToggle; the display texts are replaced before the tuning popup is drawn.
        instrument.ids = {{kToggle, "Osc 1 sync"}};
        instrument.displays = {{kToggle, "On"}};

        // Three strips step through their frames, while the range switch picks its frame by
        // height; the frame counts match the strip sizes listed above.
        toggleImage = switchImage(kToggleStrip, 38, 18, 2, SwitchImage::kModeStep);
        rangeImage = switchImage(kRangeStrip, 14, 41, 3, SwitchImage::kModeHeight);
        kickImage = switchImage(kKickStrip, 21, 33, 2, SwitchImage::kModeStep);
        lampImage = switchImage(kLampStrip, 28, 29, 2, SwitchImage::kModeStep);

        // Row 1 has a column every 100 pixels from x = 30 to 630, each control centred in a 60 by
        // 44 band at the row's top.
        place(own(std::make_unique<ASwitch>(toggleImage.get(), &instrument, kToggle, true)), 30, "ASwitch");
        place(own(std::make_unique<ASwitch>(rangeImage.get(), &instrument, kRange, true)), 130, "ASwitch by height");
        place(own(std::make_unique<AKickButton>(kickImage.get(), &instrument, kKick)), 230, "AKickButton");
        // One lamp image serves both lamps; only this one is set to state 1 before placing, so the
        // pair differ only by state.
        auto lit = std::make_unique<ALamp>(lampImage.get());
        lit->setState(1);
        place(own(std::move(lit)), 330, "ALamp lit");
        place(own(std::make_unique<ALamp>(lampImage.get())), 430, "ALamp dark");
        // The hit zone is given a 40 by 20 size before placing, since place() centres by width and
        // height; the ink check later skips it.
        auto zone = std::make_unique<AHitZone>(1, nullptr);
        zone->setBounds(0, 0, 40, 20);
        place(own(std::move(zone)), 530, "AHitZone");
        // With its 90 by 18 bounds, place() puts the choice at x = 630 + (60 - 90) / 2 = 615 and y
        // = 30 + (44 - 18) / 2 = 43, reaching left of its column.
        auto choice = std::make_unique<AChoice>(&waves, &instrument, kWave);
        choice->setBounds(0, 0, 90, 18);
        place(own(std::move(choice)), 630, "AChoice");

        // Row 2 begins at y = 130.
        place(own(std::make_unique<ADisplay>(&displayStyle, "Fat Bass 3", false)), 30, "ADisplay", 2);
        buttonImage = buttonPicture(kButtonStrip, 0);
        disabledImage = buttonPicture(kDisabledButtonStrip, kDisabledButton);
        auto button = std::make_unique<AButton>(buttonImage.get(), &instrument);
        button->setTooltip("A tooltip");
        // A raw pointer is kept before ownership moves into widgets, so the test can call
        // showTooltip on this button after the panel is built.
        tooltipOwner = button.get();
        place(own(std::move(button)), 130, "AButton", 2);
        // This picture is built with a separate disabled bitmap, and the button is disabled before
        // placing.
        auto disabled = std::make_unique<AButton>(disabledImage.get(), &instrument);
        disabled->setEnabled(false);
        place(own(std::move(disabled)), 230, "AButton disabled", 2);
        place(own(std::make_unique<ACloseButton>()), 330, "ACloseButton", 2);
        // The three selectors are owned but not placed: each joins the group under its index 0 to
        // 2 and gets one shared label instead of three.
        for (int i = 0; i < 3; ++i)
        {
            selectorImages.push_back(buttonPicture(kSelectorStrips[i], 0));
            auto selector = std::make_unique<AButton>(selectorImages.back().get(), &instrument);
            group.addButton(selector.get(), i);
            selector->setPosition(430 + i * 24, 0);
            own(std::move(selector));
        }
        // The middle selector starts selected.
        group.selectIndex(1, false);
        // The selectors are the last three entries of widgets because nothing else is owned
        // between them and this loop; they land at x = 430, 454 and 478 on row 2.
        for (int i = 0; i < 3; ++i)
            scene.add(widgets[widgets.size() - 3 + static_cast<size_t>(i)].get(), 430 + i * 24, rowTop(2));
        // x = 412 and y = 156 put the group label where place() would put it for a column at x =
        // 430.
        label(430 - 18, rowTop(2) + 26, "AButtonGroup");

        knobImage = knobPicture(kKnobStrip, 44, 39);
        doubleKnobImage = knobPicture(kDoubleKnobStrip, 51, 45);
        // Both knob pictures have 64 frames, set by knobPicture.
        place(own(std::make_unique<AKnob>(knobImage.get(), &instrument, kCutoff, -1, true)), 530, "AKnob", 2);
        place(own(std::make_unique<ADoubleKnob>(doubleKnobImage.get(), &instrument, kCoarse, kFine, true)),
              630,
              "ADoubleKnob",
              2);
        // The slider needs two bitmaps, so they are loaded here; the background's pointer is taken
        // before the handle is added, since back() afterwards names the handle.
        bitmaps.emplace_back(new VSTGUI::CBitmap(kSliderBack));
        VSTGUI::CBitmap* sliderBack = bitmaps.back().get();
        bitmaps.emplace_back(new VSTGUI::CBitmap(kSliderHandle));
        sliderImage =
            std::make_unique<SliderImage>(sliderBack, bitmaps.back().get(), 22, 61, 16, 8, 5, 1, 52, 0, nullptr);
        // Taller than a row's control band: it ends just above its label.
        AComponent* slider = own(std::make_unique<ASlider>(sliderImage.get(), &instrument, kLevel, true));
        // The slider's bottom edge sits at rowTop(2) + 50 = 180, the top of its label, instead of
        // being centred; at 61 pixels high its top would be 119, above row 2's top of 130.
        scene.add(slider, 730 + (60 - slider->getWidth()) / 2, rowTop(2) + 50 - slider->getHeight());
        label(730 - 18, rowTop(2) + 50, "ASlider");
    }

    // The bitmap goes into bitmaps so it outlives the returned image; the mode is set after
    // construction because the constructor takes none.
    std::unique_ptr<SwitchImage> switchImage(int id, int width, int height, int frames, int mode)
    {
        bitmaps.emplace_back(new VSTGUI::CBitmap(id));
        auto image = std::make_unique<SwitchImage>(bitmaps.back().get(), width, height, frames, true, nullptr);
        image->mode = mode;
        return image;
    }
    // Every knob picture gets 64 frames.
    std::unique_ptr<KnobImage> knobPicture(int id, int width, int height)
    {
        bitmaps.emplace_back(new VSTGUI::CBitmap(id));
        return std::make_unique<KnobImage>(bitmaps.back().get(), width, height, 64, false, nullptr);
    }
    // Every button frame is 20 by 20; a disabledId of 0 means no disabled picture, passed on as
    // nullptr.
    std::unique_ptr<ButtonImage> buttonPicture(int id, int disabledId)
    {
        bitmaps.emplace_back(new VSTGUI::CBitmap(id));
        VSTGUI::CBitmap* frames = bitmaps.back().get();
        VSTGUI::CBitmap* disabled = nullptr;
        if (disabledId != 0)
        {
            bitmaps.emplace_back(new VSTGUI::CBitmap(disabledId));
            disabled = bitmaps.back().get();
        }
        return std::make_unique<ButtonImage>(frames, 20, 20, nullptr, disabled);
    }
    // Takes ownership and hands back a raw pointer for placing; the unique_ptr of each concrete
    // control converts to one of AComponent.
    AComponent* own(std::unique_ptr<AComponent> widget)
    {
        widgets.push_back(std::move(widget));
        return widgets.back().get();
    }
    // Row 1 starts at y = 30, row 2 at y = 130.
    static int rowTop(int row) { return 30 + (row - 1) * 100; }
    // The widget centred over its label in the 100-pixel column from x.
    void place(AComponent* widget, int x, const char* name, int row = 1)
    {
        // A 38 by 18 toggle at x = 30 on row 1 goes to (30 + 11, 30 + 13) = (41, 43); the label
        // starts 50 pixels below the row top, under the 44-pixel band.
        const int top = rowTop(row);
        scene.add(widget, x + (60 - widget->getWidth()) / 2, top + (44 - widget->getHeight()) / 2);
        label(x - 18, top + 50, name);
    }
    void label(int x, int y, const char* name)
    {
        labels.push_back(std::make_unique<ADisplay>(&labelStyle, name, false));
        scene.add(labels.back().get(), x, y);
    }

    WidgetScene scene;
    ADisplayStyle labelStyle;
    ADisplayStyle displayStyle;
    ChoiceItemList waves;
    // Owns every bitmap the images point to; declared before the image members, it is destroyed
    // after them.
    std::vector<BitmapRef> bitmaps;
    std::unique_ptr<SwitchImage> toggleImage, rangeImage, kickImage, lampImage;
    std::unique_ptr<ButtonImage> buttonImage, disabledImage;
    std::vector<std::unique_ptr<ButtonImage>> selectorImages;
    std::unique_ptr<KnobImage> knobImage, doubleKnobImage;
    std::unique_ptr<SliderImage> sliderImage;
    AButtonGroup group;
    AButton* tooltipOwner = nullptr;
    // Last: they go first, while the scene still stands.
    std::vector<std::unique_ptr<AComponent>> widgets;
    std::vector<std::unique_ptr<ADisplay>> labels;
};

} // namespace

// The clock is held at one value for the whole test, so anything drawn from the time does not
// change between runs.
TEST(TestPanel, OneOfEachControlPaintedAndSavedForReview)
{
    tarn::test::FrozenClock clock(100000);
    TestPanel panel;
    // The tooltip is shown before painting so it is part of the screenshot.
    panel.tooltipOwner->showTooltip();
    const juce::Image& image = panel.scene.paint();

    // The popups that are not the shown one are painted where they would open.
    AControlPopup valuePopup(&panel.scene.instrument, kToggle, AControlPopup::kNoAlternate, nullptr, nullptr);
    valuePopup.draw(&panel.scene.context, 30, 270);
    // The value popup above was drawn with "On"; the tuning popup, bound to kToggle and kRange, is
    // drawn with these new texts.
    panel.scene.instrument.displays = {{kToggle, "+7 semitones"}, {kRange, "-12 cents"}};
    AOscFreqPopup tuning("Osc 2 tuning", &panel.scene.instrument, kToggle, kRange);
    tuning.draw(&panel.scene.context, 240, 270);
    ANamePopup name("ANamePopup");
    name.draw(&panel.scene.context, 520, 280);

    // The save comes after the popups are drawn onto the scene's context.
    EXPECT_TRUE(tarn::test::TestOutput::savePng(image, "widget-test-panel"));
    // Only owned controls are probed, the selectors included; the hit zone is skipped.
    for (const auto& widget : panel.widgets)
    {
        if (dynamic_cast<AHitZone*>(widget.get()) != nullptr)
            continue;
        const tarn::test::PixelBox box{
            widget->getX(), widget->getY(), widget->getX() + widget->getWidth(), widget->getY() + widget->getHeight()};
        // The message gives the box's top-left corner, the only way a failure names which control
        // left no ink.
        EXPECT_FALSE(ImageProbe::inkBounds(image, box, kPlate).empty()) << "at " << box.x0 << "," << box.y0;
    }
}
