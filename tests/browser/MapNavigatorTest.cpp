// The map's viewport and navigator: what the viewport reports, the frame
// over the visible part and its drag with clamping, the thumbnail (its
// first 500 ms after attaching, and again at every zoom step), the marker
// of the current preset, and detaching.
#include "browser/look/CMapLookAndFeel.h"
#include "browser/map/CPresetMapComponent.h"
#include "browser/navigator/CMapNavigator.h"
#include "tests/support/soundmap/ImageProbe.h"
#include "tests/support/soundmap/TestOutput.h"
#include "tests/support/ui/browser/SoundMapViewRig.h"

#include <gtest/gtest.h>

using namespace tarn;
using tarn::test::ImageProbe;
using tarn::test::SoundMapViewRig;

namespace {

// What an ObservableViewport tells its listener.
class RecordingListener : public tarn::ViewportListener
{
public:
    // Both callbacks push onto viewports, so viewports.back() is the sender of whichever call came
    // last.
    void viewedComponentChanged(tarn::ObservableViewport* viewport, juce::Component* component) override
    {
        viewports.push_back(viewport);
        components.push_back(component);
    }
    void visibleAreaChanged(tarn::ObservableViewport* viewport, int x, int y, int width, int height) override
    {
        viewports.push_back(viewport);
        areas.emplace_back(x, y, width, height);
    }

    std::vector<tarn::ObservableViewport*> viewports;
    std::vector<juce::Component*> components;
    std::vector<juce::Rectangle<int>> areas;
};

// Two presets: "Corner", type 4, at (1023, 0), and "Middle", type 2, at (500, 500). They sit on a
// 1024-square background whose upper-left 512 quarter is (200, 180, 60) = 0xc8b43c and whose rest
// is (40, 120, 90) = 0x28785a.
class MapNavigator : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Cache and background are written before the map is made from rig.support. The tests then
        // find the two records in map->getRecords() in this order.
        records = {rig.addPreset("Corner", 4, 1023.0f, 0.0f), rig.addPreset("Middle", 2, 500.0f, 500.0f)};
        rig.writeCache(records);
        juce::Image picture(juce::Image::RGB, 1024, 1024, true);
        picture.clear({0, 0, 1024, 1024}, juce::Colour(40, 120, 90));
        picture.clear({0, 0, 512, 512}, juce::Colour(200, 180, 60));
        rig.writeBackground(picture);

        // The fixture owns the map, and setViewedComponent is given false so the viewport never
        // deletes it.
        map = std::make_unique<CPresetMapComponent>(&rig.support);
        // This look-and-feel gives 14-pixel scroll bars, which leave 498 of the viewport's 512
        // pixels visible.
        viewport.setLookAndFeel(&getMapLookAndFeel());
        viewport.setBounds(0, 0, 512, 512);
        viewport.setViewedComponent(map.get(), false);
        // At zoom 1 the 1024-pixel map spans the 128-pixel navigator, so one navigator pixel
        // stands for 8 map pixels.
        navigator.setBounds(0, 0, 128, 128);
        // Attaching makes the navigator the viewport's listener, as the first test checks.
        navigator.setViewport(&viewport);
    }

    void TearDown() override
    {
        // The navigator is detached and the viewed component removed before the members are
        // destroyed, so neither holds a pointer to the other or to the map.
        navigator.setViewport(nullptr);
        viewport.setViewedComponent(nullptr, false);
        viewport.setLookAndFeel(nullptr);
    }

    // A left-button drag on the navigator from `from` by `by`.
    void drag(juce::Point<float> from, juce::Point<float> by,
              juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        // The last argument of mouseAt gives the press position, so the drag's offset is measured
        // from `from`. The release carries no button modifier.
        navigator.mouseDown(SoundMapViewRig::mouseAt(navigator, from, mods));
        navigator.mouseDrag(SoundMapViewRig::mouseAt(navigator, from + by, mods, from));
        navigator.mouseUp(SoundMapViewRig::mouseAt(navigator, from + by, {}, from));
    }

    SoundMapViewRig rig;
    std::vector<PresetMapRecord> records;
    std::unique_ptr<CPresetMapComponent> map;
    tarn::ObservableViewport viewport{"map viewport"};
    tarn::CMapNavigator navigator;
};

} // namespace

