// A user who tries everything at once, from a seed: the built plug-ins
// (AddressSanitizer builds) in the test host's X11 window with an audio
// thread playing notes, controllers, pitch bends, program changes and the
// host's automation, while XTest clicks, drags, wheels, double clicks, keys
// and text go where the controls are: the top bar's buttons, fields and
// menus, both pages of panels, the keyboard panel, MIDI-learn windows, value
// popups, the curve editor and the preset browser's window. What is on the
// screen decides what comes next (learn mode makes knob clicks likelier, an
// open window draws the hand inside it), and every modal menu, box, prompt
// and file chooser is answered from another X connection. The host also
// closes and reopens the editor, restores its state, changes programs and
// passes keys. Every step is drawn from the seed and logged before it runs;
// a run that stops moving is ended by a watchdog that names the seed, step
// and action. TARN_MONKEY_SEED, TARN_MONKEY_STEPS and TARN_MONKEY_SECONDS
// pick the seed, stop after that many steps, and bound the run's time;
// TARN_MONKEY_PATIENCE is the watchdog's, in seconds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/monkey/EditorHotSpots.h"
#include "tests/monkey/HostAudioThread.h"
#include "tests/monkey/MonkeyWatchdog.h"
#include "tests/support/process/ScopedEnvironment.h"
#include "tests/support/ui/vstgui/ArtworkFolder.h"
#include "tests/support/ui/window/HostWindowTest.h"
#include "tools/testhost/ModalAnswerer.h"
#include "uidata/pictures/SkinPictures.h"
#include "widgets/knobs/AControlPopup.h"
#include "widgets/popups/AOscFreqPopup.h"

// Last: Xlib's macros would clash with the names above.
#include <X11/keysym.h>

using tarn::test::EditorHotSpots;
using tarn::test::HotSpot;
using tarn::test::Rect;
using Kind = tarn::test::HotSpot::Kind;

namespace {

// One fixed seed per host setup (instrument, instrument on an editor
// thread, effect, effect on an editor thread) for the suite's runs.
constexpr uint32_t kSuiteSeeds[] = {20261214, 7, 4242, 90001};
// Default run length in seconds, used when TARN_MONKEY_SECONDS is not set.
constexpr int kSuiteSeconds = 15;
// Default watchdog limit in seconds, used when TARN_MONKEY_PATIENCE is not set.
constexpr uint32_t kPatienceSeconds = 120;
// Length in milliseconds of each idle slice in idle().
constexpr int kIdleMs = 10;
// A window counts as opened where at least this share of its place changed.
constexpr double kOpenedShare = 0.5;
// Titles of the plug-in's non-modal windows, which the hand drives itself.
const char* const kBrowserTitle = "Sound MAP";
// Boxes whose title starts with this are treated as file choosers and answered differently from
// other boxes.
const char* const kChooserTitlePrefix = "Please select the file";

// An unset or empty variable gives `fallback`. Otherwise the value is parsed as decimal with
// strtoul, so text with no leading digits gives 0.
uint32_t environmentNumber(const char* name, uint32_t fallback)
{
    const char* text = std::getenv(name);
    return text != nullptr && text[0] != '\0' ? static_cast<uint32_t>(std::strtoul(text, nullptr, 10)) : fallback;
}

// Intersects `r` with the screenshot's area, and a width or height that would be negative becomes
// zero. For example, {-5, 10, 20, 5} in a 100-wide shot gives {0, 10, 15, 5}.
Rect clipped(const Rect& r, int width, int height)
{
    const int left = std::max(r.x, 0);
    const int top = std::max(r.y, 0);
    const int right = std::min(r.x + r.width, width);
    const int bottom = std::min(r.y + r.height, height);
    return {left, top, std::max(right - left, 0), std::max(bottom - top, 0)};
}

// Masking with 0xffffff drops the alpha byte, so looks are compared on colour alone. Pixels are
// stored row by row, and a rectangle fully outside the shot gives an empty vector.
std::vector<uint32_t> pixelsIn(const testhost::Screenshot& shot, const Rect& r)
{
    std::vector<uint32_t> pixels;
    const Rect c = clipped(r, shot.width, shot.height);
    for (int y = c.y; y < c.y + c.height; ++y)
        for (int x = c.x; x < c.x + c.width; ++x)
            pixels.push_back(shot.at(x, y) & 0xffffffu);
    return pixels;
}

// Screenshots of different sizes, or an area that clips to nothing, report no change, so no window
// is ever found there.
double changedShare(const testhost::Screenshot& a, const testhost::Screenshot& b, const Rect& r)
{
    if (a.width != b.width || a.height != b.height)
        return 0.0;
    const Rect c = clipped(r, a.width, a.height);
    if (c.empty())
        return 0.0;
    int changed = 0;
    for (int y = c.y; y < c.y + c.height; ++y)
        for (int x = c.x; x < c.x + c.width; ++x)
            changed += (a.at(x, y) & 0xffffffu) != (b.at(x, y) & 0xffffffu) ? 1 : 0;
    // The share of the clipped area that changed. For example, 200 changed pixels out of 400 gives
    // 0.5, which meets kOpenedShare.
    return static_cast<double>(changed) / (c.width * c.height);
}

// An in-frame window the hand found: where it is, and what its title strip
// showed then, so that it counts as open while that strip stays.
struct FoundWindow
{
    // The window's whole rectangle, used for aiming the hand at its children.
    Rect rect;
    // The strip whose pixels are watched. A learn window uses its close box and the curve editor
    // uses its close box too.
    Rect strip;
    // The strip's pixels at the time the window was found. Once they differ, look() forgets the
    // window.
    std::vector<uint32_t> look;
};

// Drives one plug-in build in a host window for a seeded run. Every random step comes from `hand`,
// and every modal answer comes from `answerRandom`.
class EditorMonkey : public tarn::test::HostWindowTest
{
protected:
    // HOME is pointed at the test data folder before the base SetUp runs. The seed index counts
    // effects as 2 and editor-thread calls as 1, so it picks the entry of kSuiteSeeds that matches
    // its comment's order.
    void SetUp() override
    {
        // File choosers start in the home folder: one of the test's own.
        home.set("HOME", data.root().string());
        HostWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const size_t setup =
            (build().isEffect ? 2 : 0) + (GetParam().editorCalls == tarn::test::EditorCalls::onAnEditorThread ? 1 : 0);
        seed = environmentNumber("TARN_MONKEY_SEED", kSuiteSeeds[setup]);
        // Zero means no step limit, because the main loop only checks the limit when maxSteps is
        // above zero.
        maxSteps = static_cast<int>(environmentNumber("TARN_MONKEY_STEPS", 0));
        seconds = static_cast<int>(environmentNumber("TARN_MONKEY_SECONDS", kSuiteSeconds));
        patience = std::chrono::seconds(environmentNumber("TARN_MONKEY_PATIENCE", kPatienceSeconds));
        hand.seed(seed);
        // The answers use a separate generator, so the number of modal windows shown never shifts
        // the hand's own sequence.
        answerRandom.seed(seed ^ 0x9e3779b9u);
        // The pointer is parked near the bottom-right corner before the reference pictures are
        // taken.
        window->movePointer(EditorHotSpots::kEditorWidth - 4, EditorHotSpots::kEditorHeight - 4);
        open(10);
        const testhost::Screenshot start = window->grab();
        // The start screen is taken as the learn-off and page-0 reference. look() later decides
        // learn mode and page only by comparing against these pixels.
        learnOffLook = pixelsIn(start, EditorHotSpots::learnButton());
        pageZeroLook = pixelsIn(start, EditorHotSpots::pageButton());
        last = start;
        curveEditorPicture = tarn::test::loadArtwork(tarn::kCurveEditorWindow);
    }

