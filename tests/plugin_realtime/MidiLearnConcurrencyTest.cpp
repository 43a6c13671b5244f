// MIDI learn between the audio thread and the UI thread of two instances in
// one process: the editor idles (which take the process-wide control lock)
// learn and assign while the audio thread sends controllers and renders
// (this folder also runs under ThreadSanitizer), and a learned parameter ends
// on the last value its controller sent, however busy the lock was then.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>

#include "plugin/host/TarnBromV.h"
#include "presets/midilearn/ControlManager.h"
#include "presets/midilearn/ControlMap.h"
#include "tests/support/hosts/DirectHost.h"
#include "tests/support/hosts/MidiEventList.h"
#include "tests/support/process/LockHolder.h"

namespace {

constexpr int32_t kFrames = 64;
constexpr int32_t kCutoff = 26;
constexpr int32_t kResonance = 27;
constexpr uint8_t kSweepController = 74;

void controllerThenRender(TarnBromV& plugin, uint8_t number, uint8_t value)
{
    tarn::test::MidiEventList midi;
    midi.add(0, 0xB0, number, value);
    plugin.processEvents(midi.events());
    float left[kFrames], right[kFrames];
    float* outputs[2] = {left, right};
    plugin.processReplacing(nullptr, outputs, kFrames);
}

// The editor idle of an instance, over and over on a UI thread, until stopped.
class IdlingEditor
{
public:
    explicit IdlingEditor(TarnBromV& plugin)
        : thread([this, &plugin] {
              while (!done.load())
                  plugin.getControlManager().processLearnQueue();
          })
    {}
    ~IdlingEditor()
    {
        done = true;
        thread.join();
    }

private:
    std::atomic<bool> done{false};
    std::thread thread;
};

// Two instances in one process: `player` gets the controllers, `other` only
// shares the process-wide control lock with it.
struct TwoInstances
{
    explicit TwoInstances(const char* mapName) { learn.createMap(mapName); }

    tarn::test::DirectHost host;
    std::unique_ptr<TarnBromV> player = host.create();
    std::unique_ptr<TarnBromV> other = host.create();
    tarn::ControlManager& learn = player->getControlManager();
};

TEST(MidiLearnConcurrency, ASweepEndsOnItsLastValueWhileAnotherEditorIdles)
{
    TwoInstances instances("Sweep");
    auto& [host, player, other, learn] = instances;
    learn.assignController(tarn::ControlMap::kTypeCC, kSweepController, kCutoff);

    constexpr uint8_t kLast = 37;
    {
        IdlingEditor idle(*other);
        for (int32_t value = 0; value < 128; ++value)
            controllerThenRender(*player, kSweepController, static_cast<uint8_t>(value));
        // The sweep's last value meets the lock busy for certain.
        tarn::test::LockHolder busy(tarn::ControlManager::getControlLock());
        controllerThenRender(*player, kSweepController, kLast);
    }
    // Long enough for the glide's slow last stretch.
    for (int32_t call = 0; call < 1000; ++call)
        controllerThenRender(*player, 0x7F, 0); // an unassigned controller
    EXPECT_FLOAT_EQ(player->getParameter(kCutoff), static_cast<float>(kLast) / 127.0f);
}

TEST(MidiLearnConcurrency, EditorIdlesLearnWhileTheAudioThreadSendsControllers)
{
    TwoInstances instances("Learn");
    auto& [host, player, other, learn] = instances;
    learn.setLearning(true);

    std::atomic<bool> done{false};
    std::thread audio([&] {
        for (int32_t call = 0; !done.load(); ++call)
        {
            const auto value = static_cast<uint8_t>(call % 128);
            controllerThenRender(*player, static_cast<uint8_t>(70 + call % 8), value);
            controllerThenRender(*other, kSweepController, value);
        }
    });
    for (int32_t round = 0; round < 100; ++round)
    {
        player->selectLearnParameter(round % 2 == 0 ? kCutoff : kResonance);
        player->setLearnMax(0.5f + 0.5f * static_cast<float>(round % 2));
        player->getControlManager().processLearnQueue();
        other->getControlManager().processLearnQueue();
        std::this_thread::sleep_for(std::chrono::milliseconds(1)); // the host's idle rate, roughly
    }
    learn.setLearning(false);
    done = true;
    audio.join();
    learn.processLearnQueue();

    // Whatever was learned is one of the controllers the audio thread sent.
    for (int32_t parameter : {kCutoff, kResonance})
    {
        const int32_t number = learn.getControllerNumber(parameter);
        EXPECT_TRUE(number == -1 || (number >= 70 && number < 78)) << parameter << ": " << number;
    }
}

} // namespace
