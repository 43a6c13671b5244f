// The morph pad: its corners, the snapshots stored into them (the plug-in's
// sound as it is, nothing loaded), the messages of the corner icons, the
// morph between two corners, the "Compare presets" report, and the pad's
// own pictures.
#include "browser/look/CMapLookAndFeel.h"
#include "browser/morph/CMorpherComponent.h"
#include "platform/vstgui/bitmaps/BitmapResources.h"
#include "plugin/process/JuceEnvironment.h"
#include "tests/support/soundmap/ImageProbe.h"
#include "tests/support/soundmap/TestOutput.h"
#include "tests/support/ui/browser/SoundMapViewRig.h"
#include "uidata/rows/BrowserPictureRows.h"

#include <gtest/gtest.h>

using namespace tarn;
using tarn::test::ImageProbe;
using tarn::test::kPortamento;
using tarn::test::SoundMapViewRig;

namespace morph_pad_test {

namespace {

// Keeps each broadcast message in the order it arrives.
class ActionRecorder : public juce::ActionListener
{
public:
    void actionListenerCallback(const juce::String& message) override { messages.add(message); }
    juce::StringArray messages;
};

// SetUp also finds a stepped parameter, so the morph test can check stepped values apart from
// continuous ones.
class MorphPad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Walks the parameter keys from getNextParameter(-1) until one is stepped or a negative
        // key ends the list; stepped then holds the first stepped key.
        for (int key = rig.support.getNextParameter(-1); key >= 0 && stepped < 0;
             key = rig.support.getNextParameter(key))
            if (rig.support.isParameterStepped(key))
                stepped = key;
        // Without a stepped parameter the morph checks cannot run, so the test stops here.
        ASSERT_GE(stepped, 0);
        records = {rig.addPreset("Warm", 1, 100.0f, 100.0f, 0.2f),
                   rig.addPreset("Cold", 9, 400.0f, 500.0f, 0.6f),
                   rig.addPreset("Hard", 3, 700.0f, 100.0f, 0.9f),
                   rig.addPreset("Soft", 11, 100.0f, 500.0f, 0.4f)};
        // Warm and Cold get opposite stepped values, 1 and 0, so a morph shows which corner a
        // stepped value came from.
        rig.support.setValue(rig.support.presets[0], stepped, 1.0f);
        rig.support.setValue(rig.support.presets[1], stepped, 0.0f);
        pad = std::make_unique<CMorpherComponent>(&rig.support);
        // Cleared again in TearDown, before the fixture destroys the pad.
        pad->setLookAndFeel(&getMapLookAndFeel());
    }

    void TearDown() override { pad->setLookAndFeel(nullptr); }

    // The browser stores the current preset into a slot: loaded first, as
    // the browser's selection did.
    void store(int record, int slot)
    {
        // The load is wiped from the record at once, so a test sees only loads made by
        // storeSnapshot itself.
        rig.support.loadPresetById(records[std::size_t(record)].presetId);
        rig.support.loads.clear();
        pad->storeSnapshot(&records[std::size_t(record)], slot);
    }

    SoundMapViewRig rig;
    std::vector<PresetMapRecord> records;
    std::unique_ptr<CMorpherComponent> pad;
    int stepped = -1;
};

} // namespace

TEST_F(MorphPad, CornersStartEmpty)
{
    EXPECT_EQ(pad->getBounds(), juce::Rectangle<int>(0, 0, 512, 512));
    // Slots run north, east, south, west, each corner 32 px in from the edge of the 512 px pad.
    const juce::Point<float> positions[] = {{256, 32}, {480, 256}, {256, 480}, {32, 256}};
    const juce::Rectangle<int> labels[] = {
        {272, 72, 104, 16}, {360, 296, 104, 16}, {128, 440, 104, 16}, {40, 224, 104, 16}};
    const juce::Rectangle<int> buttons[] = {
        {240, 33, 32, 32}, {447, 240, 32, 32}, {240, 447, 32, 32}, {34, 240, 32, 32}};
    for (int k = 0; k < 4; ++k)
    {
        SCOPED_TRACE(k);
        const juce::Label& label = pad->getLabel(k);
        EXPECT_EQ(label.getText(), "<no preset loaded>");
        EXPECT_EQ(label.getBounds(), labels[k]);
        EXPECT_EQ(label.getFont().getHeight(), 15.0f);
        EXPECT_EQ(label.findColour(juce::Label::textColourId).getARGB(), 0xffdce0dfu);
        EXPECT_FALSE(label.isEditable());
        EXPECT_EQ(pad->getCornerButton(k).getBounds(), buttons[k]);
        EXPECT_FALSE(pad->getCornerButton(k).isVisible());
        EXPECT_EQ(pad->snapshotPositions[std::size_t(k)], positions[k]);
        EXPECT_EQ(pad->snapshotRecords[std::size_t(k)], nullptr);
    }
    const juce::Image image = SoundMapViewRig::paint(*pad);
    // Having no white pixel at all means the pad's picture is drawn across the whole 512 × 512
    // area.
    EXPECT_EQ(ImageProbe::count(image, ImageProbe::whole(image), 0xffffff), 0) << "the pad's picture covers it";
    tarn::test::TestOutput::savePng(image, "morph-pad-empty");
}

