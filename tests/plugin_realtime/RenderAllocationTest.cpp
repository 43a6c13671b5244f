// Nothing on the audio path allocates: MIDI intake, parameter changes the
// audio thread makes (automation, controllers, bend, program re-application
// of the routes) and block processing are run with every allocation of the
// process counted.
#include <gtest/gtest.h>

#include <vector>

#include "plugin/params/ParamId.h"
#include "tests/support/hosts/DirectHost.h"
#include "tests/support/hosts/MidiEventList.h"
#include "tests/support/process/AllocationCounter.h"

namespace param = tarn::param;

namespace {

TEST(RenderAllocation, MidiParametersAndProcessingAllocateNothing)
{
    tarn::test::DirectHost host;
    host.calls.reserve(1 << 16); // the test host's own records are not the plug-in's
    auto plugin = host.create();
    tarn::initDefaultPreset(plugin->getRecord());
    plugin->getRecord().TRAPPE_MODUL = 1.0f;
    plugin->getRecord().matrix[0] = {0.0f, 8.0f, 0.8f};
    plugin->setProgram(0);
    plugin->getNoteQueue().channelFilter = 0;

    std::vector<float> left(1024), right(1024);
    float* outputs[2] = {left.data(), right.data()};
    tarn::test::MidiEventList midi;
    for (int32_t i = 0; i < 200; ++i)
        midi.add(i * 3, static_cast<uint8_t>(i % 2 == 0 ? 0x90 : 0x80), 40 + i % 40, 100);
    midi.add(5, 0xB0, 1, 64)
        .add(6, 0xE0, 0, 0x50)
        .add(7, 0xD0, 30)
        .add(8, 0xB0, 64, 127)
        .add(9, 0xF8)
        .add(10, 0xB0, 7, 3);
    midi.add(11, 0xB0, 123, 0).add(12, 0xC0, 4);
    vst::VstEvents* events = midi.events();

    tarn::test::AllocationCounter counter;
    for (int32_t block : {44, 64, 512, 1024})
    {
        plugin->processEvents(events);
        plugin->setParameterAutomated(param::CUT_OFF, 0.3f);
        plugin->setParameter(param::ON_OSC1, 0.0f);
        plugin->setParameter(param::ON_OSC1, 1.0f);
        plugin->setParameter(param::matrixOutput(0), 3.0f);
        plugin->setParameter(param::NBR_VOIES, 9.0f);
        plugin->processReplacing(nullptr, outputs, block);
        plugin->process(nullptr, outputs, block);
    }
    counter.stop();
    EXPECT_EQ(counter.count(), 0);
}

} // namespace
