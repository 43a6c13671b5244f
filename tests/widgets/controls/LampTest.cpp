// Lamps (lit at once, dark no earlier than 100 ms after last lit, polled
// from the instrument) and hit zones (every press taken and reported).
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/ui/vstgui/SolidStrip.h"
#include "tests/support/ui/widgets/FrozenClock.h"
#include "tests/support/ui/widgets/WidgetScene.h"
#include "widgets/appearance/SwitchImage.h"
#include "widgets/controls/AHitZone.h"
#include "widgets/controls/AHitZoneListener.h"
#include "widgets/controls/ALamp.h"

using tarn::test::FrozenClock;
using tarn::test::SolidStrip;
using tarn::test::WidgetScene;

namespace lamp_test {

// The start time of the frozen clock. The steps below are offsets from it in milliseconds.
constexpr int64_t kStart = 50000;

struct LampRig
{
    // An 8 by 8 strip with three frames: frame 0 is dim red 0x200000, frame 1 is red 0xe00000,
    // frame 2 is green 0x00e000. shown() paints the scene and reads the lamp's centre pixel at
    // (44, 44).
    LampRig() : strip(8, 8, {0x200000, 0xe00000, 0x00e000}), image(strip.get(), 8, 8, 3, false, nullptr), lamp(&image)
    {
        scene.add(&lamp, 40, 40);
    }
    uint32_t shown()
    {
        scene.paint();
        return scene.pixel(44, 44);
    }
    WidgetScene scene;
    SolidStrip strip;
    SwitchImage image;
    ALamp lamp;
};

// Returns whatever state the test sets, and logs each source index asked, so a test can check how
// often it was polled and for which source.
struct PollingInstrument : tarn::test::RecordingInstrument
{
    int getLampState(int source) override
    {
        asked.push_back(source);
        return state;
    }
    int state = 0;
    std::vector<int> asked;
};

// The lamp is lit at +0, and the off request at +20 is held back. idle keeps it lit at +50 and at
// +100, and turns it dark at +101. The 100 ms wait is counted from the moment it was lit, not from
// the off request.
TEST(Lamp, AShortPulseStaysLitFor100Ms)
{
    FrozenClock clock(kStart);
    LampRig rig;
    rig.lamp.setState(1);
    EXPECT_EQ(rig.lamp.getState(), 1);
    clock.advance(20);
    rig.lamp.setState(0);
    EXPECT_EQ(rig.lamp.getState(), 1);
    EXPECT_TRUE(rig.lamp.isOffPending());
    struct Step
    {
        int64_t at;
        int state;
    };
    for (const Step& s : {Step{50, 1}, Step{100, 1}, Step{101, 0}})
    {
        clock.set(kStart + s.at);
        rig.lamp.idle();
        EXPECT_EQ(rig.lamp.getState(), s.state) << "at +" << s.at;
    }
    EXPECT_FALSE(rig.lamp.isOffPending());
    EXPECT_EQ(rig.shown(), 0x200000u);
}

TEST(Lamp, LightingAgainRestartsTheWaitAndCancelsAPendingOff)
{
    FrozenClock clock(kStart);
    LampRig rig;
    rig.lamp.setState(1);
    clock.advance(20);
    rig.lamp.setState(0);
    clock.advance(60);
    // Lighting again cancels the pending off and restarts the 100 ms wait, so the idle at +170 has
    // nothing to turn off.
    rig.lamp.setState(1); // +80: lit until +180
    EXPECT_FALSE(rig.lamp.isOffPending());
    clock.advance(90);
    rig.lamp.idle();
    EXPECT_EQ(rig.lamp.getState(), 1) << "no off was pending";
    // At +170 the lamp is still within 100 ms of being lit at +80, so this off is deferred; the
    // next one, at +181, is not.
    rig.lamp.setState(0); // +170
    EXPECT_EQ(rig.lamp.getState(), 1);
    clock.advance(11);
    rig.lamp.setState(0); // +181: past the wait, at once
    EXPECT_EQ(rig.lamp.getState(), 0);
}

TEST(Lamp, ANewLitStateShowsAtOnceAndOffIsImmediateAfterTheWait)
{
    FrozenClock clock(kStart);
    LampRig rig;
    rig.lamp.setState(1);
    EXPECT_EQ(rig.shown(), 0xe00000u);
    clock.advance(5);
    rig.lamp.setUpToDate(true);
    // A different lit state shows at once and marks the lamp for repainting. Setting the same
    // state again marks nothing.
    rig.lamp.setState(2);
    EXPECT_FALSE(rig.lamp.isUpToDate());
    EXPECT_EQ(rig.shown(), 0x00e000u);
    rig.lamp.setUpToDate(true);
    rig.lamp.setState(2);
    EXPECT_TRUE(rig.lamp.isUpToDate()) << "the same state marks nothing";
    clock.advance(200);
    rig.lamp.setState(0);
    EXPECT_EQ(rig.lamp.getState(), 0);
}

TEST(Lamp, FramesFollowTheStateReversedAndClamped)
{
    struct Case
    {
        bool reversed;
        int state;
        uint32_t colour;
    };
    // Out-of-range states are clamped: 9 shows frame 2 and -4 shows frame 0. Reversing maps state
    // 0 to frame 2 and state 2 to frame 0.
    for (const Case& c : {Case{false, 0, 0x200000},
                          Case{false, 2, 0x00e000},
                          Case{false, 9, 0x00e000},
                          Case{false, -4, 0x200000},
                          Case{true, 0, 0x00e000},
                          Case{true, 2, 0x200000}})
    {
        FrozenClock clock(kStart);
        LampRig rig;
        rig.image.reversed = c.reversed;
        rig.lamp.setState(c.state);
        EXPECT_EQ(rig.shown(), c.colour) << c.reversed << " " << c.state;
    }
}

TEST(Lamp, APollingLampAsksItsSourceAtEveryIdle)
{
    FrozenClock clock(kStart);
    LampRig rig;
    PollingInstrument source;
    // A lamp built with a source and index 3 asks getLampState(3) at each idle. The answer goes
    // through the same 100 ms hold, so the 0 polled at +30 is ignored and the one polled at +101
    // turns the lamp dark.
    ALamp polled(&rig.image, &source, 3);
    source.state = 2;
    polled.idle();
    EXPECT_EQ(polled.getState(), 2);
    source.state = 0;
    clock.advance(30);
    polled.idle();
    EXPECT_EQ(polled.getState(), 2);
    clock.advance(71);
    polled.idle();
    EXPECT_EQ(polled.getState(), 0);
    EXPECT_EQ(source.asked, (std::vector<int>{3, 3, 3}));
}

TEST(HitZone, EveryPressIsTakenAndReportedAlsoWhileDisabled)
{
    struct Clicks : AHitZoneListener
    {
        void hitZoneClicked(int zone) override { zones.push_back(zone); }
        std::vector<int> zones;
    } clicks;
    WidgetScene scene;
    AHitZone zone(12, &clicks);
    zone.setBounds(0, 0, 50, 20);
    scene.add(&zone, 100, 100);
    // Each press is taken, whether left or right button and whether the zone is enabled or
    // disabled, and each reports the zone's number 12. A zone with no listener still takes the
    // press.
    EXPECT_TRUE(scene.root->mouseDown(120, 110, VSTGUI::kLButton));
    zone.setEnabled(false);
    EXPECT_TRUE(scene.root->mouseDown(120, 110, VSTGUI::kRButton));
    EXPECT_EQ(clicks.zones, (std::vector<int>{12, 12}));
    AHitZone silent(13, nullptr);
    EXPECT_TRUE(silent.mouseDown(0, 0, VSTGUI::kLButton));
    scene.paint();
    EXPECT_EQ(scene.pixel(120, 110), WidgetScene::kBackground) << "a hit zone is invisible";
}

} // namespace lamp_test
