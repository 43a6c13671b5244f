// Packs a folder into a blob that a library embeds, and writes the C source
// that pulls the blob in with .incbin, under symbols <symbol>_begin,
// <symbol>_end and <symbol>_digest.
//
//   tarn_bitmappack <picture folder> <blob out> <source out>
//       the editor's pictures (<id>.png, id 1-65535) by id, symbol
//       tarn_bitmap_blob, each picture cut into bands that decode on their
//       own; any other file name, two names for one id, a file that is no
//       decodable PNG, a picture over the largest side, or a band that does
//       not decode to its rows again fails the build;
//   tarn_bitmappack --tree <folder> <blob out> <source out> <symbol>
//       every file below the folder by its relative path (EmbeddedFileTree).
#include <png.h>

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/vstgui/bitmaps/BitmapBlobFormat.h"
#include "presets/files/EmbeddedFileTree.h"

namespace fs = std::filesystem;
using VSTGUI::BitmapBlobFormat;

namespace {

// The id a file name stands for, or -1 when the name is not <digits>.png
// with a value in the id range.
int idOfName(const std::string& name)
{
    // Rejects names that are only ".png" or shorter, so at least one character remains in front of
    // the suffix.
    const std::string suffix = ".png";
    if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return -1;
    const std::string digits = name.substr(0, name.size() - suffix.size());
    // At most five digits keeps stoi far from int overflow; leading zeros pass, so "7.png" and
    // "007.png" are both id 7 and are caught later as duplicates.
    if (digits.size() > 5 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    const int id = std::stoi(digits);
    // For example, "70000.png" passes the digit check but falls outside the id range if kMaxId is
    // below 70000, and then yields -1.
    return id >= BitmapBlobFormat::kMinId && id <= BitmapBlobFormat::kMaxId ? id : -1;
}

void putWord(std::string& out, uint32_t value)
{
    // Little-endian: 0x01020304 is appended as bytes 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// A picture's rows as 8-bit RGB, or RGBA when the file has an alpha channel.
struct Picture
{
    // width and height are the decoded size in pixels; rows holds height rows of stride bytes
    // each, top to bottom.
    uint32_t width = 0;
    uint32_t height = 0;
    bool alpha = false;
    std::vector<uint8_t> rows;

    // 3 bytes per pixel for RGB and 4 for RGBA, matching the formats readPicture asks libpng for.
    uint32_t channels() const { return alpha ? 4 : 3; }
    size_t stride() const { return static_cast<size_t>(width) * channels(); }
};

// Returns nothing when the bytes are not a PNG, a side is zero or larger than kMaxSide, or
// decoding fails; the size check runs before the row buffer is allocated.
std::optional<Picture> readPicture(const std::string& bytes)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    // Reads only the header; the dimensions and format are known before any pixels are decoded.
    if (png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()) == 0)
        return std::nullopt;
    Picture picture;
    picture.width = png.width;
    picture.height = png.height;
    // Alpha is kept only when the file has it; every other format, palette or grey included, is
    // expanded to 8-bit RGB by the format set below.
    picture.alpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    if (picture.width == 0 || picture.height == 0 || picture.width > BitmapBlobFormat::kMaxSide
        || picture.height > BitmapBlobFormat::kMaxSide)
    {
        png_image_free(&png);
        return std::nullopt;
    }
    // Replacing png.format makes libpng convert to exactly 3 or 4 bytes per pixel, matching
    // channels().
    png.format = picture.alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    picture.rows.resize(picture.stride() * picture.height);
    // The row stride passed in is stride(), so the rows are packed with no padding, matching the
    // layout encodeBand reads back.
    if (png_image_finish_read(&png, nullptr, picture.rows.data(), static_cast<png_int_32>(picture.stride()), nullptr)
        == 0)
    {
        png_image_free(&png);
        return std::nullopt;
    }
    return picture;
}

// Appends what libpng writes to the string it was given.
void appendBytes(png_structp png, png_bytep bytes, png_size_t size)
{
    // The io pointer is the std::string that encodeBand registered with png_set_write_fn.
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(bytes), size);
}

