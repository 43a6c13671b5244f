// When the notes a host sends take effect, through the built instrument in
// the test host: each at its sample position, so the output does not depend
// on how the host cuts the timeline into processing calls, and none is lost
// for an offset outside its call.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/audio/AudioMeasure.h"
#include "tests/support/hosts/LoadedInstrument.h"
#include "tests/support/hosts/PlainSaw.h"
#include "tools/testhost/LoadedPlugin.h"

using testhost::LoadedPlugin;
using testhost::MidiMessage;

namespace {

constexpr float kRate = 44100.0f;

struct TimedEvent
{
    int64_t sample; // position on the host's timeline
    uint8_t bytes[3];
};

// Ons and offs that fall at the start, inside and at the end of engine
// blocks and host calls alike (0.4 s is 17640).
const std::vector<TimedEvent> kPhrase = {
    // clang-format off
    {0, {0x90, 57, 90}},      {1000, {0x90, 60, 100}},  {1011, {0x90, 64, 80}},    {1012, {0x90, 67, 70}},
    {5003, {0x80, 57, 0}},    {9999, {0x90, 72, 110}},  {17640, {0x80, 60, 0}},    {17688, {0x80, 64, 0}},
    {20011, {0x90, 62, 95}},  {22050, {0x80, 67, 0}},   {26459, {0x80, 72, 0}},    {26460, {0x90, 65, 64}},
    {30001, {0x80, 62, 0}},   {33333, {0x80, 65, 0}},
    // clang-format on
};
constexpr int64_t kPhraseLength = 40000;

// Renders the phrase in host calls whose sizes cycle through `sizes`, each
// event sent with the call that holds its sample. Left, then right output.
std::vector<float> renderPhrase(const std::vector<int32_t>& sizes)
{
    const int32_t largest = *std::max_element(sizes.begin(), sizes.end());
    auto plugin = tarn::test::loadInstrumentPlaying(tarn::test::plainDrySaw(), kRate, largest);
    if (!plugin)
        return {};
    std::vector<float> leftOut, rightOut, left, right;
    size_t next = 0;
    size_t call = 0;
    for (int64_t start = 0; start < kPhraseLength;)
    {
        const auto frames =
            static_cast<int32_t>(std::min<int64_t>(sizes[call++ % sizes.size()], kPhraseLength - start));
        std::vector<MidiMessage> midi;
        for (; next < kPhrase.size() && kPhrase[next].sample < start + frames; ++next)
        {
            const TimedEvent& e = kPhrase[next];
            midi.push_back({static_cast<int32_t>(e.sample - start), {e.bytes[0], e.bytes[1], e.bytes[2]}});
        }
        if (!midi.empty())
            plugin->sendMidi(midi);
        plugin->processReplacing(frames, left, right);
        leftOut.insert(leftOut.end(), left.begin(), left.end());
        rightOut.insert(rightOut.end(), right.begin(), right.end());
        start += frames;
    }
    leftOut.insert(leftOut.end(), rightOut.begin(), rightOut.end());
    return leftOut;
}

// Index of the first sample that differs, or -1.
int64_t firstDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size())
        return 0;
    const auto at = std::mismatch(a.begin(), a.end(), b.begin());
    return at.first == a.end() ? -1 : at.first - a.begin();
}

TEST(HostEventTiming, NotesSoundBitIdenticalWhateverTheHostBlockSize)
{
    const std::vector<float> reference = renderPhrase({512});
    ASSERT_EQ(reference.size(), static_cast<size_t>(2 * kPhraseLength));
    ASSERT_GT(audiomeasure::peakLevel(reference), 0.1f);

    struct Case
    {
        const char* name;
        std::vector<int32_t> sizes;
    };
    const Case cases[] = {
        {"1", {1}},
        {"37", {37}},
        {"44", {44}},
        {"45", {45}},
        {"64", {64}},
        {"100", {100}},
        {"4096", {4096}},
        {"varying", {1, 37, 512, 44, 3, 100, 45, 64, 4096, 7, 88}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(firstDifference(reference, renderPhrase(c.sizes)), -1) << "host blocks of " << c.name;
    }
}

// A note-on and later its note-off, each sent at `offset` in a call of 64
// frames: the note is heard, then ends, wherever the host put the offsets.
TEST(HostEventTiming, EventsOutsideTheirCallAreTakenAtItsEdge)
{
    constexpr int32_t kFrames = 64;
    struct Case
    {
        const char* what;
        int32_t offset;
    };
    const Case cases[] = {
        {"negative", -5},
        {"first frame", 0},
        {"last frame", kFrames - 1},
        {"frames", kFrames},
        {"frames + 6", kFrames + 6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto plugin = tarn::test::loadInstrumentPlaying(tarn::test::plainDrySaw(), kRate, kFrames);
        ASSERT_NE(plugin, nullptr);
        auto renderCalls = [&](int32_t calls) {
            std::vector<float> out, left, right;
            for (int32_t i = 0; i < calls; ++i)
            {
                plugin->processReplacing(kFrames, left, right);
                out.insert(out.end(), left.begin(), left.end());
            }
            return out;
        };
        plugin->sendMidi({{c.offset, {0x90, 69, 100}}});
        EXPECT_GT(audiomeasure::rmsDb(renderCalls(100)), -30.0) << "the note-on was not heard";
        plugin->sendMidi({{c.offset, {0x80, 69, 0}}});
        renderCalls(300);
        EXPECT_LT(audiomeasure::rmsDb(renderCalls(100)), -90.0) << "the note-off was not heard";
    }
}

} // namespace
