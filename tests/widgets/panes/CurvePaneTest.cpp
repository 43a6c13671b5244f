// The curve pane: point keys and sample-and-hold reading, what each drawing
// tool leaves in the curve, the parable's two steps, the undo and redo
// history with its listener, the keys, the tool menu, the marker grab, the
// guards before the first range, and the staircase by pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/vstgui/controls/COptionMenu.h"
#include "platform/vstgui/frame/CFrame.h"
#include "tests/support/soundmap/ImageProbe.h"
#include "tests/support/soundmap/TestOutput.h"
#include "tests/support/ui/vstgui/PopupRecorder.h"
#include "widgets/components/AFrame.h"
#include "widgets/components/APanel.h"
#include "widgets/panes/ACurveToolListener.h"
#include "widgets/panes/TarnACurvePane.h"

using tarn::test::ImageProbe;
using tarn::test::PixelBox;
using VSTGUI::CColor;
using VSTGUI::CRect;
using VSTGUI::MakeCColor;

namespace curve_pane_test {

// Tests TarnACurvePane through a subclass that counts curveChanged calls and replays strokes in
// data coordinates, mostly over 0..1 × 0..1 with 64 steps. The curve is a map from key to value
// read as sample-and-hold: each key holds its value up to the next key. setRange has to come
// first, since it sets the step and resets the curve, the undo history and the zoom; before it,
// presses change nothing and nothing is drawn. Drawing tools rewrite the keys a stroke passes
// over. The parable commits only on a second press, and undo and redo walk snapshots reported to
// an ACurveToolListener; the last tests check drawn pixels.
constexpr CColor kBar = MakeCColor(90, 90, 90);
constexpr CColor kThumb = MakeCColor(160, 160, 160);
constexpr int kLeft = VSTGUI::kLButton;

// A curve pane that counts curveChanged.
class TestCurvePane : public TarnACurvePane
{
public:
    // By default 101 × 101 with no scroll bars. The bars and thumb take the two grey constants,
    // and the noise seed is fixed so noise strokes repeat from run to run.
    TestCurvePane(int width = 101, int height = 101, int vBar = 0, int hBar = 0)
        : TarnACurvePane(nullptr, width, height, vBar, hBar, &kBar, &kBar, &kThumb)
    {
        seedNoise(1234);
    }
    void curveChanged() override { ++changes; }