    void TearDown() override
    {
        // The answerer is destroyed before the base fixture tears down the host.
        answerer.reset();
        HostWindowTest::TearDown();
    }

    // --- the seeded hand --------------------------------------------------

    int below(int limit) { return std::uniform_int_distribution<int>(0, std::max(limit, 1) - 1)(hand); }
    // Percent chance out of 100. below() returns 0 for limits of 1 or less, so chance(0) is never
    // true.
    bool chance(int percent) { return below(100) < percent; }
    // Both bounds are inclusive. For example, between(-4, 4) draws from nine values.
    int between(int low, int high) { return low + below(high - low + 1); }
    HotSpot pick(const std::vector<HotSpot>& spots)
    {
        return spots[static_cast<size_t>(below(static_cast<int>(spots.size())))];
    }
    // A point inside a rectangle, away from its edges when it is big enough.
    std::pair<int, int> pointIn(const Rect& r)
    {
        // The 2-pixel margin applies only to sides longer than 6. For example, {10, 20, 30, 4}
        // gives x in 12..37 and y in 20..23.
        const int marginX = r.width > 6 ? 2 : 0;
        const int marginY = r.height > 6 ? 2 : 0;
        return {between(r.x + marginX, r.x + r.width - 1 - marginX),
                between(r.y + marginY, r.y + r.height - 1 - marginY)};
    }
    std::string randomName()
    {
        // sizeof minus one leaves out the terminating NUL, so it is never typed. The name can be 0
        // to 12 characters long, including spaces.
        static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_ -.";
        std::string name;
        const int length = between(0, 12);
        for (int i = 0; i < length; ++i)
            name += kLetters[below(static_cast<int>(sizeof kLetters) - 1)];
        return name;
    }

    // --- what the screen shows --------------------------------------------

    void idle(int count = 3) { idles(count, kIdleMs); }

