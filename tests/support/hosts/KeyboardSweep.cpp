/*
 * Plays and measures the sweep and the repeated strikes through MidiRender, each call rendering on
 * from where the last one left the instance, so notes, tails and controller state carry from call
 * to call. sweep builds both passes as one timed event list, renders it at once, then reads each
 * key's window back from the whole output. settle, pose and strike render short stretches and drop
 * or measure them. stretchFor sets the window a mean is taken over in both sweep and strike.
 */
#include "tests/support/hosts/KeyboardSweep.h"

#include <algorithm>
#include <cmath>

#include "tests/support/audio/AudioMeasure.h"

namespace tarn::test {

namespace keyboard_sweep {

// Status bytes on the first MIDI channel (low nibble 0); kWheel and kAllNotesOff are controller
// numbers, not statuses.
constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kNoteOff = 0x80;
constexpr uint8_t kController = 0xB0;
constexpr uint8_t kPressure = 0xD0;
constexpr uint8_t kBend = 0xE0;
constexpr uint8_t kWheel = 1;
constexpr uint8_t kAllNotesOff = 123;
constexpr uint8_t kVelocity = 100;
constexpr int kKeys = 128;
// The length of each stretch that settle, pose and the strike tails render at once: 4410 frames at
// 44.1 kHz.
constexpr double kQuietSeconds = 0.1;
// A tail under this is silent, whatever the note's own level.
constexpr double kQuietFloorDb = -110.0;

bool allFinite(const std::vector<float>& x) { return audiomeasure::allFinite(x.data(), x.size()); }

// Takes `to` clamped to the sample count, so a stretch running past the end is cut short; an empty
// or inverted range answers 0 instead of dividing by zero.
double mean(const std::vector<float>& x, size_t from, size_t to)
{
    to = std::min(to, x.size());
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += x[i];
    return to > from ? sum / static_cast<double>(to - from) : 0.0;
}

} // namespace keyboard_sweep

double KeyboardSweep::stretchFor(int key) const
{
    // Scales 20 ms by how many times lower than C4 the key's lowest pitch lies (the key's octaves
    // down, divided by pitchRatio), never under 20 ms nor over a second. With pitchRatio 1: key 48
    // gives 2, so 40 ms; key 0 gives 32, so 0.64 s; key 72 gives 0.5, raised to 1, so 20 ms. With
    // pitchRatio 0.25, key 0 gives 128 and is cut to 1 s.
    return std::min(kLongestStretchSeconds,
                    kStretchSeconds * std::max(1.0, std::exp2((kMiddleC - key) / 12.0) / plan.pitchRatio));
}

KeyboardSweep::Swept KeyboardSweep::sweep()
{
    using namespace keyboard_sweep;
    // 0.04 s at 44.1 kHz is 1764 frames; every key gets this many, and the second pass starts at
    // 128 × 1764.
    const auto keyFrames = static_cast<int64_t>(plan.keySeconds * plan.rate);
    std::vector<MidiRender::Event> events;
    std::vector<int> struck; // the key of each strike, in order
    for (int pass = 0; pass < 2; ++pass)
    {
        const int64_t passStart = static_cast<int64_t>(pass) * kKeys * keyFrames;
        for (const MidiRender::Event& e : posed(pass == 0))
            events.push_back({passStart, {e.bytes[0], e.bytes[1], e.bytes[2]}});
        for (int i = 0; i < kKeys; ++i)
        {
            // The first pass runs 0 to 127; the second runs 127 down to 0, or 0 up again.
            const int key = pass == 1 && plan.secondPassDownwards ? kKeys - 1 - i : i;
            const int64_t on = passStart + i * keyFrames;
            events.push_back({on, {kNoteOn, static_cast<uint8_t>(key), kVelocity}});
            // This note-off shares its frame with the next key's note-on and is pushed before it.
            events.push_back({on + keyFrames, {kNoteOff, static_cast<uint8_t>(key), 0}});
            struck.push_back(key);
        }
    }
    // Stable, so events on one frame keep the order they were pushed: key i's note-off before key
    // i+1's note-on; at the pass boundary, the last note-off, then the second pose, then the first
    // strike.
    std::stable_sort(events.begin(), events.end(), [](const MidiRender::Event& a, const MidiRender::Event& b) {
        return a.frame < b.frame;
    });

    // The last strikes' stretches reach past the sweep.
    const auto longest = static_cast<int64_t>(std::ceil(kLongestStretchSeconds * plan.rate));
    std::vector<float> left;
    std::vector<float> right;
    MidiRender::render(plugin, 2 * kKeys * keyFrames + longest, plan.block, events, left, right);

    Swept swept;
    swept.finite = allFinite(left) && allFinite(right);
    // How many earlier strikes may still sound: the tail over the key length, rounded up. A 0.1 s
    // tail with 40 ms keys gives 3; no tail gives 0, so only the key itself counts. The cap keeps
    // the count finite.
    const auto sounding = static_cast<size_t>(std::ceil(std::min(plan.tailSeconds, 1e6) / plan.keySeconds));
    for (size_t i = 0; i < struck.size(); ++i)
    {
        Key k{struck[i], i < static_cast<size_t>(kKeys), 0.0, 0.0};
        // Passes abut, so strike i starts at i key lengths in both passes.
        const auto on = static_cast<size_t>(static_cast<int64_t>(i) * keyFrames);
        const auto next = on + static_cast<size_t>(keyFrames);
        // The lowest of this key and the `sounding` keys struck before it, clamped at the sweep's
        // first strike.
        const int lowest = *std::min_element(struck.begin() + static_cast<long>(i - std::min(i, sounding)),
                                             struck.begin() + static_cast<long>(i + 1));
        const auto stretch = static_cast<size_t>(std::lround(stretchFor(lowest) * plan.rate));
        // Stretches start at the strike and step by their own length until the next strike. One
        // longer than a key starts once and reads on into later keys' output; for the last keys,
        // that output is the extra second rendered after the sweep.
        for (size_t at = on; at < next; at += stretch)
            k.mean =
                std::max({k.mean, std::fabs(mean(left, at, at + stretch)), std::fabs(mean(right, at, at + stretch))});
        k.peak = std::max(audiomeasure::peakLevel(left.data() + on, next - on),
                          audiomeasure::peakLevel(right.data() + on, next - on));
        swept.keys.push_back(k);
    }
    return swept;
}

std::vector<MidiRender::Event> KeyboardSweep::posed(bool firstPass)
{
    using namespace keyboard_sweep;
    const uint8_t end = firstPass ? 127 : 0;
    return {{0, {kBend, end, end}}, {0, {kController, kWheel, end}}, {0, {kPressure, end, 0}}};
}

void KeyboardSweep::pose(bool firstPass)
{
    using namespace keyboard_sweep;
    std::vector<float> left;
    std::vector<float> right;
    MidiRender::render(
        plugin, static_cast<int64_t>(kQuietSeconds * plan.rate), plan.block, posed(firstPass), left, right);
}

bool KeyboardSweep::settle(double maxSeconds, double quietDb)
{
    using namespace keyboard_sweep;
    // Sent only with the first stretch, since the list is cleared after it. The bend's bytes are
    // LSB 0, MSB 64, the centre of its 14-bit range.
    std::vector<MidiRender::Event> home = {{0, {kController, kAllNotesOff, 0}},
                                           {0, {kBend, 0, 64}},
                                           {0, {kController, kWheel, 0}},
                                           {0, {kPressure, 0, 0}}};
    std::vector<float> left;
    std::vector<float> right;
    const auto quiet = static_cast<int64_t>(kQuietSeconds * plan.rate);
    for (int64_t waited = 0;; waited += quiet)
    {
        MidiRender::render(plugin, quiet, plan.block, home, left, right);
        home.clear();
        // render clears `left`, so this buffer holds only this stretch's two channels, measured as
        // one level.
        left.insert(left.end(), right.begin(), right.end());
        if (audiomeasure::rmsDb(left) < quietDb)
            return true;
        // Tested after the level, so at least one stretch is rendered. With 4 s at 44.1 kHz, the
        // loop ends after 40 stretches of 4410 frames.
        if (waited + quiet >= static_cast<int64_t>(maxSeconds * plan.rate))
            return false;
    }
}

KeyboardSweep::Struck KeyboardSweep::strike(const Strikes& strikes)
{
    using namespace keyboard_sweep;
    const auto held = static_cast<int64_t>(strikes.heldSeconds * plan.rate);
    const auto attack = static_cast<size_t>(strikes.attackSeconds * plan.rate);
    const auto gap = static_cast<int64_t>(strikes.gapSeconds * plan.rate);
    const auto maxGap = static_cast<int64_t>(strikes.maxGapSeconds * plan.rate);
    const auto quiet = static_cast<int64_t>(kQuietSeconds * plan.rate);
    const auto stretch = static_cast<size_t>(std::lround(stretchFor(strikes.key) * plan.rate));
    const auto key = static_cast<uint8_t>(strikes.key);
    Struck struck;
    for (int i = 0; i < strikes.count; ++i)
    {
        std::vector<float> left;
        std::vector<float> right;
        // One render per strike: note-on at frame 0, note-off at `held`, then `gap` frames of
        // release.
        MidiRender::render(
            plugin, held + gap, plan.block, {{0, {kNoteOn, key, kVelocity}}, {held, {kNoteOff, key, 0}}}, left, right);
        // Of both channels' sum: a voice's pan, by design random or swinging,
        // moves it between the channels but leaves their sum as it is.
        std::vector<float> sum(left.size());
        for (size_t k = 0; k < sum.size(); ++k)
            sum[k] = 0.5f * (left[k] + right[k]);
        // Skips the attack: the level runs from `attack` to `held`.
        const double heldDb = audiomeasure::rmsDb(sum, attack, static_cast<size_t>(held));
        std::vector<float> tailLeft;
        std::vector<float> tailRight;
        // The gap is never tested, so at least `gap` is always waited. Each further stretch is
        // appended to `left` and `right`, so the peak and mean below cover the whole time up to
        // the next strike.
        for (int64_t waited = gap; waited < maxGap; waited += quiet)
        {
            MidiRender::render(plugin, quiet, plan.block, {}, tailLeft, tailRight);
            left.insert(left.end(), tailLeft.begin(), tailLeft.end());
            right.insert(right.end(), tailRight.begin(), tailRight.end());
            tailLeft.insert(tailLeft.end(), tailRight.begin(), tailRight.end());
            // Tests only the latest stretch over both channels. Held -20 dB with 60 dB gives -80;
            // held -60 dB would give -120, so the -110 floor decides.
            if (audiomeasure::rmsDb(tailLeft) < std::max(heldDb - strikes.tailBelowDb, kQuietFloorDb))
                break;
        }
        // Stays false once any strike holds a non-finite sample.
        struck.finite = struck.finite && allFinite(left) && allFinite(right);
        struck.heldDb.push_back(heldDb);
        struck.peak.push_back(std::max(audiomeasure::peakLevel(left), audiomeasure::peakLevel(right)));
        struck.mean.push_back(
            std::max(audiomeasure::worstStretchMean(left, stretch), audiomeasure::worstStretchMean(right, stretch)));
    }
    return struck;
}

} // namespace tarn::test