    // One stroke in data coordinates: press, drags, release.
    void stroke(std::vector<std::pair<float, float>> points)
    {
        // A single point presses and releases at the same place; the history test treats that as a
        // click, not a stroke.
        contentMouseDown(points.front().first, points.front().second, kLeft);
        for (size_t i = 1; i < points.size(); ++i)
            contentMouseDragged(points[i].first, points[i].second, kLeft);
        contentMouseUp(points.back().first, points.back().second, kLeft);
    }
    // The points with keys in [from, to].
    std::vector<std::pair<float, float>> pointsIn(float from, float to) const
    {
        // Both bounds are inclusive and compared with the stored keys, so a bound includes a key
        // only if it is equal or beyond.
        std::vector<std::pair<float, float>> out;
        for (const auto& [key, value] : getCurve())
            if (key >= from && key <= to)
                out.emplace_back(key, value);
        return out;
    }
    int changes = 0;
};

class RecordingToolListener : public ACurveToolListener
{
public:
    void toolSelected(int index) override { calls.push_back("tool " + std::to_string(index)); }
    void undoAvailable(bool available) override { calls.push_back(available ? "undo on" : "undo off"); }
    void redoAvailable(bool available) override { calls.push_back(available ? "redo on" : "redo off"); }
    std::vector<std::string> take()
    {
        // Swapping hands back everything heard so far and leaves the list empty for the next step.
        std::vector<std::string> out;
        out.swap(calls);
        return out;
    }
    std::vector<std::string> calls;
};

using Strings = std::vector<std::string>;

// A pane over 0..1 x 0..1 with 64 steps (exact binary fractions).
struct Unit
{
    Unit()
    {
        // The point count comes before the range, because the step is derived from it: 1/64 here.
        pane.setPointCount(64);
        pane.setRange(0.0f, 1.0f, 0.0f, 1.0f);
    }
    // 1/64 = 0.015625 is exact in float, so keys at its multiples compare equal without rounding.
    static constexpr float kStep = 1.0f / 64.0f;
    TestCurvePane pane;
};

VSTGUI::VstKeyCode key(char character, unsigned char modifier)
{
    // Zero-initialised, so every field except character and modifier is 0.
    VSTGUI::VstKeyCode code{};
    code.character = character;
    code.modifier = modifier;
    return code;
}

TEST(CurvePane, KeysSnapTowardZeroToWholeSteps)
{
    TestCurvePane pane;
    // 384 points over -1..1 give a step of 2/384 = 1/192.
    pane.setPointCount(384);
    pane.setRange(-1.0f, 1.0f, -1.0f, 1.0f);
    const float step = pane.getStep();
    EXPECT_FLOAT_EQ(step, 2.0f / 384.0f);
    // -0.3 is -57.6 steps; its key is taken toward zero to -57 steps, and 0.3 likewise to +57
    // steps.
    pane.setPoint(-0.3f, 0.7f);
    pane.setPoint(0.3f, 0.1f);
    ASSERT_EQ(pane.getCurve().size(), 3u);
    EXPECT_FLOAT_EQ(pane.getCurve().begin()->first, -1.0f) << "setRange's point at xMin";
    EXPECT_FLOAT_EQ(std::next(pane.getCurve().begin())->first, -57.0f * step) << "not -58 steps";
    EXPECT_FLOAT_EQ(std::prev(pane.getCurve().end())->first, 57.0f * step);
    // -0.299 is -57.41 steps, the same key as -0.3, so its value is replaced and no point is
    // added.
    pane.setPoint(-0.299f, 0.9f);
    EXPECT_EQ(pane.getCurve().size(), 3u) << "the same key gets the new value";
    EXPECT_FLOAT_EQ(pane.curveValueAt(-0.3f), 0.9f);
}

TEST(CurvePane, ValueAtHoldsThePointAtOrBeforeX)
{
    Unit u;
    // An x between the two keys holds 1, from 0.5 on it reads 2, and an x before the first key
    // takes the first key's value.
    CurvePointMap map{{0.25f, 1.0f}, {0.5f, 2.0f}};
    struct Case
    {
        float x, value;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Case& c : {Case{0.0f, 1.0f},
                          Case{0.25f, 1.0f},
                          Case{0.26f, 1.0f},
                          Case{0.499f, 1.0f},
                          Case{0.5f, 2.0f},
                          Case{0.51f, 2.0f},
                          Case{7.0f, 2.0f},
                          Case{-3.0f, 1.0f},
                          Case{nan, 0.0f}})
        EXPECT_FLOAT_EQ(u.pane.valueAt(map, c.x), c.value) << c.x;
    EXPECT_EQ(u.pane.valueAt(CurvePointMap{}, 0.3f), 0.0f);
    // Only setRange's point at 0 remains, since NaN and infinite keys are dropped.
    u.pane.setPoint(nan, 5.0f);
    u.pane.setPoint(std::numeric_limits<float>::infinity(), 5.0f);
    EXPECT_EQ(u.pane.getCurve().size(), 1u) << "non-finite x ignored";
}

TEST(CurvePane, SetRangeResetsCurveHistoriesAndZoomButAnUnusableSpanChangesNothing)
{
    TestCurvePane pane(200, 100);
    RecordingToolListener listener;
    pane.setToolListener(&listener);
    // Attaching a listener reports the current undo and redo availability at once.
    EXPECT_EQ(listener.take(), (Strings{"undo off", "redo off"}));
    EXPECT_EQ(pane.getStep(), 0.0f);
    pane.setZoomY(0.3f);
    // setRange leaves one point, at xMin with value 0, keeps only the initial snapshot and resets
    // zoom Y to 1.
    pane.setRange(-1.0f, 1.0f, 0.0f, 2.0f);
    EXPECT_FLOAT_EQ(pane.getStep(), 2.0f / 200.0f) << "the point count is the width";
    EXPECT_EQ(pane.getCurve(), (CurvePointMap{{-1.0f, 0.0f}}));
    EXPECT_EQ(pane.getUndoCount(), 1u);
    EXPECT_EQ(pane.getRedoCount(), 0u);
    EXPECT_EQ(pane.getZoomY(), 1.0f);
    EXPECT_EQ(listener.take(), (Strings{"undo off", "redo off"}));

    pane.stroke({{-0.5f, 1.0f}, {0.5f, 1.5f}});
    const CurvePointMap drawn = pane.getCurve();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Three unusable ranges: an empty x span, yMin above yMax, and a NaN bound. Each is ignored
    // whole, so the curve, the step, both history entries and xMin -1 all stay.
    for (auto range : {std::vector<float>{1.0f, 1.0f, 0.0f, 1.0f},
                       std::vector<float>{0.0f, 1.0f, 2.0f, -2.0f},
                       std::vector<float>{nan, 1.0f, 0.0f, 1.0f}})
    {
        pane.setRange(range[0], range[1], range[2], range[3]);
        EXPECT_EQ(pane.getCurve(), drawn);
        EXPECT_FLOAT_EQ(pane.getStep(), 2.0f / 200.0f);
        EXPECT_EQ(pane.getUndoCount(), 2u);
        EXPECT_EQ(pane.getXMin(), -1.0f);
    }
}

TEST(CurvePane, BeforeTheFirstRangePressesAndDragsChangeNothingAndNothingIsDrawn)
{
    TestCurvePane pane;
    // Every tool code, pressed and dragged before any setRange, leaves the curve empty and the
    // history at its single entry.
    for (int code = 0; code < TarnACurvePane::kToolCount; ++code)
    {
        pane.setTool(code);
        pane.stroke({{0.2f, 0.5f}, {0.6f, 0.7f}, {0.1f, 0.2f}});
        EXPECT_TRUE(pane.getCurve().empty()) << code;
        EXPECT_EQ(pane.getUndoCount(), 1u);
    }
    // All 101 × 101 = 10201 pixels stay black.
    VSTGUI::CDrawContext context(ImageProbe::filled(101, 101, 0x000000));
    pane.draw(&context, 0, 0);
    EXPECT_EQ(ImageProbe::count(context.getImage(), PixelBox{0, 0, 101, 101}, 0), 101 * 101);
}

TEST(CurvePane, AFreeBackDragRefillsTheSpanByInterpolationAndKeepsTheEndPoint)
{
    Unit u;
    // The stroke is dragged right to left from (0.5, 0.8) to (0.2, 0.2). The keys between are
    // filled on the line through both points, slope 2; for example 0.35 gives 0.5.
    u.pane.stroke({{0.5f, 0.8f}, {0.2f, 0.2f}});
    const auto points = u.pane.pointsIn(0.19f, 0.5f);
    // (0.5 - 0.2) × 64 = 19.2 steps, so at least 19 keys lie in the span.
    ASSERT_GE(points.size(), 19u);
    for (const auto& [key, value] : points)
    {
        if (key == 0.5f)
            continue;
        // The allowance is two steps of value, 2/64, since keys are snapped.
        EXPECT_NEAR(value, 0.2f + (key - 0.2f) * 2.0f, 2.0f * Unit::kStep) << key;
    }
    EXPECT_FLOAT_EQ(u.pane.curveValueAt(0.5f), 0.8f);
    EXPECT_FLOAT_EQ(u.pane.curveValueAt(0.9f), 0.8f) << "held to the right";
    EXPECT_FLOAT_EQ(u.pane.curveValueAt(0.1f), 0.0f) << "the first point before the stroke";

    // A second stroke back over the first erases what lay between its points.
    u.pane.stroke({{0.45f, 0.1f}, {0.3f, 0.1f}});
    for (const auto& [key, value] : u.pane.pointsIn(0.3f, 0.45f))
        EXPECT_FLOAT_EQ(value, 0.1f) << key;
    // Key 0.47 snaps to 30/64 = 0.46875, where the first stroke's line gives about 0.74.
    EXPECT_GT(u.pane.curveValueAt(0.47f), 0.7f) << "the first stroke beyond the second";
}

TEST(CurvePane, ALineGoesFromThePressPointAndIsRebuiltAtEveryDrag)
{
    Unit u;
    // Menu entry 2 selects the line tool.
    u.pane.setTool(2);
    ASSERT_EQ(u.pane.getTool(), TarnACurvePane::kLine);
    u.pane.contentMouseDown(0.25f, 0.2f, kLeft);
    // The line runs from the press (0.25, 0.2) to (0.75, 0.6), so halfway, at 0.5, it gives 0.4.
    u.pane.contentMouseDragged(0.75f, 0.6f, kLeft);
    EXPECT_TRUE(u.pane.isHighlighting());
    EXPECT_NEAR(u.pane.curveValueAt(0.5f), 0.4f, 1e-5);
    // Dragging back to (0.5, 1.0) rebuilds the line from the same press: 0.375 is halfway, so 0.6,
    // and the points the earlier preview put beyond 0.5 are removed.
    u.pane.contentMouseDragged(0.5f, 1.0f, kLeft);
    EXPECT_NEAR(u.pane.curveValueAt(0.375f), 0.6f, 1e-5) << "still from the press point";
    EXPECT_FLOAT_EQ(u.pane.curveValueAt(0.5f), 1.0f);
    EXPECT_FLOAT_EQ(u.pane.curveValueAt(0.74f), 1.0f) << "the earlier preview's points are gone";
    EXPECT_EQ(u.pane.pointsIn(0.51f, 1.0f).size(), 0u);
    u.pane.contentMouseUp(0.5f, 1.0f, kLeft);
    EXPECT_FALSE(u.pane.isHighlighting());
}

TEST(CurvePane, ASineStartsAtPhaseZeroAtThePressInBothDirections)
{
    struct Case
    {
        float end, quarter; // the mouse x, and x a quarter period from the press
    };
    // The press is at x 0.5 and the release at 0.75 or 0.25, and one period spans that distance. A
    // quarter period, 0.0625 toward the release, gives the release y 0.5. Three quarters, at
    // 0.6875 or 0.3125, gives -0.5, so the press y 0.9 does not set the amplitude.
    for (const Case& c : {Case{0.75f, 0.5625f}, Case{0.25f, 0.4375f}})
    {
        Unit u;
        u.pane.setTool(5);
        ASSERT_EQ(u.pane.getTool(), TarnACurvePane::kSine);
        u.pane.stroke({{0.5f, 0.9f}, {c.end, 0.5f}});
        EXPECT_NEAR(u.pane.curveValueAt(c.quarter), 0.5f, 1e-5) << c.end;
        EXPECT_NEAR(u.pane.curveValueAt(0.5f + (c.quarter - 0.5f) * 3.0f), -0.5f, 1e-5) << c.end;
        EXPECT_NEAR(u.pane.curveValueAt(std::min(0.5f, c.end)), 0.0f, 1e-5) << "phase 0 (or 1) at the lower end";
        EXPECT_FLOAT_EQ(u.pane.curveValueAt(std::max(0.5f, c.end)), 0.0f) << "closed with the base value 0";
    }
}

TEST(CurvePane, ASquareIsHighUpToTheMidpointThenLowWhateverTheDirection)
{
    // The amplitude is the release y 0.4. Keys up to and including the midpoint 0.5 hold +0.4 and
    // later keys -0.4, with the upper end 0.75 closed at 0, whichever way the stroke runs.
    for (const auto& ends : {std::pair<float, float>{0.25f, 0.75f}, std::pair<float, float>{0.75f, 0.25f}})
    {
        Unit u;
        u.pane.setTool(6);
        ASSERT_EQ(u.pane.getTool(), TarnACurvePane::kSquare);
        u.pane.stroke({{ends.first, 0.9f}, {ends.second, 0.4f}});
        for (const auto& [key, value] : u.pane.pointsIn(0.25f, 0.75f))
        {
            const float expected = key == 0.75f ? 0.0f : key <= 0.5f ? 0.4f : -0.4f;
            EXPECT_FLOAT_EQ(value, expected) << key << " from " << ends.first;
        }
        EXPECT_FLOAT_EQ(u.pane.curveValueAt(0.5f), 0.4f) << "the midpoint is high";
    }
}

TEST(CurvePane, AParableBendsTowardItsSignAndABendOnTheChordIsAlmostStraight)
{
    // From the chord's start, the value moves by the chord's rise times this shape at fraction u
    // along it. For k = 1 and u = 0.5 the shape is 0.3935 / 0.6321 ≈ 0.622, so 0.2 + 0.6 × 0.622 ≈
    // 0.573.
    const auto shape = [](double k, double u) { return (1.0 - std::exp(-k * u)) / (1.0 - std::exp(-k)); };
    Unit rising;
    rising.pane.setTool(3);
    ASSERT_EQ(rising.pane.getTool(), TarnACurvePane::kParable);
    rising.pane.contentMouseDown(0.25f, 0.2f, kLeft);
    rising.pane.contentMouseDragged(0.75f, 0.8f, kLeft);
    EXPECT_NEAR(rising.pane.curveValueAt(0.5f), 0.2 + 0.6 * shape(1.0, 0.5), 1e-5);
    EXPECT_GT(rising.pane.curveValueAt(0.5f), 0.5f) << "k = +1 bends up";
    EXPECT_FLOAT_EQ(rising.pane.curveValueAt(0.75f), 0.8f);

    Unit falling;
    falling.pane.setTool(3);
    falling.pane.contentMouseDown(0.25f, 0.75f, kLeft);
    falling.pane.contentMouseDragged(0.75f, 0.25f, kLeft);
    // For the falling chord, shape(-1, 0.5) = -0.649 / -1.718 ≈ 0.378, so 0.75 - 0.5 × 0.378 ≈
    // 0.561, also above the chord's 0.5.
    EXPECT_NEAR(falling.pane.curveValueAt(0.5f), 0.75 - 0.5 * shape(-1.0, 0.5), 1e-5);
    EXPECT_GT(falling.pane.curveValueAt(0.5f), 0.5f) << "k = -1 for a falling chord";

    // The release starts the bend step; moving on the chord bends by 0.001.
    falling.pane.contentMouseUp(0.75f, 0.25f, kLeft);
    EXPECT_EQ(falling.pane.getTool(), TarnACurvePane::kParableBend);
    // (0.5, 0.5) lies on the chord, so the curve stays within 0.001 of straight without being
    // exactly straight.
    falling.pane.contentMouseMoved(0.5f, 0.5f, 0);
    EXPECT_NEAR(falling.pane.curveValueAt(0.5f), 0.5f, 1e-3);
    EXPECT_NE(falling.pane.curveValueAt(0.5f), 0.5f);
    EXPECT_EQ(falling.pane.getCurvature(), 1.0f) << "each drawing uses the bend once";
}

TEST(CurvePane, TheParableIsCommittedOnlyByTheReleaseThatEndsItsBend)
{
    Unit u;
    RecordingToolListener listener;
    u.pane.setToolListener(&listener);
    listener.take();
    u.pane.setTool(3);
    // The release moves on to the bend step without taking a snapshot.
    u.pane.stroke({{0.25f, 0.2f}, {0.75f, 0.8f}});
    EXPECT_EQ(u.pane.getUndoCount(), 1u);
    EXPECT_EQ(u.pane.changes, 1) << "the release still tells the subclass";
    const float straightish = u.pane.curveValueAt(0.5f);
    // Marks the pane as drawn, so the move below can be seen to clear the flag.
    u.pane.setUpToDate(true);
    u.pane.contentMouseMoved(0.7f, 0.3f, 0);
    EXPECT_NE(u.pane.curveValueAt(0.5f), straightish) << "moving bends it";
    EXPECT_FALSE(u.pane.isUpToDate()) << "and it is repainted";
    EXPECT_EQ(u.pane.getUndoCount(), 1u);
    // This press and release end the bend: the tool returns to parable and one snapshot is added.
    // curveChanged has been called twice since the first release.
    u.pane.contentMouseDown(0.7f, 0.3f, kLeft);
    u.pane.contentMouseUp(0.7f, 0.3f, kLeft);
    EXPECT_EQ(u.pane.getTool(), TarnACurvePane::kParable);
    EXPECT_EQ(u.pane.getUndoCount(), 2u);
    EXPECT_EQ(u.pane.changes, 3);
    // The listener hears the tool pick, and undo becomes available only at the commit.
    EXPECT_EQ(listener.take(), (Strings{"tool 3", "undo on", "redo off"}));

    // Cancelling a bend step drops it without committing.
    u.pane.stroke({{0.1f, 0.1f}, {0.2f, 0.9f}});
    u.pane.cancelPendingTool();
    EXPECT_EQ(u.pane.getTool(), TarnACurvePane::kParable);
    EXPECT_EQ(u.pane.getUndoCount(), 2u);
}

TEST(CurvePane, AFarBendStaysFiniteAndBetweenTheChordsEnds)
{
    // A mouse y far outside the range, up to near float's maximum, must neither send the bend to
    // infinity nor carry it past the chord's ends 0.2 and 0.8.
    for (float mouseY : {1e6f, -1e6f, 3e38f})
    {
        Unit u;
        u.pane.setTool(3);
        u.pane.stroke({{0.25f, 0.2f}, {0.75f, 0.8f}});
        u.pane.contentMouseMoved(0.5f, mouseY, 0);
        for (const auto& [key, value] : u.pane.pointsIn(0.25f, 0.75f))
        {
            ASSERT_TRUE(std::isfinite(value)) << key << " " << mouseY;
            EXPECT_GE(value, 0.2f) << key;
            EXPECT_LE(value, 0.8f) << key;
        }
    }
}

TEST(CurvePane, TheEraserRemovesWhatItPassesAndAnEmptyCurveKeepsAPointAtZero)
{
    Unit u;
    // First a flat 0.5 from 0 to 0.9, then menu entry 1, the eraser.
    u.pane.stroke({{0.0f, 0.5f}, {0.9f, 0.5f}});
    u.pane.setTool(1);
    ASSERT_EQ(u.pane.getTool(), TarnACurvePane::kEraser);
    // Erasing from 0.5 back to 0.25 removes the keys 0.25 to 0.49, so 0.3 reads the value of the
    // last key before 0.25.
    u.pane.stroke({{0.5f, 0.5f}, {0.25f, 0.5f}});
    EXPECT_TRUE(u.pane.pointsIn(0.25f, 0.49f).empty());
    EXPECT_FLOAT_EQ(u.pane.curveValueAt(0.3f), 0.5f) << "held from before the gap";
    // Erasing across every key empties the curve, and the pane puts back a single point at 0 with
    // value 0.
    u.pane.stroke({{0.0f, 0.5f}, {0.6f, 0.5f}, {1.0f, 0.5f}});
    EXPECT_EQ(u.pane.getCurve(), (CurvePointMap{{0.0f, 0.0f}}));
}

TEST(CurvePane, NoiseStaysWithinAQuarterOfTheMouseYAroundTheBaseAndRepeatsWithItsSeed)
{
    Unit a;
    Unit b;
    // Both panes draw the same base and noise stroke after seeding 99, so their curves must match
    // exactly.
    for (Unit* u : {&a, &b})
    {
        u->pane.stroke({{0.0f, 0.5f}, {1.0f, 0.5f}});
        u->pane.setTool(4);
        ASSERT_EQ(u->pane.getTool(), TarnACurvePane::kNoise);
        u->pane.seedNoise(99);
        // With mouse y 0.4, a quarter of it is 0.1, so values stay within 0.4..0.6 around the base
        // 0.5. The span of 0.6 × 64 = 38.4 steps gives at least 38 keys.
        u->pane.stroke({{0.2f, 0.4f}, {0.5f, 0.4f}, {0.8f, 0.4f}});
    }
    const auto points = a.pane.pointsIn(0.2f, 0.8f);
    ASSERT_GE(points.size(), 38u);
    float low = 1.0f;
    float high = 0.0f;
    for (const auto& [key, value] : points)
    {
        EXPECT_GE(value, 0.5f - 0.1f - 1e-6f) << key;
        EXPECT_LE(value, 0.5f + 0.1f + 1e-6f) << key;
        low = std::min(low, value);
        high = std::max(high, value);
    }
    // Without this check, a flat result would also pass the band test.
    EXPECT_GT(high - low, 0.1f) << "spread over most of the band";
    EXPECT_EQ(a.pane.getCurve(), b.pane.getCurve());
}

TEST(CurvePane, UndoAndRedoWalkTheHistoryAndTellTheListener)
{
    Unit u;
    RecordingToolListener listener;
    u.pane.setToolListener(&listener);
    struct Step
    {
        const char* action; // "stroke", "undo", "redo", "click"
        Strings heard;
        size_t undos, redos;
        int changes; // curveChanged calls during the step
    };
    // The history starts with one snapshot, so the first undo does nothing and reports nothing. A
    // stroke adds a snapshot and calls curveChanged twice, while a click calls it once and adds
    // none. Undo and redo each call it once. A stroke empties the redo list, so the last redo does
    // nothing.
    const std::vector<Step> steps = {
        {"undo", {}, 1, 0, 0},
        {"stroke", {"undo on", "redo off"}, 2, 0, 2},
        {"click", {}, 2, 0, 1},
        {"stroke", {"undo on", "redo off"}, 3, 0, 2},
        {"undo", {"undo on", "redo on"}, 2, 1, 1},
        {"undo", {"undo off", "redo on"}, 1, 2, 1},
        {"undo", {}, 1, 2, 0},
        {"redo", {"undo on", "redo on"}, 2, 1, 1},
        {"stroke", {"undo on", "redo off"}, 3, 0, 2},
        {"redo", {}, 3, 0, 0},
    };
    listener.take();
    float y = 0.1f;
    for (const Step& s : steps)
    {
        const int before = u.pane.changes;
        const std::string action = s.action;
        if (action == "stroke")
            u.pane.stroke({{0.2f, y}, {0.6f, y += 0.1f}});
        else if (action == "click")
            u.pane.stroke({{0.6f, y}});
        else if (action == "undo")
            u.pane.undo();
        else
            u.pane.redo();
        EXPECT_EQ(listener.take(), s.heard) << action;
        EXPECT_EQ(u.pane.getUndoCount(), s.undos) << action;
        EXPECT_EQ(u.pane.getRedoCount(), s.redos) << action;
        EXPECT_EQ(u.pane.changes - before, s.changes) << action;
    }
}

TEST(CurvePane, UndoRestoresTheCurveOfEachSnapshot)
{
    Unit u;
    // setRange's single point, which is also the first snapshot.
    const CurvePointMap empty = u.pane.getCurve();
    u.pane.stroke({{0.2f, 0.3f}, {0.6f, 0.3f}});
    const CurvePointMap first = u.pane.getCurve();
    u.pane.stroke({{0.4f, 0.9f}, {0.8f, 0.9f}});
    const CurvePointMap second = u.pane.getCurve();
    u.pane.undo();
    EXPECT_EQ(u.pane.getCurve(), first);
    u.pane.undo();
    EXPECT_EQ(u.pane.getCurve(), empty);
    u.pane.redo();
    u.pane.redo();
    EXPECT_EQ(u.pane.getCurve(), second);
}

TEST(CurvePane, CtrlZAndCtrlYWorkOnlyWithControlAloneWhileFocused)
{
    struct Case
    {
        char character;
        unsigned char modifier;
        bool focused;
        bool handled;
        size_t undos;
    };
    // Only modifier 8 with a lowercase z or y while focused is handled. Adding flag 1, no
    // modifier, an uppercase Z, another letter or missing focus all return false and leave the
    // history alone.
    for (const Case& c : {Case{'z', 8, true, true, 1},
                          Case{'y', 8, true, true, 2},
                          Case{'z', 8, false, false, 2},
                          Case{'z', 8 | 1, true, false, 2},
                          Case{'z', 0, true, false, 2},
                          Case{'Z', 8, true, false, 2},
                          Case{'x', 8, true, false, 2}})
    {
        Unit u;
        u.pane.stroke({{0.2f, 0.3f}, {0.6f, 0.3f}});
        // Undoes first so the y case has something to redo; the history goes from 1 snapshot back
        // to 2.
        if (c.character == 'y')
            u.pane.undo();
        if (c.focused)
            u.pane.focusGained();
        EXPECT_EQ(u.pane.keyDown(key(c.character, c.modifier)), c.handled) << c.character << int(c.modifier);
        EXPECT_EQ(u.pane.getUndoCount(), c.undos) << c.character << int(c.modifier);
    }
    Unit single;
    single.pane.focusGained();
    // With only the first snapshot, the key is still handled and changes nothing.
    EXPECT_TRUE(single.pane.keyDown(key('z', 8)));
    EXPECT_EQ(single.pane.getCurve().size(), 1u) << "nothing to undo";
}

TEST(CurvePane, APressNearARangeMarkerHighInThePaneDrawsNothing)
{
    Unit u;
    // Markers for curve index 2 at 0.3 and 0.7.
    u.pane.setCurveIndex(2);
    u.pane.setMarker(0, 2, 0.3f);
    u.pane.setMarker(1, 2, 0.7f);
    const CurvePointMap before = u.pane.getCurve();
    for (float x : {0.26f, 0.34f, 0.68f})
    {
        u.pane.stroke({{x, 0.95f}, {0.9f, 0.95f}});
        EXPECT_FALSE(u.pane.isMarkerGrabbed());
        EXPECT_EQ(u.pane.getCurve(), before) << x;
    }
    u.pane.stroke({{0.3f, 0.85f}, {0.4f, 0.85f}});
    EXPECT_NE(u.pane.getCurve(), before) << "lower in the pane it draws";
    const CurvePointMap drawn = u.pane.getCurve();
    // 0.36 is 0.06 from the marker at 0.3, so this high press draws.
    u.pane.stroke({{0.36f, 0.95f}, {0.5f, 0.95f}});
    EXPECT_NE(u.pane.getCurve(), drawn) << "farther than 0.05 from the marker it draws";
}

TEST(CurvePane, TheToolMenuMapsEntriesToCodesAndChecksTheChosenOne)
{
    TestCurvePane pane;
    RecordingToolListener listener;
    pane.setToolListener(&listener);
    listener.take();
    VSTGUI::COptionMenu* menu = pane.getMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getStyle(), 1025);
    ASSERT_EQ(menu->getNbEntries(), 7);
    // setTool takes a menu entry index and getTool returns a tool code: entry 1 (Eraser) is code
    // 7, and entries 4 and 5 (Noise, Sine) are codes 5 and 4.
    const int codes[7] = {0, 7, 1, 2, 5, 4, 6};
    const char* titles[7] = {"Free Drawing", "Eraser", "Line", "Parable", "Noise", "Sine", "Square"};
    // A fresh pane starts on entry 0, free drawing.
    EXPECT_TRUE(menu->isCheckEntry(0));
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ(std::string(menu->getEntry(i)->getTitle()), titles[i]);
        pane.setTool(i);
        EXPECT_EQ(pane.getTool(), codes[i]) << i;
        for (int j = 0; j < 7; ++j)
            EXPECT_EQ(menu->isCheckEntry(j), i == j) << i << " " << j;
    }
    // The listener hears the entry index, not the tool code.
    EXPECT_EQ(listener.take(), (Strings{"tool 0", "tool 1", "tool 2", "tool 3", "tool 4", "tool 5", "tool 6"}));
    // Entries outside 0..6 keep code 6 from the last valid pick.
    pane.setTool(9);
    EXPECT_EQ(pane.getTool(), 6) << "an unknown entry keeps the tool";
    pane.setTool(-1);
    EXPECT_EQ(pane.getTool(), 6);
}

