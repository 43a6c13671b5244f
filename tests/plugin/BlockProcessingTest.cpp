// Block processing of the plug-in object, linked directly so the engine's
// state can be observed between calls.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/plumbing/EngineConstants.h"
#include "tests/support/hosts/DirectHost.h"

namespace {

// The engine's fixed render length; every count below is derived from it, for example 100 host
// frames need three engine blocks (132 samples), since two (88) fall short.
constexpr int32_t kEngineBlock = 44; // the engine's block length

// Buffers for one host call. The outputs are prefilled with `fill`, NaN by default, and NaN
// compares unequal to everything, so any frame the plug-in leaves unwritten makes allEqual fail.
// The input is a constant 0.5.
struct Buffers
{
    explicit Buffers(int32_t frames, float fill = std::numeric_limits<float>::quiet_NaN())
        : left(static_cast<size_t>(frames), fill),
          right(static_cast<size_t>(frames), fill),
          input(static_cast<size_t>(frames), 0.5f)
    {}
    // Rebuilds the pointer array from the vectors on every call, so the pointers match the
    // vectors' storage; the array lives inside this object and must not be used after it is gone.
    float** outputs()
    {
        pointers[0] = left.data();
        pointers[1] = right.data();
        return pointers;
    }
    // Both input channels point at the same vector, so the plug-in gets identical left and right
    // input.
    float** inputs()
    {
        inputPointers[0] = input.data();
        inputPointers[1] = input.data();
        return inputPointers;
    }
    // Compares exactly over both channels, so a NaN left from the default fill fails every value,
    // NaN included.
    bool allEqual(float value) const
    {
        for (size_t i = 0; i < left.size(); ++i)
        {
            if (left[i] != value || right[i] != value)
                return false;
        }
        return true;
    }
    // `input` is filled with 0.5 whatever `fill` is.
    std::vector<float> left, right, input;
    float* pointers[2] = {};
    float* inputPointers[2] = {};
};

// A fresh host and instance per test. `plugin` is declared after `host`, so it is built after the
// host and destroyed before it.
class BlockProcessing : public ::testing::Test
{
protected:
    tarn::test::DirectHost host;
    std::unique_ptr<TarnBromV> plugin = host.create();
};

} // namespace

// Mixes sizes below, at, above and far above one engine block. Leftover output carries over
// between calls, so the checks use running totals. Example: after 1 frame the total is 1 and
// pending must be 43; after 37 more the total is 38 and pending is 6 (38 + 6 = 44); after 44 more
// the total is 82 and pending is 6 again (82 + 6 = 88).
TEST_F(BlockProcessing, EveryBlockSizeIsDeliveredWholeInWholeEngineBlocks)
{
    // Kept across iterations because pending output from one call is delivered by the next.
    int64_t totalFrames = 0;
    for (int32_t frames : {1, 37, 44, 100, 512, 4096, 8192, 100, 1})
    {
        Buffers buffers(frames);
        const int32_t stepsBefore = plugin->getClockBlockCount();
        plugin->processReplacing(buffers.inputs(), buffers.outputs(), frames);
        totalFrames += frames;
        // The engine plays nothing, so each written frame is exactly 0 and any untouched frame is
        // still NaN.
        EXPECT_TRUE(buffers.allEqual(0.0f)) << frames; // every frame written (silent engine)
        const int32_t pending = plugin->getEngine().getPendingOutput();
        EXPECT_GE(pending, 0);
        EXPECT_LT(pending, kEngineBlock) << frames;
        // The engine only ever rendered whole 44-sample blocks.
        EXPECT_EQ((totalFrames + pending) % kEngineBlock, 0) << frames;
        // At least one step per block the engine rendered, plus the empty closing step.
        EXPECT_GE(plugin->getClockBlockCount() - stepsBefore, frames / kEngineBlock + 1) << frames;
    }
}

TEST_F(BlockProcessing, HundredFramesFromAnEmptyEngineTakeFourSteps)
{
    Buffers buffers(100);
    const int32_t before = plugin->getClockBlockCount();
    plugin->processReplacing(buffers.inputs(), buffers.outputs(), 100);
    EXPECT_EQ(plugin->getClockBlockCount() - before, 4); // 44, 44, 12, then 0
    // Three engine blocks render 132 samples and 100 are delivered, so 132 - 100 = 32 wait for the
    // next call.
    EXPECT_EQ(plugin->getEngine().getPendingOutput(), 32);
}

// Sizes up to 16384 frames, with 8192 repeated after the largest. Each is checked afterwards
// against at most 4 × 44 = 176 waiting input samples, so input cannot pile up from call to call.
TEST_F(BlockProcessing, LargeHostBlocksNeverFloodTheInputFifo)
{
    for (int32_t frames : {8192, 16384, 8192})
    {
        Buffers buffers(frames);
        plugin->processReplacing(buffers.inputs(), buffers.outputs(), frames);
        // The input is fed a block ahead of rendering: only a few blocks ever wait.
        EXPECT_LE(plugin->getEngine().getWaitingInput(), 4 * kEngineBlock) << frames;
    }
}