TEST_F(MapNavigator, ViewportForwardsToItsListener)
{
    EXPECT_EQ(viewport.getListener(), &navigator);
    RecordingListener listener;
    viewport.setListener(&listener);
    viewport.setViewPosition(100, 50);
    ASSERT_FALSE(listener.areas.empty());
    EXPECT_EQ(listener.areas.back(), juce::Rectangle<int>(100, 50, 498, 498)) << "less the 14-pixel scroll bars";
    EXPECT_EQ(listener.viewports.back(), &viewport);
    juce::Component other;
    other.setSize(300, 300);
    viewport.setViewedComponent(&other, false);
    ASSERT_FALSE(listener.components.empty());
    EXPECT_EQ(listener.components.back(), &other);
    viewport.setListener(nullptr);
    viewport.setViewedComponent(map.get(), false);
    // With the listener removed, setting the map back reaches nobody, so the last recorded
    // component is still `other`.
    EXPECT_EQ(listener.components.back(), &other) << "no listener, nothing told";
}

TEST_F(MapNavigator, AtHalfZoomTheFrameCoversTheNavigatorAndADragChangesNothing)
{
    // At zoom 0.5 the map is half of 1024 and fits the 512 viewport. The frame therefore spans the
    // whole navigator and there is nothing to scroll.
    map->setZoom(0.5f);
    EXPECT_EQ(navigator.getVisibleFractions(), juce::Rectangle<float>(0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_TRUE(navigator.isInsideVisibleArea(0.0f, 0.0f) && navigator.isInsideVisibleArea(128.0f, 128.0f));
    drag({64.0f, 64.0f}, {40.0f, 30.0f});
    EXPECT_EQ(viewport.getViewPosition(), juce::Point<int>(0, 0));
    drag({64.0f, 64.0f}, {-40.0f, -30.0f});
    EXPECT_EQ(viewport.getViewPosition(), juce::Point<int>(0, 0));
}

TEST_F(MapNavigator, FrameDragsScrollAndStopAtTheEdges)
{
    // Zoom 1: 498 of 1024 pixels visible, the frame 62.25 navigator pixels.
    const float visible = 498.0f / 1024.0f;
    EXPECT_FLOAT_EQ(navigator.getVisibleFractions().getWidth(), visible);
    drag({10.0f, 10.0f}, {32.0f, 16.0f});
    EXPECT_EQ(viewport.getViewPosition(), juce::Point<int>(256, 128)) << "a quarter and an eighth of the map";
    EXPECT_FLOAT_EQ(navigator.getVisibleFractions().getX(), 0.25f) << "the frame follows the viewport";

    // Far to the right and up: the frame's right edge on the navigator's.
    drag({40.0f, 20.0f}, {500.0f, -100.0f});
    EXPECT_EQ(viewport.getViewPosition(), juce::Point<int>(static_cast<int>(1024.0f * (1.0f - visible)), 0));
    const juce::Rectangle<float> frame = navigator.getVisibleFractions();
    EXPECT_FLOAT_EQ(frame.getRight(), 1.0f);
}

TEST_F(MapNavigator, PressOutsideTheFrameNeverScrolls)
{
    // The frame covers navigator pixels 0 to about 62 on each axis, so a press at (120, 120) or
    // (120, 20) falls outside it.
    drag({120.0f, 120.0f}, {-100.0f, -100.0f});
    EXPECT_EQ(viewport.getViewPosition(), juce::Point<int>(0, 0));
    drag({120.0f, 20.0f}, {-60.0f, 0.0f});
    EXPECT_EQ(viewport.getViewPosition(), juce::Point<int>(0, 0));
    // Inside the frame, but with the right button.
    drag({10.0f, 10.0f}, {30.0f, 30.0f}, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ(viewport.getViewPosition(), juce::Point<int>(0, 0));
    // A drag that began outside stays dead when it crosses the frame.
    navigator.mouseDown(SoundMapViewRig::mouseAt(navigator, {120.0f, 120.0f}));
    navigator.mouseDrag(
        SoundMapViewRig::mouseAt(navigator, {30.0f, 30.0f}, juce::ModifierKeys::leftButtonModifier, {120.0f, 120.0f}));
    EXPECT_EQ(viewport.getViewPosition(), juce::Point<int>(0, 0));
}

TEST_F(MapNavigator, CursorIsAHandInsideTheFrame)
{
    // (20, 20) lies inside the 62-pixel frame and (100, 100) lies outside it.
    navigator.mouseMove(SoundMapViewRig::mouseAt(navigator, {20.0f, 20.0f}, {}));
    EXPECT_TRUE(navigator.getMouseCursor() == juce::MouseCursor(juce::MouseCursor::DraggingHandCursor));
    navigator.mouseMove(SoundMapViewRig::mouseAt(navigator, {100.0f, 100.0f}, {}));
    EXPECT_TRUE(navigator.getMouseCursor() == juce::MouseCursor(juce::MouseCursor::NormalCursor));
}

TEST_F(MapNavigator, MarkerShowsTheCurrentPreset)
{
    const tarn::CMapNavigator& nav = navigator;
    // The marker is hidden until a record is shown, and it is already toggled on, which gives it
    // the red rim.
    EXPECT_FALSE(nav.getMarker().isVisible());
    EXPECT_TRUE(nav.getMarker().getToggleState());
    navigator.showRecord(&map->getRecords()[0]); // (1023, 0)
    EXPECT_TRUE(nav.getMarker().isVisible());
    // The marker's origin is the record's position divided by 8 and truncated: 1023 / 8 = 127.875
    // gives 127, and 500 / 8 = 62.5 gives 62. The marker is always 9 by 9, and its type follows
    // the record's instrument type.
    EXPECT_EQ(nav.getMarker().getBounds(), juce::Rectangle<int>(127, 0, 9, 9));
    EXPECT_EQ(nav.getMarker().getType(), 4);
    navigator.showRecord(&map->getRecords()[1]); // (500, 500)
    EXPECT_EQ(nav.getMarker().getBounds(), juce::Rectangle<int>(62, 62, 9, 9));
    EXPECT_EQ(nav.getMarker().getType(), 2);
    navigator.showRecord(nullptr);
    EXPECT_FALSE(nav.getMarker().isVisible());
}

TEST_F(MapNavigator, ThumbnailComesAfterLayoutAndFollowsEveryZoomStep)
{
    // Until the delayed thumbnail exists the navigator paints black. Running the dispatch loop for
    // 700 ms lets the 500 ms delay pass.
    EXPECT_FALSE(navigator.getThumbnail().isValid()) << "not before 500 ms";
    const juce::Image black = SoundMapViewRig::paint(navigator);
    EXPECT_EQ(ImageProbe::rgbAt(black, 100, 100), 0x000000u);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(700);
    ASSERT_TRUE(navigator.getThumbnail().isValid());
    // The 1024-pixel map is scaled by min(1, 512 / 1024) = 0.5, giving a 512-pixel thumbnail.
    EXPECT_EQ(navigator.getThumbnail().getBounds(), juce::Rectangle<int>(0, 0, 512, 512)) << "at most 512 a side";

    // Every zoom step retakes it at once, bounded, showing the same map.
    for (float zoom : {5.0f, 2.5f, 0.5f})
    {
        SCOPED_TRACE(zoom);
        const juce::Image before = navigator.getThumbnail();
        map->setZoom(zoom);
        const juce::Image& after = navigator.getThumbnail();
        // `before` still holds the old pixel data, so a different pointer proves a new thumbnail
        // was made inside setZoom, without running the dispatch loop.
        EXPECT_NE(after.getPixelData(), before.getPixelData());
        EXPECT_EQ(after.getBounds(), juce::Rectangle<int>(0, 0, 512, 512));
        // Thumbnail pixels (100, 400) and (100, 100) correspond to background points in the green
        // part and in the upper-left quarter at every zoom.
        EXPECT_EQ(ImageProbe::rgbAt(after, 100, 400), 0x28785au) << "the background's lower left";
        EXPECT_EQ(ImageProbe::rgbAt(after, 100, 100), 0xc8b43cu) << "its upper left quarter";
    }
    // At zoom 2 the map is 2048 wide. A view position of (1024, 512) is 0.5 and 0.25 of it, which
    // puts the frame at navigator (64, 32), about 498 / 2048 × 128 ≈ 31.1 wide.
    map->setZoom(2.0f);
    viewport.setViewPosition(1024, 512);
    const juce::Image painted = SoundMapViewRig::paint(navigator);
    tarn::test::TestOutput::savePng(painted, "map-navigator-zoom2");
    // The frame: red at 0.55 over the thumbnail, 2 pixels wide inside
    // (64, 32, 31.1, 31.1); its bottom edge covers row 62.
    const uint32_t frame =
        juce::Colour(0xff28785a).overlaidWith(juce::Colour(0xffff0000).withAlpha(0.55f)).getARGB() & 0xffffffu;
    EXPECT_TRUE(ImageProbe::near(ImageProbe::rgbAt(painted, 80, 62), frame, 1))
        << std::hex << ImageProbe::rgbAt(painted, 80, 62);
    // Row 66 lies below the frame's bottom edge, and (110, 100) lies beyond its right edge, so
    // both show only the thumbnail's green.
    EXPECT_EQ(ImageProbe::rgbAt(painted, 80, 66), 0x28785au) << "outside the frame";
    EXPECT_EQ(ImageProbe::rgbAt(painted, 110, 100), 0x28785au);
}

// The map draws the navigator's picture itself, far faster than a scaled
// snapshot of its buttons: it must look the same, hidden types and the red
// rim of a current preset included.
TEST_F(MapNavigator, TheMapsOwnThumbnailLooksLikeItsScaledSnapshot)
{
    // Sixty presets cycle through types 0 to 11. Multiplying the index by 173 and 389 and taking
    // the remainder mod 1000 scatters them over the map.
    std::vector<PresetMapRecord> many;
    for (int i = 0; i < 60; ++i)
        many.push_back(rig.addPreset("Spread" + std::to_string(i),
                                     i % 12,
                                     static_cast<float>((i * 173) % 1000),
                                     static_cast<float>((i * 389) % 1000)));
    rig.writeCache(many);
    CPresetMapComponent spread(&rig.support);
    // Button 5 is toggled on to bring in the red rim. Clearing bit 3 of the 12-bit filter hides
    // type 3, which includes button 3.
    spread.getButtons()[5]->setToggleState(true, juce::dontSendNotification);
    spread.setTypeFilter(0xfff & ~(1 << 3));

    for (float zoom : {0.5f, 1.0f, 3.0f, 5.0f})
    {
        SCOPED_TRACE(zoom);
        spread.setZoom(zoom);
        // The scale keeps the thumbnail's width at most 512 and never enlarges the map.
        const float scale = std::min(1.0f, 512.0f / static_cast<float>(spread.getWidth()));
        const juce::Image drawn = spread.createThumbnail(scale);
        const juce::Image snapshot = spread.createComponentSnapshot(spread.getLocalBounds(), false, scale);
        ASSERT_EQ(drawn.getBounds(), snapshot.getBounds());
        if (zoom == 1.0f)
        {
            tarn::test::TestOutput::savePng(drawn, "map-thumbnail-drawn");
            tarn::test::TestOutput::savePng(snapshot, "map-thumbnail-snapshot");
        }
        // Each visible shape is where the snapshot has it, in its colours.
        if (zoom <= 3.0f)
            for (const auto& button : spread.getButtons())
            {
                const juce::Point<int> centre = (button->getBounds().toFloat().getCentre() * scale).toInt();
                // Each button's centre, scaled into thumbnail pixels, must match the snapshot
                // within 24 per channel.
                const uint32_t a = ImageProbe::rgbAt(drawn, centre.x, centre.y);
                const uint32_t b = ImageProbe::rgbAt(snapshot, centre.x, centre.y);
                EXPECT_TRUE(ImageProbe::near(a, b, 24))
                    << button->getRecord()->name << std::hex << " " << a << " " << b;
            }
        // Shapes land up to half a pixel from where the snapshot puts them:
        // only their edges may differ.
        int differing = 0;
        for (int y = 0; y < drawn.getHeight(); ++y)
            for (int x = 0; x < drawn.getWidth(); ++x)
                if (!ImageProbe::near(ImageProbe::rgbAt(drawn, x, y), ImageProbe::rgbAt(snapshot, x, y), 24))
                    ++differing;
        // Fewer than 1% of all pixels may differ by more than 24 per channel.
        EXPECT_LT(differing, drawn.getWidth() * drawn.getHeight() / 100);
    }
    // A hidden type is missing from both.
    spread.setZoom(1.0f);
    const juce::Image drawn = spread.createThumbnail(0.5f);
    const PresetMapButton& hidden = *spread.getButtons()[3];
    ASSERT_FALSE(hidden.isVisible());
    // The hidden button's scaled centre must show the same pixel in both images, whatever lies
    // beneath it.
    const juce::Point<int> at = (hidden.getBounds().toFloat().getCentre() * 0.5f).toInt();
    EXPECT_EQ(ImageProbe::rgbAt(drawn, at.x, at.y),
              ImageProbe::rgbAt(spread.createComponentSnapshot(spread.getLocalBounds(), false, 0.5f), at.x, at.y));
}

TEST_F(MapNavigator, DetachingLeavesTheViewportWithoutAListener)
{
    // Detaching clears the link on both sides, and the navigator then paints all 128 × 128 pixels
    // black.
    navigator.setViewport(nullptr);
    EXPECT_EQ(viewport.getListener(), nullptr);
    EXPECT_EQ(navigator.getViewport(), nullptr);
    const juce::Image painted = SoundMapViewRig::paint(navigator);
    EXPECT_EQ(ImageProbe::count(painted, ImageProbe::whole(painted), 0x000000), 128 * 128) << "black, no frame";
    {
        // A navigator constructed with a viewport attaches itself at once. Its destruction at the
        // end of the block removes it again.
        tarn::CMapNavigator second(&viewport);
        EXPECT_EQ(viewport.getListener(), &second);
    }
    EXPECT_EQ(viewport.getListener(), nullptr) << "a deleted navigator leaves none behind";
    // The zoom change comes after the second navigator is gone and must not reach it.
    map->setZoom(2.0f); // the map no longer tells the deleted navigator
}