TEST(CurvePane, ARightClickPicksAToolFromTheMenuAtTheWindowPosition)
{
    tarn::test::PopupRecorder popups;
    // A 600 × 400 frame whose AFrame starts 31 pixels down, a root filling the rest, and a 200 ×
    // 100 pane with 10-pixel bars at (50, 60).
    auto* cframe = new VSTGUI::CFrame(CRect(0, 0, 600, 400), nullptr, nullptr);
    auto* frame = new AFrame(CRect(0, 31, 600, 400), nullptr, 0, VSTGUI::CPoint(0, 0), cframe, nullptr, nullptr);
    cframe->addView(frame);
    auto* root = new APanel(nullptr, nullptr);
    root->setBounds(0, 0, 600, 369);
    TestCurvePane pane(200, 100, 10, 10);
    pane.setRange(0.0f, 1.0f, 0.0f, 1.0f);
    pane.setBounds(50, 60, 200, 100);
    root->add(&pane);
    frame->setRoot(root);

    // The recorder answers the next popup by choosing Sine.
    popups.pick({"Sine"});
    EXPECT_TRUE(pane.mouseDown(20, 30, VSTGUI::kRButton));
    EXPECT_EQ(popups.popups(), 1);
    ASSERT_EQ(popups.lastPopup().size(), 7u);
    EXPECT_TRUE(popups.lastPopup()[0].ticked) << "the current tool is checked";
    EXPECT_EQ(pane.getTool(), TarnACurvePane::kSine);
    // Pane point (20, 30) is 50 + 20 = 70 across and 60 + 30 + 31 = 121 down in the window.
    EXPECT_EQ(pane.getMenu()->getViewSize().getTopLeft(), VSTGUI::CPoint(70, 121)) << "window coordinates";
    pane.mouseUp(20, 30, VSTGUI::kRButton);
    EXPECT_EQ(pane.changes, 0) << "the release that closed the menu is swallowed";
    EXPECT_EQ(pane.getCurve().size(), 1u);

    popups.pick({"Square"});
    pane.mouseDown(20, 30, VSTGUI::kRButton);
    EXPECT_EQ(pane.getTool(), TarnACurvePane::kSquare);
    // The ticks are those shown as the menu opened, so entry 5 (Sine, the earlier pick) is ticked
    // and free drawing no longer is.
    EXPECT_TRUE(popups.lastPopup()[5].ticked);
    EXPECT_FALSE(popups.lastPopup()[0].ticked);

    // Children are removed first, then the frame forgets the menu, and only then is the CFrame
    // released.
    root->removeAll();
    frame->forgetOptionMenu(pane.getMenu());
    cframe->forget();
}

