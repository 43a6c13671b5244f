// The big motion-curve editor on a real plug-in object: what each tool
// writes into the stored curve (driven in data coordinates, as the pane
// hands the mouse on), the loop markers, quantise snapping, the parameters
// the plug-in hears, and that no stroke writes outside its curve.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "editor/curves/AutomationBigCurveEdit.h"
#include "plugin/params/ParamId.h"
#include "plugin/params/PresetRecord.h"
#include "tests/support/ui/editor/CurveEditorRig.h"
#include "tests/support/ui/widgets/WidgetScene.h"
#include "widgets/panes/TarnACurvePane.h"

namespace param = tarn::param;

namespace automation_big_curve_edit_test {

// Button mask handed to every content mouse call, so each press, drag and release below counts as
// a left-button action.
constexpr int kLeft = VSTGUI::kLButton;
// Length of one stored curve; stored() copies exactly this many floats from the plug-in.
constexpr int kPoints = AutomationBigCurveEdit::kCurvePoints;
// Menu indices of the tools.
enum Menu
{
    kFree = 0,
    kEraser = 1,
    kLine = 2,
    kParable = 3,
    kNoise = 4,
    kSine = 5,
    kSquare = 6
};
// Every case first fills the curve with this value, so any index still equal to it shows the
// stroke left it alone.
constexpr float kBase = 0.3f;

// A point in data coordinates: x runs from -1 to 1 across the curve, y is the value written there.
struct Point
{
    float x;
    float y;
};

// Each test gets a fresh rig, scene and editor, so strokes and loop markers never carry over from
// one test to the next.
class BigCurveEdit : public ::testing::Test
{
protected:
    // The editor works on the rig's instrument; the scene holds it so that painting it runs its
    // draw code.
    BigCurveEdit() : editor(&rig.instrument, 364, 168)
    {
        scene.add(&editor, 231, 196);
        // Shows track 0 with the -1 to 1 bounds the strokes below are given in, then fills that
        // track so checks can compare against kBase.
        editor.showTrack(-1.0f, 1.0f, -1.0f, 1.0f, 0);
        rig.fillCurve(0, kBase);
    }

    void press(Point p) { editor.contentMouseDown(p.x, p.y, kLeft); }
    void drag(Point p) { editor.contentMouseDragged(p.x, p.y, kLeft); }
    void release(Point p) { editor.contentMouseUp(p.x, p.y, kLeft); }
    // The first point presses and the last releases; a single-point stroke presses and releases at
    // one place with no drag between.
    void stroke(const std::vector<Point>& points)
    {
        press(points.front());
        for (size_t i = 1; i < points.size(); ++i)
            drag(points[i]);
        release(points.back());
    }
    // Copies the plug-in's stored curve, so a snapshot keeps its values after later edits.
    std::vector<float> stored(int track = 0) const
    {
        const float* points = rig.plugin->getStoredCurve(track);
        return std::vector<float>(points, points + kPoints);
    }

