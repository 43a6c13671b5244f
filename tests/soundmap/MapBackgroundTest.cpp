// The map background: the glow of each preset in its type's colour, the
// normalisation onto 40..255, the table-driven glow against the plain
// per-pixel formula, the PNG written through the file layer, and a stop
// during the drawing of a large library.
#include "soundmap/MapBackground.h"
#include "presets/files/CCPFileIO.h"
#include "soundmap/InstrumentTypeColours.h"
#include "soundmap/VeltrixFileOutputStream.h"
#include "tests/support/library/TempDataFolder.h"
#include "tests/support/process/FileSizeLimit.h"
#include "tests/support/soundmap/FakeSoundMap.h"
#include "tests/support/soundmap/ImageProbe.h"
#include "tests/support/soundmap/TestOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <iostream>
#include <random>

using namespace tarn;
using tarn::test::FakeSoundMap;
using tarn::test::ImageProbe;
using tarn::test::TempDataFolder;

namespace {

// Checks the map background renderer against its expected behaviour. Each preset adds a glow in
// its type's colour that fades with distance, and the result is scaled onto 40..255. A local
// reference, plainBackground, redraws the image with the per-pixel power formula so the renderer
// can be compared with it to within one step. The save tests go through FakeSoundMap's paths and
// check two things: the PNG written matches the render, and a failed or stopped save leaves the
// earlier bytes of save/mapBackground.png in place. The last test checks that
// VeltrixFileOutputStream writes into a file already opened through CCPFileIO.
const char* const kBackgroundFile = "save/mapBackground.png";

// Builds a record carrying only the fields the renderer reads: type and position.
PresetMapRecord placed(int type, float x, float y)
{
    PresetMapRecord r;
    r.instrumentType = type;
    r.x = x;
    r.y = y;
    return r;
}

// The background as the plain formula draws it: every preset, every pixel,
// a single-precision power.
juce::Image plainBackground(const std::vector<PresetMapRecord>& records)
{
    // The backdrop starts every cell at (0.1, 0.2, 0.1), so an empty map has a range of 0.1. Its
    // scale is then 215 / 0.1 = 2150, which puts red and blue at 40 and green at 0.1 * 2150 + 40 =
    // 255.
    const int size = kMapImageSize;
    std::vector<float> cells(static_cast<std::size_t>(size) * size * 3);
    for (std::size_t k = 0; k < cells.size(); k += 3)
    {
        cells[k] = 0.1f;
        cells[k + 1] = 0.2f;
        cells[k + 2] = 0.1f;
    }
    // Each preset costs a pass over all 1024 * 1024 pixels, so this reference is slow on purpose;
    // it exists only to be compared against.
    for (const PresetMapRecord& r : records)
    {
        const auto c = InstrumentTypeColours::baseAsFloats(r.instrumentType);
        for (int j = 0; j < size; ++j)
            for (int i = 0; i < size; ++i)
            {
                const float d2 = (r.x - i) * (r.x - i) + (r.y - j) * (r.y - j);
                // The glow reaches zero where d2^0.33 = 40, about 268 pixels from the preset. At
                // 88 pixels, d2 = 7744, 7744^0.33 is about 19.2, and the glow is about 20.8,
                // roughly half the peak.
                float g = 40.0f - std::pow(d2, 0.33f);
                // Written as a negated test so that negatives, and a NaN if one appeared, both
                // become zero.
                if (!(g >= 0.0f))
                    g = 0.0f;
                float* cell = &cells[(static_cast<std::size_t>(j) * size + i) * 3];
                for (int ch = 0; ch < 3; ++ch)
                    cell[ch] += g * c[static_cast<std::size_t>(ch)];
            }
    }
    // The lowest value starts far above any reachable cell value. The highest starts at zero,
    // which is safe because every cell is at least 0.1.
    float highest = 0.0f, lowest = 10000000.0f;
    for (float v : cells)
    {
        highest = std::max(highest, v);
        lowest = std::min(lowest, v);
    }
    // Maps the range lowest..highest onto 0..215. The 40 added below then gives 40..255. If all
    // cells were equal, this would divide by zero; the backdrop's unequal channels keep the range
    // above zero.
    const float scale = 215.0f / (highest - lowest);
    juce::Image image(juce::Image::RGB, size, size, true);
    for (int j = 0; j < size; ++j)
        for (int i = 0; i < size; ++i)
        {
            const float* cell = &cells[(static_cast<std::size_t>(j) * size + i) * 3];
            const auto byte = [&](int ch) {
                // The cast to int truncates rather than rounds. This is part of why the
                // comparisons allow a difference of one.
                return static_cast<juce::uint8>(static_cast<int>((cell[ch] - lowest) * scale + 40.0f));
            };
            image.setPixelAt(i, j, juce::Colour(byte(0), byte(1), byte(2)));
        }
    return image;
}

// Allows one step per channel, since rounding differs between the renderer and the expected
// numbers.
void expectPixelNear(const juce::Image& image, int x, int y, int r, int g, int b)
{
    const juce::Colour c = image.getPixelAt(x, y);
    EXPECT_NEAR(c.getRed(), r, 1) << "at " << x << ", " << y;
    EXPECT_NEAR(c.getGreen(), g, 1) << "at " << x << ", " << y;
    EXPECT_NEAR(c.getBlue(), b, 1) << "at " << x << ", " << y;
}

} // namespace

