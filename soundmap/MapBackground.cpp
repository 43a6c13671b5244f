#include "soundmap/MapBackground.h"

#include "plugin/library/mapsupport/ISoundMapSupport.h"
#include "presets/files/CCPFileIO.h"
#include "soundmap/InstrumentTypeColours.h"
#include "soundmap/VeltrixFileOutputStream.h"

#include <algorithm>
#include <cmath>

namespace tarn {

namespace {

constexpr float kGlowPeak = 40.0f;
constexpr float kGlowExponent = 0.33f;
constexpr float kBackdrop[3] = {0.1f, 0.2f, 0.1f};
// The mapping of the accumulated range onto bytes.
constexpr float kDarkestByte = 40.0f;
constexpr float kByteRange = 215.0f;
// Starting points of the range scan.
constexpr float kHighestStart = 0.0f;
constexpr float kLowestStart = 10000000.0f;

// 40 - d2^0.33 as a function of the squared distance, 0 where it would be
// negative. Below kExactBelow the curve bends too sharply for a table and
// is computed; above it a table at every integer d2, linearly interpolated,
// stays within 1e-4 of the formula.
class GlowProfile
{
public:
    static constexpr float kExactBelow = 64.0f;

    GlowProfile()
    {
        // The squared radius where the glow reaches 0.
        radiusSquared = std::pow(kGlowPeak, 1.0f / kGlowExponent);
        const int count = static_cast<int>(std::ceil(radiusSquared)) + 2;
        table.resize(static_cast<std::size_t>(count));
        lastEntry = count - 1;
        entries = table.data();
        for (int k = 0; k < count; ++k)
        {
            const float here = exact(static_cast<float>(k));
            table[static_cast<std::size_t>(k)] = {here, exact(static_cast<float>(k + 1)) - here};
        }
    }

    static float exact(float d2)
    {
        const float g = kGlowPeak - std::pow(d2, kGlowExponent);
        return g >= 0.0f ? g : 0.0f;
    }

    // For kExactBelow <= d2 < radiusSquared (and a little beyond, through
    // rounding; a cell just inside the exact span may ask with less).
    float atTable(float d2) const
    {
        const int k = std::min(static_cast<int>(d2), lastEntry);
        const float fraction = d2 - static_cast<float>(k);
        const Entry& e = entries[k];
        return e.value + fraction * e.slope;
    }

