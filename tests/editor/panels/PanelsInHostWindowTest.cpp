// The panels in the built plug-ins' editors, in a host's X11 window through
// the test host, driven with XTest as a user does: the two pages, the fold
// between them and a skin on screen; a knob dragged with the host's linear
// knob mode, a knob and a key following the host and its MIDI, and the
// keyboard and the reference-tone switch heard in the output, a knob's hover
// popup still showing after a drop-down menu was used and going when the
// pointer jumps off the window, and the about box (information) shown and
// answered inside the host's editor call. Needs a display (Xvfb);
// skipped without.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "plugin/params/ParamId.h"
#include "plugin/vendor/VendorSpecificCalls.h"
#include "tests/support/audio/AudioMeasure.h"
#include "tests/support/hosts/LoadedInstrument.h"
#include "tests/support/ui/vstgui/ArtworkFolder.h"
#include "tests/support/ui/window/HostWindowTest.h"
#include "tools/testhost/ScreenUser.h"
#include "uidata/pictures/KeyboardPictures.h"

namespace {

// The closed panel's cutoff knob (42 x 41 at 647, 205 under the bar).
constexpr int kCutOffX = 647;
constexpr int kCutOffY = 31 + 205;
constexpr int kCutOffStrip = 3030;
// On the open panel: the cutoff knob's middle, and the first modulation
// slot's source menu (54 x 10 at 404, 30 under the bar); the bar's Matrix
// switch, which enables the matrix's menus.
constexpr int kOpenCutOffX = 651 + 20;
constexpr int kOpenCutOffY = 31 + 231 + 20;
constexpr int kSourceMenuX = 404 + 27;
constexpr int kSourceMenuY = 31 + 30 + 5;
constexpr int kMatrixSwitchX = 832;
constexpr int kMatrixSwitchY = 12;
// The face of a control's hover popup.
constexpr uint32_t kPopupFace = 0xE0D0A0;

class PanelsEditorInHostWindow : public tarn::test::HostWindowTest
{
protected:
    // Renders `frames` of output (left channel), idling the editor between blocks.
    std::vector<float> renderAndIdle(int frames)
    {
        std::vector<float> out, left, right;
        for (int done = 0; done < frames; done += kBlock)
        {
            plugin->processReplacing(kBlock, left, right);
            out.insert(out.end(), left.begin(), left.end());
            plugin->idleEditor();
        }
        return out;
    }
    // The pixels of the window in the face colour of a hover popup.
    static int popupFacePixels(const testhost::Screenshot& shot)
    {
        int count = 0;
        for (uint32_t pixel : shot.pixels)
            count += (pixel & 0xffffff) == kPopupFace ? 1 : 0;
        return count;
    }
    // Rests the pointer on the open panel's cutoff knob for longer than the
    // popup's delay; what the window then shows.
    testhost::Screenshot restOnTheCutOffKnob() { return restOn(kOpenCutOffX, kOpenCutOffY); }
    testhost::Screenshot restOn(int x, int y)
    {
        window->movePointer(x, y);
        idles(80);
        return window->grab();
    }
    // Whether the window shows `picture`'s frame `frame` (of `height` rows)
    // at (x, y), every pixel alike.
    static bool showsFrame(const testhost::Screenshot& shot, int x, int y, const juce::Image& picture, int width,
                           int height, int frame)
    {
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
            {
                const juce::Colour colour = picture.getPixelAt(column, frame * height + row);
                if ((shot.at(x + column, y + row) & 0xffffff) != (colour.getARGB() & 0xffffff))
                    return false;
            }
        return true;
    }
};

TEST_P(PanelsEditorInHostWindow, ShowsBothPagesTheFoldAndASkin)
{
    open();
    const testhost::Screenshot page0 = window->grab();
    save(page0, "page0");
    // The closed panel's fold band.
    window->click(500, 31 + 160);
    // The click's idle arms the fold; at 20 ms a step takes three idles.
    idles(16);
    const testhost::Screenshot middle = window->grab();
    save(middle, "transition5");
    idles(40);
    const testhost::Screenshot page1 = window->grab();
    save(page1, "page1");
    int differing = 0;
    for (int y = 31; y < 31 + 400; y += 7)
        for (int x = 0; x < 1016; x += 7)
            differing += page0.at(x, y) != page1.at(x, y) ? 1 : 0;
    EXPECT_GT(differing, 1000) << "the open panel replaced the closed one";

    EXPECT_EQ(plugin->dispatch(vst::effVendorSpecific,
                               tarn::VendorSpecificCalls::kMakerSelector,
                               100,
                               nullptr,
                               static_cast<float>(tarn::VendorSpecificCalls::kSwitchSkin)),
              0);
    // The open panel's fold band.
    window->click(500, 31 + 190);
    idles(60);
    const testhost::Screenshot skinned = window->grab();
    save(skinned, "page0-skin100");
    const juce::Image background = tarn::test::loadArtwork(1100);
    ASSERT_TRUE(background.isValid());
    // A corner no control covers shows the skin's picture.
    EXPECT_EQ(skinned.at(4, 40) & 0xffffff, background.getPixelAt(4, 40).getARGB() & 0xffffff);
    plugin->closeEditor();
    ASSERT_TRUE(plugin->openEditor(window->window()));
    idles(5);
    EXPECT_EQ(window->grab().at(4, 40) & 0xffffff, background.getPixelAt(4, 40).getARGB() & 0xffffff);
}

TEST_P(PanelsEditorInHostWindow, ALinearDragOnTheCutOffKnobAutomatesItInOrder)
{
    plugin->setEditorKnobMode(2);
    plugin->setParameter(tarn::param::CUT_OFF, 0.3f);
    open();
    plugin->clearCalls();
    window->movePointer(668, 256);
    idles(1);
    window->pressButton(1);
    idles(1);
    for (int step = 1; step <= 6; ++step)
    {
        window->movePointer(668, 256 - 10 * step);
        idles(1);
    }
    window->releaseButton(1);
    idles(2);
    std::vector<testhost::HostCall> gesture;
    for (const testhost::HostCall& call : plugin->calls())
        if ((call.opcode == vst::audioMasterBeginEdit || call.opcode == vst::audioMasterEndEdit
             || call.opcode == vst::audioMasterAutomate)
            && call.index == tarn::param::CUT_OFF)
            gesture.push_back(call);
    ASSERT_GE(gesture.size(), 3u);
    EXPECT_EQ(gesture.front().opcode, vst::audioMasterBeginEdit);
    EXPECT_EQ(gesture.back().opcode, vst::audioMasterEndEdit);
    float last = 0.3f;
    for (size_t i = 1; i + 1 < gesture.size(); ++i)
    {
        EXPECT_EQ(gesture[i].opcode, vst::audioMasterAutomate) << i;
        EXPECT_GT(gesture[i].opt, last) << i;
        last = gesture[i].opt;
    }
    EXPECT_NEAR(last, 0.3f + 60.0f / 128.0f, 1e-4f);
    EXPECT_NEAR(plugin->getParameter(tarn::param::CUT_OFF), 0.3f + 60.0f / 128.0f, 1e-4f);
}

TEST_P(PanelsEditorInHostWindow, TheKnobAndTheKeysFollowTheHost)
{
    open();
    // From a thread that is neither the host's nor its editor's (automation
    // read from a file, say).
    std::thread automation([this] { plugin->setParameter(tarn::param::CUT_OFF, 0.25f); });
    automation.join();
    idles(3);
    const juce::Image strip = tarn::test::loadArtwork(kCutOffStrip);
    ASSERT_TRUE(strip.isValid());
    EXPECT_TRUE(showsFrame(window->grab(), kCutOffX, kCutOffY, strip, 42, 41, 16));

    // Middle C: key 24, its white part below the black keys.
    using tarn::KeyboardPictures;
    const juce::Image key = tarn::test::loadArtwork(KeyboardPictures::kCF);
    ASSERT_TRUE(key.isValid());
    const int keyX = 133 + 363;
    const int keyY = 31 + 433 + 76 + 120;
    auto showsKey = [&](int frame) {
        const testhost::Screenshot shot = window->grab();
        for (int row = 0; row < 60; row += 3)
            for (int column = 2; column < 30; column += 3)
                if ((shot.at(keyX + column, keyY + row) & 0xffffff)
                    != (key.getPixelAt(column, frame * KeyboardPictures::kWhiteHeight + 120 + row).getARGB()
                        & 0xffffff))
                    return false;
        return true;
    };
    EXPECT_TRUE(showsKey(0));
    plugin->sendMidi({{0, {0x90, 60, 100}}});
    renderAndIdle(kBlock);
    idles(2);
    EXPECT_TRUE(showsKey(1));
    plugin->sendMidi({{0, {0x80, 60, 0}}});
    renderAndIdle(kBlock);
    idles(2);
    EXPECT_TRUE(showsKey(0));
}

TEST_P(PanelsEditorInHostWindow, TheKeyboardPlaysMiddleCAndTheSwitchTheReferenceTone)
{
    tarn::test::playTheDefaultSound(*plugin);
    open();
    window->movePointer(512, 700);
    idles(1);
    window->pressButton(1);
    idles(2);
    std::vector<float> out = renderAndIdle(kRate / 2);
    window->releaseButton(1);
    idles(2);
    EXPECT_NEAR(audiomeasure::crossingFrequency(out, 0.0f, kRate, kRate / 10), 261.63, 2.6);
    renderAndIdle(kRate);

    window->movePointer(853, 316);
    idles(2);
    window->pressButton(1);
    idles(2);
    window->releaseButton(1);
    idles(2);
    out = renderAndIdle(kRate / 2);
    EXPECT_NEAR(audiomeasure::crossingFrequency(out, 0.0f, kRate, kRate / 10), 440.0, 1.0);
}

TEST_P(PanelsEditorInHostWindow, AKnobsHoverPopupStillShowsAfterADropDownMenu)
{
    tarn::test::playTheDefaultSound(*plugin); // its matrix slots are free
    open();
    window->click(500, 31 + 160); // the fold, to the open panel
    idles(56);
    window->click(kMatrixSwitchX, kMatrixSwitchY);
    idles(5);
    ASSERT_GT(popupFacePixels(restOnTheCutOffKnob()), 1000) << "the knob's popup shows at first";
    window->movePointer(4, 31 + 390);
    idles(5);
    ASSERT_EQ(popupFacePixels(window->grab()), 0) << "and goes with the pointer";

    // The menu runs inside the click's idle until the user leaves it with
    // Escape (on a busy machine the click's own release may pick an entry
    // first: a menu was used either way).
    ASSERT_TRUE(choose(kSourceMenuX, kSourceMenuY, {XK_Escape})) << "the source menu opened and closed";

    const testhost::Screenshot after = restOnTheCutOffKnob();
    save(after, "hover-popup-after-menu");
    EXPECT_GT(popupFacePixels(after), 1000) << "hover popups came back without another click";
}

TEST_P(PanelsEditorInHostWindow, AKnobsValueBoxGoesWhenThePointerJumpsOffTheWindow)
{
    open();
    // Off the host's window (40, 40, 1016 x 743), in one jump.
    constexpr int kOffX = 1200;
    constexpr int kOffY = 900;
    ASSERT_GT(popupFacePixels(restOn(kCutOffX + 21, kCutOffY + 20)), 1000) << "the box shows";
    window->movePointerOnScreen(kOffX, kOffY);
    idles(5);
    const testhost::Screenshot left = window->grab();
    save(left, "value-box-pointer-left");
    EXPECT_EQ(popupFacePixels(left), 0) << "the box went with the pointer";

    // Off before the box would show.
    window->movePointer(kCutOffX + 21, kCutOffY + 20);
    idles(10);
    window->movePointerOnScreen(kOffX, kOffY);
    idles(80);
    EXPECT_EQ(popupFacePixels(window->grab()), 0) << "no box for a pointer that left";
}

TEST_P(PanelsEditorInHostWindow, TheAboutBoxShowsBetweenEditorCallsWithTheHostAndReturnAnswersIt)
{
    open();
    const testhost::Screenshot before = window->grab();
    const std::string title = build().isEffect ? "Tarn V2 EFX" : "Tarn V2";
    // The keyboard panel's logo, which the about zone covers.
    const tarn::test::PromptSeen seen =
        answerPrompt([this] { window->click(142, 31 + 433 + 32); }, title, {}, {XK_Return}, shotPath("about"));
    EXPECT_TRUE(seen.answered) << "the box came, took Return and went";
    EXPECT_TRUE(seen.shownBetweenCalls) << "no editor call waited for the user";
    EXPECT_LT(seen.longestCallSeconds, 0.5);
    EXPECT_LT(seen.openingCallSeconds, 5.0) << "the call that opened it";
    expectWithTheEditor(seen, title);
    // Information, not a warning: the blue circle of JUCE's information
    // icon, none of the red of its warning triangle.
    const juce::Image box = juce::ImageFileFormat::loadFrom(juce::File(shotPath("about")));
    ASSERT_TRUE(box.isValid());
    int reddish = 0;
    int bluish = 0;
    for (int y = 0; y < box.getHeight(); ++y)
        for (int x = 0; x < box.getWidth(); ++x)
        {
            const juce::Colour c = box.getPixelAt(x, y);
            const int r = c.getRed();
            const int g = c.getGreen();
            const int b = c.getBlue();
            reddish += r - b > 40 && r - g > 40 ? 1 : 0;
            bluish += b - r > 40 && b - g > 40 ? 1 : 0;
        }
    EXPECT_EQ(reddish, 0) << "no warning icon";
    EXPECT_GT(bluish, 500) << "the information icon";
    // The press that opened the box ended with its click: hover popups show
    // without another click.
    const testhost::Screenshot resting = restOn(kCutOffX + 21, kCutOffY + 20);
    save(resting, "hover-popup-after-about");
    EXPECT_GT(popupFacePixels(resting), 1000) << "no press is left held";
    // The editor goes on drawing what the host changes.
    window->movePointer(4, 40);
    plugin->setParameter(tarn::param::CUT_OFF, 0.75f);
    idles(30);
    const testhost::Screenshot after = window->grab();
    EXPECT_TRUE(showsFrame(after, kCutOffX, kCutOffY, tarn::test::loadArtwork(kCutOffStrip), 42, 41, 48));
    EXPECT_EQ(after.at(4, 40), before.at(4, 40)) << "the box left nothing behind";
}

INSTANTIATE_TEST_SUITE_P(Hosts, PanelsEditorInHostWindow, ::testing::ValuesIn(tarn::test::hostSetups()),
                         tarn::test::hostSetupName);

} // namespace