TEST(MapBackground, EmptyMapIsTheBackdropAlone)
{
    // An empty list gives the backdrop alone: 40 in red and blue, and green at the top of the
    // range. Green is allowed down to 254 because float rounding of 0.1 * 2150 + 40 may truncate.
    const juce::Image image = renderMapBackground({});
    ASSERT_EQ(image.getWidth(), 1024);
    ASSERT_EQ(image.getHeight(), 1024);
    EXPECT_EQ(image.getFormat(), juce::Image::RGB);
    const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
    int wrong = 0;
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 1024; ++x)
        {
            const juce::Colour c = pixels.getPixelColour(x, y);
            if (c.getRed() != 40 || c.getBlue() != 40 || c.getGreen() < 254)
                ++wrong;
        }
    EXPECT_EQ(wrong, 0);
}

TEST(MapBackground, GlowOfOnePresetFadesWithDistance)
{
    const juce::Image red = renderMapBackground({placed(3, 512.0f, 512.0f)});
    // The preset's own pixel holds the highest value of the image, so its strongest channel lands
    // on 255. At 88 pixels the red falls to about half the range, 40 + 0.52 * 215 ≈ 151.
    expectPixelNear(red, 512, 512, 255, 78, 77);
    expectPixelNear(red, 600, 512, 151, 60, 59);
    // This pixel is 300 pixels away, past the radius of about 268, so only the backdrop is left.
    // Green is 41 because the backdrop's extra 0.1 is small against the peak's range.
    expectPixelNear(red, 812, 512, 40, 41, 40);
    // Beyond the radius only the backdrop is left.
    expectPixelNear(red, 1000, 1000, 40, 41, 40);

    const juce::Image corner = renderMapBackground({placed(1, 0.0f, 0.0f)});
    // A preset on the corner still glows over the part of its circle that lies on the image. The
    // green channel holds the peak here.
    expectPixelNear(corner, 0, 0, 61, 255, 61);
}

TEST(MapBackground, TypeOutsideTheTablesGlowsAsTypeZero)
{
    // Type 99 must render identically to type 0, not just within one.
    EXPECT_EQ(ImageProbe::largestDifference(renderMapBackground({placed(99, 300.0f, 700.0f)}),
                                            renderMapBackground({placed(0, 300.0f, 700.0f)})),
              0);
}

TEST(MapBackground, MatchesThePlainFormulaWithinOne)
{
    std::mt19937 random(50);
    std::uniform_real_distribution<float> position(0.0f, 1023.0f);
    std::vector<PresetMapRecord> records;
    // Fifty random presets over all twelve types, plus the two extra ones below, make 52 in total.
    for (int i = 0; i < 50; ++i)
        records.push_back(placed(static_cast<int>(random() % 12), position(random), position(random)));
    // Two on one point and one on a corner, as libraries have them.
    records.push_back(records[3]);
    records.push_back(placed(7, 1023.0f, 1023.0f));

    const juce::Image image = renderMapBackground(records);
    // The renderer and the per-pixel formula must agree within one step on every channel.
    EXPECT_LE(ImageProbe::largestDifference(image, plainBackground(records)), 1);
    tarn::test::TestOutput::savePng(image, "map-background-52-presets");
}

