// A state the host restores is no edit, as a user sees it: the built
// plug-ins in the test host's X11 window, the host restoring its chunk (as a
// session reload or a preset of the host's does) or calling its program
// change, with the editor open or opened afterwards. The preset field shows
// the modified mark ("* " before the name) exactly when the restored sound
// differs from the stored preset its category path names, and the host hears
// no automation, edit gesture or display refresh from any of these loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ui/window/HostWindowTest.h"

namespace {

constexpr int kCutoff = 26;

// The preset name field of the top bar, in window coordinates.
constexpr int kFieldLeft = 277;
constexpr int kFieldRight = 359;
constexpr int kFieldBottom = 24;

std::vector<uint32_t> presetField(const testhost::Screenshot& shot)
{
    std::vector<uint32_t> pixels;
    for (int y = 0; y < kFieldBottom; ++y)
        for (int x = kFieldLeft; x < kFieldRight; ++x)
            pixels.push_back(shot.at(x, y));
    return pixels;
}

class RestoredStateInHostWindow : public tarn::test::HostWindowTest
{
protected:
    void SetUp() override
    {
        HostWindowTest::SetUp();
        if (!IsSkipped() && !HasFatalFailure())
            open(10);
    }
    // The preset field once drawn and settled: a loaded machine may take
    // longer than a few idles for the first paint of a window.
    std::vector<uint32_t> settledField()
    {
        std::vector<uint32_t> last;
        for (int look = 0; look < 100; ++look)
        {
            idles(3);
            std::vector<uint32_t> now = presetField(window->grab());
            const bool drawn = std::any_of(now.begin(), now.end(), [&](uint32_t p) { return p != now.front(); });
            if (drawn && now == last)
                return now;
            last = std::move(now);
        }
        return last;
    }
    void restore(std::vector<unsigned char>& state)
    {
        plugin->dispatch(vst::effSetChunk, 0, static_cast<intptr_t>(state.size()), state.data());
    }
    // What the plug-in told the host of a change since the last clearCalls.
    int changeNotices() const
    {
        int count = 0;
        for (const testhost::HostCall& call : plugin->calls())
            count += call.opcode == vst::audioMasterAutomate || call.opcode == vst::audioMasterBeginEdit
                             || call.opcode == vst::audioMasterEndEdit || call.opcode == vst::audioMasterUpdateDisplay
                         ? 1
                         : 0;
        return count;
    }
};

TEST_P(RestoredStateInHostWindow, ThePresetFieldIsMarkedExactlyWhenTheRestoredSoundDiffersFromItsPreset)
{
    // The start sound as stored, then edited by the host's automation.
    std::vector<unsigned char> stored = chunk();
    const std::vector<uint32_t> clean = settledField();
    plugin->setParameter(kCutoff, 0.3f);
    const std::vector<uint32_t> marked = settledField();
    const testhost::Screenshot editedShot = window->grab();
    std::vector<unsigned char> edited = chunk();
    ASSERT_NE(marked, clean) << "an edit marks the preset";

    struct Load
    {
        const char* what;
        bool editorClosed;
        std::function<void()> load;
        bool showsMark;
    };
    const Load loads[] = {
        {"the stored sound restored over the edit", false, [&] { restore(stored); }, false},
        {"the edited sound restored", false, [&] { restore(edited); }, true},
        {"the host's program change on the edited sound",
         false,
         [&] { plugin->dispatch(vst::effSetProgram, 0, 0); },
         true},
        {"the stored sound restored again", false, [&] { restore(stored); }, false},
        {"the host's program change on the stored sound",
         false,
         [&] { plugin->dispatch(vst::effSetProgram, 0, 0); },
         false},
        {"the edited sound restored while the editor was closed", true, [&] { restore(edited); }, true},
        {"the stored sound restored while the editor was closed", true, [&] { restore(stored); }, false},
    };
    for (const Load& load : loads)
    {
        if (load.editorClosed)
            plugin->closeEditor();
        plugin->clearCalls();
        load.load();
        render(kBlock);
        EXPECT_EQ(changeNotices(), 0) << load.what;
        if (load.editorClosed)
            open(10);
        EXPECT_EQ(settledField(), load.showsMark ? marked : clean) << load.what;
    }
    save(editedShot, "restored-state-marked");
}

TEST_P(RestoredStateInHostWindow, AnEditAfterARestoreStillMarksAndTheMarkOutlivesTheWindow)
{
    std::vector<unsigned char> stored = chunk();
    const std::vector<uint32_t> clean = settledField();
    restore(stored);
    ASSERT_EQ(settledField(), clean);
    plugin->setParameter(kCutoff, 0.3f);
    const std::vector<uint32_t> marked = settledField();
    EXPECT_NE(marked, clean) << "the edit marks the preset";
    plugin->closeEditor();
    open(10);
    EXPECT_EQ(settledField(), marked) << "the mark is shown again when the editor opens again";
}

INSTANTIATE_TEST_SUITE_P(Builds, RestoredStateInHostWindow, ::testing::ValuesIn(tarn::test::hostSetups()),
                         tarn::test::hostSetupName);

} // namespace
