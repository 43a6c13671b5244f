// The morph on a surface: the weights of a gesture, the press that replaces
// the whole preset under the process lock, the drag that pushes only the
// host-visible parameters, and the drawn gesture.
#include "browser/morph/CMorpherUtil.h"
#include "tests/support/soundmap/FakeSoundMap.h"
#include "tests/support/soundmap/TestOutput.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

using namespace tarn;
using tarn::test::FakeSoundMap;
using tarn::test::kPortamento;

namespace {

// A surface to morph on, as the map view and the pad are.
class Surface : public juce::Component, public CMorpherUtil
{
public:
    explicit Surface(ISoundMapSupport& mapSupport)
    {
        setSize(512, 512);
        attach(this, &mapSupport);
    }
};

} // namespace

class Morph : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int k = 0; k < 2; ++k)
        {
            FakeSoundMap::Preset& p = support.addPreset(k == 0 ? "Low" : "High", 1);
            support.setValue(p, kPortamento, k == 0 ? 0.2f : 0.6f);
            support.setValue(p, 150, k == 0 ? 0.1f : 0.9f);
            records[k].presetId = p.id;
        }
        // Two snapshots at (256, 32) and (256, 480).
        for (int k = 0; k < 2; ++k)
        {
            surface.snapshotRecords[std::size_t(k)] = &records[k];
            surface.snapshotImages[std::size_t(k)] = support.presets[std::size_t(k)].record;
            surface.snapshotPositions[std::size_t(k)] = {256.0f, k == 0 ? 32.0f : 480.0f};
        }
    }

    FakeSoundMap support;
    PresetMapRecord records[2];
    Surface surface{support};
};

TEST_F(Morph, AttachEmptiesTheSlotsAndHidesTheOverlay)
{
    Surface fresh(support);
    EXPECT_EQ(fresh.presentSlotMask(), 0);
    ASSERT_NE(fresh.getOverlay(), nullptr);
    EXPECT_EQ(fresh.getOverlay()->getParentComponent(), &fresh);
    EXPECT_FALSE(fresh.getOverlay()->isVisible());
    EXPECT_EQ(fresh.snapshotImages[0].name[0], '\0');
    EXPECT_EQ(fresh.snapshotImages[3].categoryPath[0], '\0');
}

TEST_F(Morph, PointBetweenTwoSnapshotsTakesTheMean)
{
    surface.computeMorphWeights({256.0f, 256.0f});
    EXPECT_FLOAT_EQ(support.table.getValue(kPortamento, surface.morphedImage), 0.4f);
    EXPECT_FLOAT_EQ(support.table.getValue(150, surface.morphedImage), 0.5f);
    // The rest comes from the lowest filled slot.
    EXPECT_STREQ(surface.morphedImage.name, "Low");
}

TEST_F(Morph, PointOnASnapshotTakesItsValues)
{
    surface.computeMorphWeights({256.0f, 480.0f});
    EXPECT_NEAR(support.table.getValue(kPortamento, surface.morphedImage), 0.6f, 1e-5f);
    EXPECT_NEAR(support.table.getValue(150, surface.morphedImage), 0.9f, 1e-5f);
}

TEST_F(Morph, PressSetsTheWholeRecordUnderTheLock)
{
    surface.beginMorph(juce::Point<float>(256.0f, 256.0f));
    ASSERT_EQ(support.lockCountAtSetCurrent.size(), 1u);
    EXPECT_GE(support.lockCountAtSetCurrent[0], 1);
    EXPECT_EQ(support.getCount(), 0);
    EXPECT_EQ(std::memcmp(&support.current, &surface.morphedImage, sizeof(PresetRecord)), 0);
    EXPECT_TRUE(support.liveChanges.empty());
    EXPECT_TRUE(surface.isDragging());
    EXPECT_TRUE(surface.getOverlay()->isVisible());
    EXPECT_EQ(surface.getOverlay()->getBounds(), surface.getLocalBounds());
    EXPECT_EQ(surface.getOverlay()->getSlotMask(), 0b11);
}

