/*
 * Renders the sound map's background and saves it as a PNG. A float accumulator of three channels
 * per pixel starts at a dim backdrop, and each record with finite coordinates adds a round glow in
 * its instrument type's colour. A scan then finds the lowest and highest channel values and maps
 * that range linearly onto bytes 40 to 255 of an opaque RGB image. saveMapBackground opens the
 * target file before rendering, streams the image through the PNG encoder, and discards the file
 * if the encoding fails.
 */
#include "browser/MapBackground.h"

#include "browser/InstrumentTypeColours.h"
#include "browser/VeltrixFileOutputStream.h"
#include "plugin/ISoundMapSupport.h"
#include "presets/CCPFileIO.h"

#include <algorithm>
#include <cmath>

namespace tarn {

namespace {

// The glow is kGlowPeak - d2^kGlowExponent, where d2 is the squared pixel distance. At d2 = 100
// that is 40 - 100^0.33 ≈ 35.4.
constexpr float kGlowPeak = 40.0f;
constexpr float kGlowExponent = 0.33f;
constexpr float kBackdrop[3] = { 0.1f, 0.2f, 0.1f };
// The mapping of the accumulated range onto bytes.
constexpr float kDarkestByte = 40.0f;
// With kDarkestByte, the lowest accumulated value maps to byte 40 and the highest to 40 + 215 =
// 255.
constexpr float kByteRange = 215.0f;
// Starting points of the range scan.
constexpr float kHighestStart = 0.0f;
// These seeds are replaced by real values during the scan; the highest never ends below 0.
constexpr float kLowestStart = 10000000.0f;

// 40 - d2^0.33 as a function of the squared distance, 0 where it would be
// negative. Below kExactBelow the curve bends too sharply for a table and
// is computed; above it a table at every integer d2, linearly interpolated,
// stays within 1e-4 of the formula.
class GlowProfile
{
public:
    static constexpr float kExactBelow = 64.0f;

    // radiusSquared is 40^(1/0.33) ≈ 71,500, a glow radius of about 267 pixels. The table gets
    // ceil of that plus 2 entries, so k + 1 in at() always stays inside it.
    GlowProfile()
    {
        // The squared radius where the glow reaches 0.
        radiusSquared = std::pow(kGlowPeak, 1.0f / kGlowExponent);
        const int entries = static_cast<int>(std::ceil(radiusSquared)) + 2;
        table.resize(static_cast<std::size_t>(entries));
        for (int k = 0; k < entries; ++k)
            table[static_cast<std::size_t>(k)] = exact(static_cast<float>(k));
    }

    static float exact(float d2)
    {
        const float g = kGlowPeak - std::pow(d2, kGlowExponent);
        return g >= 0.0f ? g : 0.0f;
    }

    // For 0 <= d2 < radiusSquared (and a little beyond, through rounding).
    float at(float d2) const
    {
        if (d2 < kExactBelow)
            return exact(d2);
        // k is clamped to size - 2 so k + 1 is still an entry. For d2 = 100.5, k = 100 and the
        // result lies halfway between table[100] and table[101].
        const std::size_t k = std::min(static_cast<std::size_t>(d2), table.size() - 2);
        const float fraction = d2 - static_cast<float>(k);
        return table[k] + fraction * (table[k + 1] - table[k]);
    }