TEST(MapBackground, SavedAsPngThroughTheFileLayer)
{
    TempDataFolder data;
    data.makeFolder("save");
    StoragePaths paths = TempDataFolder::libraryPaths();
    FakeSoundMap support(&paths);
    const std::vector<PresetMapRecord> records{placed(3, 100.0f, 200.0f), placed(9, 900.0f, 800.0f)};

    // The save runs against a prepared save folder; FakeSoundMap supplies the target path.
    ASSERT_TRUE(saveMapBackground(records, support));
    ASSERT_TRUE(data.exists(kBackgroundFile));
    const juce::Image loaded =
        juce::ImageFileFormat::loadFrom(juce::File(juce::String(support.getMapBackgroundPath(true))));
    ASSERT_TRUE(loaded.isValid());
    // PNG is lossless, so the file read back must equal a fresh render exactly.
    EXPECT_EQ(ImageProbe::largestDifference(loaded, renderMapBackground(records)), 0);
}

TEST(MapBackground, FailedWriteKeepsTheOldImage)
{
    TempDataFolder data;
    data.makeFolder("save");
    data.writeFile(kBackgroundFile, "old image");
    StoragePaths paths = TempDataFolder::libraryPaths();
    FakeSoundMap support(&paths);
    bool saved = true;
    {
        // The save runs inside this FileSizeLimit scope and fails there. The old file's bytes must
        // survive, so the save cannot overwrite the target before its write has succeeded.
        tarn::test::FileSizeLimit full(512);
        saved = saveMapBackground({placed(3, 100.0f, 200.0f)}, support);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(data.readFile(kBackgroundFile), "old image");
}

// Closing the editor while the background of a large library is drawn asks
// the drawing to stop: it asks for a stop every few milliseconds of its work
// (time this thread ran, which another load on the machine does not
// stretch), ends at the first ask that answers yes and keeps the old image.
TEST(MapBackground, AStopDuringTheDrawingEndsItAtOnceAndKeepsTheOldImage)
{
    TempDataFolder data;
    data.makeFolder("save");
    data.writeFile(kBackgroundFile, "old image");
    StoragePaths paths = TempDataFolder::libraryPaths();
    FakeSoundMap support(&paths);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> position(0.0f, 1023.0f);
    std::vector<PresetMapRecord> records;
    // 7000 presets make a drawing long enough to need many stop checks.
    for (int i = 0; i < 7000; ++i)
        records.push_back(placed(i % 12, position(random), position(random)));

    // Reads CPU time used by this thread through POSIX clock_gettime, in milliseconds.
    const auto threadMilliseconds = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
    };
    constexpr int kAsks = 40;
    std::vector<double> asked;
    // The stop callback records when each check happens and answers yes on the fortieth.
    const bool saved = saveMapBackground(records, support, [&] {
        asked.push_back(threadMilliseconds());
        return static_cast<int>(asked.size()) >= kAsks;
    });
    // Exactly forty checks means the drawing made no further check, and did no further work, after
    // the first yes.
    EXPECT_EQ(asked.size(), static_cast<std::size_t>(kAsks)) << "the drawing ended at the first yes";
    double longest = 0.0;
    for (std::size_t i = 1; i < asked.size(); ++i)
        longest = std::max(longest, asked[i] - asked[i - 1]);
    std::cout << "7000 presets: the drawing asked for a stop at least every " << longest << " ms of its work\n";
    EXPECT_LT(longest, 20.0);
    // A stopped save reports failure and leaves the old file as it was.
    EXPECT_FALSE(saved);
    EXPECT_EQ(data.readFile(kBackgroundFile), "old image");
}

TEST(MapBackground, OutputStreamWritesIntoTheOpenFile)
{
    TempDataFolder data;
    StoragePaths paths = TempDataFolder::libraryPaths();
    auto file = CCPFileIO::createFileIO(&paths);
    // The stream needs a file already open for writing; it never opens one itself.
    ASSERT_EQ(file->open("stream.bin", "wb"), CCPFileIO::kOk);
    {
        VeltrixFileOutputStream stream(file.get());
        EXPECT_TRUE(stream.write("abc", 3));
        // The expected bytes show the int written least significant byte first, so these four
        // bytes read as "abcd".
        EXPECT_TRUE(stream.writeInt(0x64636261));
        // The stream cannot move its position, so it refuses a seek.
        EXPECT_FALSE(stream.setPosition(0));
        stream.flush();
    }
    // The stream is destroyed before the file is closed, so closing is left to the file object.
    EXPECT_EQ(file->close(), CCPFileIO::kOk);
    EXPECT_EQ(data.readFile("stream.bin"), "abcabcd");

    // A file object with nothing open for writing refuses.
    VeltrixFileOutputStream closed(file.get());
    EXPECT_FALSE(closed.write("x", 1));
}
