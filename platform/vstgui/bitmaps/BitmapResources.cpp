/*
 * Looks up pictures by id, first among test registrations and then in the embedded blob. It
 * decodes their PNG bands with libpng's simplified interface straight into pixel memory laid out
 * as JUCE's. The blob's index is checked once, on first use, and after that only read in place.
 * Source decides where an id's bytes come from and hands out one band at a time. decodeWhole and
 * decodeBand both go through decodeInto, so every picture ends up in the same pixel form.
 * Registrations are a locked map of shared pointers, so a reader keeps its bytes even when a test
 * clears or replaces them.
 */
#include "platform/vstgui/bitmaps/BitmapResources.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include <png.h>

#include "platform/vstgui/bitmaps/BitmapBlobFormat.h"

// The blob linked in by the build (resources/EmbeddedBitmaps.S).
extern "C" const uint8_t tarn_bitmap_blob_begin[];
// The blob's size is end minus begin; both symbols come from the build's assembly file.
extern "C" const uint8_t tarn_bitmap_blob_end[];

namespace VSTGUI {

namespace {

using Layout = BitmapResources::Layout;

// A view of bytes it does not own; data null or size 0 means no bytes.
struct Bytes
{
    const uint8_t* data = nullptr;
    size_t size = 0;
};

uint32_t readWord(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16)
           | (static_cast<uint32_t>(p[3]) << 24);
}

// 0 and anything over kMaxSide are refused: 8192 fits, 8193 does not.
bool sideFits(uint32_t side) { return side > 0 && side <= static_cast<uint32_t>(BitmapResources::kMaxSide); }

// The embedded index, checked once; a damaged blob reads as empty, a damaged
// entry as a missing picture.
class EmbeddedIndex
{
public:
    struct Entry
    {
        Layout layout;
        bool alpha = false;
        uint32_t firstBand = 0;
    };

    // If any header check fails, blob stays null and count stays 0, so find never matches and ids
    // is empty.
    EmbeddedIndex()
    {
        const uint8_t* begin = tarn_bitmap_blob_begin;
        const size_t size = static_cast<size_t>(tarn_bitmap_blob_end - tarn_bitmap_blob_begin);
        if (size < BitmapBlobFormat::kHeaderBytes || std::memcmp(begin, BitmapBlobFormat::kMagic, 4) != 0
            || readWord(begin + 4) != BitmapBlobFormat::kVersion)
            return;
        // Read into 64 bits, so the sizes of the two tables cannot overflow before they are
        // compared with the blob's size.
        const uint64_t n = readWord(begin + 8);
        const uint64_t bands = readWord(begin + 12);
        if (BitmapBlobFormat::kHeaderBytes + n * BitmapBlobFormat::kEntryBytes
                + bands * BitmapBlobFormat::kBandEntryBytes
            > size)
            return;
        // Fields are set only after both tables are known to fit, so entryAt and band never read
        // past the blob.
        blob = begin;
        blobSize = size;
        count = static_cast<uint32_t>(n);
        bandCount = static_cast<uint32_t>(bands);
    }

    // False when `id` is not embedded (or its entry is damaged).
    bool find(int id, Entry& out) const
    {
        // Binary search over the entries, which the format keeps sorted by id in ascending order.
        uint32_t low = 0;
        uint32_t high = count;
        while (low < high)
        {
            const uint32_t mid = (low + high) / 2;
            const uint8_t* entry = entryAt(mid);
            const uint32_t entryId = readWord(entry);
            // A matching but damaged entry ends the search with false; no other entry is tried.
            if (entryId == static_cast<uint32_t>(id))
                return read(entry, out);
            if (entryId < static_cast<uint32_t>(id))
                low = mid + 1;
            else
                high = mid;
        }
        return false;
    }