// With the process lock raised, processReplacing must overwrite the 1.0 fill with zeros. process
// adds into its outputs, so it must leave the 1.0 values exactly as they are.
TEST_F(BlockProcessing, MutedOutputsAreZerosAndAccumulatingAddsNothing)
{
    plugin->getProcessLock()->raise();
    Buffers replaced(256, 1.0f);
    plugin->processReplacing(replaced.inputs(), replaced.outputs(), 256);
    EXPECT_TRUE(replaced.allEqual(0.0f));

    Buffers summed(256, 1.0f);
    plugin->process(summed.inputs(), summed.outputs(), 256);
    EXPECT_TRUE(summed.allEqual(1.0f));
    plugin->getProcessLock()->lower();
    // Once the lock is lowered, the instance is expected not to be marked as in process.
    EXPECT_FALSE(plugin->inProcess.load());
}

// A note queued while muted must survive the muted call and be taken by the first call after the
// lock is lowered.
TEST_F(BlockProcessing, MutedCallKeepsQueuedNotesForTheNextCall)
{
    plugin->getProcessLock()->raise();
    plugin->getNoteQueue().push(60, 100, 0, 10);
    Buffers buffers(64);
    plugin->processReplacing(buffers.inputs(), buffers.outputs(), 64);
    EXPECT_EQ(plugin->getNoteQueue().count, 1);
    plugin->getProcessLock()->lower();
    plugin->processReplacing(buffers.inputs(), buffers.outputs(), 64);
    EXPECT_EQ(plugin->getNoteQueue().count, 0);
}

// Two calls that render nothing: zero frames, and a null output array. Each must keep its queued
// note, with the note's delta reading 0 afterwards. The following 64-frame call then consumes it.
TEST_F(BlockProcessing, ACallThatRendersNothingKeepsItsNotesForTheNextOne)
{
    Buffers buffers(64);
    struct Case
    {
        const char* what;
        float** outputs;
        int32_t frames;
    };
    // The output pointers are taken once here and reused by the later calls of both cases.
    const Case cases[] = {{"no frames", buffers.outputs(), 0}, {"no outputs", nullptr, 64}};
    int32_t note = 60;
    for (const Case& c : cases)
    {
        plugin->getNoteQueue().push(note, 100, 0, 30);
        plugin->processReplacing(buffers.inputs(), c.outputs, c.frames);
        ASSERT_EQ(plugin->getNoteQueue().count, 1) << c.what;
        EXPECT_EQ(plugin->getNoteQueue().delta[0], 0) << c.what << ": overdue by the next call";
        plugin->processReplacing(buffers.inputs(), buffers.outputs(), 64);
        EXPECT_EQ(plugin->getNoteQueue().count, 0) << c.what;
        // Notes are never released between cases, so the held count grows: note 60 gives 1 and
        // note 61 gives 2.
        EXPECT_EQ(plugin->getEngine().getHeldCount(), note - 59) << c.what;
        ++note;
    }
}

// While sampleRateChanging is set, processReplacing writes zeros, process leaves its 1.0 sums
// untouched, and inProcess stays set. After the flag clears, the next call writes every frame
// (zeros from the silent engine, no NaN left) and inProcess goes back to false.
TEST_F(BlockProcessing, OutputsAreZerosWhileTheRateChangesAndTheNextCallResets)
{
    plugin->sampleRateChanging = 1;
    Buffers buffers(128, 1.0f);
    plugin->processReplacing(buffers.inputs(), buffers.outputs(), 128);
    EXPECT_TRUE(buffers.allEqual(0.0f));
    EXPECT_TRUE(plugin->inProcess.load()); // the next call resets the engine
    Buffers summed(128, 1.0f);
    plugin->process(summed.inputs(), summed.outputs(), 128);
    EXPECT_TRUE(summed.allEqual(1.0f));
    plugin->sampleRateChanging = 0;
    Buffers after(128);
    plugin->processReplacing(after.inputs(), after.outputs(), 128);
    EXPECT_TRUE(after.allEqual(0.0f));
    EXPECT_FALSE(plugin->inProcess.load());
}

TEST_F(BlockProcessing, OutputsAreZerosBeforeTheEngineIsReady)
{
    // With engineReady cleared, the 1.0 fill must still be overwritten by zeros.
    plugin->engineReady = 0;
    Buffers buffers(100, 1.0f);
    plugin->processReplacing(buffers.inputs(), buffers.outputs(), 100);
    EXPECT_TRUE(buffers.allEqual(0.0f));
}