namespace {

// A 101 x 101 pane over 0..1 (0.01 per pixel) with `points` steps, the whole
// range visible, the curve white.
void showWhole(TestCurvePane& pane, int points)
{
    pane.setPointCount(points);
    pane.setRange(0.0f, 1.0f, 0.0f, 1.0f);
    pane.setZoomX(1.0f);
    pane.setScrollY(0.0f);
    pane.setCurveColour(MakeCColor(255, 255, 255));
}

// Draws into a black image of the pane's size, so any pixel that is not black came from the pane.
juce::Image renderStaircase(TestCurvePane& pane)
{
    VSTGUI::CDrawContext context(ImageProbe::filled(pane.getWidth(), pane.getHeight(), 0x000000));
    pane.draw(&context, 0, 0);
    return context.getImage();
}

} // namespace

TEST(CurvePane, TheCurveIsAStaircaseRunningOnToTheRightEdge)
{
    TestCurvePane pane;
    // With 101 rows over 0..1, value v lands on row 100 - 100v and key x on column 100x: 0.2 on
    // row 80, 0.8 on row 20, 0.4 on row 60.
    showWhole(pane, 4);
    pane.setPoint(0.0f, 0.2f);
    pane.setPoint(0.25f, 0.8f);
    pane.setPoint(0.5f, 0.4f);
    const juce::Image image = renderStaircase(pane);
    EXPECT_EQ(ImageProbe::count(image, PixelBox{0, 80, 25, 81}, 0xffffff), 25) << "0.2 held up to x 0.25";
    EXPECT_EQ(ImageProbe::count(image, PixelBox{25, 20, 26, 81}, 0xffffff), 61) << "the riser at 0.25";
    EXPECT_EQ(ImageProbe::count(image, PixelBox{25, 20, 51, 21}, 0xffffff), 26);
    EXPECT_EQ(ImageProbe::count(image, PixelBox{50, 20, 51, 61}, 0xffffff), 41);
    EXPECT_EQ(ImageProbe::count(image, PixelBox{50, 60, 101, 61}, 0xffffff), 51) << "on to the right edge";
    // Shared corners count once: 25 + 61 + (26 - 1) + (41 - 1) + (51 - 1) = 201 white pixels.
    EXPECT_EQ(ImageProbe::count(image, ImageProbe::whole(image), 0xffffff), 25 + 61 + 25 + 40 + 50);
}