    // Reads state only from pixels and the screen's window list. Each look is compared with the
    // screenshot from the previous look, which was taken before the action that just ran.
    void look()
    {
        if (!editorOpen)
            return;
        const testhost::Screenshot before = last;
        const int pageBefore = page;
        const bool learnModeBefore = learnMode;
        const bool browserBefore = browser.has_value();
        last = window->grab();
        // The page counts as 0 only while the Open/Close button looks exactly as it did at the
        // start. Any difference counts as page 1.
        page = pixelsIn(last, EditorHotSpots::pageButton()) == pageZeroLook ? 0 : 1;
        if (page == 1 && pageBefore == 0)
            reached("page 1 (open panel) shown", "page1", &last);
        learnMode = pixelsIn(last, EditorHotSpots::learnButton()) != learnOffLook;
        if (learnMode && !learnModeBefore)
            reached("learn mode on", "", nullptr);
        // A found window is dropped as soon as its watched strip looks different, for example
        // after it closed or something covered it.
        for (std::optional<FoundWindow>* found : {&learnWindow, &curveEditor})
            if (found->has_value() && pixelsIn(last, (*found)->strip) != (*found)->look)
                found->reset();
        // A learn window is only looked for after an action that aimed at a control while learn
        // mode was already on. It is searched for beside that control, in besidePlaces' four
        // places.
        if (learnModeBefore && target.has_value())
        {
            // Beside the control the click aimed at, on whichever side it chose.
            const Rect size = EditorHotSpots::learnWindowSize();
            const std::vector<Rect> places = EditorHotSpots::besidePlaces(*target, size.width, size.height);
            if (const std::optional<Rect> opened = openedAmong(before, last, places))
            {
                learnWindow = FoundWindow{*opened, EditorHotSpots::learnWindowCloseBox(*opened), {}};
                learnWindow->look = pixelsIn(last, learnWindow->strip);
                reached("learn window", "learn-window", &last);
            }
        }
        // The curve editor has a fixed place, so once page 1 shows its picture there, the window
        // is recorded.
        if (page == 1 && !curveEditor.has_value() && showsCurveEditor(last))
        {
            curveEditor = FoundWindow{EditorHotSpots::curveEditorWindow(), EditorHotSpots::curveEditorCloseBox(), {}};
            curveEditor->look = pixelsIn(last, curveEditor->strip);
            reached("curve editor", "curve-editor", &last);
        }
        // The browser is found again on every look from the mapped screen windows with its title,
        // so a closed browser disappears from the state.
        browser.reset();
        for (const testhost::ScreenWindow& shown : window->screenWindows())
            if (shown.name == kBrowserTitle && shown.mapped)
                browser = Rect{shown.x, shown.y, shown.width, shown.height};
        if (browser.has_value() && !browserBefore)
            reached("Sound MAP window opened", "", nullptr);
    }

    // Whether the curve editor window's title strip, left of its close box,
    // shows its picture.
    bool showsCurveEditor(const testhost::Screenshot& shot) const
    {
        // The compared area is the window's top-left part, above the close box's top and left of
        // its left edge. The shot must be wide enough to hold the whole window.
        const Rect window = EditorHotSpots::curveEditorWindow();
        const Rect closeBox = EditorHotSpots::curveEditorCloseBox();
        if (!curveEditorPicture.isValid() || shot.width < window.x + window.width)
            return false;
        int same = 0;
        int all = 0;
        for (int y = 0; y < closeBox.y - window.y; ++y)
            for (int x = 0; x < closeBox.x - window.x; ++x, ++all)
                same += (shot.at(window.x + x, window.y + y) & 0xffffffu)
                                == (curveEditorPicture.getPixelAt(x, y).getARGB() & 0xffffffu)
                            ? 1
                            : 0;
        // At least 90% of the compared pixels must match the artwork. For example, 90 of 100 gives
        // true, because 100*9/10 is 90.
        return all > 0 && same >= all * 9 / 10;
    }

    // The first of `places` where a window opened between two pictures.
    std::optional<Rect> openedAmong(const testhost::Screenshot& before, const testhost::Screenshot& after,
                                    const std::vector<Rect>& places)
    {
        // The place with the largest changed share at or above kOpenedShare wins. On a tie, the
        // earlier place is kept.
        double best = 0.0;
        std::optional<Rect> found;
        for (const Rect& place : places)
            if (const double share = changedShare(before, after, place); share >= kOpenedShare && share > best)
            {
                best = share;
                found = place;
            }
        return found;
    }

    // A value popup beside `control`, comparing the picture before the
    // gesture with the one while it holds.
    void lookForValuePopup(const Rect& control)
    {
        // The hold's picture is compared with `last` from the previous look. That gives 12
        // candidates: the three popup sizes, each in four places beside the control.
        const testhost::Screenshot now = window->grab();
        std::vector<Rect> places;
        for (const auto& [width, height] : {std::pair{AControlPopup::kWidth, AControlPopup::kHeight},
                                            {AControlPopup::kWidth, AControlPopup::kHeightWithAlternate},
                                            {AOscFreqPopup::kWidth, AOscFreqPopup::kHeight}})
            for (const Rect& place : EditorHotSpots::besidePlaces(control, width, height))
                places.push_back(place);
        if (openedAmong(last, now, places).has_value())
            reached("value popup", "value-popup", &now);
    }

