/*
 * The constructor starts a thread running run(seed) until stop sets the stopping flag; the
 * destructor calls stop, so the thread is joined before the object goes away. Each pass of run
 * draws this block's MIDI events from one seeded generator, sends them, sometimes automates one
 * parameter, processes the block, checks the output for non-finite samples, then sleeps until the
 * block's real-time deadline. Counters are atomics, so counts() can read them from the owning
 * thread while blocks run, and describe formats such a snapshot. After stopping, held notes get
 * note-offs and one last block is processed so those note-offs are handled.
 */
#include "tests/monkey/HostAudioThread.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <sstream>
#include <vector>

#include "tools/testhost/LoadedPlugin.h"

namespace tarn::test {

namespace {

// One block in this many carries each kind of event, on average.
constexpr int kNoteEvery = 4;
constexpr int kControllerEvery = 6;
constexpr int kBendEvery = 24;
constexpr int kAutomationEvery = 8;
// At 256 frames and 48 kHz a block lasts about 5.3 ms, so a program change comes about every 2.1 s
// on average.
constexpr int kProgramEvery = 400;
// Controllers a user's hardware sends most: modulation, volume, sustain,
// and a few free ones that MIDI learn takes.
constexpr uint8_t kControllers[] = {1, 7, 10, 11, 20, 21, 22, 64, 71, 74};

} // namespace

// The thread must be initialised last because run reads plugin, blockSize and sampleRate; it is
// declared last, so those are already set when it starts.
HostAudioThread::HostAudioThread(testhost::LoadedPlugin& host, uint32_t seed, int frames, double rate)
    : plugin(host), blockSize(frames), sampleRate(rate), thread([this, seed] { run(seed); })
{}

HostAudioThread::~HostAudioThread() { stop(); }

void HostAudioThread::stop()
{
    // The loop checks this flag only at the top of each pass, so the current block and the release
    // block still finish before join returns.
    stopping = true;
    // After an explicit stop the thread is no longer joinable, so the destructor's second call
    // does nothing.
    if (thread.joinable())
        thread.join();
}

HostAudioThread::Counts HostAudioThread::counts() const
{
    // Each counter is loaded on its own, so while blocks run the values can come from neighbouring
    // blocks.
    return {blocks.load(),
            notes.load(),
            controllers.load(),
            bends.load(),
            programChanges.load(),
            automations.load(),
            nonFinite.load()};
}

std::string HostAudioThread::describe(const Counts& counts)
{
    std::ostringstream text;
    text << counts.blocks << " blocks, " << counts.notes << " notes, " << counts.controllers << " controllers, "
         << counts.bends << " bends, " << counts.programChanges << " program changes, " << counts.automations
         << " automations";
    return text.str();
}

void HostAudioThread::run(uint32_t seed)
{
    std::mt19937 random(seed);
    // True with probability 1/every; for example, chance(4) draws from 0..3 and is true only on 0.
    auto chance = [&](int every) { return std::uniform_int_distribution<int>(0, every - 1)(random) == 0; };
    // Uniform in [0, limit), so limit must be at least 1.
    auto below = [&](int limit) { return std::uniform_int_distribution<int>(0, limit - 1)(random); };
    const int parameters = plugin.effect()->numParams;
    const int programs = plugin.effect()->numPrograms;
    const auto blockTime = std::chrono::duration<double>(blockSize / sampleRate);
    auto next = std::chrono::steady_clock::now();
    std::vector<float> left, right;
    std::vector<uint8_t> held;
    while (!stopping.load())
    {
        std::vector<testhost::MidiMessage> events;
        // A sample offset inside the block, from 0 to blockSize - 1.
        const auto at = [&] { return static_cast<int32_t>(below(blockSize)); };
        if (chance(kNoteEvery))
        {
            // With more than 6 held a release is forced, so at most 7 notes are held at once; with
            // none held a note-on is forced. The same note can be held twice, and each entry gets
            // its own note-off.
            if (!held.empty() && (held.size() > 6 || chance(2)))
            {
                const size_t which = static_cast<size_t>(below(static_cast<int>(held.size())));
                events.push_back({at(), {0x80, held[which], 0}});
                held.erase(held.begin() + static_cast<long>(which));
            }
            else
            {
                // Notes 36 to 83.
                const auto note = static_cast<uint8_t>(36 + below(48));
                // Velocity runs 1 to 127 and is never 0, because a note-on with velocity 0 counts
                // as a note-off in MIDI.
                events.push_back({at(), {0x90, note, static_cast<uint8_t>(1 + below(127))}});
                held.push_back(note);
            }
            ++notes;
        }
        if (chance(kControllerEvery))
        {
            // sizeof on a uint8_t array gives its element count, 10.
            const uint8_t number = kControllers[below(static_cast<int>(sizeof kControllers))];
            events.push_back({at(), {0xB0, number, static_cast<uint8_t>(below(128))}});
            ++controllers;
        }
        if (chance(kBendEvery))
        {
            const int bend = below(16384);
            // The 14-bit value is split into a low and a high 7-bit byte; for example, 8192
            // (centre) becomes 0x00, 0x40.
            events.push_back({at(), {0xE0, static_cast<uint8_t>(bend & 0x7f), static_cast<uint8_t>(bend >> 7)}});
            ++bends;
        }
        if (programs > 0 && chance(kProgramEvery))
        {
            // A MIDI program byte holds only 0 to 127, so larger program counts are capped.
            events.push_back({at(), {0xC0, static_cast<uint8_t>(below(std::min(programs, 128))), 0}});
            ++programChanges;
        }
        // Events go out before processReplacing so they land in this block at their offsets.
        if (!events.empty())
            plugin.sendMidi(events);
        if (parameters > 0 && chance(kAutomationEvery))
        {
            plugin.setParameter(below(parameters), std::uniform_real_distribution<float>(0.0f, 1.0f)(random));
            ++automations;
        }
        plugin.processReplacing(blockSize, left, right);
        // The break stops the scan at the first bad sample, so each block adds at most one.
        for (size_t i = 0; i < left.size(); ++i)
            if (!std::isfinite(left[i]) || !std::isfinite(right[i]))
            {
                ++nonFinite;
                break;
            }
        ++blocks;
        // The next deadline steps on from the previous deadline, not from now, so small sleep
        // overshoots do not add up over the run.
        next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(blockTime);
        const auto now = std::chrono::steady_clock::now();
        if (next > now)
            std::this_thread::sleep_until(next);
        else
            next = now; // a slow block: no catching up in a burst
    }
    // Note-offs for every held note, all at offset 0 of the final block.
    std::vector<testhost::MidiMessage> releases;
    for (uint8_t note : held)
        releases.push_back({0, {0x80, note, 0}});
    if (!releases.empty())
        plugin.sendMidi(releases);
    plugin.processReplacing(blockSize, left, right);
}

} // namespace tarn::test
