// One sound held to what a bounded engine owes it, through instances of a
// built plug-in: swept across the keyboard in one instance (KeyboardSweep),
// every output is finite and no key's stretch holds a mean above -12 dBFS,
// unless the sound plays a wave that holds DC by design (a pulse: its
// width's offset, oscillator 3's pulse swinging between 0 and -1): then up
// to -6 dBFS, or 10 dB over what its pulses alone hold at C4 in a fresh
// instance with the bend, the wheel and the pressure at rest or at either
// end, if more; and C4, struck after the sweep has died away, sounds as
// in a fresh instance: no burst, no mean the fresh C4 has not, and a held
// level (the median of the strikes after the first) within a tolerance
// widened by the fresh strikes' own spread.
//
// What runs on by design between notes and between instances is held still
// for the two C4s, in both instances alike: glide off (the sweep's last key
// would start it), the release short (a long one would sound beside the
// next strike) and the pedal off both, the matrix routes from the LFO
// and the two sample-and-hold sources at 0 (the LFO's phase, a fresh draw
// at each note), chorus, delay and the vocal filter off (effects on the
// voices' sum, with their own modulation and echoes). What a voice carries
// from note to note is what is compared. Where the two C4s still differ,
// the sweep and the C4s are played again for each sounding source alone,
// the others' levels at 0 in both instances: two free-running oscillators
// at one pitch sum louder or softer, and peak higher or lower, as their
// relative phase falls, and a voice keeps that phase between notes by
// design, so only a source that differs by itself counts.
// Threads: the test's.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/hosts/KeyboardSweep.h"
#include "tools/testhost/LoadedPlugin.h"

namespace tarn::test {

class KeyboardCheck
{
public:
    // No key's stretch holds a mean above this...
    static constexpr double kDcBoundDb = -12.0;
    // ...unless the sound's pulse holds one at C4: then up to this over it
    // (the same wave at other keys, through a filter that follows the key,
    // and at oscillator phases of their own)...
    static constexpr double kOwnDcMarginDb = 10.0;
    // ...and up to this in any case: a pulse's mean steps wherever its width
    // or level moves (with the keys, the controllers, a glide), and the
    // amplifier's DC blocker takes tens of milliseconds to follow it. The
    // runaways this looks for lie tens of dB over.
    static constexpr double kOwnDcFloorDb = -6.0;
    // The C4 after the sweep peaks at most this over the fresh one's...
    static constexpr double kBurstMarginDb = 6.0;
    // ...or under this, which is no burst (the harm looked for peaks tens
    // of dB over full scale).
    static constexpr double kInaudiblePeakDb = -40.0;
    // A C4 held quieter than this is not compared.
    static constexpr double kAudibleDb = -80.0;

    // A fresh, started instance playing the sound, owned by the caller.
    using Instance = std::function<std::unique_ptr<testhost::LoadedPlugin>()>;

    struct Settings
    {
        KeyboardSweep::Plan plan;
        double heldToleranceDb = 1.0;
        // The sweep's tail is waited for until it lies this far under the
        // fresh C4, where it no longer moves the C4's levels, at most
        // `maxSettleSeconds`; a tail that outlasts the wait by design leaves
        // the C4 uncompared (the sweep's checks still hold).
        double tailBelowDb = 40.0;
        double maxSettleSeconds = 4.0;
    };

    struct Result
    {
        bool finite = true;
        KeyboardSweep::Key worst{}; // the key whose stretch held the largest mean
        double dcBound = 0.0;
        bool ownDc = false;   // the bound is the sound's pulse's own       // the worst key's
        double topPeak = 0.0; // over the keys from 96 up
        double topMean = 0.0;
        bool settled = false;
        KeyboardSweep::Struck fresh;
        KeyboardSweep::Struck after;
        // What differed, one line each; empty when the sound passes.
        std::vector<std::string> problems;
        // How the C4s compared source by source, when the mixes differed.
        std::string bySource;

        std::string figures() const;
    };

    static Result run(const Instance& instance, const Settings& settings);

    // The median of the held levels after the first strike (a fresh
    // instance's first note starts its oscillators at phases of their own)
    // and their spread, in dB; the largest peak, in dBFS, and the largest
    // stretch mean of all strikes.
    static double heldDb(const KeyboardSweep::Struck& struck);
    static double spreadDb(const KeyboardSweep::Struck& struck);
    static double peakDb(const KeyboardSweep::Struck& struck);
    static double meanOf(const KeyboardSweep::Struck& struck);
};

} // namespace tarn::test