TEST_F(MorphPad, StoreFillsACornerWithTheSoundAsItIs)
{
    store(0, 0);
    EXPECT_EQ(pad->snapshotRecords[0], &records[0]);
    EXPECT_EQ(pad->getLabel(0).getText(), "Warm");
    EXPECT_TRUE(pad->getCornerButton(0).isVisible());
    // The icon's type is the preset's type: Warm was added with type 1, and Cold below with 9.
    EXPECT_EQ(pad->getCornerButton(0).getType(), 1);
    EXPECT_EQ(pad->getCornerButton(0).getRecord(), nullptr) << "an icon: no tooltip";
    EXPECT_FLOAT_EQ(rig.support.getParameterValue(kPortamento, pad->snapshotImages[0]), 0.2f);

    // An edit since the preset became current is part of the snapshot; a
    // store into a filled slot replaces label, icon and image, and loads
    // nothing.
    rig.support.loadPresetById(records[1].presetId);
    // The edit goes to the current values after Cold was loaded, so 0.77 can reach the snapshot
    // only from the current state.
    rig.support.table.setValue(kPortamento, 0.77f, rig.support.current);
    rig.support.loads.clear();
    pad->storeSnapshot(&records[1], 0);
    EXPECT_TRUE(rig.support.loads.empty());
    EXPECT_EQ(pad->snapshotRecords[0], &records[1]);
    EXPECT_EQ(pad->getLabel(0).getText(), "Cold");
    EXPECT_EQ(pad->getCornerButton(0).getType(), 9);
    EXPECT_FLOAT_EQ(rig.support.getParameterValue(kPortamento, pad->snapshotImages[0]), 0.77f);
    // Replacing the slot's preset leaves the icon where it was.
    EXPECT_EQ(pad->getCornerButton(0).getBounds(), juce::Rectangle<int>(240, 33, 32, 32));
}

TEST_F(MorphPad, CornerIconsSendTheirTags)
{
    ActionRecorder recorder;
    pad->addActionListener(&recorder);
    // The order 3, 0, 2, 1 yields west, north, south, east, so each tag names its slot's
    // direction.
    for (int k : {3, 0, 2, 1})
        pad->buttonClicked(&pad->getCornerButton(k));
    juce::TextButton stranger;
    pad->buttonClicked(&stranger);
    // The action messages are delivered through the message loop, so it runs before they are
    // checked.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_EQ(recorder.messages, juce::StringArray({"FW", "FN", "FS", "FE"}));
    pad->removeActionListener(&recorder);
}

TEST_F(MorphPad, TwoCornersMorphAtTheCentre)
{
    store(0, 0);
    store(1, 2);
    pad->mouseDown(SoundMapViewRig::mouseAt(*pad, {256.0f, 256.0f}));
    // Both 224 pixels away: continuous parameters at the mean, stepped ones
    // from the lower slot.
    EXPECT_NEAR(rig.support.getParameterValue(kPortamento, rig.support.current), 0.4f, 1e-6f);
    // Both corners are 224 px from (256, 256), that is 256 − 32 and 480 − 256. Portamento lands at
    // the mean of 0.2 and 0.6, which is 0.4. The stepped parameter takes slot 0's value, 1.0.
    EXPECT_EQ(rig.support.getParameterValue(stepped, rig.support.current), 1.0f);
    EXPECT_EQ(rig.support.lockCountAtSetCurrent, std::vector<int32_t>{1});
    // Bits 0 and 2 mark the two filled slots.
    EXPECT_EQ(pad->getOverlay()->getSlotMask(), 0b0101);
    pad->mouseDrag(
        SoundMapViewRig::mouseAt(*pad, {256.0f, 470.0f}, juce::ModifierKeys::leftButtonModifier, {256.0f, 256.0f}));
    // At (256, 470) the point is 10 px from the south corner and 438 px from the north one, so the
    // value lies close to Cold's 0.6.
    EXPECT_NEAR(rig.support.getParameterValue(kPortamento, rig.support.current), 0.6f, 0.02f);
    pad->mouseUp(SoundMapViewRig::mouseAt(*pad, {256.0f, 470.0f}));
    EXPECT_TRUE(pad->isShowingGesture());
    tarn::test::TestOutput::savePng(SoundMapViewRig::paint(*pad), "morph-pad-gesture");
}