    // Counts a state; the first time, saves `shot` under `shotName`.
    void reached(const std::string& state, const std::string& shotName, const testhost::Screenshot* shot)
    {
        // The post-increment counts every visit. A screenshot is saved only on the first visit,
        // and only when both a shot and a name are given.
        if (counts[state]++ == 0 && shot != nullptr && !shotName.empty())
            save(*shot, "monkey-" + shotName);
    }

    // --- actions ------------------------------------------------------------

    struct Action
    {
        // Relative weight used by choose(), not a probability.
        double weight;
        std::string what;
        std::function<void()> run;
        // Names the part of the editor the action belongs to. answersSince uses it to report which
        // area a popup menu came from.
        std::string area = "editor"; // where it happens, for the popups it opens
    };

    // A left-button drag by (dx, dy) in a few moves, the pointer moved by
    // `move`; with a control, whose value popup the hold may show.
    void drag(int x, int y, int dx, int dy, const std::optional<Rect>& control,
              const std::function<void(int, int)>& move)
    {
        // The pointer is moved before the press so the press lands on the start point. Integer
        // steps end exactly at (x+dx, y+dy). For example, dx 90 in 4 steps moves through 22, 45,
        // 67 and 90.
        move(x, y);
        idle(1);
        window->pressButton(1);
        idle(1);
        const int steps = between(2, 10);
        for (int s = 1; s <= steps; ++s)
        {
            move(x + dx * s / steps, y + dy * s / steps);
            idle(1);
            // Looks for the value popup halfway through, while the button is still held. For
            // example, steps 4 checks at s 2 and steps 3 checks at s 1.
            if (s == steps / 2 && control.has_value())
                lookForValuePopup(*control);
        }
        window->releaseButton(1);
        idle(2);
    }

    // The point, the distances and the text are drawn from `hand` when the action is offered, not
    // when it runs. So each offered action moves the seeded sequence, and the log names the exact
    // gesture. Every kind gets click, double click and right click.
    void onEditor(const HotSpot& spot, std::vector<Action>& actions, double weight)
    {
        const Rect r = spot.rect;
        const auto [x, y] = pointIn(r);
        // Wraps an action so it records `r` as the aimed control before running. look() needs that
        // to place a learn window.
        auto targeted = [this, r](std::function<void()> run) {
            return [this, r, run] {
                target = r;
                run();
            };
        };
        auto move = [this](int px, int py) { window->movePointer(px, py); };
        switch (spot.kind)
        {
        case Kind::Knob:
        case Kind::Slider:
        {
            const int dy = between(-90, 90);
            actions.push_back({weight * 3, "drag " + spot.name + " by " + std::to_string(dy), targeted([=, this] {
                                   drag(x, y, below(9) - 4, dy, r, move);
                               })});
            const int notches = between(-4, 4);
            actions.push_back({weight, "wheel " + spot.name + " " + std::to_string(notches), targeted([=, this] {
                                   window->wheel(x, y, notches);
                                   idle();
                               })});
            actions.push_back({weight * 0.3, "hover " + spot.name, targeted([=, this] {
                                   window->movePointer(x, y);
                                   idle(1);
                                   window->movePointer(x + 1, y);
                                   // Twelve slices of 100 ms, about 1.2 s in total.
                                   idles(12, 100); // past the hover delay
                                   lookForValuePopup(r);
                               })});
            break;
        }
        case Kind::Pad:
        case Kind::Area:
        {
            const int dx = between(-r.width, r.width);
            const int dy = between(-r.height, r.height);
            actions.push_back(
                {weight * 2, "drag in " + spot.name, targeted([=, this] { drag(x, y, dx, dy, std::nullopt, move); })});
            break;
        }
        case Kind::Field:
        {
            const std::string text = randomName();
            // Return keeps the typed text and Escape cancels it. The choice is fixed when the
            // action is offered, so the log states it.
            const bool confirm = chance(60);
            actions.push_back({weight,
                               "type \"" + text + "\" in " + spot.name + (confirm ? ", Return" : ", Escape"),
                               targeted([=, this] {
                                   window->click(x, y);
                                   idle(2);
                                   // This draw happens while the action runs. Half the time Ctrl+A
                                   // is pressed first, so the text replaces the field's contents
                                   // instead of being added to it.
                                   if (chance(50))
                                       window->typeKey(XK_a, true);
                                   window->typeText(text);
                                   window->typeKey(confirm ? XK_Return : XK_Escape);
                                   idle();
                               })});
            break;
        }
        case Kind::Button:
        case Kind::Menu: break;
        }
        actions.push_back({weight * 2, "click " + spot.name, targeted([=, this] {
                               window->click(x, y);
                               idle();
                           })});
        actions.push_back({weight * 0.4, "double click " + spot.name, targeted([=, this] {
                               window->click(x, y);
                               window->click(x, y);
                               idle();
                           })});
        actions.push_back({weight * 0.2, "right click " + spot.name, targeted([=, this] {
                               window->click(x, y, 3);
                               idle();
                           })});
    }

