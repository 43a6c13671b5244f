// Rendering through the built instrument, as the render tool does: the demo
// phrase sounds and stays in range, a held note sounds at its pitch at every
// block size, and a note starts at its time, not at its block's start.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/audio/AudioMeasure.h"
#include "tests/support/hosts/LoadedInstrument.h"
#include "tools/render/DemoPhrase.h"
#include "tools/render/OfflineRenderer.h"
#include "tools/testhost/LoadedPlugin.h"

namespace {

TEST(OfflineRenderer, DemoPhraseSoundsWithinRange)
{
    auto plugin = tarn::test::loadInstrument();
    ASSERT_NE(plugin, nullptr);
    const auto events = DemoPhrase::events();
    ASSERT_FALSE(events.empty());
    const RenderResult result = OfflineRenderer::render(*plugin, events, 44100, 512);
    EXPECT_NEAR(result.seconds, events.back().seconds + OfflineRenderer::kTailSeconds, 1.0 / 44100.0);
    EXPECT_TRUE(audiomeasure::allFinite(result.left.data(), result.left.size()));
    EXPECT_TRUE(audiomeasure::allFinite(result.right.data(), result.right.size()));
    EXPECT_GT(result.peak, 0.01f);
    EXPECT_LE(result.peak, 1.0f);
    EXPECT_GT(20.0 * std::log10(result.rms), -50.0);
}

TEST(OfflineRenderer, HeldNoteSoundsAtItsPitchAndStartsAtItsTime)
{
    const double start = 0.25;
    for (int block : {64, 256, 1000, 4096})
    {
        auto plugin = tarn::test::loadInstrument();
        ASSERT_NE(plugin, nullptr);
        tarn::test::playTheDefaultSound(*plugin);
        std::vector<TimedMidiEvent> events(2);
        events[0].seconds = start;
        events[0].bytes[0] = 0x90;
        events[0].bytes[1] = 69;
        events[0].bytes[2] = 100;
        events[1].seconds = start + 1.0;
        events[1].bytes[0] = 0x80;
        events[1].bytes[1] = 69;
        const RenderResult result = OfflineRenderer::render(*plugin, events, 44100, block, 0.5);
        const auto onset = static_cast<size_t>(start * 44100.0);
        EXPECT_EQ(audiomeasure::peakLevel(result.left.data(), onset), 0.0f) << block;
        // A new voice starts on the next 44-sample engine block boundary.
        EXPECT_GT(audiomeasure::peakLevel(result.left.data(), onset + 44 * 4), 0.0f) << block;
        const double hz =
            audiomeasure::crossingFrequency(std::vector<float>(result.left.begin() + static_cast<long>(onset) + 4410,
                                                               result.left.begin() + static_cast<long>(onset) + 40000),
                                            0.0f,
                                            44100.0);
        EXPECT_NEAR(hz, 440.0, 440.0 * 0.01) << block;
    }
}

} // namespace