    float radiusSquared;

private:
    // The glow at an integer d2 and its rise to the next one, side by side.
    struct Entry
    {
        float value;
        float slope;
    };
    std::vector<Entry> table;
    const Entry* entries;
    int lastEntry;
};

// Three floats per pixel, row by row.
using Accumulator = std::vector<float>;

// Rows of the accumulator filled together by every preset before the next
// band: a band (16 x 1024 x 3 floats, 192 KB) stays in the processor's cache
// while all glows are added, where whole glows one after another would
// stream the 12 MB accumulator through memory once per preset. Each cell
// still receives the glows in list order.
constexpr int kBandRows = 16;
// The stop request is asked after this many glows' rows of a band: every two
// milliseconds or so of drawing.
constexpr std::size_t kGlowsBetweenStopChecks = 256;

std::size_t cellIndex(int column, int row)
{
    return (static_cast<std::size_t>(row) * kMapImageSize + static_cast<std::size_t>(column)) * 3;
}

// One preset's glow, ready to be added row by row.
struct Glow
{
    float px, py;
    std::array<float, 3> colour;
    int firstRow, lastRow;
};

Glow prepareGlow(const GlowProfile& profile, const PresetMapRecord& record)
{
    const float last = static_cast<float>(kMapImageSize - 1);
    const float radius = std::sqrt(profile.radiusSquared);
    return {record.x,
            record.y,
            InstrumentTypeColours::baseAsFloats(record.instrumentType),
            static_cast<int>(std::clamp(std::ceil(record.y - radius), 0.0f, last)),
            static_cast<int>(std::clamp(std::floor(record.y + radius), 0.0f, last))};
}

// Adds the glow to columns first..last of one row. The glow's fields are
// held in locals: the cells are floats too, so the compiler would reload
// them after every store.
template <bool exact>
void addSpan(float* cell, int first, int last, const Glow& glow, const GlowProfile& profile, float dy2)
{
    const float red = glow.colour[0], green = glow.colour[1], blue = glow.colour[2];
    // px - i for i = first, then one less per column (exact in floats).
    float dx = glow.px - static_cast<float>(first);
    for (int i = first; i <= last; ++i, cell += 3, dx -= 1.0f)
    {
        const float d2 = dx * dx + dy2;
        const float g = exact ? GlowProfile::exact(d2) : profile.atTable(d2);
        cell[0] += g * red;
        cell[1] += g * green;
        cell[2] += g * blue;
    }
}

// The columns of a row within `radiusSquared` of the glow's centre, or false.
bool columnsWithin(const Glow& glow, float radiusSquared, float dy2, int& first, int& last)
{
    if (!(dy2 < radiusSquared))
        return false;
    const float half = std::sqrt(radiusSquared - dy2);
    const float left = std::max(std::ceil(glow.px - half), 0.0f);
    const float right = std::min(std::floor(glow.px + half), static_cast<float>(kMapImageSize - 1));
    if (right < left)
        return false;
    first = static_cast<int>(left);
    last = static_cast<int>(right);
    return true;
}

void addGlowRows(Accumulator& cells, const GlowProfile& profile, const Glow& glow, int firstRow, int lastRow)
{
    for (int j = firstRow; j <= lastRow; ++j)
    {
        const float dy = glow.py - static_cast<float>(j);
        const float dy2 = dy * dy;
        int first = 0, last = 0;
        if (!columnsWithin(glow, profile.radiusSquared, dy2, first, last))
            continue;
        float* row = cells.data() + cellIndex(0, j);
        // Near the centre the glow is computed, elsewhere looked up.
        int innerFirst = 0, innerLast = -1;
        if (columnsWithin(glow, GlowProfile::kExactBelow, dy2, innerFirst, innerLast))
        {
            addSpan<false>(row + 3 * first, first, innerFirst - 1, glow, profile, dy2);
            addSpan<true>(row + 3 * innerFirst, innerFirst, innerLast, glow, profile, dy2);
            addSpan<false>(row + 3 * (innerLast + 1), innerLast + 1, last, glow, profile, dy2);
        }
        else
            addSpan<false>(row + 3 * first, first, last, glow, profile, dy2);
    }
}

juce::uint8 toByte(float v, float lowest, float scale)
{
    const float level = (v - lowest) * scale + kDarkestByte;
    return static_cast<juce::uint8>(std::clamp(static_cast<int>(level), 0, 255));
}

} // namespace

juce::Image renderMapBackground(const std::vector<PresetMapRecord>& records, const StopRequest& stop)
{
    static const GlowProfile profile;
    Accumulator cells(static_cast<std::size_t>(kMapImageSize) * kMapImageSize * 3);
    for (std::size_t k = 0; k < cells.size(); k += 3)
        std::copy(std::begin(kBackdrop), std::end(kBackdrop), cells.begin() + static_cast<std::ptrdiff_t>(k));
    std::vector<Glow> glows;
    for (const PresetMapRecord& record : records)
        if (std::isfinite(record.x) && std::isfinite(record.y))
            glows.push_back(prepareGlow(profile, record));
    std::size_t drawn = 0;
    for (int band = 0; band < kMapImageSize; band += kBandRows)
        for (const Glow& glow : glows)
        {
            // A stop (the editor closing) is seen within a few milliseconds,
            // however many presets there are.
            if (++drawn % kGlowsBetweenStopChecks == 0 && stop && stop())
                return {};
            const int first = std::max(glow.firstRow, band);
            const int last = std::min(glow.lastRow, band + kBandRows - 1);
            if (first <= last)
                addGlowRows(cells, profile, glow, first, last);
        }
    if (stop && stop())
        return {};

    float highest = kHighestStart;
    float lowest = kLowestStart;
    for (float v : cells)
    {
        highest = std::max(highest, v);
        lowest = std::min(lowest, v);
    }
    const float scale = kByteRange / (highest - lowest);

    juce::Image image(juce::Image::RGB, kMapImageSize, kMapImageSize, false);
    const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::writeOnly);
    for (int j = 0; j < kMapImageSize; ++j)
    {
        const float* cell = cells.data() + cellIndex(0, j);
        for (int i = 0; i < kMapImageSize; ++i, cell += 3)
            reinterpret_cast<juce::PixelRGB*>(pixels.getPixelPointer(i, j))
                ->setARGB(255,
                          toByte(cell[0], lowest, scale),
                          toByte(cell[1], lowest, scale),
                          toByte(cell[2], lowest, scale));
    }
    return image;
}

bool saveMapBackground(const std::vector<PresetMapRecord>& records, ISoundMapSupport& support, const StopRequest& stop)
{
    std::unique_ptr<CCPFileIO> file = CCPFileIO::createFileIO(support.getStoragePaths());
    if (file->open(support.getMapBackgroundPath(false), "wb") != CCPFileIO::kOk)
        return false;
    const juce::Image image = renderMapBackground(records, stop);
    if (!image.isValid())
    {
        file->discard();
        return false;
    }
    VeltrixFileOutputStream stream(file.get());
    juce::PNGImageFormat png;
    if (!png.writeImageToStream(image, stream))
    {
        file->discard();
        return false;
    }
    return file->close() == CCPFileIO::kOk;
}

} // namespace tarn