    // The bytes of band `band` of a found entry; empty when out of range.
    Bytes band(const Entry& entry, int band) const
    {
        if (band < 0 || band >= entry.layout.bandCount())
            return {};
        // The band table follows the entries. Example: with 3 entries, firstBand 4 and band 1, the
        // record sits at 16 + 3*24 + 5*8 = 128.
        const uint8_t* at = blob + BitmapBlobFormat::kHeaderBytes + count * BitmapBlobFormat::kEntryBytes
                            + (entry.firstBand + static_cast<uint32_t>(band)) * BitmapBlobFormat::kBandEntryBytes;
        const uint32_t offset = readWord(at);
        const uint32_t length = readWord(at + 4);
        // Checked as length against blobSize minus offset, so offset plus length cannot wrap
        // around.
        if (offset > blobSize || length > blobSize - offset)
            return {};
        return {blob + offset, length};
    }

    // These come out in table order, which is ascending.
    std::vector<int> ids() const
    {
        std::vector<int> result;
        for (uint32_t i = 0; i < count; ++i)
            result.push_back(static_cast<int>(readWord(entryAt(i))));
        return result;
    }

private:
    const uint8_t* entryAt(uint32_t i) const
    {
        return blob + BitmapBlobFormat::kHeaderBytes + i * BitmapBlobFormat::kEntryBytes;
    }

    // Entry words after the id: width at 4, height at 8, flags at 12, band rows at 16, first band
    // at 20.
    bool read(const uint8_t* entry, Entry& out) const
    {
        const uint32_t width = readWord(entry + 4);
        const uint32_t height = readWord(entry + 8);
        const uint32_t rows = readWord(entry + 16);
        const uint32_t first = readWord(entry + 20);
        if (!sideFits(width) || !sideFits(height) || rows == 0)
            return false;
        // All of the picture's bands must lie in the band table. Example: height 300 with 128 rows
        // a band needs 3 bands, so first 10 needs bandCount of at least 13. The check is written
        // as a subtraction so it cannot overflow.
        if (first > bandCount || BitmapBlobFormat::bandsFor(height, rows) > bandCount - first)
            return false;
        // The band height is taken from the entry as stored; it is not worked out again here.
        out.layout = {static_cast<int>(width), static_cast<int>(height), static_cast<int>(rows)};
        out.alpha = (readWord(entry + 12) & BitmapBlobFormat::kHasAlpha) != 0;
        out.firstBand = first;
        return true;
    }

