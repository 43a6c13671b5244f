// The top bar as a user meets it: the built plug-ins in the test host's X11
// window over a library in a temporary data folder, driven with XTest. Save
// rewrites the edited preset on disk; Save As opens its (modal) popup, whose
// "New bank ..." is chosen with the keyboard while the host's idle call runs
// the popup, and makes a bank on disk. Learn, a click on the cutoff knob, a
// controller from the host and Learn again assign that controller to the
// cutoff; the learn window the click opened goes with learn mode. Typing a
// new name into a name field renames the entry on disk, and the fields edit
// as text fields do (selection, clipboard, caret, Escape and Return). Save on
// a factory preset edited with the mouse writes nothing and a box over the
// editor says how to keep the edit.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/process/FileSizeLimit.h"
#include "tests/support/ui/window/HostWindowTest.h"
#include "tools/testhost/PopupAnswer.h"

// Last: Xlib's macros would clash with the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

constexpr int kCutoff = 26;
// The value of one parameter in a Parametres file, whose lines read
// "<identifier> <value>".
float parameterOf(const std::string& parameters, const std::string& identifier)
{
    std::istringstream lines(parameters);
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind(identifier + " ", 0) == 0)
            return std::stof(line.substr(identifier.size() + 1));
    return NAN;
}

// Answers the message boxes the plug-in shows (they show between the host's
// idle calls and wait for the user) through a connection of its own, as a
// user would: every top-level window titled one of `titles` is given the
// keyboard and Return, and its title is recorded. A test that expects no box
// finds one here instead of hanging. The first box's picture is kept.
class MessageBoxWatcher
{
public:
    explicit MessageBoxWatcher(std::vector<std::string> boxTitles)
        : titles(std::move(boxTitles)), watcher([this] { watch(); })
    {}
    ~MessageBoxWatcher()
    {
        stop = true;
        watcher.join();
    }
    MessageBoxWatcher(const MessageBoxWatcher&) = delete;
    MessageBoxWatcher& operator=(const MessageBoxWatcher&) = delete;

