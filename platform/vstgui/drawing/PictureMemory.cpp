/*
 * Gives a picture a zeroed pixel buffer, from calloc when it is smaller than a page and otherwise
 * as an anonymous private mapping. The `mapped` flag records which of the two it came from, so
 * that release frees it the matching way. prepare and populate ask the kernel to fault in a range
 * of pages in one call before they are written, where MADV_POPULATE_WRITE exists. release resets
 * all three fields, so allocate can run again and the destructor does nothing after an explicit
 * release.
 */
#include "platform/vstgui/drawing/PictureMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace VSTGUI {

bool PictureMemory::allocate(size_t count)
{
    release();
    // The second test keeps count * sizeof(uint32_t) from overflowing size_t. Refusing zero means
    // a true result always comes with a non-null pointer.
    if (count == 0 || count > SIZE_MAX / sizeof(uint32_t))
        return false;
    const size_t size = count * sizeof(uint32_t);
    static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    // A mapping always takes whole pages, so a small picture would waste most of one. calloc also
    // hands back zeroed memory.
    if (size < page)
    {
        pixels = static_cast<uint32_t*>(std::calloc(count, sizeof(uint32_t)));
        bytes = pixels != nullptr ? size : 0;
        return pixels != nullptr;
    }
    // Anonymous mappings come zeroed, which matches calloc's zeros.
    void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return false;
    pixels = static_cast<uint32_t*>(memory);
    bytes = size;
    mapped = true;
    return true;
}

void PictureMemory::prepare(size_t first, size_t count) const
{
    const size_t held = bytes / sizeof(uint32_t);
    // Memory from calloc is left alone, and a start at or beyond the buffer does nothing.
    if (!mapped || first >= held)
        return;
    // count is clamped to what remains. For example, with 100 pixels held, first 90 and count 50,
    // only 10 pixels (40 bytes) are populated.
    populate(pixels + first, std::min(count, held - first) * sizeof(uint32_t));
}

void PictureMemory::populate(void* begin, size_t size)
{
#ifdef MADV_POPULATE_WRITE
    // Page by page, the system would stop the process at every first write.
    static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    if (begin == nullptr || size == 0)
        return;
    // madvise needs a page-aligned start, so begin is rounded down to its page, and the length
    // runs from there to begin + size. With a 4096-byte page, begin 0x10010 and size 8, this gives
    // from 0x10000 and length 0x18.
    const uintptr_t from = reinterpret_cast<uintptr_t>(begin) & ~(page - 1);
    const uintptr_t to = reinterpret_cast<uintptr_t>(begin) + size;
    madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
    (void)begin;
    (void)size;
#endif
}

void PictureMemory::release()
{
    if (mapped)
        munmap(pixels, bytes);
    else
        std::free(pixels);
    pixels = nullptr;
    bytes = 0;
    mapped = false;
}

} // namespace VSTGUI