    const uint8_t* blob = nullptr;
    size_t blobSize = 0;
    uint32_t count = 0;
    uint32_t bandCount = 0;
};

// A function-local static: it is built once, on the first call from any thread, and shared after
// that.
const EmbeddedIndex& embedded()
{
    static const EmbeddedIndex index;
    return index;
}

// What a decoded picture becomes.
enum class Decoded
{
    opaqueArgb, // the layer's pictures: ARGB with the alpha channel dropped
    argb,       // ARGB with its alpha, premultiplied
    rgb,        // RGB; a PNG's alpha is composited over black
};

// Decodes PNG bytes of exactly width x rows pixels into `out` (`lineStride`
// bytes from one row to the next), with libpng's simplified interface, which
// reports a damaged file as a failure (JUCE's own PNG reader does not survive
// one). Blue, green, red (, alpha) in memory: the layout of JUCE's pixels here.
bool decodeInto(Bytes bytes, int width, int rows, Decoded as, uint8_t* out, size_t lineStride)
{
    // With no bytes it fails before libpng is touched.
    if (bytes.data == nullptr || bytes.size == 0)
        return false;
    png_image png;
    // The simplified interface needs a zeroed png_image with its version set before the read
    // begins.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&png, bytes.data, bytes.size) == 0)
        return false;
    const bool sourceAlpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    // The band must have exactly the size the index promised. On a mismatch, the state from
    // begin_read is freed before returning.
    if (png.width != static_cast<uint32_t>(width) || png.height != static_cast<uint32_t>(rows))
    {
        png_image_free(&png);
        return false;
    }
    // libpng converts to blue, green, red order here, with or without alpha.
    png.format = as == Decoded::rgb ? PNG_FORMAT_BGR : PNG_FORMAT_BGRA;
    const png_color black{0, 0, 0};
    // The background is used only when alpha is removed (the rgb case), so alpha is composited
    // over black. For BGRA no background is passed.
    if (png_image_finish_read(
            &png, as == Decoded::rgb ? &black : nullptr, out, static_cast<png_int_32>(lineStride), nullptr)
        == 0)
    {
        png_image_free(&png);
        return false;
    }
    // libpng gives an opaque file's pixels alpha 255 already.
    if (as == Decoded::rgb || !sourceAlpha)
        return true;
    // Only files that had alpha reach this loop. opaqueArgb forces every alpha to 255; argb
    // premultiplies each pixel so it matches JUCE's ARGB images.
    for (int y = 0; y < rows; ++y)
    {
        auto* row = reinterpret_cast<juce::PixelARGB*>(out + static_cast<size_t>(y) * lineStride);
        for (int x = 0; x < width; ++x)
        {
            if (as == Decoded::opaqueArgb)
                row[x].setAlpha(0xff); // pictures are opaque: an alpha channel is dropped
            else
                row[x].premultiply();
        }
    }
    return true;
}

// The size of the picture in PNG bytes, from its header; false when the bytes
// are no PNG or the picture is empty or over kMaxSide a side.
bool pngSize(const uint8_t* data, size_t size, int& width, int& height)
{
    // Only the header is read, to get the size; the png state is freed right away.
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (data == nullptr || size == 0 || png_image_begin_read_from_memory(&png, data, size) == 0)
        return false;
    png_image_free(&png);
    if (!sideFits(png.width) || !sideFits(png.height))
        return false;
    width = static_cast<int>(png.width);
    height = static_cast<int>(png.height);
    return true;
}

// A picture a test registered: one band, checked once.
struct Registered
{
    std::vector<uint8_t> bytes;
    // Its bandRows equals the height, so the picture is a single band.
    Layout layout; // invalid when the bytes did not decode
};

struct Registrations
{
    // Guards byId. Entries are shared pointers, so a Source keeps its bytes even if the
    // registration is cleared meanwhile.
    std::mutex lock;
    std::map<int, std::shared_ptr<const Registered>> byId;
};

Registrations& registrations()
{
    static Registrations r;
    return r;
}

// Returns a copy of the pointer taken under the lock, or null when the id has no registration.
std::shared_ptr<const Registered> registered(int id)
{
    Registrations& r = registrations();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.byId.find(id);
    return it != r.byId.end() ? it->second : nullptr;
}

// Where a picture's bands are found: a registration or the embedded index.
class Source
{
public:
    // A registration wins over an embedded picture with the same id. The layout stays invalid when
    // neither has the id.
    explicit Source(int id) : test(registered(id))
    {
        if (test != nullptr)
            layout = test->layout;
        else if (embedded().find(id, entry))
            layout = entry.layout;
    }

    Layout layout;

    Bytes band(int band) const
    {
        if (test != nullptr)
            return band == 0 && layout.isValid() ? Bytes{test->bytes.data(), test->bytes.size()} : Bytes{};
        return embedded().band(entry, band);
    }

    // Every band into `out`, a picture of the layout's size.
    bool decodeAll(Decoded as, uint8_t* out, size_t lineStride) const
    {
        if (!layout.isValid())
            return false;
        // Band b starts at row b * bandRows; with 128-row bands, band 2 starts at row 256. It
        // stops at the first failure, and the bands before it stay written.
        for (int b = 0; b < layout.bandCount(); ++b)
            if (!decodeInto(band(b),
                            layout.width,
                            layout.rowsOf(b),
                            as,
                            out + static_cast<size_t>(b) * static_cast<size_t>(layout.bandRows) * lineStride,
                            lineStride))
                return false;
        return true;
    }

private:
    std::shared_ptr<const Registered> test;
    EmbeddedIndex::Entry entry;
};

// The image is left uncleared, because on success decodeAll writes every row. On failure the
// half-written image is dropped and an invalid one returned.
juce::Image decodeWhole(int id, Decoded as)
{
    const Source source(id);
    if (!source.layout.isValid())
        return {};
    juce::Image picture(juce::Image::ARGB, source.layout.width, source.layout.height, false, juce::SoftwareImageType());
    const juce::Image::BitmapData pixels(picture, juce::Image::BitmapData::writeOnly);
    if (!source.decodeAll(as, pixels.data, static_cast<size_t>(pixels.lineStride)))
        return {};
    return picture;
}

} // namespace

