/*
 * Serves the libraries' PNG pictures by id and decodes them into JUCE images on request. A lookup
 * first tries the test registrations, a mutex-guarded map from id to shared byte vectors, and then
 * the embedded blob, whose index is checked once on first use and searched by binary search. The
 * bytes found go through libpng's simplified reader and come out in one of three forms: opaque
 * ARGB, premultiplied ARGB or RGB over black. Any failed step gives an invalid image rather than
 * an error.
 */
#include "platform/vstgui/BitmapResources.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include <png.h>

#include "platform/vstgui/BitmapBlobFormat.h"

// The blob linked in by the build (resources/EmbeddedBitmaps.S).
extern "C" const uint8_t tarn_bitmap_blob_begin[];
extern "C" const uint8_t tarn_bitmap_blob_end[];

namespace VSTGUI {

namespace {

// A view into the blob, not owned. Null data with size 0 stands for "not found".
struct Bytes
{
    const uint8_t* data = nullptr;
    size_t size = 0;
};

// Assembles a little-endian word byte by byte, so the host's byte order and alignment do not
// matter: bytes 01 02 00 00 read as 0x0201 = 513.
uint32_t readWord(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16)
           | (static_cast<uint32_t>(p[3]) << 24);
}

// The embedded index, checked once; a damaged blob reads as empty.
class EmbeddedIndex
{
public:
    // Each failed check returns early and leaves count at 0, so find answers nothing and ids is
    // empty for a blob that is too short, has the wrong magic or has the wrong version.
    EmbeddedIndex()
    {
        const uint8_t* begin = tarn_bitmap_blob_begin;
        const size_t size = static_cast<size_t>(tarn_bitmap_blob_end - tarn_bitmap_blob_begin);
        if (size < BitmapBlobFormat::kHeaderBytes || std::memcmp(begin, BitmapBlobFormat::kMagic, 4) != 0
            || readWord(begin + 4) != BitmapBlobFormat::kVersion)
            return;
        const uint32_t n = readWord(begin + 8);
        // Bounding the count by division rather than multiplying n by 12 cannot overflow. For
        // example, a 48-byte blob allows at most (48 - 12) / 12 = 3 entries.
        if (n > (size - BitmapBlobFormat::kHeaderBytes) / BitmapBlobFormat::kEntryBytes)
            return;
        blob = begin;
        blobSize = size;
        count = n;
    }

    // Binary search over the index, which relies on entries being sorted by ascending id. With ids
    // 3, 7, 9 and id 9: mid 1 (7 < 9) gives low 2, then mid 2 matches.
    Bytes find(int id) const
    {
        uint32_t low = 0;
        uint32_t high = count;
        while (low < high)
        {
            const uint32_t mid = (low + high) / 2;
            const uint8_t* entry = blob + BitmapBlobFormat::kHeaderBytes + mid * BitmapBlobFormat::kEntryBytes;
            const uint32_t entryId = readWord(entry);
            if (entryId == static_cast<uint32_t>(id))
            {
                const uint32_t offset = readWord(entry + 4);
                const uint32_t length = readWord(entry + 8);
                // Written as two comparisons so that offset + length is never computed and cannot
                // wrap. An entry pointing past the blob's end reads as missing.
                if (offset > blobSize || length > blobSize - offset)
                    return {};
                return {blob + offset, length};
            }
            if (entryId < static_cast<uint32_t>(id))
                low = mid + 1;
            else
                high = mid;
        }
        return {};
    }