    // `at` is the browser's on-screen rectangle. The spot's window coordinates are shifted by its
    // origin, and every gesture here uses screen-wide pointer calls.
    void onBrowser(const Rect& at, std::vector<Action>& actions)
    {
        const HotSpot spot = pick(EditorHotSpots::browser());
        const auto [px, py] = pointIn(spot.rect);
        const int x = at.x + px;
        const int y = at.y + py;
        const std::string where = spot.name;
        auto move = [this](int sx, int sy) { window->movePointerOnScreen(sx, sy); };
        actions.push_back({6, "click " + where, [=, this] {
                               window->clickOnScreen(x, y);
                               idle(5);
                               const std::string views = "browser show ";
                               // Only the bar buttons named "browser show <view>" change the view.
                               // The suffix names the state, and the browser's screen area is
                               // saved the first time each view is reached.
                               if (where.rfind(views, 0) == 0)
                               {
                                   const std::string view = where.substr(views.size());
                                   idle(10);
                                   const testhost::Screenshot shot =
                                       window->grabScreen(at.x, at.y, at.width, at.height);
                                   reached("Sound MAP " + view + " view", "browser-" + view, &shot);
                               }
                           }});
        actions.push_back({1.5, "double click " + where, [=, this] {
                               window->clickOnScreen(x, y);
                               window->clickOnScreen(x, y);
                               idle(5);
                           }});
        const int dx = between(-200, 200);
        const int dy = between(-200, 200);
        actions.push_back({3, "drag in " + where + " by " + std::to_string(dx) + "," + std::to_string(dy), [=, this] {
                               drag(x, y, dx, dy, std::nullopt, move);
                           }});
        const int notches = between(-3, 3);
        actions.push_back({1.5, "wheel " + where + " " + std::to_string(notches), [=, this] {
                               window->movePointerOnScreen(x, y);
                               for (int n = 0; n < std::abs(notches); ++n)
                               {
                                   // X buttons 4 and 5 are the wheel's up and down notches, sent
                                   // as one press and release per notch. Zero notches only moves
                                   // the pointer.
                                   window->pressButton(notches > 0 ? 4 : 5);
                                   window->releaseButton(notches > 0 ? 4 : 5);
                               }
                               idle(5);
                           }});
        actions.push_back({0.5, "right click " + where, [=, this] {
                               window->clickOnScreen(x, y, 3);
                               idle(5);
                           }});
        const std::string text = randomName();
        actions.push_back({1, "type \"" + text + "\" at " + where, [=, this] {
                               window->clickOnScreen(x, y);
                               idle(2);
                               window->typeText(text);
                               window->typeKey(chance(50) ? XK_Return : XK_Escape);
                               idle(3);
                           }});
    }

    void keys(std::vector<Action>& actions)
    {
        static const unsigned long kKeys[] = {XK_Left,      XK_Right,     XK_Up,     XK_Down, XK_Return, XK_Escape,
                                              XK_Tab,       XK_BackSpace, XK_Delete, XK_Home, XK_End,    XK_Page_Up,
                                              XK_Page_Down, XK_space,     XK_a,      XK_c,    XK_v,      XK_x,
                                              XK_y,         XK_z,         XK_0,      XK_9};
        // The key is logged by its numeric keysym, not by name.
        const unsigned long key = kKeys[below(static_cast<int>(std::size(kKeys)))];
        const bool control = chance(30);
        const bool shift = chance(20);
        actions.push_back(
            {3,
             std::string("key ") + (control ? "Ctrl+" : "") + (shift ? "Shift+" : "") + std::to_string(key),
             [=, this] {
                 window->typeKey(key, control, shift);
                 idle();
             }});
        static const int kVirtualKeys[] = {0,
                                           vst::VKEY_BACK,
                                           vst::VKEY_TAB,
                                           vst::VKEY_RETURN,
                                           vst::VKEY_ESCAPE,
                                           vst::VKEY_SPACE,
                                           vst::VKEY_LEFT,
                                           vst::VKEY_UP,
                                           vst::VKEY_RIGHT,
                                           vst::VKEY_DOWN,
                                           vst::VKEY_DELETE,
                                           vst::VKEY_HOME,
                                           vst::VKEY_END};
        const int virtualKey = kVirtualKeys[below(static_cast<int>(std::size(kVirtualKeys)))];
        // Virtual key 0 stands for a plain character, drawn from printable ASCII 32..126. Real
        // virtual keys are sent with character 0.
        const int character = virtualKey == 0 ? between(32, 126) : 0;
        const int modifiers = chance(20) ? 4 : 0; // MODIFIER_CONTROL
        actions.push_back(
            {1, "host passes key " + std::to_string(character) + "/" + std::to_string(virtualKey), [=, this] {
                 plugin->editorKeyDown(character, virtualKey, modifiers);
                 idle();
             }});
    }

