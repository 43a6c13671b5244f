#include "tests/support/hosts/KeyboardCheck.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iomanip>
#include <iterator>
#include <sstream>

#include "engine/EngineCommand.h"
#include "engine/ModSource.h"
#include "plugin/params/MatrixRouteMap.h"
#include "plugin/params/ParamId.h"
#include "plugin/params/ParamSelectors.h"
#include "plugin/params/ParamValueCurves.h"
#include "plugin/params/PresetRecord.h"
#include "tests/support/audio/AudioMeasure.h"
#include "tests/support/sounds/SoundRelease.h"

namespace tarn::test {

namespace keyboard_check {

namespace param = tarn::param;

constexpr int kTopKeys = 96;
constexpr float kSilentLevel = 0.01f;
constexpr float kNoAmount = 0.5f; // a matrix amount of 0

// The mixer's sources a C4 is compared by, one at a time.
struct Source
{
    const char* name;
    int32_t level;
    float tarn::PresetRecord::*on;
    float tarn::PresetRecord::*levelField;
};
constexpr Source kSources[] = {
    {"oscillator 1", param::LEVEL_OSC1, &tarn::PresetRecord::ON_OSC1, &tarn::PresetRecord::LEVEL_OSC1},
    {"oscillator 2", param::LEVEL_OSC2, &tarn::PresetRecord::ON_OSC2, &tarn::PresetRecord::LEVEL_OSC2},
    {"oscillator 3", param::LEVEL_OSC3, &tarn::PresetRecord::ON_OSC3, &tarn::PresetRecord::LEVEL_OSC3},
    {"noise", param::LEVEL_NOISE, &tarn::PresetRecord::ON_NOISE, &tarn::PresetRecord::LEVEL_NOISE},
};

double fromDb(double db) { return std::pow(10.0, db / 20.0); }

double dbOf(double ratio) { return audiomeasure::toDb(ratio); }

std::string db(double value)
{
    std::ostringstream s;
    s << std::fixed << std::setprecision(1) << value;
    return s.str();
}

tarn::PresetRecord recordOf(testhost::LoadedPlugin& plugin)
{
    tarn::PresetRecord record;
    std::memset(&record, 0, sizeof record);
    void* state = nullptr;
    if (plugin.dispatch(vst::effGetChunk, 0, 0, &state) == static_cast<intptr_t>(sizeof record) && state != nullptr)
        std::memcpy(&record, state, sizeof record);
    return record;
}

bool sounds(const tarn::PresetRecord& record, const Source& source)
{
    return record.*source.on >= 0.5f && record.*source.levelField > kSilentLevel;
}

// Whether a matrix slot's source runs on between notes (the LFO) or draws
// anew at each (the sample-and-hold sources).
bool runsOnOrDraws(const tarn::PresetRecord::MatrixSlot& slot)
{
    const int32_t source = tarn::MatrixRouteMap::source(static_cast<int32_t>(slot.source));
    return source == SRC_LFO || source == SRC_SH1 || source == SRC_SH2;
}

// What runs on by design between notes and between instances, held still
// for the C4s: glide off, the release short and the pedal off both, the
// matrix routes from the LFO and the two sample-and-hold sources at 0,
// chorus, delay and the vocal filter off.
void holdStill(testhost::LoadedPlugin& plugin, const tarn::PresetRecord& record)
{
    // Off the pedal first: while it has them, the switches stay as they are.
    plugin.setParameter(param::PEDAL_GLIDE, 0.0f);
    plugin.setParameter(param::PEDAL_RELEASE, 0.0f);
    plugin.setParameter(param::ON_GLIDE, 0.0f);
    plugin.setParameter(param::ON_RELEASE, 0.0f);
    plugin.setParameter(param::ON_CHORUS, 0.0f);
    plugin.setParameter(param::ON_DELAI, 0.0f);
    plugin.setParameter(param::ON_FORMANT_FILTER, 0.0f);
    for (int32_t slot = 0; slot < param::kMatrixSlots; ++slot)
        if (runsOnOrDraws(record.matrix[slot]))
            plugin.setParameter(param::matrixAmount(slot), kNoAmount);
}

// Only `kept` sounds.
void alone(testhost::LoadedPlugin& plugin, const tarn::PresetRecord& record, const Source& kept)
{
    for (const Source& s : kSources)
        if (&s != &kept && sounds(record, s))
            plugin.setParameter(s.level, 0.0f);
}

// The lowest pitch a keyboard-following oscillator of the sound plays
// against the key's own: its range (Low seven octaves down, 32' two, 16'
// one, 8' none, 4' one up, 2' two up) and coarse tuning, and the bend's
// range downwards. An oscillator that does not follow the keyboard drones
// at the same pitch at every key as at C4.
double lowestPitchRatio(const tarn::PresetRecord& record)
{
    constexpr int kFootageOctaves[] = {-7, -2, -1, 0, 1, 2};
    constexpr float kSemitonesPerBend = 12.0f;
    const double bend =
        record.PITCH_BEND_ACTIF >= 0.5f ? std::floor(record.PITCH_BEND_COARSE * kSemitonesPerBend + 0.5f) : 0.0;
    struct Oscillator
    {
        const Source& source;
        bool follows;
        float range;
        float coarse;
        bool third;
    };
    const Oscillator oscillators[] = {
        {kSources[0], true, record.RANGE_OSC1, 0.5f, false},
        {kSources[1], record.KEYB_OSC2 >= 0.5f, record.RANGE_OSC2, record.ACCORD_OSC2, false},
        {kSources[2], record.KEYB_OSC3 >= 0.5f, record.RANGE_OSC3, record.ACCORD_OSC3, true},
    };
    double lowest = 1.0;
    for (const Oscillator& o : oscillators)
    {
        if (!o.follows || !sounds(record, o.source))
            continue;
        EngineCommand command;
        if (o.third)
            tarn::ParamSelectors::osc3RangeSelect(o.range, o.coarse, command);
        else
            tarn::ParamSelectors::oscRangeSelect(o.range, o.coarse, command);
        const double semitones = 12.0 * kFootageOctaves[std::clamp(command.footage, 0, 5)] + command.tuneIndex - bend;
        lowest = std::min(lowest, std::exp2(semitones / 12.0));
    }
    return lowest;
}

// Whether a sounding source plays a pulse: the waves that hold DC by design
// (a pulse whose width is not a half holds its width's offset, and
// oscillator 3's pulse swings between 0 and -1). A saw, a triangle and noise
// hold none.
bool playsPulse(const tarn::PresetRecord& record, const Source& source)
{
    const struct
    {
        const Source& source;
        float wave;
        float width;
        bool third;
    } oscillators[] = {
        {kSources[0], record.WAVE_OSC1, record.WIDTH_OSC1, false},
        {kSources[1], record.WAVE_OSC2, record.WIDTH_OSC2, false},
        {kSources[2], record.WAVE_OSC3, record.WIDTH_OSC3, true},
    };
    for (const auto& o : oscillators)
    {
        if (&o.source != &source || !sounds(record, source))
            continue;
        EngineCommand command;
        float width = o.width;
        if (o.third)
            tarn::ParamSelectors::osc3WaveSelect(o.wave, width, false, o.wave, command, nullptr, 0);
        else
            tarn::ParamSelectors::oscWaveSelect(o.wave, width, false, o.wave, command, nullptr, 0);
        return command.pulseSwitch != 0;
    }
    return false;
}

bool playsPulse(const tarn::PresetRecord& record)
{
    return std::any_of(
        std::begin(kSources), std::end(kSources), [&](const Source& s) { return playsPulse(record, s); });
}

// How long a key of the sound still sounds once let go, until it has
// fallen some 30 dB: its release, and the delay's echoes (each a delay time
// later, the feedback quieter; a delay synchronised to the host's tempo may
// be as long as the delay can be).
double tailSeconds(const tarn::PresetRecord& record)
{
    constexpr double kReleasesTo30Db = 3.5;
    constexpr double kThirtyDb = 0.0316;
    constexpr double kLongestDelayMs = 5000.0;
    constexpr double kMostFeedback = 0.99;
    double tail = kReleasesTo30Db * releaseSeconds(record);
    if (record.ON_DELAI < 0.5f || record.DRY_WET_DELAI <= 0.0f)
        return tail;
    const struct
    {
        float time;
        float feedback;
    } sides[] = {{record.SPEED_DELAI_LEFT, record.DEPTH_DELAI_LEFT},
                 {record.SPEED_DELAI_RIGHT, record.DEPTH_DELAI_RIGHT}};
    for (const auto& side : sides)
    {
        const double ms =
            record.SYNC_DELAI >= 0.5f ? kLongestDelayMs : tarn::ParamValueCurves::delayTimeCurve(side.time);
        const double feedback = std::min<double>(side.feedback, kMostFeedback);
        const double echoes =
            feedback > 0.0 ? std::max(0.0, std::ceil(std::log(kThirtyDb / record.DRY_WET_DELAI) / std::log(feedback)))
                           : 0.0;
        tail = std::max(tail, (1.0 + echoes) * ms / 1000.0);
    }
    return tail;
}

KeyboardSweep::Struck strikeMiddleC(KeyboardSweep& player) { return player.strike(KeyboardSweep::Strikes{}); }

} // namespace keyboard_check

double KeyboardCheck::heldDb(const KeyboardSweep::Struck& struck)
{
    std::vector<double> levels(struck.heldDb.begin() + 1, struck.heldDb.end());
    std::sort(levels.begin(), levels.end());
    return levels[levels.size() / 2];
}

double KeyboardCheck::spreadDb(const KeyboardSweep::Struck& struck)
{
    const auto [low, high] = std::minmax_element(struck.heldDb.begin() + 1, struck.heldDb.end());
    return *high - *low;
}

double KeyboardCheck::peakDb(const KeyboardSweep::Struck& struck)
{
    using namespace keyboard_check;
    return dbOf(*std::max_element(struck.peak.begin(), struck.peak.end()));
}

double KeyboardCheck::meanOf(const KeyboardSweep::Struck& struck)
{
    return *std::max_element(struck.mean.begin(), struck.mean.end());
}

namespace keyboard_check {

// A fresh instance's C4s and, in another instance, the sweep and the C4s
// after it; with `kept`, only that source sounds in both.
struct Played
{
    bool loaded = false;
    KeyboardSweep::Swept swept;
    KeyboardSweep::Struck fresh;
    KeyboardSweep::Struck after;
    bool settled = false;
};

// The largest stretch mean of the sound's pulses alone (its other sources'
// levels at 0) at C4 in a fresh instance, with the bend, the wheel and the
// pressure at rest, at their tops and at their bottoms (as the sweep's
// passes hold them, and its keys hear them move from one end to the
// other): the DC its pulses hold by design.
double pulsesOwnMean(const KeyboardCheck::Instance& instance, const tarn::PresetRecord& record,
                     const KeyboardSweep::Plan& plan)
{
    const auto fresh = instance();
    if (fresh == nullptr)
        return 0.0;
    for (const Source& s : kSources)
        if (sounds(record, s) && !playsPulse(record, s))
            fresh->setParameter(s.level, 0.0f);
    KeyboardSweep player(*fresh, plan);
    KeyboardSweep::Strikes once;
    once.count = 1;
    player.settle(0.0, 0.0);
    double own = KeyboardCheck::meanOf(player.strike(once));
    for (const bool firstPass : {true, false})
    {
        player.pose(firstPass);
        own = std::max(own, KeyboardCheck::meanOf(player.strike(once)));
    }
    return own;
}

Played play(const KeyboardCheck::Instance& instance, const tarn::PresetRecord& record, const KeyboardSweep::Plan& plan,
            const KeyboardCheck::Settings& settings, const Source* kept)
{
    Played p;
    const auto fresh = instance();
    const auto swept = instance();
    if (fresh == nullptr || swept == nullptr)
        return p;
    p.loaded = true;
    if (kept != nullptr)
    {
        alone(*fresh, record, *kept);
        alone(*swept, record, *kept);
    }
    KeyboardSweep freshPlayer(*fresh, plan);
    holdStill(*fresh, record);
    freshPlayer.settle(0.0, 0.0);
    p.fresh = strikeMiddleC(freshPlayer);

    KeyboardSweep sweeper(*swept, plan);
    p.swept = sweeper.sweep();
    holdStill(*swept, record);
    p.settled =
        sweeper.settle(settings.maxSettleSeconds,
                       std::max(KeyboardCheck::heldDb(p.fresh), KeyboardCheck::kAudibleDb) - settings.tailBelowDb);
    p.after = strikeMiddleC(sweeper);
    return p;
}

// How the C4s after the sweep differ from the fresh ones; none when alike.
std::vector<std::string> differences(const Played& p, double tolerance)
{
    using K = KeyboardCheck;
    std::vector<std::string> found;
    const double dcBound = std::max(fromDb(K::kDcBoundDb), K::meanOf(p.fresh) * fromDb(K::kOwnDcMarginDb));
    if (!(K::peakDb(p.after) <= std::max(K::peakDb(p.fresh) + K::kBurstMarginDb, K::kInaudiblePeakDb)))
        found.push_back("peaks at " + db(K::peakDb(p.after)) + " dBFS, the fresh one at " + db(K::peakDb(p.fresh)));
    if (!(K::meanOf(p.after) <= dcBound))
        found.push_back("holds a mean of " + db(dbOf(K::meanOf(p.after))) + " dBFS, the fresh one "
                        + db(dbOf(K::meanOf(p.fresh))));
    const double freshHeld = K::heldDb(p.fresh);
    if (freshHeld > K::kAudibleDb && !(std::fabs(K::heldDb(p.after) - freshHeld) <= tolerance + K::spreadDb(p.fresh)))
        found.push_back("is held at " + db(K::heldDb(p.after)) + " dB, the fresh one at " + db(freshHeld) + " (spread "
                        + db(K::spreadDb(p.fresh)) + ")");
    return found;
}

} // namespace keyboard_check

KeyboardCheck::Result KeyboardCheck::run(const Instance& instance, const Settings& settings)
{
    using namespace keyboard_check;
    Result r;
    const auto first = instance();
    if (first == nullptr)
    {
        r.problems.push_back("the plug-in did not load");
        return r;
    }
    const tarn::PresetRecord record = recordOf(*first);
    KeyboardSweep::Plan plan = settings.plan;
    plan.pitchRatio = lowestPitchRatio(record);
    plan.tailSeconds = tailSeconds(record);

    const Played mix = play(instance, record, plan, settings, nullptr);
    if (!mix.loaded)
    {
        r.problems.push_back("the plug-in did not load");
        return r;
    }
    r.fresh = mix.fresh;
    r.after = mix.after;
    r.settled = mix.settled;
    r.ownDc = playsPulse(record);
    r.dcBound = fromDb(kDcBoundDb);
    if (r.ownDc)
        r.dcBound = std::max(
            {r.dcBound, pulsesOwnMean(instance, record, plan) * fromDb(kOwnDcMarginDb), fromDb(kOwnDcFloorDb)});
    for (const KeyboardSweep::Key& k : mix.swept.keys)
    {
        if (!(k.mean <= r.worst.mean))
            r.worst = k;
        if (k.key >= kTopKeys)
        {
            r.topPeak = std::max(r.topPeak, k.peak);
            r.topMean = std::max(r.topMean, k.mean);
        }
    }
    r.finite = mix.swept.finite && r.fresh.finite && r.after.finite;
    if (!r.finite)
        r.problems.push_back("an output is not finite");
    if (!(r.worst.mean <= r.dcBound))
        r.problems.push_back("key " + std::to_string(r.worst.key)
                             + (r.worst.firstPass ? " (first pass)" : " (second pass)") + " holds a mean of "
                             + db(dbOf(r.worst.mean)) + " dBFS, over its bound of " + db(dbOf(r.dcBound)) + " dBFS");
    if (!r.settled)
        return r;
    const std::vector<std::string> mixed = differences(mix, settings.heldToleranceDb);
    if (mixed.empty())
        return r;

    // The mixes differ: each source alone, swept and fresh.
    std::ostringstream bySource;
    bySource << "the C4 after the sweep " << mixed.front() << "; alone:";
    bool differs = false;
    for (const Source& source : kSources)
    {
        if (!sounds(record, source))
            continue;
        const Played single = play(instance, record, plan, settings, &source);
        const std::vector<std::string> found =
            single.settled ? differences(single, settings.heldToleranceDb) : std::vector<std::string>{};
        bySource << " " << source.name << (found.empty() ? " alike" : " " + found.front());
        differs = differs || !found.empty() || !single.swept.finite || !single.after.finite;
    }
    r.bySource = bySource.str();
    if (differs)
        r.problems.push_back(r.bySource);
    return r;
}

std::string KeyboardCheck::Result::figures() const
{
    using namespace keyboard_check;
    std::ostringstream s;
    s << "largest mean " << db(dbOf(worst.mean)) << " dBFS at key " << worst.key
      << (worst.firstPass ? " (first pass)" : " (second pass)") << ", bound " << db(dbOf(dcBound))
      << (ownDc ? " (its pulse's own)" : "") << "; keys 96-127: peak " << db(dbOf(topPeak)) << ", mean "
      << db(dbOf(topMean)) << " dBFS";
    if (fresh.heldDb.empty() || after.heldDb.empty())
        return s.str();
    s << "; C4 fresh: held " << db(heldDb(fresh)) << " dB (spread " << db(spreadDb(fresh)) << "), peak "
      << db(peakDb(fresh)) << ", mean " << db(dbOf(meanOf(fresh))) << "; C4 after the sweep"
      << (settled ? "" : " (its tail outlasted the wait)") << ": held " << db(heldDb(after)) << " dB, peak "
      << db(peakDb(after)) << ", mean " << db(dbOf(meanOf(after)));
    if (!bySource.empty())
        s << "; " << bySource;
    return s.str();
}

} // namespace tarn::test