// Rows [top, top + count) of the picture as a PNG file of their own, as
// small as zlib makes it (the bands are read in place from the libraries).
std::string encodeBand(const Picture& picture, uint32_t top, uint32_t count)
{
    // libpng errors longjmp back to the setjmp below, which frees the structs and returns an empty
    // string, so an empty result means failure.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    std::string out;
    // setjmp must be armed before the first libpng call that can fail; a null info struct takes
    // the same cleanup path.
    if (info == nullptr || setjmp(png_jmpbuf(png)) != 0)
    {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    // The output goes to the in-memory string instead of a file; the flush callback is null.
    png_set_write_fn(png, &out, appendBytes, nullptr);
    // Level 9 and trying every row filter trade packing time for the smallest band.
    png_set_compression_level(png, 9);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    // The band's height is count rows, not the picture's, so each band is a complete PNG that
    // decodes on its own.
    png_set_IHDR(png,
                 info,
                 picture.width,
                 count,
                 8,
                 picture.alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    // Row y of the band is row top + y of the picture; the offset steps by stride() bytes per row.
    for (uint32_t y = 0; y < count; ++y)
        png_write_row(png, picture.rows.data() + (top + y) * picture.stride());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// True when the band's PNG decodes to exactly the rows it was made of.
bool decodesTo(const std::string& band, const Picture& picture, uint32_t top, uint32_t count)
{
    // Decodes the band the same way as the source file, so the comparison uses the same 3 or 4
    // bytes per pixel.
    const std::optional<Picture> back = readPicture(band);
    // A matching width, height and alpha make back->rows exactly count * stride bytes, so
    // std::equal stays within the picture's rows from row top.
    return back && back->width == picture.width && back->height == count && back->alpha == picture.alpha
           && std::equal(back->rows.begin(), back->rows.end(), picture.rows.begin() + top * picture.stride());
}

// FNV-1a: the blob's digest goes into the generated source, so the source
// (and with it every compiler cache key) changes whenever the blob does.
uint64_t digest(const std::string& bytes)
{
    // The 64-bit FNV offset basis, then for each byte an XOR followed by a multiply by the 64-bit
    // FNV prime.
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : bytes)
    {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// Reads the whole file as bytes; false if the file cannot be opened or a read fails before end of
// file.
bool readFile(const fs::path& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Reading to the end sets failbit as well as eofbit, so reaching eof counts as success.
    return static_cast<bool>(in) || in.eof();
}

// Parent folders are created first and their error code is not checked; the stream's state after
// the write is the result.
bool writeFile(const fs::path& path, const std::string& content)
{
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    return static_cast<bool>(out);
}

// The generated text is C with top-level assembly: the blob sits in a read-only, allocatable
// section named .rodata.<section>, 16-byte aligned, between hidden global labels <symbol>_begin
// and <symbol>_end, followed by a digest constant.
std::string sourceFor(const fs::path& blob, uint64_t blobDigest, const std::string& symbol, const std::string& section)
{
    std::ostringstream s;
    // The blob path is embedded as written; both callers pass an absolute path, so .incbin finds
    // the file whatever directory the assembler runs in.
    s << "/* Generated by tarn_bitmappack: " << symbol << ", the embedded bytes. */\n"
      << "__asm__(\n"
      << "    \".section .rodata." << section << ",\\\"a\\\",@progbits\\n\"\n"
      << "    \".balign 16\\n\"\n"
      << "    \".globl " << symbol << "_begin\\n.hidden " << symbol << "_begin\\n\"\n"
      << "    \"" << symbol << "_begin:\\n\"\n"
      << "    \".incbin \\\"" << blob.generic_string() << "\\\"\\n\"\n"
      << "    \".globl " << symbol << "_end\\n.hidden " << symbol << "_end\\n\"\n"
      << "    \"" << symbol << "_end:\\n\"\n"
      << "    \".byte 0\\n\"\n"
      << "    \".previous\\n\");\n"
      << "__attribute__((visibility(\"hidden\"))) const unsigned long long " << symbol << "_digest = 0x" << std::hex
      << blobDigest << "ull;\n";
    return s.str();
}

bool writeOutputs(const fs::path& blobPath, const std::string& blob, const fs::path& sourcePath,
                  const std::string& symbol, const std::string& section)
{
    // The blob is written before the source that embeds it; either failure returns false with one
    // message.
    if (!writeFile(blobPath, blob) || !writeFile(sourcePath, sourceFor(blobPath, digest(blob), symbol, section)))
    {
        std::fprintf(stderr, "tarn_bitmappack: cannot write the output\n");
        return false;
    }
    return true;
}

// A C identifier, so it can name the symbols and the section.
bool validSymbol(const std::string& symbol)
{
    // Letters, digits and underscores with no leading digit; an empty name fails.
    return !symbol.empty() && !std::isdigit(static_cast<unsigned char>(symbol[0]))
           && std::all_of(symbol.begin(), symbol.end(), [](char c) {
                  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
              });
}

// Every file below `folder`, by relative path in byte order.
int packTree(const fs::path& folder, const fs::path& blobPath, const fs::path& sourcePath, const std::string& symbol)
{
    using Tree = tarn::EmbeddedFileTree;
    // A bad symbol is a usage error and returns 2, like the wrong argument count in main; every
    // other failure returns 1.
    if (!validSymbol(symbol))
    {
        std::fprintf(stderr, "tarn_bitmappack: %s is no symbol name\n", symbol.c_str());
        return 2;
    }
    // Keyed by the relative path with forward slashes, so the map iterates in a fixed order on
    // every platform.
    std::map<std::string, fs::path> files;
    std::error_code ec;
    // The loop uses error codes and stops at the first error, which is then reported after the
    // loop.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    {
        // Anything that is neither a regular file nor a folder stops the pack instead of being
        // skipped.
        if (it->is_regular_file())
            files.emplace(it->path().lexically_relative(folder).generic_string(), it->path());
        else if (!it->is_directory())
        {
            std::fprintf(stderr, "tarn_bitmappack: %s: neither a file nor a folder\n", it->path().string().c_str());
            return 1;
        }
    }
    if (ec)
    {
        std::fprintf(stderr, "tarn_bitmappack: cannot list %s: %s\n", folder.string().c_str(), ec.message().c_str());
        return 1;
    }
    // The blob is the magic, version and count, then one index entry per file, then all names back
    // to back, then all contents back to back.
    std::string index;
    std::string names;
    std::string data;
    std::vector<std::string> contents;
    for (const auto& [name, path] : files)
    {
        std::string bytes;
        if (!readFile(path, bytes))
        {
            std::fprintf(stderr, "tarn_bitmappack: cannot read %s\n", path.string().c_str());
            return 1;
        }
        contents.push_back(std::move(bytes));
    }
    // namesStart assumes kHeaderBytes and kEntryBytes equal the magic plus two words and the four
    // words per entry written below.
    const uint32_t namesStart = Tree::kHeaderBytes + static_cast<uint32_t>(files.size()) * Tree::kEntryBytes;
    uint32_t namesSize = 0;
    for (const auto& [name, path] : files)
        namesSize += static_cast<uint32_t>(name.size());
    // i walks contents in the same map order in which the files were read.
    size_t i = 0;
    for (const auto& [name, path] : files)
    {
        // Each entry holds the name's offset and length, then the data's offset and size; offsets
        // are absolute from the blob's start, and the data starts after all the names.
        putWord(index, namesStart + static_cast<uint32_t>(names.size()));
        putWord(index, static_cast<uint32_t>(name.size()));
        // For example, with two files named "a" and "bc", the data offsets are namesStart + 3 and
        // namesStart + 3 + the size of the first file.
        putWord(index, namesStart + namesSize + static_cast<uint32_t>(data.size()));
        putWord(index, static_cast<uint32_t>(contents[i].size()));
        names += name;
        data += contents[i++];
    }
    // The first four bytes of kMagic, then the version and file count as little-endian words.
    std::string blob(Tree::kMagic, 4);
    putWord(blob, Tree::kVersion);
    putWord(blob, static_cast<uint32_t>(files.size()));
    blob += index;
    blob += names;
    blob += data;
    // The symbol also names the section, which is why validSymbol is checked before anything is
    // read.
    return writeOutputs(fs::absolute(blobPath), blob, sourcePath, symbol, symbol) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // --tree is recognised only with exactly six arguments; anything else with --tree falls
    // through to the usage check.
    if (argc == 6 && std::string(argv[1]) == "--tree")
        return packTree(argv[2], argv[3], argv[4], argv[5]);
    // Returns 2 for wrong usage, 1 for a failed pack and 0 on success.
    if (argc != 4)
    {
        std::fprintf(stderr,
                     "usage: tarn_bitmappack <picture folder> <blob out> <source out>\n"
                     "       tarn_bitmappack --tree <folder> <blob out> <source out> <symbol>\n");
        return 2;
    }
    const fs::path folder = argv[1];
    // Made absolute here because sourceFor writes this path into the .incbin line.
    const fs::path blobPath = fs::absolute(argv[2]);
    const fs::path sourcePath = argv[3];

    // Ordered by id, so pictures are packed in ascending id order.
    std::map<int, fs::path> files;
    bool failed = false;
    std::error_code ec;
    // A missing folder is not an error: the loop is skipped and a blob with zero pictures is
    // written.
    if (fs::exists(folder, ec))
    {
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec))
        {
            const std::string name = entry.path().filename().string();
            const int id = idOfName(name);
            // Bad names only set failed and the scan continues, so one run reports every bad name
            // and duplicate before returning 1.
            if (!entry.is_regular_file() || id < 0)
            {
                std::fprintf(stderr,
                             "tarn_bitmappack: %s: not a picture name (<id>.png, id %d-%d)\n",
                             entry.path().string().c_str(),
                             BitmapBlobFormat::kMinId,
                             BitmapBlobFormat::kMaxId);
                failed = true;
                continue;
            }
            // emplace keeps the first path for an id; a second file with the same id is reported
            // together with the first.
            auto [it, inserted] = files.emplace(id, entry.path());
            if (!inserted)
            {
                std::fprintf(stderr,
                             "tarn_bitmappack: %s and %s are both picture %d\n",
                             it->second.string().c_str(),
                             entry.path().string().c_str(),
                             id);
                failed = true;
            }
        }
    }
    // Covers both a failed exists check and a failed listing.
    if (ec)
    {
        std::fprintf(stderr, "tarn_bitmappack: cannot list %s: %s\n", folder.string().c_str(), ec.message().c_str());
        return 1;
    }
    if (failed)
        return 1;

    // index gets six words per picture, data gets all band PNGs back to back, and bands records
    // each band's place in data.
    std::string index;
    std::string data;
    // Offsets are relative to data here; they become absolute once the size of the tables in front
    // of data is known.
    std::vector<std::pair<uint32_t, uint32_t>> bands; // offset in data, size
    for (const auto& [id, path] : files)
    {
        std::string bytes;
        if (!readFile(path, bytes))
        {
            std::fprintf(stderr, "tarn_bitmappack: cannot read %s\n", path.string().c_str());
            return 1;
        }
        const std::optional<Picture> picture = readPicture(bytes);
        if (!picture)
        {
            std::fprintf(stderr,
                         "tarn_bitmappack: %s: not a PNG picture of at most %u pixels a side\n",
                         path.string().c_str(),
                         BitmapBlobFormat::kMaxSide);
            return 1;
        }
        // Each entry is id, width, height, alpha flag, rows per band and the index of the
        // picture's first band in the band table.
        putWord(index, static_cast<uint32_t>(id));
        putWord(index, picture->width);
        putWord(index, picture->height);
        putWord(index, picture->alpha ? BitmapBlobFormat::kHasAlpha : 0);
        // The band height depends only on the width; the reader can compute a band's rows from
        // this word and the picture height.
        const uint32_t bandRows = BitmapBlobFormat::bandRowsFor(picture->width);
        putWord(index, bandRows);
        putWord(index, static_cast<uint32_t>(bands.size()));
        // For example, with 32 rows per band and a height of 100, bands start at rows 0, 32, 64
        // and 96, and the last one holds min(32, 4) = 4 rows.
        for (uint32_t top = 0; top < picture->height; top += bandRows)
        {
            const uint32_t count = std::min(bandRows, picture->height - top);
            const std::string band = encodeBand(*picture, top, count);
            // An empty string is encodeBand's failure; every band is also decoded again and
            // compared, so a band that does not decode to its rows fails the build here.
            if (band.empty() || !decodesTo(band, *picture, top, count))
            {
                std::fprintf(stderr, "tarn_bitmappack: %s: rows from %u do not pack\n", path.string().c_str(), top);
                return 1;
            }
            // bands.size() before this push is the band's index; the picture's first index was
            // written into its entry above.
            bands.emplace_back(static_cast<uint32_t>(data.size()), static_cast<uint32_t>(band.size()));
            data += band;
        }
    }
    // dataStart assumes the header, entry and band-entry sizes equal the magic plus three words,
    // the six words per picture and the two words per band written here.
    const uint32_t dataStart = BitmapBlobFormat::kHeaderBytes
                               + static_cast<uint32_t>(files.size()) * BitmapBlobFormat::kEntryBytes
                               + static_cast<uint32_t>(bands.size()) * BitmapBlobFormat::kBandEntryBytes;
    std::string bandTable;
    for (const auto& [offset, size] : bands)
    {
        // Each band entry holds the band's absolute offset in the blob and its size in bytes.
        putWord(bandTable, dataStart + offset);
        putWord(bandTable, size);
    }
    // The header is the magic, the version, the picture count and the band count, followed by the
    // index, the band table and the band data, in that order.
    std::string blob(BitmapBlobFormat::kMagic, 4);
    putWord(blob, BitmapBlobFormat::kVersion);
    putWord(blob, static_cast<uint32_t>(files.size()));
    putWord(blob, static_cast<uint32_t>(bands.size()));
    blob += index;
    blob += bandTable;
    blob += data;

    // The symbol and section names are fixed for the picture blob, unlike --tree, where the caller
    // names them.
    return writeOutputs(blobPath, blob, sourcePath, "tarn_bitmap_blob", "tarn_bitmaps") ? 0 : 1;
}