    // Lists the ids in index order, which is ascending when the packing tool sorted them.
    std::vector<int> ids() const
    {
        std::vector<int> result;
        for (uint32_t i = 0; i < count; ++i)
            result.push_back(
                static_cast<int>(readWord(blob + BitmapBlobFormat::kHeaderBytes + i * BitmapBlobFormat::kEntryBytes)));
        return result;
    }

private:
    const uint8_t* blob = nullptr;
    size_t blobSize = 0;
    uint32_t count = 0;
};

const EmbeddedIndex& embedded()
{
    // A function-local static, so the blob is validated once, on first use, and C++ makes that
    // first initialisation thread-safe.
    static const EmbeddedIndex index;
    return index;
}

struct Registrations
{
    std::mutex lock;
    // Shared pointers let a caller keep decoding bytes it fetched even if clearTestRegistrations
    // empties the map meanwhile.
    std::map<int, std::shared_ptr<const std::vector<uint8_t>>> byId;
};

Registrations& registrations()
{
    static Registrations r;
    return r;
}

// The shared pointer is copied out under the lock, so the decoding that follows runs without
// holding it.
std::shared_ptr<const std::vector<uint8_t>> registered(int id)
{
    Registrations& r = registrations();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.byId.find(id);
    return it != r.byId.end() ? it->second : nullptr;
}

// What a decoded picture becomes.
enum class Decoded
{
    opaqueArgb, // the layer's pictures: ARGB with the alpha channel dropped
    argb,       // ARGB with its alpha, premultiplied
    rgb,        // RGB; a PNG's alpha is composited over black
};

// Decodes with libpng's simplified interface, which reports a damaged file
// as a failure (JUCE's own PNG reader does not survive one).
juce::Image decodeBytes(const uint8_t* data, size_t size, Decoded as = Decoded::opaqueArgb)
{
    if (data == nullptr || size == 0)
        return {};
    // libpng's simplified interface requires a zeroed png_image with only the version set before
    // the first read call.
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&png, data, size) == 0)
        return {};
    // Size is checked before the pixel buffer is allocated, so a huge header never allocates. Each
    // early exit after a successful begin_read frees libpng's read state.
    if (png.width == 0 || png.height == 0 || png.width > static_cast<uint32_t>(BitmapResources::kMaxSide)
        || png.height > static_cast<uint32_t>(BitmapResources::kMaxSide))
    {
        png_image_free(&png);
        return {};
    }
    // Blue, green, red (, alpha) in memory: the layout of JUCE's pixels here.
    const bool rgb = as == Decoded::rgb;
    png.format = rgb ? PNG_FORMAT_BGR : PNG_FORMAT_BGRA;
    // Only the RGB image is cleared on creation; the ARGB one is left for png_image_finish_read to
    // fill completely.
    juce::Image picture(rgb ? juce::Image::RGB : juce::Image::ARGB,
                        static_cast<int>(png.width),
                        static_cast<int>(png.height),
                        rgb,
                        juce::SoftwareImageType());
    const juce::Image::BitmapData pixels(picture, juce::Image::BitmapData::writeOnly);
    const png_color black{0, 0, 0};
    // The background colour is given only for BGR output: the simplified reader composites alpha
    // over it when the output format has no alpha channel.
    if (png_image_finish_read(&png, rgb ? &black : nullptr, pixels.data, pixels.lineStride, nullptr) == 0)
    {
        png_image_free(&png);
        return {};
    }
    // The loop condition skips the pass entirely for RGB output, whose pixels are not ARGB.
    for (int y = 0; as != Decoded::rgb && y < picture.getHeight(); ++y)
    {
        auto* row = reinterpret_cast<juce::PixelARGB*>(pixels.getLinePointer(y));
        for (int x = 0; x < picture.getWidth(); ++x)
        {
            // libpng writes straight alpha, so the argb form premultiplies each pixel to match
            // JUCE's ARGB images.
            if (as == Decoded::opaqueArgb)
                row[x].setAlpha(0xff); // pictures are opaque: an alpha channel is dropped
            else
                row[x].premultiply();
        }
    }
    return picture;
}

juce::Image decodeId(int id, Decoded as)
{
    // Registrations are consulted first, so a test's bytes replace an embedded picture with the
    // same id.
    if (auto bytes = registered(id))
        return decodeBytes(bytes->data(), bytes->size(), as);
    const Bytes found = embedded().find(id);
    return decodeBytes(found.data, found.size, as);
}

} // namespace

juce::Image BitmapResources::decode(int id) { return decodeId(id, Decoded::opaqueArgb); }

juce::Image BitmapResources::decodeWithAlpha(int id) { return decodeId(id, Decoded::argb); }

juce::Image BitmapResources::decodeOpaqueRgb(const void* data, size_t size)
{
    return decodeBytes(static_cast<const uint8_t*>(data), size, Decoded::rgb);
}

// Checks only that bytes exist; nothing is decoded.
bool BitmapResources::contains(int id) { return registered(id) != nullptr || embedded().find(id).data != nullptr; }

std::vector<int> BitmapResources::embeddedIds() { return embedded().ids(); }

void BitmapResources::registerForTest(int id, std::vector<uint8_t> bytes)
{
    Registrations& r = registrations();
    std::lock_guard<std::mutex> guard(r.lock);
    // Replaces any earlier registration for the same id.
    r.byId[id] = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
}

void BitmapResources::registerForTest(int id, const juce::Image& picture)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat png;
    // Encodes the picture to PNG so that registered pictures take the same decoding path as
    // embedded ones.
    png.writeImageToStream(picture, out);
    const auto* data = static_cast<const uint8_t*>(out.getData());
    registerForTest(id, std::vector<uint8_t>(data, data + out.getDataSize()));
}

void BitmapResources::clearTestRegistrations()
{
    Registrations& r = registrations();
    std::lock_guard<std::mutex> guard(r.lock);
    r.byId.clear();
}

} // namespace VSTGUI