    void host(std::vector<Action>& actions)
    {
        // Found windows are forgotten because they close with the editor. An ASSERT failure only
        // leaves this lambda, and the main loop then stops on HasFatalFailure.
        actions.push_back({0.6, "host closes and reopens the editor", [this] {
                               plugin->closeEditor();
                               editorOpen = false;
                               learnWindow.reset();
                               curveEditor.reset();
                               reached("editor reopened", "", nullptr);
                               idle(2);
                               ASSERT_TRUE(plugin->openEditor(window->window()));
                               editorOpen = true;
                               idle(8);
                           }});
        // The max with 1 keeps the draw valid when the plug-in reports no programs or no
        // parameters.
        const int program = below(std::max(plugin->effect()->numPrograms, 1));
        actions.push_back({0.6, "host sets program " + std::to_string(program), [=, this] {
                               plugin->dispatch(vst::effSetProgram, 0, program);
                               idle();
                           }});
        const int parameter = below(std::max(plugin->effect()->numParams, 1));
        // Values run from 0 to 1 in steps of a thousandth.
        const float value = static_cast<float>(below(1001)) / 1000.0f;
        actions.push_back(
            {1, "host automates " + std::to_string(parameter) + " to " + std::to_string(value), [=, this] {
                 plugin->setParameter(parameter, value);
                 idle();
             }});
        actions.push_back({0.3, "host restores its state", [this] {
                               // The plug-in's own current state is fed back to it, passed as a
                               // separate mutable copy.
                               const std::vector<unsigned char> state = chunk();
                               std::vector<unsigned char> copy = state;
                               plugin->dispatch(vst::effSetChunk, 0, static_cast<intptr_t>(copy.size()), copy.data());
                               idle(5);
                           }});
    }

    // Builds the whole menu of weighted actions for this step from the state look() last saw.
    // Nothing is offered while the editor is closed.
    std::vector<Action> actionsNow()
    {
        std::vector<Action> actions;
        if (!editorOpen)
            return actions;
        const bool inWindow = learnWindow.has_value() || curveEditor.has_value();
        // The bar, the panels (likelier in learn mode: a click opens a learn window).
        auto in = [&actions](const char* area, size_t first) {
            for (size_t i = first; i < actions.size(); ++i)
                actions[i].area = area;
        };
        onEditor(pick(EditorHotSpots::bar()), actions, 4);
        in("the top bar", 0);
        size_t first = actions.size();
        // In learn mode with no window open, panel actions get twice the weight, because a click
        // there can open a learn window.
        onEditor(pick(EditorHotSpots::panels(page)), actions, learnMode && !inWindow ? 14 : 7);
        in("a panel", first);
        first = actions.size();
        if (learnWindow.has_value())
            for (int i = 0; i < 3; ++i)
                onEditor(pick(EditorHotSpots::learnWindow(learnWindow->rect)), actions, 4);
        in("a learn window", first);
        first = actions.size();
        if (curveEditor.has_value())
            for (int i = 0; i < 3; ++i)
                onEditor(pick(EditorHotSpots::curveEditor()), actions, 4);
        in("the curve editor", first);
        first = actions.size();
        if (browser.has_value())
            onBrowser(*browser, actions);
        in("the Sound MAP", first);
        const Rect learn = EditorHotSpots::learnButton();
        // Turning learn mode off is offered at half the weight of turning it on.
        actions.push_back({learnMode ? 1.5 : 3.0, "click Learn", [this, learn] {
                               window->click(learn.centreX(), learn.centreY());
                               idle();
                           }});
        const Rect fold = EditorHotSpots::pageButton();
        // The page toggle gets less weight while the curve editor is open, so the window is not
        // closed too often. The long idle lets the fold animation finish.
        actions.push_back({curveEditor.has_value() ? 0.5 : 2.0, "click Open/Close", [this, fold] {
                               window->click(fold.centreX(), fold.centreY());
                               idle(60); // the fold's frames
                           }});
        if (page == 1 && !curveEditor.has_value())
        {
            const Rect overview = EditorHotSpots::curveOverview();
            const auto [x, y] = pointIn(overview);
            actions.push_back({4, "click the curve overview", [this, x = x, y = y] {
                                   // Clears the target so this click cannot be read as opening a
                                   // learn window.
                                   target.reset();
                                   window->click(x, y);
                                   idle();
                               }});
        }
        const Rect map = EditorHotSpots::soundMapButton();
        actions.push_back({browser.has_value() ? 1.5 : 2.5, "click Sound MAP", [this, map] {
                               window->click(map.centreX(), map.centreY());
                               idle(30);
                           }});
        // A click at any point in the editor. The target is cleared here too, so the click never
        // starts a learn window search.
        const int x = below(EditorHotSpots::kEditorWidth);
        const int y = below(EditorHotSpots::kEditorHeight);
        actions.push_back({2, "click anywhere at " + std::to_string(x) + "," + std::to_string(y), [this, x, y] {
                               target.reset();
                               window->click(x, y);
                               idle();
                           }});
        keys(actions);
        host(actions);
        return actions;
    }