TEST_F(MorphPad, CompareReportListsEveryFilledPair)
{
    // The example: slot 0 at (100, 100) and slot 3 at (400, 500).
    pad->storeSnapshot(&records[0], 0);
    // Distances come from the records' map positions, not from the corners on the pad: (100, 100)
    // to (400, 500) is 300 across and 400 down, giving 500.
    records[1].x = 400.0f;
    records[1].y = 500.0f;
    pad->storeSnapshot(&records[1], 3);
    EXPECT_EQ(pad->comparisonReport(), "\n\n\nCouple, Dist. carte\nNorth-West, 500\n");

    // Pairs are listed in slot order, (0, 1) through (2, 3), and only where both slots are filled.
    // East to west runs from (700, 100) to (400, 500), again 500.
    pad->storeSnapshot(&records[2], 1); // (700, 100)
    EXPECT_EQ(pad->comparisonReport(),
              "\n\n\nCouple, Dist. carte\nNorth-East, 600\nNorth-West, 500\n"
              "East-West, 500\n");

    // East to south runs from (700, 100) to (100, 500): √(600² + 400²) = √520000 ≈ 721.11.
    pad->storeSnapshot(&records[3], 2); // (100, 500)
    EXPECT_EQ(pad->comparisonReport(),
              "\n\n\nCouple, Dist. carte\nNorth-East, 600\nNorth-South, 400\n"
              "North-West, 500\nEast-South, 721.11\nEast-West, 500\nSouth-West, 300\n");
    // The report reads the records each time it is built, so moving Soft after storing it changes
    // the result: south to west becomes 400 − 99.5 = 300.5.
    records[3].x = 99.5f;
    EXPECT_EQ(pad->comparisonReport().fromFirstOccurrenceOf("South-West, ", false, false), "300.5\n");
    // North to south becomes √(12245.678² + 400²) ≈ 12252.21, which prints as 12252.2.
    records[3].x = 12345.678f;
    EXPECT_TRUE(pad->comparisonReport().contains("North-South, 12252.2\n")) << "six significant digits";

    // Without a display the clipboard check is skipped.
    if (JuceEnvironment::isHeadless())
        return;
    pad->comparePresets();
    EXPECT_EQ(juce::SystemClipboard::getTextFromClipboard(), pad->comparisonReport());
}

TEST_F(MorphPad, PicturesOfThePad)
{
    // The picture matches the pad's 512 × 512 size.
    const juce::Image background = VSTGUI::BitmapResources::decode(kMorphPadPicture);
    EXPECT_EQ(background.getBounds(), juce::Rectangle<int>(0, 0, 512, 512));
    const juce::Image cursor = VSTGUI::BitmapResources::decodeWithAlpha(kMorphCursorPicture);
    ASSERT_EQ(cursor.getBounds(), juce::Rectangle<int>(0, 0, 16, 16));
    EXPECT_TRUE(cursor.hasAlphaChannel());
    EXPECT_EQ(cursor.getPixelAt(0, 0).getAlpha(), 0) << "see-through corners";
    EXPECT_EQ(cursor.getPixelAt(8, 8).getAlpha(), 255) << "the hot spot is marked";
    // Scaled up eight times for looking at; nothing compares the saved file.
    tarn::test::TestOutput::savePng(cursor.rescaled(128, 128, juce::Graphics::lowResamplingQuality), "morph-cursor");
    // Until the plug-in's windowing runs the surfaces keep JUCE's cursor.
    EXPECT_TRUE(pad->getMouseCursor() == juce::MouseCursor(juce::MouseCursor::NormalCursor));
}

} // namespace morph_pad_test
