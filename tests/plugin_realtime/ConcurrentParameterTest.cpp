// Parameter changes from a second thread while the audio thread processes,
// plays notes and changes parameters itself: every engine command is whole,
// so nothing crashes and the output stays finite.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "plugin/params/ParamId.h"
#include "tests/support/hosts/DirectHost.h"
#include "tests/support/hosts/MidiEventList.h"

namespace param = tarn::param;

namespace {

TEST(ConcurrentParameters, UiAndAudioThreadChangesDoNotMix)
{
    tarn::test::DirectHost host;
    host.calls.reserve(1 << 20);
    auto plugin = host.create();
    tarn::initDefaultPreset(plugin->getRecord());
    plugin->setProgram(0);
    plugin->getNoteQueue().channelFilter = 0;

    std::atomic<bool> stop{false};
    std::thread ui([&] {
        // The UI thread runs at most 200 rounds and stops early once the audio loop has finished
        // and set `stop`.
        for (int32_t round = 0; round < 200 && !stop.load(); ++round)
        {
            for (int32_t id : {0, 2, 16, 26, 29, 35, 105, 113, 147, 149})
                plugin->setParameter(id, static_cast<float>(round % 10) / 9.0f);
            // Even rounds send 90 as the second argument and odd rounds send 0; round 13 sends
            // note 61 with 0.
            plugin->playNote(60 + round % 12, round % 2 == 0 ? 90 : 0, 0);
        }
    });

    std::vector<float> left(256), right(256);
    float* outputs[2] = {left.data(), right.data()};
    bool finite = true;
    for (int32_t call = 0; call < 200; ++call)
    {
        tarn::test::MidiEventList midi;
        // A note-on for 48–71 at offset 0, then a pitch bend at offset 100 with LSB 0 and MSB call
        // % 128.
        midi.add(0, 0x90, static_cast<uint8_t>(48 + call % 24), 100)
            .add(100, 0xE0, 0, static_cast<uint8_t>(call % 128));
        plugin->processEvents(midi.events());
        // The audio thread also writes a parameter between its events and its render; call 10
        // gives 3/6 = 0.5.
        plugin->setParameter(param::PORTAMENTO, static_cast<float>(call % 7) / 6.0f);
        plugin->processReplacing(nullptr, outputs, 256);
        for (size_t i = 0; i < left.size(); ++i)
            finite = finite && std::isfinite(left[i]) && std::isfinite(right[i]);
    }
    stop = true;
    ui.join();
    EXPECT_TRUE(finite);
}

} // namespace