    float radiusSquared;

private:
    std::vector<float> table;
};

// Three floats per pixel, row by row.
using Accumulator = std::vector<float>;

std::size_t cellIndex(int column, int row)
{
    return (static_cast<std::size_t>(row) * kMapImageSize + static_cast<std::size_t>(column)) * 3;
}

void addGlow(Accumulator& cells, const GlowProfile& glow, const PresetMapRecord& record)
{
    const float px = record.x;
    const float py = record.y;
    const std::array<float, 3> c = InstrumentTypeColours::baseAsFloats(record.instrumentType);
    const float last = static_cast<float>(kMapImageSize - 1);
    // Rows are limited to the circle's vertical extent and clamped into the image. A record far
    // outside the image clamps to an edge row, which the distance test below then skips.
    const int firstRow = static_cast<int>(std::clamp(std::ceil(py - std::sqrt(glow.radiusSquared)), 0.0f, last));
    const int lastRow = static_cast<int>(std::clamp(std::floor(py + std::sqrt(glow.radiusSquared)), 0.0f, last));
    for (int j = firstRow; j <= lastRow; ++j)
    {
        const float dy = py - static_cast<float>(j);
        const float dy2 = dy * dy;
        // The test is written negated so that a NaN distance is skipped as well. The half chord
        // below is taken only when it is real.
        if (!(dy2 < glow.radiusSquared))
            continue;
        const float half = std::sqrt(glow.radiusSquared - dy2);
        const float left = std::ceil(px - half);
        const float right = std::floor(px + half);
        // Rows whose chord lies entirely left or right of the image are skipped before the column
        // clamp.
        if (right < 0.0f || left > last)
            continue;
        const int firstColumn = static_cast<int>(std::max(left, 0.0f));
        const int lastColumn = static_cast<int>(std::min(right, last));
        float* cell = cells.data() + cellIndex(firstColumn, j);
        for (int i = firstColumn; i <= lastColumn; ++i, cell += 3)
        {
            const float dx = px - static_cast<float>(i);
            const float g = glow.at(dx * dx + dy2);
            cell[0] += g * c[0];
            cell[1] += g * c[1];
            cell[2] += g * c[2];
        }
    }
}

juce::uint8 toByte(float v, float lowest, float scale)
{
    // Truncation, not rounding, then a clamp to 0..255. The lowest value gives 40; the highest
    // gives 255.
    const float level = (v - lowest) * scale + kDarkestByte;
    return static_cast<juce::uint8>(std::clamp(static_cast<int>(level), 0, 255));
}

} // namespace

juce::Image renderMapBackground(const std::vector<PresetMapRecord>& records)
{
    static const GlowProfile glow;
    // Each pixel is seeded with the backdrop colour, so pixels beyond every glow keep it.
    Accumulator cells(static_cast<std::size_t>(kMapImageSize) * kMapImageSize * 3);
    for (std::size_t k = 0; k < cells.size(); k += 3)
        std::copy(std::begin(kBackdrop), std::end(kBackdrop), cells.begin() + static_cast<std::ptrdiff_t>(k));
    for (const PresetMapRecord& record : records)
        if (std::isfinite(record.x) && std::isfinite(record.y))
            addGlow(cells, glow, record);

    float highest = kHighestStart;
    float lowest = kLowestStart;
    for (float v : cells)
    {
        highest = std::max(highest, v);
        lowest = std::min(lowest, v);
    }
    // scale stretches the whole span of values, taken over all three channels together, onto 215
    // byte steps. The channels therefore keep their ratios to one another.
    const float scale = kByteRange / (highest - lowest);

    juce::Image image(juce::Image::RGB, kMapImageSize, kMapImageSize, false);
    // Writes go straight into the RGB image's pixel memory; alpha is always given as 255.
    const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::writeOnly);
    for (int j = 0; j < kMapImageSize; ++j)
    {
        const float* cell = cells.data() + cellIndex(0, j);
        for (int i = 0; i < kMapImageSize; ++i, cell += 3)
            reinterpret_cast<juce::PixelRGB*>(pixels.getPixelPointer(i, j))
                ->setARGB(255, toByte(cell[0], lowest, scale), toByte(cell[1], lowest, scale),
                          toByte(cell[2], lowest, scale));
    }
    return image;
}

bool saveMapBackground(const std::vector<PresetMapRecord>& records, ISoundMapSupport& support)
{
    std::unique_ptr<CCPFileIO> file = CCPFileIO::createFileIO(support.getStoragePaths());
    // The file is opened before rendering, so a path that cannot be opened costs no rendering.
    if (file->open(support.getMapBackgroundPath(false), "wb") != CCPFileIO::kOk)
        return false;
    const juce::Image image = renderMapBackground(records);
    VeltrixFileOutputStream stream(file.get());
    juce::PNGImageFormat png;
    if (!png.writeImageToStream(image, stream))
    {
        file->discard();
        return false;
    }
    // Success needs the close to report kOk as well as the PNG write to succeed.
    return file->close() == CCPFileIO::kOk;
}

} // namespace tarn
