// The audio-thread side of MIDI learn allocates nothing: parser, learn,
// dispatch and glide steps run with every allocation of the process counted.
#include "presets/midilearn/ControlManager.h"
#include "presets/midilearn/ControlMapHandler.h"
#include "presets/nrpn/MidiNRPNListener.h"
#include "tests/support/process/AllocationCounter.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

// Turns each parsed NRPN into a learn and a dispatch on its number plus 128, with the value scaled
// by 1/127, and keeps the last value applied.
struct QuietInstrument : MidiNRPNListener, ControlMapHandler
{
    void nrpnReceived(int number, int value) override
    {
        manager.learnFromController(ControlMap::kTypeNRPN, number + 128, value / 127.0f);
        manager.dispatchController(ControlMap::kTypeNRPN, number + 128, value / 127.0f);
    }
    void pitchBendRangeReceived(int) override {}
    void applyControlValue(int, float value) override { last = value; }

    float last = 0.0f;
    ControlManager manager{this};
};

TEST(ControlManagerAllocation, AudioThreadOperationsAllocateNothing)
{
    const auto folder = juce::File::createTempFile("tarn-control-alloc");
    ::setenv("TARN_DATA_DIR", folder.getFullPathName().toRawUTF8(), 1);
    {
        QuietInstrument plugin;
        // All setup runs before the counter exists, so the allocations it makes are not counted.
        plugin.manager.loadControlFolder(folder.getChildFile("control"));
        plugin.manager.createMap("Keys");
        // Assigns CC 74 to 40 parameters, so each dispatch of it reaches all of them.
        for (int parameter = 0; parameter < 40; ++parameter)
            plugin.manager.assignController(ControlMap::kTypeCC, 74, parameter);
        plugin.manager.assignController(ControlMap::kTypeNRPN, 394, 50);
        plugin.manager.setLearning(true);
        plugin.manager.selectLearnParameter(60);

        long counted = 0;
        {
            test::AllocationCounter counter;
            for (int block = 0; block < 200; ++block)
            {
                // An NRPN number and data sequence, then an RPN one, for the manager's parser.
                for (const int cc : {99, 98, 6, 38, 101, 100, 6})
                    plugin.manager.handleController(cc, block % 128);
                // While learning, this only queues requests; they are applied later by
                // processLearnQueue, outside the counted scope.
                plugin.manager.learnFromController(ControlMap::kTypeCC, 70 + block % 20, 0.5f);
                plugin.manager.dispatchController(ControlMap::kTypeCC, 74, (block % 128) / 127.0f);
                plugin.manager.glideParameters(&plugin);
            }
            counted = counter.count();
        }
        EXPECT_EQ(counted, 0);
        EXPECT_GT(plugin.last, 0.0f) << "the glides did run";

        // Applies the learns queued in the loop, which gives parameter 60 a controller.
        plugin.manager.processLearnQueue();
        EXPECT_NE(plugin.manager.getControllerNumber(60), -1) << "learn requests were queued";
    }
    folder.deleteRecursively();
    ::unsetenv("TARN_DATA_DIR");
}

} // namespace
} // namespace tarn