// Null inputs must still render zeros. Null outputs, zero or negative frame counts and a null
// right channel must not crash; only the first call's output is checked.
TEST_F(BlockProcessing, MissingInputsOrOutputsDoNoHarm)
{
    Buffers buffers(64);
    plugin->processReplacing(nullptr, buffers.outputs(), 64);
    EXPECT_TRUE(buffers.allEqual(0.0f));
    plugin->processReplacing(buffers.inputs(), nullptr, 64);
    plugin->processReplacing(buffers.inputs(), buffers.outputs(), 0);
    plugin->processReplacing(buffers.inputs(), buffers.outputs(), -5);
    float* halfOutputs[2] = {buffers.left.data(), nullptr};
    plugin->processReplacing(buffers.inputs(), halfOutputs, 64);
}

// Rates the engine is not made for are refused: the rate before stays in the
// plug-in, its sample period and the engine.
TEST_F(BlockProcessing, RatesOutsideTheEnginesRangeLeaveTheRateBefore)
{
    struct Case
    {
        float requested;
        float expected;
    };
    // Requests are applied in order, so each expected rate is the last one accepted. 0.5, NaN, 0,
    // negative and 1 Hz keep 48000. Twice the highest keeps kLowestSampleRate, accepted just
    // before. Infinity keeps kHighestSampleRate. The sample period must equal 1 / rate exactly.
    const Case cases[] = {{48000.0f, 48000.0f},
                          {0.5f, 48000.0f},
                          {std::numeric_limits<float>::quiet_NaN(), 48000.0f},
                          {0.0f, 48000.0f},
                          {-48000.0f, 48000.0f},
                          {1.0f, 48000.0f},
                          {kLowestSampleRate, kLowestSampleRate},
                          {kHighestSampleRate * 2.0f, kLowestSampleRate},
                          {kHighestSampleRate, kHighestSampleRate},
                          {std::numeric_limits<float>::infinity(), kHighestSampleRate}};
    for (const Case& c : cases)
    {
        plugin->setSampleRate(c.requested);
        EXPECT_EQ(plugin->getEngineSampleRate(), c.expected) << c.requested;
        EXPECT_EQ(plugin->getSamplePeriod(), 1.0f / c.expected) << c.requested;
        EXPECT_EQ(plugin->getEngine().getSampleRate(), c.expected) << c.requested;
        // No request, accepted or refused, may leave the rate-change flag set.
        EXPECT_EQ(plugin->sampleRateChanging.load(), 0);
    }
}

TEST_F(BlockProcessing, HostTempoIsFollowedAndZeroBecomesTiny)
{
    struct Case
    {
        double hostTempo;
        bool valid;
        double expected;
    };
    // Applied in order: 140 valid sets 140; 90 marked invalid keeps 140; a valid 0 becomes 0.0001;
    // 120 valid sets 120.
    const Case cases[] = {{140.0, true, 140.0}, {90.0, false, 140.0}, {0.0, true, 0.0001}, {120.0, true, 120.0}};
    for (const Case& c : cases)
    {
        host.config.tempo = c.hostTempo;
        host.config.tempoValid = c.valid;
        Buffers buffers(64);
        plugin->processReplacing(buffers.inputs(), buffers.outputs(), 64);
        EXPECT_DOUBLE_EQ(plugin->getTempo(), c.expected) << c.hostTempo;
    }
    // The host stops answering time-info requests; the tempo is then expected to read 120.
    host.config.answerTimeInfo = false;
    Buffers buffers(64);
    plugin->processReplacing(buffers.inputs(), buffers.outputs(), 64);
    EXPECT_DOUBLE_EQ(plugin->getTempo(), 120.0);
}

// What a new instance reports before any call: ready engine, 44100 Hz, 120 BPM, no channel filter,
// an empty note queue, and no routing source or destination set (-1).
TEST_F(BlockProcessing, InitialStateAfterConstruction)
{
    EXPECT_TRUE(plugin->isEngineReady());
    EXPECT_EQ(plugin->getEngineSampleRate(), 44100.0f);
    EXPECT_DOUBLE_EQ(plugin->getTempo(), 120.0);
    // An empty library: the default sound applied in full, on every channel.
    EXPECT_EQ(plugin->getNoteQueue().channelFilter.load(), 0);
    EXPECT_EQ(plugin->getNoteQueue().count, 0);
    for (int32_t d : plugin->getRouting().matrixDestinations)
        EXPECT_EQ(d, -1);
    for (int32_t d : plugin->getRouting().curveDestinations)
        EXPECT_EQ(d, -1);
    for (int32_t s : plugin->getRouting().matrixSources)
        EXPECT_EQ(s, -1);
    // Oscillators 1 and 2 on, oscillator 3, noise and external input off.
    const int32_t expectedStates[] = {1, 1, 0, 0, 0};
    // Checks the first five source states against the table, one index at a time.
    for (int32_t k = 0; k < 5; ++k)
        EXPECT_EQ(plugin->getRouting().sourceStates[k], expectedStates[k]) << k;
}