    tarn::test::CurveEditorRig rig;
    tarn::test::WidgetScene scene{1016, 712};
    AutomationBigCurveEdit editor;
};

TEST_F(BigCurveEdit, IndicesAndQuantiseCells)
{
    // The expected indices fit (x + 1) * 192 with the fraction dropped toward zero: -1.002 gives
    // -0.384, so 0, but -1.01 gives -1.92, so -1; 0.999 gives 383.808, so 383.
    for (const auto& [x, index] : {std::pair{-1.0f, 0},
                                   {0.0f, 192},
                                   {-0.5f, 96},
                                   {1.0f, 384},
                                   {-1.002f, 0},
                                   {-1.01f, -1},
                                   {0.999f, 383},
                                   {3.0f, 768}})
        EXPECT_EQ(AutomationBigCurveEdit::indexOf(x), index) << x;
    // Each non-zero step count times its cell size is 48 (16 x 3, 12 x 4, 2 x 24); choices 0, 8
    // and 9 give no steps and a cell of 1.
    const int steps[] = {0, 16, 12, 8, 6, 4, 3, 2, 0, 0};
    const int cells[] = {1, 3, 4, 6, 8, 12, 16, 24, 1, 1};
    for (int choice = 0; choice < 10; ++choice)
    {
        EXPECT_EQ(AutomationBigCurveEdit::stepsForChoice(choice), steps[choice]) << choice;
        EXPECT_EQ(AutomationBigCurveEdit::cellForSteps(static_cast<float>(steps[choice])), cells[choice]) << choice;
    }
    // A choice below the menu's range gives no quantise steps.
    EXPECT_EQ(AutomationBigCurveEdit::stepsForChoice(-1), 0);
}

TEST_F(BigCurveEdit, EachToolWritesItsShape)
{
    struct Case
    {
        const char* name;
        int tool;
        std::vector<Point> stroke;
        std::function<void(const std::vector<float>&)> check;
    };
    // The last point's y sets the amplitude for the shaped tools, as in the square and sine cases.
    const float a = 0.5f;
    const std::vector<Case> cases = {
        {"square from -1 to 0",
         kSquare,
         {{-1.0f, 0.0f}, {-0.5f, a}, {0.0f, a}},
         [&](const std::vector<float>& c) {
             // The square starts low: indices 0 to 95 (x from -1 to just under -0.5) take -a, and
             // 96 to 192 take a.
             for (int i = 0; i <= 95; ++i)
                 ASSERT_EQ(c[i], -a) << i;
             for (int i = 96; i <= 192; ++i)
                 ASSERT_EQ(c[i], a) << i;
             EXPECT_EQ(c[193], kBase);
         }},
        {"line",
         kLine,
         {{-0.5f, 0.2f}, {0.0f, 0.9f}, {0.5f, -0.4f}},
         [&](const std::vector<float>& c) {
             // Press at x -0.5 is index 96 and release at 0.5 is index 288; the middle drag point
             // does not bend the line.
             EXPECT_EQ(c[95], kBase);
             EXPECT_FLOAT_EQ(c[96], 0.2f);
             // Halfway along, the line is midway from 0.2 to -0.4, which is -0.1.
             EXPECT_NEAR(c[192], -0.1f, 1e-5f);
             EXPECT_NEAR(c[288], -0.4f, 1e-5f);
             // The release copies the stroke's own span.
             EXPECT_EQ(c[289], kBase);
         }},
        {"line to the right edge",
         kLine,
         {{0.5f, 0.0f}, {1.0f, 1.0f}},
         [&](const std::vector<float>& c) {
             // The line runs from 0 at index 288 to 1 at index 384, so index 383 holds 95/96.
             EXPECT_NEAR(c[383], 1.0f - 1.0f / 96.0f, 1e-5f);
             EXPECT_EQ(c[287], kBase);
         }},
        {"parable from 0 to a, whatever the first y",
         kParable,
         {{-0.5f, 0.9f}, {0.0f, 0.1f}, {0.5f, a}},
         [&](const std::vector<float>& c) {
             // The parable starts at 0 whatever y the press had, here 0.9.
             EXPECT_EQ(c[96], 0.0f);
             EXPECT_FLOAT_EQ(c[288], a);
             // Bend 1: a (1 - e^-u) / (1 - e^-1) at u = 0.5.
             EXPECT_NEAR(c[192], a * (1.0f - std::exp(-0.5f)) / (1.0f - std::exp(-1.0f)), 1e-5f);
             EXPECT_EQ(c[289], kBase);
         }},
        {"sine: one period",
         kSine,
         {{-1.0f, 0.0f}, {-0.5f, 0.2f}, {0.0f, a}},
         [&](const std::vector<float>& c) {
             // One period spans indices 0 to 192, so its peak lands at 48, its zero crossing at 96
             // and its trough at 144.
             EXPECT_EQ(c[0], 0.0f);
             EXPECT_NEAR(c[48], a, 1e-5f);
             EXPECT_NEAR(c[96], 0.0f, 1e-5f);
             EXPECT_NEAR(c[144], -a, 1e-5f);
             EXPECT_NEAR(c[192], 0.0f, 1e-5f);
             for (int i = 1; i < 96; ++i)
                 ASSERT_GT(c[i], 0.0f) << i;
             for (int i = 97; i < 192; ++i)
                 ASSERT_LT(c[i], 0.0f) << i;
             EXPECT_EQ(c[193], kBase);
         }},
        {"noise around the stored curve",
         kNoise,
         {{-0.5f, 0.0f}, {0.5f, a}},
         [&](const std::vector<float>& c) {
             bool moved = false;
             for (int i = 96; i <= 288; ++i)
             {
                 // Noise stays within 0.2148 times the amplitude of the curve it was drawn over,
                 // and some index must change.
                 ASSERT_LE(std::abs(c[i] - kBase), 0.2148f * a) << i;
                 moved = moved || c[i] != kBase;
             }
             EXPECT_TRUE(moved);
             EXPECT_EQ(c[95], kBase);
             EXPECT_EQ(c[289], kBase);
         }},
        {"free drawing",
         kFree,
         {{-0.5f, 0.0f}, {0.0f, -0.5f}, {0.5f, 0.5f}},
         [&](const std::vector<float>& c) {
             // Free drawing writes each point's own y at its index.
             EXPECT_FLOAT_EQ(c[96], 0.0f);
             EXPECT_NEAR(c[192], -0.5f, 1e-5f);
             EXPECT_NEAR(c[288], 0.5f, 1e-5f);
         }},
        {"eraser",
         kEraser,
         {{-0.5f, 0.7f}, {0.0f, 0.7f}},
         [&](const std::vector<float>& c) {
             // The eraser zeroes 96 through 193, one index past the release at 192.
             EXPECT_EQ(c[95], kBase);
             for (int i = 96; i <= 193; ++i)
                 ASSERT_EQ(c[i], 0.0f) << i;
             EXPECT_EQ(c[194], kBase);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Refilling before each case keeps one tool's output out of the next case's checks.
        rig.fillCurve(0, kBase);
        editor.setTool(c.tool);
        stroke(c.stroke);
        c.check(stored());
        // Drops a pending second step, such as the parable's bend, so the next case starts with
        // the tool it sets.
        editor.cancelPendingTool();
    }
}

TEST_F(BigCurveEdit, FreeDrawingWritesDuringTheDragALineOnlyAtTheRelease)
{
    editor.setTool(kFree);
    // During a free drag the stored curve already holds the dragged value.
    press({-0.5f, 0.0f});
    drag({0.0f, 0.8f});
    EXPECT_NEAR(stored()[192], 0.8f, 1e-5f);
    release({0.0f, 0.8f});

    rig.fillCurve(0, kBase);
    editor.setTool(kLine);
    press({-0.5f, 0.0f});
    drag({0.0f, 0.8f});
    // The line tool only previews during the drag; the stored curve changes at the release.
    EXPECT_EQ(stored()[192], kBase);
    EXPECT_TRUE(editor.isHighlighting());
    release({0.0f, 0.8f});
    EXPECT_NEAR(stored()[192], 0.8f, 1e-5f);
    EXPECT_FALSE(editor.isHighlighting());
}

TEST_F(BigCurveEdit, APressAndReleaseWithoutADragCopiesNothingButTellsThePlugIn)
{
    // sets is cleared per tool so each tool's recorder notice is counted on its own.
    for (const int tool : {kFree, kLine, kSquare})
    {
        editor.setTool(tool);
        rig.instrument.sets.clear();
        stroke({{0.2f, 0.7f}});
        EXPECT_EQ(stored(), std::vector<float>(kPoints, kBase)) << tool;
        // Even with no curve change, the shown track's recorder parameter is set once to 1.
        EXPECT_EQ(rig.instrument.valuesSet(param::curve(0, param::COURBE_RECORDER)), std::vector<float>{1.0f}) << tool;
    }
}

TEST_F(BigCurveEdit, ThePlugInHearsOfTheShownTracksEditsOnItsRecorderParameter)
{
    // The selected track decides which stored curve and which recorder parameter a stroke touches.
    rig.instrument.setSelectedTrack(2);
    rig.fillCurve(2, kBase);
    editor.setTool(kSquare);
    stroke({{-1.0f, 0.0f}, {0.0f, 0.5f}});
    // Index 0 lies in the square's first half, so it holds -0.5 from the last point's y.
    EXPECT_EQ(stored(2)[0], -0.5f);
    EXPECT_EQ(stored(0), std::vector<float>(kPoints, kBase));
    EXPECT_EQ(rig.instrument.valuesSet(param::curve(2, param::COURBE_RECORDER)), std::vector<float>{1.0f});
    EXPECT_TRUE(rig.instrument.valuesSet(param::curve(0, param::COURBE_RECORDER)).empty());
}

TEST_F(BigCurveEdit, TheParablesSecondStepBendsItAndWritesItAgain)
{
    editor.setTool(kParable);
    stroke({{-0.5f, 0.0f}, {0.5f, 0.6f}});
    // After the parable's first stroke the tool waits in its bend step instead of starting a new
    // shape.
    EXPECT_EQ(editor.getTool(), TarnACurvePane::kParableBend);
    const float straightish = stored()[192];
    // Moving without a button bends it (the pane's move acts as a drag).
    editor.contentMouseMoved(0.0f, 1.0f, 0);
    // Moving to y 1 sets a bend of 25 without writing the stored curve.
    EXPECT_FLOAT_EQ(editor.getBend(), 25.0f);
    EXPECT_EQ(stored()[192], straightish) << "the bend shows in the preview only";
    stroke({{0.0f, 1.0f}});
    EXPECT_EQ(editor.getTool(), TarnACurvePane::kParable);
    EXPECT_GT(stored()[192], straightish);
    EXPECT_EQ(stored()[96], 0.0f);
    EXPECT_FLOAT_EQ(stored()[288], 0.6f);
}

TEST_F(BigCurveEdit, AParableOrLineOverOneIndexStaysFinite)
{
    editor.setTool(kParable);
    // x 0 and 0.001 both map to index 192, a span of one index.
    stroke({{0.0f, 0.0f}, {0.001f, 0.5f}});
    EXPECT_EQ(stored()[192], kBase) << "one index: nothing copied";
    editor.cancelPendingTool();
    editor.setTool(kLine);
    press({0.0f, 0.2f});
    drag({0.001f, 0.9f});
    // Over a one-index span the line's buffer keeps the start value at both ends instead of a
    // non-finite slope.
    EXPECT_FLOAT_EQ(editor.getEditBuffer()[192], 0.2f);
    EXPECT_FLOAT_EQ(editor.getEditBuffer()[193], 0.2f);
    release({0.001f, 0.9f});
    for (float value : stored())
        ASSERT_TRUE(std::isfinite(value));
}

TEST_F(BigCurveEdit, StrokesOutsideTheEditorChangeNothingBeyondTheirCurve)
{
    constexpr size_t kCurveBytes = sizeof(float) * kPoints;
    // Tracks 0 and 3, every tool and both directions, with strokes from x -3 to 3, far past both
    // ends of the curve.
    for (const int track : {0, 3})
        for (int tool = 0; tool < TarnACurvePane::kToolCount; ++tool)
            for (const float direction : {1.0f, -1.0f})
            {
                SCOPED_TRACE(std::to_string(track) + " " + TarnACurvePane::kToolMenu[tool].title);
                rig.instrument.setSelectedTrack(track);
                editor.setTool(tool);
                const tarn::PresetRecord before = rig.plugin->getRecord();
                // A bend move and a second single-point stroke follow, so the parable writes a
                // second time as well.
                stroke({{-3.0f * direction, 0.5f}, {0.0f, -0.7f}, {3.0f * direction, 0.9f}});
                // The parable's bend step writes it again at its release.
                editor.contentMouseMoved(2.5f, -0.3f, 0);
                stroke({{3.0f * direction, -0.2f}});
                const tarn::PresetRecord& after = rig.plugin->getRecord();
                // before is a copy and after a live reference, so the two can be compared byte by
                // byte.
                const auto* b = reinterpret_cast<const unsigned char*>(&before);
                const auto* n = reinterpret_cast<const unsigned char*>(&after);
                // Byte offset of the selected track's curve inside the record; everything before
                // it and after its kCurveBytes must be unchanged.
                const size_t from = reinterpret_cast<const unsigned char*>(rig.curve(track)) - n;
                EXPECT_EQ(std::memcmp(b, n, from), 0);
                EXPECT_EQ(std::memcmp(b + from + kCurveBytes,
                                      n + from + kCurveBytes,
                                      sizeof(tarn::PresetRecord) - from - kCurveBytes),
                          0);
                for (float value : stored(track))
                    ASSERT_TRUE(std::isfinite(value));
                editor.cancelPendingTool();
            }
}

TEST_F(BigCurveEdit, APressHighUpGrabsTheNearerMarkerAndATieTheStart)
{
    float* loops = rig.loops();
    struct Case
    {
        float start, end, x;
        int grabbed;
        float newStart, newEnd;
    };
    // Track 0's start is loops[0] and its end loops[4]; at y 0.95 the press grabs the nearer one
    // (0 start, 1 end) and moves it to x at once.
    const Case cases[] = {
        {-0.5f, -0.4375f, -0.46875f, 0, -0.46875f, -0.4375f}, // a tie: the start, moved at once
        {-0.5f, -0.45f, -0.46f, 1, -0.5f, -0.46f},            // nearer the end
        {-0.5f, 0.5f, 0.53f, 1, -0.5f, 0.53f},
        {-0.5f, 0.5f, -0.52f, 0, -0.52f, 0.5f},
    };
    for (const Case& c : cases)
    {
        // In the first case x is 0.03125 from each marker, and the tie goes to the start.
        loops[0] = c.start;
        loops[4] = c.end;
        press({c.x, 0.95f});
        EXPECT_EQ(editor.getGrabbedMarker(), c.grabbed) << c.x;
        EXPECT_FLOAT_EQ(loops[0], c.newStart) << c.x;
        EXPECT_FLOAT_EQ(loops[4], c.newEnd) << c.x;
        release({c.x, 0.95f});
    }
    // Below the markers' tips a press draws.
    loops[0] = -0.5f;
    press({-0.5f, 0.85f});
    EXPECT_EQ(editor.getGrabbedMarker(), -1);
    release({-0.5f, 0.85f});
}

TEST_F(BigCurveEdit, DraggedMarkersStopShortOfEachOtherAndTheReleaseSetsTheirParameter)
{
    float* loops = rig.loops();
    loops[1] = -0.5f;
    loops[5] = 0.5f;
    rig.instrument.setSelectedTrack(1);
    rig.fillCurve(1, kBase);
    press({-0.5f, 0.95f});
    drag({0.7f, 0.0f});
    // The start stops 0.01 short of the end at 0.5, so it rests at 0.49.
    EXPECT_FLOAT_EQ(loops[1], 0.49f);
    EXPECT_EQ(stored(1), std::vector<float>(kPoints, kBase)) << "a marker drag draws nothing";
    release({0.7f, 0.0f});
    EXPECT_EQ(rig.instrument.valuesSet(param::curve(1, param::COURBE_START)), std::vector<float>{loops[1]});

    press({0.5f, 0.95f});
    drag({-0.9f, 0.0f});
    // The end cannot pass 0.01 above the start at 0.49, so it stays at 0.5.
    EXPECT_FLOAT_EQ(loops[5], 0.5f);
    release({-0.9f, 0.0f});
    EXPECT_EQ(rig.instrument.valuesSet(param::curve(1, param::COURBE_STOP)), std::vector<float>{0.5f});
    // Recorder notices after both.
    EXPECT_EQ(rig.instrument.valuesSet(param::curve(1, param::COURBE_RECORDER)).size(), 2u);
}

TEST_F(BigCurveEdit, QuantiseSnapsTheMarkersUpToTheGridKeepingTheStartBelowTheEnd)
{
    float* loops = rig.loops();
    // With a grid of 1/64, 0.1 (6.4 cells) snaps up to 7/64 and 0.99 (63.36 cells) up to 1.
    rig.plugin->setParameter(param::curve(0, param::COURBE_QUANT), 1.0f); // 16 steps: a grid of 1/64
    struct Case
    {
        float start, end, snappedStart, snappedEnd;
    };
    // In the last case both snap up to 7/64; the start then drops a cell to 6/64 so it stays below
    // the end.
    for (const Case& c : {Case{0.1f, 0.99f, 0.109375f, 1.0f},
                          Case{-0.99f, 0.5f, -0.984375f, 0.5f},
                          Case{0.1f, 0.105f, 0.09375f, 0.109375f}})
    {
        loops[0] = c.start;
        loops[4] = c.end;
        scene.paint(); // the draw reads the quantise
        EXPECT_FLOAT_EQ(loops[0], c.snappedStart) << c.start << " " << c.end;
        EXPECT_FLOAT_EQ(loops[4], c.snappedEnd) << c.start << " " << c.end;
    }
    // With quantise off, painting leaves a marker where it was set.
    rig.plugin->setParameter(param::curve(0, param::COURBE_QUANT), 0.0f);
    loops[0] = 0.1f;
    scene.paint();
    EXPECT_FLOAT_EQ(loops[0], 0.1f);
}

TEST_F(BigCurveEdit, UndoAndRedoKeysRestoreTheStoredCurveAndTellThePlugin)
{
    // Ctrl+z undoes and Ctrl+y redoes; a key without Ctrl is refused.
    const VSTGUI::VstKeyCode undoKey{'z', 0, vst::MODIFIER_CONTROL};
    const VSTGUI::VstKeyCode redoKey{'y', 0, vst::MODIFIER_CONTROL};
    const int recorder = param::curve(0, param::COURBE_RECORDER);
    const std::vector<float> start = stored();
    editor.setTool(kLine);
    stroke({{-0.5f, 0.8f}, {0.5f, -0.8f}});
    const std::vector<float> line = stored();
    editor.setTool(kSquare);
    stroke({{0.6f, 0.5f}, {0.9f, 0.5f}});
    const std::vector<float> square = stored();
    ASSERT_NE(line, start);
    ASSERT_NE(square, line);
    // The keys must work even though the pane never had the focus.
    ASSERT_FALSE(editor.isFocused()) << "nothing gave the pane the focus";

    // Clearing sets here leaves only the notices from the key presses.
    rig.instrument.sets.clear();
    const struct
    {
        const VSTGUI::VstKeyCode* key;
        const std::vector<float>* curve;
    } steps[] = {
        {&undoKey, &line},
        {&undoKey, &start},
        {&undoKey, &start}, // nothing older
        {&redoKey, &line},
        {&redoKey, &square},
        {&redoKey, &square}, // nothing newer
        {&undoKey, &line},
    };
    for (const auto& step : steps)
    {
        EXPECT_TRUE(editor.keyDown(*step.key));
        EXPECT_EQ(stored(), *step.curve);
    }
    // Five steps change the curve; the undo with nothing older and the redo with nothing newer
    // change nothing and set nothing.
    EXPECT_EQ(rig.instrument.valuesSet(recorder).size(), 5u) << "the plug-in heard each change of the curve";
    EXPECT_FALSE(editor.keyDown({'z', 0, 0})) << "without Ctrl a key is someone else's";

    // A new stroke after an undo leaves nothing to redo.
    editor.setTool(kLine);
    stroke({{-0.9f, -0.5f}, {-0.7f, 0.5f}});
    const std::vector<float> other = stored();
    // The state before was the line after an undo; the new stroke discards the square, so redo has
    // nothing to restore.
    editor.keyDown(redoKey);
    EXPECT_EQ(stored(), other);

    // The curve changed elsewhere (a preset load, a recording): its history
    // starts again there, and no older curve is written over it.
    rig.fillCurve(0, -0.2f);
    const std::vector<float> loaded = stored();
    editor.keyDown(undoKey);
    EXPECT_EQ(stored(), loaded);
    editor.keyDown(redoKey);
    EXPECT_EQ(stored(), loaded);
}

} // namespace automation_big_curve_edit_test
