/*
 * Tests for the noise module, driven through a small rig that initialises it at 44.1 kHz, sets a
 * colour and collects voice 0 block by block. The spectral tests average 4096-point power spectra
 * into octave bands from 200 Hz and compare band densities in dB. White noise must be flat and
 * bounded, and pink colours must fall about 3 dB per octave. Other tests check that voice n is
 * voice 0 delayed by n samples, and that releasing the only consumer silences the output.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/modules/oscillators/CNoise.h"
#include "tests/support/audio/AudioMeasure.h"
#include "tests/support/engine/ModuleRig.h"

using namespace audiomeasure;

namespace {
struct NoiseRig
{
    CNoise noise;
    ModuleMessage message = modulerig::sizedMessage();
    SignalPort* voice0 = nullptr;

    // The module is initialised before the colour is set, so the colour parameter reaches a sized
    // module.
    explicit NoiseRig(int32_t colour)
    {
        noise.init(message, CNoise::kSizesFromMessage, 44100.0f);
        message.colour = colour;
        noise.params(message, CNoise::kColour);
        voice0 = noise.sourcePort(0);
    }
    // Returns blocks times kBlockLength samples of voice 0, one block per process call, in order.
    std::vector<float> render(int blocks)
    {
        std::vector<float> x;
        for (int b = 0; b < blocks; ++b)
        {
            noise.process();
            x.insert(x.end(), voice0->data, voice0->data + kBlockLength);
        }
        return x;
    }
};

// Mean power density (per bin) in each octave band starting at 200 Hz.
std::vector<double> octaveDensities(const std::vector<float>& x)
{
    const size_t size = 4096;
    std::vector<double> sum(size / 2, 0.0);
    int frames = 0;
    // Frames do not overlap, and a tail shorter than 4096 samples is dropped.
    for (size_t start = 0; start + size <= x.size(); start += size)
    {
        const std::vector<float> frame(x.begin() + static_cast<std::ptrdiff_t>(start),
                                       x.begin() + static_cast<std::ptrdiff_t>(start + size));
        const std::vector<double> p = powerSpectrum(frame, size);
        for (size_t k = 0; k < p.size(); ++k)
            sum[k] += p[k];
        ++frames;
    }
    std::vector<double> bands;
    // About 10.77 Hz per bin.
    const double binHz = 44100.0 / size;
    // The bands start at 200, 400, 800, 1600, 3200 and 6400 Hz. The next start, 12800, would end
    // at 25600, which is past 16000, so the loop stops after six bands.
    for (double lo = 200.0; lo * 2.0 <= 16000.0; lo *= 2.0)
    {
        double total = 0.0;
        int bins = 0;
        // The bin range is a half-open interval of truncated indices. For the first band,
        // 200/10.77 truncates to 18 and 400/10.77 to 37, giving 19 bins.
        for (size_t k = static_cast<size_t>(lo / binHz); k < static_cast<size_t>(2.0 * lo / binHz); ++k, ++bins)
            total += sum[k];
        // Dividing by both bins and frames makes bands of different widths comparable as a
        // per-bin, per-frame density.
        bands.push_back(10.0 * std::log10(total / bins / frames));
    }
    return bands;
}
} // namespace

TEST(CNoise, WhiteIsFlatAndBounded)
{
    NoiseRig rig(CNoise::kWhite);
    const std::vector<float> x = rig.render(4000);
    for (float v : x)
        ASSERT_LE(std::fabs(v), 0.5f);
    const std::vector<double> bands = octaveDensities(x);
    for (double b : bands)
        EXPECT_NEAR(b, bands[2], 1.0);
}

TEST(CNoise, PinkFallsThreeDecibelsPerOctave)
{
    for (int32_t colour : {5, 0, 7})
    {
        // Labels any failure with the colour value under test.
        SCOPED_TRACE(colour);
        NoiseRig rig(colour);
        const std::vector<float> bands = [&] {
            const std::vector<double> d = octaveDensities(rig.render(4000));
            return std::vector<float>(d.begin(), d.end());
        }();
        for (size_t i = 1; i < bands.size(); ++i)
            EXPECT_NEAR(bands[i] - bands[i - 1], -3.0, 1.0) << "octave " << i;
    }
}

TEST(CNoise, EachVoiceReadsTheStreamOneSampleLater)
{
    NoiseRig rig(CNoise::kWhite);
    SignalPort* voice5 = rig.noise.sourcePort(5);
    rig.noise.process();
    std::vector<float> previous(rig.voice0->data, rig.voice0->data + kBlockLength);
    rig.noise.process();
    // Voice 5's first five samples must come from the last five samples of voice 0's previous
    // block. This shows the delay carries across block boundaries.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(voice5->data[i], previous[static_cast<size_t>(kBlockLength - 5 + i)]);
    for (int i = 5; i < kBlockLength; ++i)
        EXPECT_EQ(voice5->data[i], rig.voice0->data[i - 5]);
}

TEST(CNoise, StopsWithoutConsumersAndClearsOnce)
{
    NoiseRig rig(CNoise::kWhite);
    rig.render(3);
    // Releasing port 0 leaves voice 0 with no consumer, and the next process call must leave its
    // buffer all zero.
    rig.noise.releasePort(0);
    rig.noise.process();
    for (int i = -9; i < kBlockLength; ++i)
        EXPECT_EQ(rig.voice0->data[i], 0.0f);
}