    // Weighted roulette. For example, with weights 3 and 1, a draw of 3.5 skips the first (3.5 is
    // not below 3), leaves 0.5 and picks the second. The last action is the fallback when rounding
    // leaves `at` equal to the total.
    Action choose(std::vector<Action> actions)
    {
        double total = 0.0;
        for (const Action& action : actions)
            total += action.weight;
        double at = std::uniform_real_distribution<double>(0.0, total)(hand);
        for (Action& action : actions)
        {
            if (at < action.weight)
                return std::move(action);
            at -= action.weight;
        }
        return std::move(actions.back());
    }

    // --- the modal windows' answers ------------------------------------------

    testhost::ModalKeys answerFor(const testhost::ModalWindow& shown)
    {
        // Shadows the member below() with draws from answerRandom. Unlike the member, it has no
        // guard, so `limit` must be at least 1.
        auto below = [this](int limit) { return std::uniform_int_distribution<int>(0, limit - 1)(answerRandom); };
        testhost::ModalKeys keys;
        if (shown.popup)
        {
            // Down first: Return picks only a highlighted item.
            static const unsigned long kMoves[] = {XK_Down, XK_Down, XK_Down, XK_Up, XK_Right, XK_Left};
            // Popups always get Down first, then 0 to 3 more moves. They end with Escape one time
            // in four and Return otherwise. The first three popups are screenshotted, named 1, 2
            // and 3.
            keys.keysyms.push_back(XK_Down);
            for (int n = below(4); n > 0; --n)
                keys.keysyms.push_back(kMoves[below(static_cast<int>(std::size(kMoves)))]);
            keys.keysyms.push_back(below(4) == 0 ? XK_Escape : XK_Return);
            if (popupShots++ < 3)
                keys.screenshotPath = shotPath("monkey-popup-" + std::to_string(popupShots));
            return keys;
        }
        // A file chooser is accepted one time in five and cancelled otherwise.
        if (shown.title.rfind(kChooserTitlePrefix, 0) == 0)
            keys.keysyms.push_back(below(5) == 0 ? XK_Return : XK_Escape);
        else if (const int choice = below(10); choice < 3)
        {
            // For other boxes, draws 0 to 2 (3 in 10) type 0 to 9 lowercase letters and then
            // Return, 3 to 6 press Return, and 7 to 9 press Escape.
            for (int n = below(10); n > 0; --n)
                keys.text += static_cast<char>('a' + below(26));
            keys.keysyms.push_back(XK_Return);
        }
        else
            keys.keysyms.push_back(choice < 7 ? XK_Return : XK_Escape);
        // One screenshot per distinct box title. Characters other than letters and digits become
        // '-', and the name is cut to 40 characters.
        if (boxTitlesShot.insert(shown.title).second)
        {
            std::string name;
            for (char c : shown.title)
                name += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '-';
            keys.screenshotPath = shotPath("monkey-box-" + name.substr(0, 40));
        }
        return keys;
    }

    // Logs and counts the windows answered since the last look.
    void answersSince(size_t& seen)
    {
        // The answerer returns every answer so far. `seen` is kept by the caller, so each answer
        // is logged only once.
        const std::vector<testhost::ModalAnswer> answers = answerer->answers();
        for (; seen < answers.size(); ++seen)
        {
            const testhost::ModalAnswer& answer = answers[seen];
            const std::string what =
                answer.window.popup ? "popup menu after \"" + lastAction + "\"" : "box \"" + answer.window.title + "\"";
            std::printf("[monkey %u]   answered %s with %zu keys%s%s\n",
                        seed,
                        what.c_str(),
                        answer.keys.keysyms.size() + answer.keys.text.size(),
                        answer.keys.text.empty() ? "" : (" (typed \"" + answer.keys.text + "\")").c_str(),
                        answer.closedByKeys ? "" : ", closed by the fallback keys");
            if (answer.window.popup)
            {
                // A popup is credited to the area and action that just ran. "click " is removed
                // from the action to name top bar menus.
                reached("popup menu from " + lastArea, "", nullptr);
                if (lastArea == "the top bar" && lastAction.rfind("click ", 0) == 0)
                    reached("top bar menu: " + lastAction.substr(6), "", nullptr);
            }
            else
                reached("box: " + answer.window.title, "", nullptr);
        }
    }

    // Holds the HOME override for the fixture's lifetime.
    tarn::test::ScopedEnvironment home;
    // Source of every random choice of action and gesture.
    std::mt19937 hand;
    // Source of every modal answer, kept apart from `hand`.
    std::mt19937 answerRandom;
    uint32_t seed = 0;
    int maxSteps = 0;
    int seconds = kSuiteSeconds;
    std::chrono::seconds patience{kPatienceSeconds};
    // Created in the test body, not in SetUp, and destroyed first in TearDown.
    std::unique_ptr<testhost::ModalAnswerer> answerer;

