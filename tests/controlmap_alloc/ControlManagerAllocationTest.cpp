// The audio-thread side of MIDI learn allocates nothing: parser, learn,
// dispatch and glide steps run with the global allocator of this test
// executable counting every allocation.
#include "presets/midilearn/ControlManager.h"
#include "presets/midilearn/ControlMapHandler.h"
#include "presets/midilearn/MidiNRPNListener.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void* allocate(std::size_t size)
{
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);

    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate(size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate(size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

namespace tarn {
namespace {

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

class CountAllocations
{
public:
    CountAllocations()
    {
        allocations = 0;
        counting = true;
    }
    ~CountAllocations() { counting = false; }
    long count() const { return allocations.load(); }
};

TEST(ControlManagerAllocation, AudioThreadOperationsAllocateNothing)
{
    const auto folder = juce::File::createTempFile("tarn-control-alloc");
    ::setenv("TARN_DATA_DIR", folder.getFullPathName().toRawUTF8(), 1);
    {
        QuietInstrument plugin;
        plugin.manager.loadControlFolder(folder.getChildFile("control"));
        plugin.manager.createMap("Keys");
        for (int parameter = 0; parameter < 40; ++parameter)
            plugin.manager.assignController(ControlMap::kTypeCC, 74, parameter);
        plugin.manager.assignController(ControlMap::kTypeNRPN, 394, 50);
        plugin.manager.setLearning(true);
        plugin.manager.selectLearnParameter(60);

        long counted = 0;
        {
            CountAllocations scope;
            for (int block = 0; block < 200; ++block)
            {
                for (const int cc : {99, 98, 6, 38, 101, 100, 6})
                    plugin.manager.handleController(cc, block % 128);
                plugin.manager.learnFromController(ControlMap::kTypeCC, 70 + block % 20, 0.5f);
                plugin.manager.dispatchController(ControlMap::kTypeCC, 74, (block % 128) / 127.0f);
                plugin.manager.glideParameters(&plugin);
            }
            counted = scope.count();
        }
        EXPECT_EQ(counted, 0);
        EXPECT_GT(plugin.last, 0.0f) << "the glides did run";

        plugin.manager.processLearnQueue();
        EXPECT_NE(plugin.manager.getControllerNumber(60), -1) << "learn requests were queued";
    }
    folder.deleteRecursively();
    ::unsetenv("TARN_DATA_DIR");
}

} // namespace
} // namespace tarn