TEST(CurvePane, TheStrokeInProgressIsHighlighted)
{
    TestCurvePane pane;
    showWhole(pane, 100);
    // A flat 0.2 across the whole range, then a line preview at 0.5 from 0.3 to 0.6, left
    // mid-drag.
    pane.stroke({{0.0f, 0.2f}, {1.0f, 0.2f}});
    pane.setTool(2);
    pane.contentMouseDown(0.3f, 0.5f, kLeft);
    pane.contentMouseDragged(0.6f, 0.5f, kLeft);
    const juce::Image lit = renderStaircase(pane);
    const uint32_t magenta = 0xff00ff;
    // (45, 50) is key 0.45 at value 0.5, inside the preview.
    EXPECT_EQ(ImageProbe::rgbAt(lit, 45, 50), magenta);
    EXPECT_EQ(ImageProbe::rgbAt(lit, 10, 80), 0xffffffu) << "before the stroke";
    EXPECT_EQ(ImageProbe::rgbAt(lit, 80, 80), 0xffffffu) << "after the stroke";
    pane.contentMouseUp(0.6f, 0.5f, kLeft);
    const juce::Image settled = renderStaircase(pane);
    EXPECT_EQ(ImageProbe::count(settled, ImageProbe::whole(settled), magenta), 0);
}

