// A state the host restores itself (its chunk, its program change) is no
// edit: the built plug-in answers it with no automation, no edit gesture and
// no display refresh, so the host does not take its own load for a change.
// A load the user makes (here a MIDI program change) still reports every host
// parameter and asks for a refresh, as the host's controls follow the sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "plugin/params/ParamId.h"
#include "tests/support/hosts/LoadedInstrument.h"
#include "tools/testhost/LoadedPlugin.h"

namespace param = tarn::param;

using testhost::HostCall;
using testhost::LoadedPlugin;

namespace host_state_load_test {

namespace {

// Treats as a change notice any of the four host callbacks through which a VST 2 plug-in reports
// an edit: parameter automation, the begin or end of an edit gesture, and a display refresh
// request.
bool tellsOfAChange(const HostCall& call)
{
    return call.opcode == vst::audioMasterAutomate || call.opcode == vst::audioMasterBeginEdit
           || call.opcode == vst::audioMasterEndEdit || call.opcode == vst::audioMasterUpdateDisplay;
}

// Keeps the notices among the plug-in's recorded host calls, in the order they were made; callers
// clear the record first, so only the calls since then are seen.
std::vector<HostCall> changeNotices(const LoadedPlugin& plugin)
{
    std::vector<HostCall> found;
    for (const HostCall& call : plugin.calls())
        if (tellsOfAChange(call))
            found.push_back(call);
    return found;
}

// effGetChunk returns the size and points data at the plug-in's bytes, which are copied at once; a
// null pointer gives an empty vector whatever size was returned.
std::vector<unsigned char> stateOf(LoadedPlugin& plugin)
{
    void* data = nullptr;
    const auto size = static_cast<size_t>(plugin.dispatch(vst::effGetChunk, 0, 0, &data));
    const auto* bytes = static_cast<const unsigned char*>(data);
    return bytes != nullptr ? std::vector<unsigned char>(bytes, bytes + size) : std::vector<unsigned char>();
}

void render(LoadedPlugin& plugin)
{
    std::vector<float> left, right;
    plugin.processReplacing(256, left, right);
}

TEST(HostStateLoad, TellsTheHostNothingBack)
{
    auto plugin = tarn::test::loadStartedInstrument();
    ASSERT_NE(plugin, nullptr);
    const std::vector<unsigned char> stored = stateOf(*plugin);
    plugin->setParameter(param::CUT_OFF, 0.3f);
    std::vector<unsigned char> edited = stateOf(*plugin);
    // A separate copy of the state from before the edit, handed to the last load, while stored
    // stays untouched for the closing comparison.
    std::vector<unsigned char> clean = stored;

    struct Load
    {
        const char* what;
        std::function<void()> load;
        float cutoffAfter;
    };
    // The first three loads expect the edited cutoff of 0.3 to survive; the last restores the
    // pre-edit state, so its cutoff check is skipped with -1 and the final comparison with stored
    // checks it instead.
    const Load loads[] = {
        {"the host's chunk of an edited sound",
         [&] { plugin->dispatch(vst::effSetChunk, 0, static_cast<intptr_t>(edited.size()), edited.data()); },
         0.3f},
        {"the host's program change", [&] { plugin->dispatch(vst::effSetProgram, 0, 0); }, 0.3f},
        {"the host's program change between its begin and end",
         [&] {
             plugin->dispatch(vst::effBeginSetProgram);
             plugin->dispatch(vst::effSetProgram, 0, 0);
             plugin->dispatch(vst::effEndSetProgram);
         },
         0.3f},
        {"the host's chunk of the stored sound, as a preset",
         [&] { plugin->dispatch(vst::effSetChunk, 1, static_cast<intptr_t>(clean.size()), clean.data()); },
         -1.0f},
    };
    for (const Load& load : loads)
    {
        plugin->clearCalls();
        load.load();
        // Renders a block after each load so that notices sent during processing, and not only
        // during the dispatch, are caught.
        render(*plugin);
        const std::vector<HostCall> notices = changeNotices(*plugin);
        // gtest builds the streamed message only when the check fails, so front() is reached only
        // when there is at least one notice.
        EXPECT_TRUE(notices.empty()) << load.what << ": " << notices.size() << " notices, the first opcode "
                                     << notices.front().opcode;
        if (load.cutoffAfter >= 0.0f)
        {
            EXPECT_FLOAT_EQ(plugin->getParameter(param::CUT_OFF), load.cutoffAfter) << load.what;
        }
    }
    EXPECT_EQ(stateOf(*plugin), stored) << "the stored sound is back";
}

TEST(HostStateLoad, AProgramChangeByMidiStillReportsEveryHostParameterAndAsksForARefresh)
{
    auto plugin = tarn::test::loadStartedInstrument();
    ASSERT_NE(plugin, nullptr);
    const std::vector<unsigned char> before = stateOf(*plugin);
    plugin->clearCalls();
    // 0xC0 is a program change on MIDI channel 1, here to program 5, at offset 0 of the next
    // block.
    plugin->sendMidi({{0, {0xC0, 5, 0}}});
    render(*plugin);
    std::vector<int32_t> automated;
    int refreshes = 0;
    for (const HostCall& call : plugin->calls())
    {
        if (call.opcode == vst::audioMasterAutomate)
            automated.push_back(call.index);
        refreshes += call.opcode == vst::audioMasterUpdateDisplay ? 1 : 0;
    }
    std::vector<int32_t> everyHostParameter(param::kHostCount);
    for (int32_t index = 0; index < param::kHostCount; ++index)
        everyHostParameter[index] = index;
    // Whole-vector equality demands one automation per host parameter, in index order 0 to
    // kHostCount - 1, with no repeats and no other index.
    EXPECT_EQ(automated, everyHostParameter);
    EXPECT_EQ(refreshes, 1);
    EXPECT_NE(stateOf(*plugin), before) << "another sound is loaded";
}

} // namespace

} // namespace host_state_load_test
