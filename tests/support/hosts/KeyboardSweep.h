// The whole keyboard played through one started instance of a built plug-in,
// as the tests of a bounded engine play it: every key from 0 upwards with the
// bend, the wheel and the pressure at their tops, then every key downwards
// with all three at their bottoms (or upwards again), each key struck as the
// one before is let go. Afterwards the instance is brought home (all notes
// off, the controllers at rest) and waits for its tail to die; then a key is
// struck a few times, which a test compares with the same strikes in a
// fresh instance. Each key's stretches are measured from its strike on: 20 ms
// where the sound plays at C4 or above, and below as many cycles of its
// lowest pitch as 20 ms hold at C4 (the stretch doubles with each octave
// down), so that a stretch's mean measures DC and not the slow wave of a
// low key or a low oscillator range; the lowest of the keys still sounding
// (a release's tail, an echo) decides.
// Threads: the test's; one sweep per instance at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/support/hosts/MidiRender.h"
#include "tools/testhost/LoadedPlugin.h"

namespace tarn::test {

class KeyboardSweep
{
public:
    static constexpr double kStretchSeconds = 0.02;
    // Waves slower than a cycle in this are sub-audio; the amplifier's DC
    // blocker takes them away.
    static constexpr double kLongestStretchSeconds = 1.0;
    static constexpr int kMiddleC = 60;

    struct Plan
    {
        double rate = 44100.0; // as the instance was started
        int32_t block = 256;   // the host's block
        double keySeconds = 0.04;
        // The second pass: downwards from the top, or upwards from key 0 again.
        bool secondPassDownwards = true;
        // The lowest pitch the sound plays against the key's own (an
        // oscillator's range and tuning, the bend's range downwards).
        double pitchRatio = 1.0;
        // How long a key still sounds once let go (its release, its echoes).
        double tailSeconds = 0.0;
    };

    // One key of the sweep: whether it was on the first pass (else the
    // second), the largest
    // mean of a stretch from its strike to the next (the larger of the two
    // channels'), and the larger sample peak until the next strike.
    struct Key
    {
        int key;
        bool firstPass;
        double mean;
        double peak;
    };

    struct Swept
    {
        bool finite = true;
        std::vector<Key> keys;
    };

    // The stretch a key's means are taken over, in seconds.
    double stretchFor(int key) const;

    // How a key is struck again and again: held `heldSeconds`, its level
    // taken after `attackSeconds`; then let go for `gapSeconds` at least and
    // on until its tail lies `tailBelowDb` under that level, at most
    // `maxGapSeconds`, so that no strike sounds beside the last one's tail.
    struct Strikes
    {
        int key = kMiddleC;
        int count = 4;
        double heldSeconds = 1.0;
        double attackSeconds = 0.1;
        double gapSeconds = 0.2;
        double maxGapSeconds = 3.0;
        double tailBelowDb = 60.0;
    };

    // Each strike's level while held (of the channels' sum, in dB), its
    // sample peak and its largest stretch mean (both until the next).
    struct Struck
    {
        bool finite = true;
        std::vector<double> heldDb;
        std::vector<double> peak;
        std::vector<double> mean;
    };

    KeyboardSweep(testhost::LoadedPlugin& plugin, const Plan& plan) : plugin(plugin), plan(plan) {}

    Swept sweep();
    // All notes off and the controllers at rest (bend centred, wheel and
    // pressure at 0); then renders 100 ms stretches until one's level is
    // below `quietDb` or `maxSeconds` have passed (one stretch at least).
    // Answers whether it fell quiet.
    bool settle(double maxSeconds, double quietDb);
    // The bend, the wheel and the pressure as a pass of the sweep holds
    // them: the first at their tops, the second at their bottoms.
    void pose(bool firstPass);
    Struck strike(const Strikes& strikes);

private:
    // The controller messages of a pass's pose.
    static std::vector<MidiRender::Event> posed(bool firstPass);

    testhost::LoadedPlugin& plugin;
    Plan plan;
};

} // namespace tarn::test