TEST(CurvePane, ScreenshotOfTheToolsAtTheEditorsSize)
{
    // The panel is 364 × 168 with 12-pixel bars, leaving a 352 × 156 curve area. The parable is
    // committed by the move and the click, and the square is left mid-drag so highlighting shows.
    TestCurvePane pane(364, 168, 12, 12);
    pane.setPointCount(384);
    pane.setRange(-1.0f, 1.0f, -1.0f, 1.0f);
    pane.setZoomX(1.0f);
    pane.setTool(5); // sine
    pane.stroke({{-0.9f, 0.0f}, {-0.4f, 0.7f}});
    pane.setTool(3); // parable
    pane.stroke({{-0.3f, -0.6f}, {0.2f, 0.8f}});
    pane.contentMouseMoved(0.1f, -0.5f, 0);
    pane.stroke({{0.1f, -0.5f}});
    pane.setTool(4); // noise
    pane.stroke({{0.3f, 0.8f}, {0.6f, 0.8f}});
    pane.setTool(6); // square
    pane.contentMouseDown(0.65f, 0.0f, kLeft);
    pane.contentMouseDragged(0.95f, -0.5f, kLeft); // still highlighted
    VSTGUI::CDrawContext context(ImageProbe::filled(364, 168, 0x202830));
    pane.draw(&context, 0, 0);
    const juce::Image& image = context.getImage();
    EXPECT_TRUE(tarn::test::TestOutput::savePng(image, "curve_pane_tools"));
    EXPECT_GT(ImageProbe::count(image, PixelBox{0, 0, 352, 156}, 0x4646ff), 300);
    EXPECT_GT(ImageProbe::count(image, PixelBox{0, 0, 352, 156}, 0xff00ff), 100);
    // Pixel (358, 162) lies where the two 12-pixel bars meet, outside the curve area.
    EXPECT_EQ(ImageProbe::rgbAt(image, 358, 162), 0u) << "the corner";
}

} // namespace curve_pane_test