    std::vector<std::string> seen() const
    {
        const std::lock_guard<std::mutex> guard(mutex);
        return answered;
    }
    testhost::Screenshot firstBox() const
    {
        const std::lock_guard<std::mutex> guard(mutex);
        return picture;
    }

private:
    void watch()
    {
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr)
            return;
        std::vector<Window> known;
        while (!stop)
        {
            for (Window box : testhost::shownTopLevelWindows(display, false))
            {
                const std::string title = testhost::windowTitle(display, box);
                if (std::find(titles.begin(), titles.end(), title) == titles.end())
                    continue;
                if (std::find(known.begin(), known.end(), box) == known.end())
                {
                    if (known.empty())
                    {
                        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // drawn by then
                        const testhost::Screenshot shot = testhost::pictureOf(display, box);
                        const std::lock_guard<std::mutex> guard(mutex);
                        picture = shot;
                    }
                    known.push_back(box);
                    const std::lock_guard<std::mutex> guard(mutex);
                    answered.push_back(title);
                }
                // Again at every look while it stays: a key may come before it listens.
                XSetInputFocus(display, box, RevertToPointerRoot, CurrentTime);
                const KeyCode enter = XKeysymToKeycode(display, XK_Return);
                XTestFakeKeyEvent(display, enter, True, CurrentTime);
                XTestFakeKeyEvent(display, enter, False, CurrentTime);
                XSync(display, False);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        XCloseDisplay(display);
    }

    const std::vector<std::string> titles;
    mutable std::mutex mutex;
    testhost::Screenshot picture;
    std::vector<std::string> answered;
    std::atomic<bool> stop{false};
    std::thread watcher;
};

// The names that the library's name files of one kind hold ("NomPreset" for
// banks, "NomBanque" for sub-banks, "NomInstrument" for presets), sorted.
std::vector<std::string> namesInStore(const std::string& listing, const std::string& nameFile)
{
    std::vector<std::string> names;
    const std::string marker = "/" + nameFile + " = ";
    std::istringstream lines(listing);
    std::string line;
    while (std::getline(lines, line))
    {
        const size_t at = line.find(marker);
        if (at == std::string::npos)
            continue;
        const std::string name = line.substr(at + marker.size());
        names.push_back(name.substr(0, name.find('\0')));
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The bar's Learn button and the closed panel's cutoff knob, in window coordinates.
constexpr int kLearnX = 944;
constexpr int kLearnY = 12;
constexpr int kCutOffKnobX = 668;
constexpr int kCutOffKnobY = 256;
constexpr uint8_t kController = 20;
// The middle of the bank, sub-bank and preset name fields, and the preset
// field's first and last columns, in window coordinates.
constexpr int kFieldY = 12;
constexpr int kBankFieldX = 122;
constexpr int kSubBankFieldX = 220;
constexpr int kPresetFieldX = 318;
constexpr int kPresetFieldLeft = 278;
constexpr int kPresetFieldRight = 357;

class TopBarInHostWindow : public tarn::test::HostWindowTest
{
protected:
    void SetUp() override
    {
        data.writeBank(0, "Mine", {{"Pads", {"Warm", "Cold"}}});
        HostWindowTest::SetUp();
        if (!IsSkipped() && !HasFatalFailure())
            open(10);
    }
    std::vector<std::string> presetFiles() const
    {
        std::vector<std::string> files;
        for (int p = 0; p < 2; ++p)
            files.push_back(data.readFile("save/P0/B0/I" + std::to_string(p) + "/Parametres"));
        return files;
    }
    void sendController(uint8_t number, uint8_t value)
    {
        plugin->sendMidi({{0, {0xB0, number, value}}});
        // The first block takes the event; the glide lands within 1.2 s.
        render(100 * kBlock);
    }
    // The library's names of one kind (see namesInStore).
    std::vector<std::string> names(const std::string& nameFile) const { return namesInStore(data.listing(), nameFile); }
    // A click in a name field at (x, kFieldY), then keys; `keys` runs them.
    void editField(int x, const std::function<void()>& keys)
    {
        window->click(x, kFieldY);
        idles(2);
        // The click gives the editor the keyboard through the editor's own
        // connection to the display; the keys come through the test's.
        for (int i = 0; i < 200 && !window->keyboardFocusInside(); ++i)
            idles(1);
        keys();
        idles(3);
    }
    void key(unsigned long keysym, bool control = false, bool shift = false, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            window->typeKey(keysym, control, shift);
    }
    int bankFolders() const
    {
        int count = 0;
        while (data.exists("save/P" + std::to_string(count)))
            ++count;
        return count;
    }
    // The preset name field's pixels: "* " before the name while the sound
    // differs from the stored preset, and the letters typed into it.
    static std::vector<uint32_t> presetField(const testhost::Screenshot& shot)
    {
        std::vector<uint32_t> pixels;
        for (int y = 0; y < 24; ++y)
            for (int x = 277; x < 359; ++x)
                pixels.push_back(shot.at(x, y));
        return pixels;
    }
};

TEST_P(TopBarInHostWindow, SaveWritesTheEditedPresetAndSaveAsMakesANewBank)
{
    // The plug-in starts in the aggregate bank; the user bank's first preset
    // is chosen in the bank menu with the keyboard: Mine > Pads > Warm.
    ASSERT_TRUE(choose(77, 11, {XK_Down, XK_Right, XK_Right, XK_Return})) << "the bank menu took the keys";
    idles(10);

    const testhost::Screenshot clean = window->grab();
    save(clean, "topbar");
    const std::vector<std::string> before = presetFiles();

    plugin->setParameter(kCutoff, 0.3f);
    idles(5);
    const testhost::Screenshot edited = window->grab();
    window->click(16, 12); // Save
    idles(5);
    const testhost::Screenshot saved = window->grab();

    const std::vector<std::string> after = presetFiles();
    int rewritten = 0;
    for (size_t p = 0; p < after.size(); ++p)
        if (after[p] != before[p])
        {
            ++rewritten;
            EXPECT_NEAR(parameterOf(after[p], "CUT_OFF"), 0.3f, 1e-4f) << "preset " << p;
        }
    EXPECT_EQ(rewritten, 1) << "the current preset, and only it";
    // The preset field: "* " while modified, the plain name again once saved.
    EXPECT_FALSE(presetField(clean) == presetField(edited)) << "the field shows the modified mark";
    EXPECT_TRUE(presetField(clean) == presetField(saved)) << "and loses it after the save";

    // Save As: the popup is modal and runs inside the idle call, so the
    // keys come from another thread of the host while that call waits.
    const int banksBefore = bankFolders();
    EXPECT_TRUE(choose(47, 12, {XK_Down, XK_Down, XK_Return}, [this] {
        window->grabFromAnotherConnection().writePng(shotPath("topbar-menu"));
    })) << "the Save As menu took the keys";
    idles(10);
    EXPECT_EQ(bankFolders(), banksBefore + 1) << "\"New bank ...\" made a bank on disk";
}

TEST_P(TopBarInHostWindow, LearnAssignsTheControllerTheHostSendsToTheClickedKnob)
{
    auto learnButton = [](const testhost::Screenshot& shot) {
        std::vector<uint32_t> pixels;
        for (int y = 0; y < 24; ++y)
            for (int x = 927; x < 961; ++x)
                pixels.push_back(shot.at(x, y));
        return pixels;
    };
    // The panel under the bar, where the learn window opens beside the knob.
    auto panel = [](const testhost::Screenshot& shot) {
        std::vector<uint32_t> pixels;
        for (int y = 31; y < 31 + 433; y += 2)
            for (int x = 0; x < 1016; x += 2)
                pixels.push_back(shot.at(x, y));
        return pixels;
    };
    const testhost::Screenshot before = window->grab();
    const auto off = learnButton(before);
    window->click(kLearnX, kLearnY);
    idles(3);
    EXPECT_NE(learnButton(window->grab()), off) << "the button shows learn mode";
    window->click(kCutOffKnobX, kCutOffKnobY);
    idles(3);
    sendController(kController, 100);
    idles(3);
    const testhost::Screenshot learning = window->grab();
    save(learning, "topbar-learn");
    EXPECT_NE(panel(learning), panel(before)) << "the learn window is open";
    window->click(kLearnX, kLearnY);
    idles(3);
    const testhost::Screenshot learned = window->grab();
    EXPECT_EQ(learnButton(learned), off) << "learn mode is off again";
    EXPECT_EQ(panel(learned), panel(before)) << "and the learn window gone";

    for (const uint8_t value : {127, 0, 32})
    {
        sendController(kController, value);
        idles(2);
        EXPECT_NEAR(plugin->getParameter(kCutoff), value / 127.0f, 1e-3f) << int(value);
    }
    // Learn mode is off: another controller stays unassigned.
    sendController(kController + 1, 127);
    EXPECT_NEAR(plugin->getParameter(kCutoff), 32 / 127.0f, 1e-3f);
}

TEST_P(TopBarInHostWindow, TypingANewNameRenamesTheEntryAndTheOldNameIsGone)
{
    const std::vector<std::string> presetsBefore = names("NomInstrument");
    ASSERT_TRUE(choose(47, 12, {XK_Down, XK_Down, XK_Return})) << "Save As > New bank ...";
    idles(10);
    std::vector<std::string> made = names("NomInstrument");
    for (const std::string& name : presetsBefore)
        made.erase(std::find(made.begin(), made.end(), name));
    ASSERT_EQ(made.size(), 1u) << "the new bank's preset";
    const std::string madeName = made[0];

    MessageBoxWatcher boxes({"Unable to rename", "Error"});
    editField(kPresetFieldX, [this] {
        key(XK_a, true); // select the whole name
        window->typeText("Bright_Lead");
        key(XK_Return);
    });
    save(window->grab(), "topbar-renamed");
    // A box would show after the idle that opened it: time for the watcher.
    idleUntil([&boxes] { return !boxes.seen().empty(); }, 800);
    EXPECT_TRUE(boxes.seen().empty()) << boxes.seen().front();

    std::vector<std::string> expected = presetsBefore;
    expected.push_back("Bright_Lead");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names("NomInstrument"), expected) << "renamed, not copied: " << madeName << " is gone";

    // The name index the last instance writes lists the new name and no
    // preset under the old one (the new bank and sub-bank keep theirs).
    std::vector<std::string> entries = names("NomPreset");
    const std::vector<std::string> subBanks = names("NomBanque");
    entries.insert(entries.end(), subBanks.begin(), subBanks.end());
    const auto entriesNamedAsMade = std::count(entries.begin(), entries.end(), madeName);
    plugin->closeEditor();
    plugin.reset();
    const std::string index = data.readFile("ambt.dat");
    EXPECT_NE(index.find("Bright_Lead"), std::string::npos);
    long occurrences = 0;
    for (size_t at = index.find(madeName); at != std::string::npos; at = index.find(madeName, at + 1))
        ++occurrences;
    EXPECT_EQ(occurrences, entriesNamedAsMade);
}

TEST_P(TopBarInHostWindow, NameFieldsEditAsTextFieldsDo)
{
    // Mine > Pads > Warm, a user bank's preset.
    ASSERT_TRUE(choose(77, 11, {XK_Down, XK_Right, XK_Right, XK_Return})) << "the bank menu took the keys";
    idles(10);
    MessageBoxWatcher boxes({"Unable to rename", "Error"});

    // A click past the text puts the caret at its end; Shift+Left selects
    // backwards and Backspace takes the selection.
    editField(kPresetFieldRight, [this] {
        key(XK_Left, false, true, 2);
        key(XK_BackSpace);
        window->typeText("rmth");
        key(XK_Return);
    });
    EXPECT_EQ(names("NomInstrument"), (std::vector<std::string>{"Cold", "Warmth"}));

    // Home, Shift+Right and Delete on the selection, End, then Return.
    editField(kPresetFieldX, [this] {
        key(XK_Home);
        key(XK_Right, false, true, 2);
        key(XK_Delete);
        key(XK_End);
        window->typeText("_2");
        key(XK_Return);
    });
    EXPECT_EQ(names("NomInstrument"), (std::vector<std::string>{"Cold", "rmth_2"}));

    // A click at the text's start puts the caret there.
    editField(kPresetFieldLeft, [this] {
        window->typeText("Wa");
        key(XK_Return);
    });
    EXPECT_EQ(names("NomInstrument"), (std::vector<std::string>{"Cold", "Warmth_2"}));

    // Escape ends an edit and keeps the name.
    editField(kPresetFieldX, [this] {
        key(XK_a, true);
        window->typeText("Gone");
        key(XK_Escape);
    });
    EXPECT_EQ(names("NomInstrument"), (std::vector<std::string>{"Cold", "Warmth_2"}));

    // Ctrl+C copies to the X clipboard, Ctrl+V pastes over a selection,
    // Ctrl+X cuts.
    editField(kPresetFieldX, [this] { key(XK_a, true); });
    save(window->grab(), "topbar-field-selected");
    key(XK_c, true);
    key(XK_Escape);
    idles(3);
    editField(kSubBankFieldX, [this] {
        key(XK_a, true);
        key(XK_v, true);
        window->typeText("s");
        key(XK_Return);
    });
    EXPECT_EQ(names("NomBanque"), (std::vector<std::string>{"Warmth_2s"}));
    editField(kBankFieldX, [this] {
        key(XK_a, true);
        key(XK_x, true);
        window->typeText("Our");
        key(XK_End);
        key(XK_v, true);
        key(XK_Return);
    });
    EXPECT_EQ(names("NomPreset"), (std::vector<std::string>{"OurMine"}));

    // A modified preset's field shows "* " before the name, but an edit
    // starts from the name.
    plugin->setParameter(kCutoff, 0.3f);
    idles(5);
    editField(kPresetFieldX, [this] {
        key(XK_End);
        key(XK_BackSpace, false, false, 2);
        key(XK_Return);
    });
    EXPECT_EQ(names("NomInstrument"), (std::vector<std::string>{"Cold", "Warmth"}));
    save(window->grab(), "topbar-fields");
    // A box would show after the idle that opened it: time for the watcher.
    idleUntil([&boxes] { return !boxes.seen().empty(); }, 800);
    EXPECT_TRUE(boxes.seen().empty()) << boxes.seen().front();
}

TEST_P(TopBarInHostWindow, AFailedSaveKeepsTheModifiedMarkAndSaysWhy)
{
    ASSERT_TRUE(choose(77, 11, {XK_Down, XK_Right, XK_Right, XK_Return})) << "Mine > Pads > Warm";
    idles(10);
    const auto clean = presetField(window->grab());
    plugin->setParameter(kCutoff, 0.3f);
    idles(5);
    const testhost::Screenshot edited = window->grab();
    ASSERT_FALSE(presetField(edited) == clean) << "the field shows the modified mark";
    const std::vector<std::string> before = presetFiles();
    testhost::Screenshot box;
    {
        const MessageBoxWatcher boxes({"Error", "Unable to rename"});
        const tarn::test::FileSizeLimit fullDisk(64);
        window->click(16, 12); // Save
        // The box shows after the click's idle returned; the watcher answers
        // it while the host goes on idling.
        idleUntil([&boxes] { return !boxes.seen().empty(); });
        idles(10);
        EXPECT_EQ(boxes.seen(), std::vector<std::string>{"Error"});
        box = boxes.firstBox();
    }
    save(box, "topbar-save-failed-box");
    idles(10); // the idle after the save keeps the mark too
    const testhost::Screenshot after = window->grab();
    save(after, "topbar-save-failed");
    EXPECT_TRUE(presetField(after) == presetField(edited)) << "still marked";
    EXPECT_EQ(presetFiles(), before);
}

TEST_P(TopBarInHostWindow, AFieldBeingEditedTakesTheKeysTheHostPassesAndOtherKeysStayTheHosts)
{
    EXPECT_FALSE(plugin->editorKeyDown('x', 0, 0)) << "nothing is being edited: the key is the host's";
    window->click(318, 12);
    idles(3);
    const auto editing = presetField(window->grab());
    for (const char letter : std::string("Zq"))
        EXPECT_TRUE(plugin->editorKeyDown(letter, 0, 0)) << letter;
    idles(3);
    EXPECT_NE(presetField(window->grab()), editing) << "the field shows what was typed";
    EXPECT_TRUE(plugin->editorKeyDown(0, vst::VKEY_ESCAPE, 0)) << "Escape ends the edit";
    idles(3);
    EXPECT_FALSE(plugin->editorKeyDown('x', 0, 0)) << "and the keys are the host's again";
}

INSTANTIATE_TEST_SUITE_P(Hosts, TopBarInHostWindow, ::testing::ValuesIn(tarn::test::hostSetups()),
                         tarn::test::hostSetupName);

// The same library with a factory bank after the user's, second in the bank
// menu.
class TopBarWithAFactoryBankInHostWindow : public TopBarInHostWindow
{
protected:
    void SetUp() override
    {
        data.writeBank(1, "Factory\nFACTORY", {{"Keys", {"Piano", "Organ"}}});
        TopBarInHostWindow::SetUp();
    }
};

TEST_P(TopBarWithAFactoryBankInHostWindow, SaveOnAnEditedFactoryPresetSaysHowToKeepTheEdit)
{
    const std::string title = "Unable to save";
    ASSERT_TRUE(choose(77, 11, {XK_Down, XK_Down, XK_Right, XK_Right, XK_Return})) << "Factory > Keys > Piano";
    idles(10);
    const auto clean = presetField(window->grab());
    // The cutoff knob dragged up, as a user edits the sound.
    const float cutoffBefore = plugin->getParameter(kCutoff);
    drag(kCutOffKnobX, kCutOffKnobY, kCutOffKnobX, kCutOffKnobY - 40);
    idles(5);
    const float edited = plugin->getParameter(kCutoff);
    ASSERT_NE(edited, cutoffBefore) << "the drag turned the knob";
    ASSERT_FALSE(presetField(window->grab()) == clean) << "the field shows the modified mark";
    const std::string before = data.storeListing();

    window->click(16, 12); // Save
    const testhost::ScreenLook screen;
    ASSERT_TRUE(idleUntil([&] { return screen.windowTitled(title) != 0; })) << "a box says why";
    idles(10); // drawn, while the host goes on idling
    tarn::test::PromptSeen shown;
    shown.facts = screen.facts(screen.windowTitled(title));
    save(window->grabScreen(0, 0, 2 * kLeft + kWidth, 2 * kTop + kHeight), "topbar-save-factory");
    expectWithTheEditor(shown, title);
    const tarn::test::PromptSeen answered =
        answerPrompt([] {}, title, {}, {XK_Return}, shotPath("topbar-save-factory-box"));
    EXPECT_TRUE(answered.answered) << "Return closes it";

    idles(10);
    EXPECT_EQ(data.storeListing(), before) << "nothing written";
    EXPECT_FALSE(presetField(window->grab()) == clean) << "still marked";
    EXPECT_EQ(plugin->getParameter(kCutoff), edited) << "the edit stays, to be saved elsewhere";
}

INSTANTIATE_TEST_SUITE_P(Hosts, TopBarWithAFactoryBankInHostWindow, ::testing::ValuesIn(tarn::test::hostSetups()),
                         tarn::test::hostSetupName);

} // namespace
