// A host's audio thread for a plug-in under a user's hands: blocks at about
// the pace of real time, with notes, controllers, pitch bends and program
// changes among the MIDI events and the host's automation of random
// parameters, each drawn from a generator of its own seed. Counts what it
// sent, and that every output sample was finite.
// Threads: construct, stop and read the counts on one thread; the blocks run
// on a thread of their own.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace testhost {
class LoadedPlugin;
}

namespace tarn::test {

class HostAudioThread
{
public:
    struct Counts
    {
        int blocks = 0;
        int notes = 0;
        int controllers = 0;
        int bends = 0;
        int programChanges = 0;
        int automations = 0;
        int nonFiniteBlocks = 0;
    };

    HostAudioThread(testhost::LoadedPlugin& plugin, uint32_t seed, int blockSize, double sampleRate);
    ~HostAudioThread();
    HostAudioThread(const HostAudioThread&) = delete;
    HostAudioThread& operator=(const HostAudioThread&) = delete;

    // Releases the held notes and ends the thread; the counts stay.
    void stop();
    Counts counts() const;
    static std::string describe(const Counts& counts);

private:
    void run(uint32_t seed);

    testhost::LoadedPlugin& plugin;
    const int blockSize;
    const double sampleRate;
    std::atomic<bool> stopping{false};
    std::atomic<int> blocks{0}, notes{0}, controllers{0}, bends{0}, programChanges{0}, automations{0}, nonFinite{0};
    std::thread thread;
};

} // namespace tarn::test