// Example: height 300 and 128 rows a band give 3 bands; band 2 has min(128, 300 - 256) = 44 rows.
int BitmapResources::Layout::rowsOf(int band) const
{
    if (band < 0 || band >= bandCount())
        return 0;
    return std::min(bandRows, height - band * bandRows);
}

BitmapResources::Layout BitmapResources::layout(int id) { return Source(id).layout; }

// stride counts pixels and becomes bytes further down. For a missing id the width is 0 and the
// band has no bytes, so decodeInto returns false.
bool BitmapResources::decodeBand(int id, int band, uint32_t* rows, int stride)
{
    const Source source(id);
    if (rows == nullptr || stride < source.layout.width)
        return false;
    return decodeInto(source.band(band),
                      source.layout.width,
                      source.layout.rowsOf(band),
                      Decoded::opaqueArgb,
                      reinterpret_cast<uint8_t*>(rows),
                      static_cast<size_t>(stride) * sizeof(uint32_t));
}

juce::Image BitmapResources::decode(int id) { return decodeWhole(id, Decoded::opaqueArgb); }

juce::Image BitmapResources::decodeWithAlpha(int id) { return decodeWhole(id, Decoded::argb); }

// The PNG header is read first, to size the image and refuse oversized pictures before any pixels
// are allocated. The image starts cleared, and alpha is composited over black.
juce::Image BitmapResources::decodeOpaqueRgb(const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    int width = 0;
    int height = 0;
    if (!pngSize(bytes, size, width, height))
        return {};
    juce::Image picture(juce::Image::RGB, width, height, true, juce::SoftwareImageType());
    const juce::Image::BitmapData pixels(picture, juce::Image::BitmapData::writeOnly);
    if (!decodeInto({bytes, size}, width, height, Decoded::rgb, pixels.data, static_cast<size_t>(pixels.lineStride)))
        return {};
    return picture;
}

// A registration whose bytes failed their check still counts here, while layout reports it
// invalid.
bool BitmapResources::contains(int id)
{
    EmbeddedIndex::Entry entry;
    return registered(id) != nullptr || embedded().find(id, entry);
}

std::vector<int> BitmapResources::embeddedIds() { return embedded().ids(); }

// The whole picture is decoded into scratch memory to prove it works; only then does it get a
// layout. A failed check still registers the bytes, with an invalid layout. Registering an id
// again replaces the earlier entry.
void BitmapResources::registerForTest(int id, std::vector<uint8_t> bytes)
{
    auto picture = std::make_shared<Registered>();
    picture->bytes = std::move(bytes);
    int width = 0;
    int height = 0;
    if (pngSize(picture->bytes.data(), picture->bytes.size(), width, height))
    {
        std::vector<uint32_t> check(static_cast<size_t>(width) * static_cast<size_t>(height));
        if (decodeInto({picture->bytes.data(), picture->bytes.size()},
                       width,
                       height,
                       Decoded::opaqueArgb,
                       reinterpret_cast<uint8_t*>(check.data()),
                       static_cast<size_t>(width) * sizeof(uint32_t)))
            picture->layout = {width, height, height};
    }
    Registrations& r = registrations();
    std::lock_guard<std::mutex> guard(r.lock);
    r.byId[id] = std::move(picture);
}

// The picture is encoded with JUCE's PNG writer and then follows the same path as bytes, check
// included.
void BitmapResources::registerForTest(int id, const juce::Image& picture)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat png;
    png.writeImageToStream(picture, out);
    const auto* data = static_cast<const uint8_t*>(out.getData());
    registerForTest(id, std::vector<uint8_t>(data, data + out.getDataSize()));
}

// Sources created before this call keep their shared bytes until they are destroyed.
void BitmapResources::clearTestRegistrations()
{
    Registrations& r = registrations();
    std::lock_guard<std::mutex> guard(r.lock);
    r.byId.clear();
}

} // namespace VSTGUI