    // The screenshot from the last look, used as "before" for the next one.
    testhost::Screenshot last;
    juce::Image curveEditorPicture;
    // Learn button pixels with learn mode off, taken in SetUp.
    std::vector<uint32_t> learnOffLook;
    // Page button pixels on page 0, taken in SetUp.
    std::vector<uint32_t> pageZeroLook;
    // False only while the host's close-and-reopen action runs.
    bool editorOpen = true;
    int page = 0;
    bool learnMode = false;
    // Set only by actions built through onEditor's wrapper, and cleared before each step.
    std::optional<Rect> target; // the control the last action aimed at
    std::optional<FoundWindow> learnWindow;
    std::optional<FoundWindow> curveEditor;
    std::optional<Rect> browser; // on the screen
    // What the step that just ran did, and where, used to attribute the answers that follow it.
    std::string lastAction;
    std::string lastArea;
    // Visits per reached state, printed in sorted order at the end.
    std::map<std::string, int> counts;
    // Number of popup answers seen, used to limit popup screenshots to three.
    int popupShots = 0;
    // Box titles already screenshotted.
    std::set<std::string> boxTitlesShot;
};

// Runs the seeded steps until the time runs out, the step limit is reached or a fatal failure
// occurs. It then checks the audio counts and that closing the editor removes every window it
// opened.
TEST_P(EditorMonkey, RandomHandsAimedAtTheControlsMeetNoFaultWhileTheHostPlays)
{
    std::printf("[monkey %u] %s, %s, %d s%s\n",
                seed,
                build().name,
                GetParam().editorCalls == tarn::test::EditorCalls::onAnEditorThread ? "editor thread" : "host thread",
                seconds,
                maxSteps > 0 ? (", " + std::to_string(maxSteps) + " steps").c_str() : "");
    // The browser's title is given to the answerer together with the callback. Every modal window
    // is answered through answerFor, away from the hand's own sequence.
    answerer = std::make_unique<testhost::ModalAnswerer>(
        std::vector<std::string>{kBrowserTitle},
        [this](const testhost::ModalWindow& shown) { return answerFor(shown); });
    // The audio thread gets its own seed, seed + 1, so its events are repeatable from the same
    // seed.
    tarn::test::HostAudioThread audio(*plugin, seed + 1, kBlock, kRate);
    // If a step stalls longer than `patience`, the watchdog's callback saves a screenshot grabbed
    // over another X connection.
    tarn::test::MonkeyWatchdog watchdog(
        seed, patience, [this] { window->grabFromAnotherConnection().writePng(shotPath("monkey-hung")); });

    const auto begin = std::chrono::steady_clock::now();
    const auto end = begin + std::chrono::seconds(seconds);
    size_t answersSeen = 0;
    int step = 0;
    while (std::chrono::steady_clock::now() < end && (maxSteps == 0 || step < maxSteps) && !HasFatalFailure())
    {
        // Each step is logged and flushed, and the watchdog is told, before the action runs. So a
        // hang names the step it hung in.
        ++step;
        Action action = choose(actionsNow());
        lastAction = action.what;
        lastArea = action.area;
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        std::printf("[monkey %u] step %d at %.1f s: %s\n", seed, step, elapsed, action.what.c_str());
        std::fflush(stdout);
        watchdog.beat(step, action.what);
        // Clears the target so only an action that aims at a control sets it for the next look().
        target.reset();
        action.run();
        look();
        answersSince(answersSeen);
        std::fflush(stdout);
    }
    // The final beat covers stopping the audio and the closing checks.
    watchdog.beat(step, "closing");
    audio.stop();
    // Collects answers that arrived after the last step.
    answersSince(answersSeen);
    const tarn::test::HostAudioThread::Counts played = audio.counts();

    std::printf("[monkey %u] %d steps; the host played %s; reached:\n",
                seed,
                step,
                tarn::test::HostAudioThread::describe(played).c_str());
    for (const auto& [state, count] : counts)
        std::printf("[monkey %u]   %5d  %s\n", seed, count, state.c_str());
    std::fflush(stdout);
    RecordProperty("steps", step);
    save(window->grab(), "monkey-last");

    // Every rendered block must be finite, and at least one block must have been rendered.
    EXPECT_EQ(played.nonFiniteBlocks, 0) << "every block the host rendered was finite";
    EXPECT_GT(played.blocks, 0);
    // The editor and everything it opened go with the close.
    plugin->closeEditor();
    // Gives the editor's windows time to go away before they are counted.
    idle(5);
    // No window may be left under the host window.
    EXPECT_EQ(window->countWindowsBelow(), 0);
    for (const testhost::ScreenWindow& shown : window->screenWindows())
        EXPECT_FALSE(shown.name == kBrowserTitle && shown.mapped) << "the preset browser went with the editor";
}

// One instance per host setup, named by hostSetupName. SetUp matches each setup to its seed.
INSTANTIATE_TEST_SUITE_P(Hosts, EditorMonkey, ::testing::ValuesIn(tarn::test::hostSetups()), tarn::test::hostSetupName);

} // namespace