TEST_F(Morph, DragPushesExactlyTheHostVisibleParameters)
{
    surface.dragMorph(juce::Point<float>(256.0f, 100.0f));
    EXPECT_TRUE(support.liveChanges.empty()) << "no drag without a press";

    surface.beginMorph(juce::Point<float>(256.0f, 256.0f));
    surface.dragMorph(juce::Point<float>(256.0f, 100.0f));
    std::set<int> pushed;
    for (const auto& [key, value] : support.liveChanges)
        pushed.insert(key);
    std::set<int> visible;
    for (int key = support.getNextParameter(-1); key >= 0; key = support.getNextParameter(key))
        if (support.isParameterMorphable(key))
            visible.insert(key);
    EXPECT_EQ(visible.size(), 48u);
    EXPECT_EQ(pushed, visible);
    EXPECT_EQ(support.liveChanges.size(), 48u);
    // The pushed value is the blend at the drag point, nearer the first slot.
    const float portamento = support.table.getValue(kPortamento, support.current);
    EXPECT_GT(portamento, 0.2f);
    EXPECT_LT(portamento, 0.4f);
    EXPECT_EQ(surface.getOverlay()->getCurrentPoint(), juce::Point<float>(256.0f, 100.0f));

    surface.endMorph();
    EXPECT_FALSE(surface.isDragging());
    EXPECT_FALSE(surface.getOverlay()->isVisible());
    support.liveChanges.clear();
    surface.dragMorph(juce::Point<float>(256.0f, 300.0f));
    EXPECT_TRUE(support.liveChanges.empty()) << "no drag after the release";
}

TEST_F(Morph, GestureAndOverlayArePainted)
{
    surface.beginMorph(juce::Point<float>(100.0f, 256.0f));
    surface.dragMorph(juce::Point<float>(400.0f, 256.0f));

    // The overlay: red arrows from the snapshots, green from the press.
    juce::Image overlay(juce::Image::ARGB, 512, 512, true);
    {
        juce::Graphics g(overlay);
        surface.overlay->paintEntireComponent(g, false);
    }
    tarn::test::TestOutput::savePng(overlay, "morph-overlay");
    const juce::Colour onGreen = overlay.getPixelAt(200, 256);
    EXPECT_GT(onGreen.getGreen(), 100);
    EXPECT_LT(onGreen.getRed(), 50);
    // Along the red arrow from (256, 32) to (400, 256), past its head.
    const juce::Colour onRed = overlay.getPixelAt(364, 200);
    EXPECT_GT(onRed.getRed(), 100);
    EXPECT_LT(onRed.getGreen(), 50);
    EXPECT_EQ(overlay.getPixelAt(50, 450).getAlpha(), 0);

    // After the release the gesture is drawn in cyan, 3 pixels wide, and
    // follows the surface's size.
    surface.endMorph();
    EXPECT_TRUE(surface.isShowingGesture());
    juce::Image gesture(juce::Image::ARGB, 1024, 1024, true);
    surface.setSize(1024, 1024);
    {
        juce::Graphics g(gesture);
        surface.paintGesture(g);
    }
    tarn::test::TestOutput::savePng(gesture, "morph-gesture-zoomed");
    const juce::Colour onCyan = gesture.getPixelAt(700, 512);
    EXPECT_EQ(onCyan.getRed(), 0);
    EXPECT_EQ(onCyan.getGreen(), 255);
    EXPECT_EQ(onCyan.getBlue(), 255);
    EXPECT_EQ(gesture.getPixelAt(700, 520).getAlpha(), 0);
    // The head sits in the middle of the segment: wider than the line there.
    EXPECT_GT(gesture.getPixelAt(491, 508).getAlpha(), 0);
}

TEST_F(Morph, ReleaseWithoutMovementShowsAnArrowOfNoLength)
{
    surface.beginMorph(juce::Point<float>(300.0f, 300.0f));
    surface.endMorph();
    juce::Image gesture(juce::Image::ARGB, 512, 512, true);
    {
        juce::Graphics g(gesture);
        surface.paintGesture(g);
    }
    int painted = 0;
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x)
            if (gesture.getPixelAt(x, y).getAlpha() > 0 && (std::abs(x - 300) > 6 || std::abs(y - 300) > 6))
                ++painted;
    EXPECT_EQ(painted, 0);
}
