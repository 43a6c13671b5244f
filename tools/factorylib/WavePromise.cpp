/*
 * Checks that a sound plays the waves its name and purpose mention. Both texts become sets of
 * lowercase alphabetic words. Each word found in the promise table is kept only if some oscillator
 * that is on and above the silent level plays one of the waves that entry accepts. The first
 * unkept promise, in table order, sets the error.
 */
#include "tools/factorylib/WavePromise.h"

#include <cctype>
#include <set>
#include <vector>

namespace tarn::factory {

namespace {

// The waves of the oscillators' selectors, in the order of their stored
// values (six equal ranges). Oscillator 3 has an inverted saw where the
// others have a rounded saw; both are saws to the ear.
enum Wave
{
    // The order must follow the stored ranges, because waveOf turns a stored value into an index
    // of this enum.
    kTriangle,
    kRoundedSaw,
    kSaw,
    kSquare,
    kWidePulse,
    kNarrowPulse,
};
constexpr int kWaveCount = 6;
// A level at or under this is silence (the switch then reads off).
constexpr float kSilentLevel = 0.01f;

// word is the whole word searched for, waves are the indices any one of which keeps it, and wave
// is the name the message uses.
struct Promise
{
    const char* word;
    std::set<int> waves;
    const char* wave;
};

const std::vector<Promise>& promises()
{
    // Plural forms have their own entries because words match only whole.
    static const std::vector<Promise> table = {
        {"saw", {kRoundedSaw, kSaw}, "saw"},
        {"saws", {kRoundedSaw, kSaw}, "saw"},
        {"sawtooth", {kRoundedSaw, kSaw}, "saw"},
        {"square", {kSquare}, "square"},
        {"squares", {kSquare}, "square"},
        {"pulse", {kSquare, kWidePulse, kNarrowPulse}, "pulse"},
        {"pulses", {kSquare, kWidePulse, kNarrowPulse}, "pulse"},
        {"triangle", {kTriangle}, "triangle"},
        {"triangles", {kTriangle}, "triangle"},
    };
    return table;
}

std::set<std::string> wordsOf(const std::string& text)
{
    std::set<std::string> words;
    std::string word;
    // The space appended at the end flushes the last word. Digits, '_' and '-' all split words, so
    // "Fat_Saw2" gives {fat, saw}.
    for (char c : text + " ")
    {
        if (std::isalpha(static_cast<unsigned char>(c)))
        {
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            continue;
        }
        if (!word.empty())
            words.insert(word);
        word.clear();
    }
    return words;
}

int waveOf(float stored)
{
    // Scales to sixths and clamps: a stored 0.5 gives 3 (kSquare), 1.0 gives 6, clamped to 5
    // (kNarrowPulse), and negative values give 0.
    const int wave = static_cast<int>(stored * kWaveCount);
    return wave < 0 ? 0 : (wave >= kWaveCount ? kWaveCount - 1 : wave);
}

// The waves of the oscillators that sound.
std::set<int> heardWaves(const PresetRecord& record)
{
    const struct
    {
        float on;
        float level;
        float wave;
    } oscillators[] = {{record.ON_OSC1, record.LEVEL_OSC1, record.WAVE_OSC1},
                       {record.ON_OSC2, record.LEVEL_OSC2, record.WAVE_OSC2},
                       {record.ON_OSC3, record.LEVEL_OSC3, record.WAVE_OSC3}};
    std::set<int> waves;
    for (const auto& oscillator : oscillators)
        if (oscillator.on >= 0.5f && oscillator.level > kSilentLevel)
            waves.insert(waveOf(oscillator.wave));
    return waves;
}

} // namespace

bool WavePromise::kept(const std::string& name, const std::string& purpose, const PresetRecord& record,
                       std::string& error)
{
    std::set<std::string> words = wordsOf(name);
    const std::set<std::string> said = wordsOf(purpose);
    words.insert(said.begin(), said.end());
    const std::set<int> heard = heardWaves(record);
    for (const Promise& promise : promises())
    {
        if (words.count(promise.word) == 0)
            continue;
        bool played = false;
        // One heard wave from the set is enough: "pulse" is kept by a square as well as by either
        // pulse.
        for (int wave : promise.waves)
            played = played || heard.count(wave) > 0;
        if (!played)
        {
            error = name + " promises a " + promise.wave + " (\"" + promise.word
                    + "\") and no oscillator it sounds plays one";
            return false;
        }
    }
    return true;
}

} // namespace tarn::factory
