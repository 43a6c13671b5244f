/*
 * Wraps one anonymous private mapping. allocate maps the new pages before releasing the old ones,
 * so a failure leaves the current buffer intact.
 */
#include "engine/modules/ZeroedPages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <utility>

ZeroedPages::~ZeroedPages() { release(); }

bool ZeroedPages::allocate(size_t bytes)
{
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    // The upper bound keeps the rounding below from overflowing.
    if (bytes == 0 || bytes > static_cast<size_t>(-1) - page)
        return false;
    // Rounds up to whole pages: with 4096-byte pages, 5000 bytes maps 8192, which release later
    // unmaps in full.
    const size_t pages = (bytes + page - 1) / page * page;
    // Anonymous private pages read as zero and are committed on first write.
    void* fresh = mmap(nullptr, pages, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (fresh == MAP_FAILED)
        return false;
    release();
    start = fresh;
    length = bytes;
    mapped = pages;
    return true;
}

void ZeroedPages::release()
{
    if (start != nullptr)
        munmap(start, mapped);
    start = nullptr;
    length = mapped = 0;
}

void ZeroedPages::swap(ZeroedPages& other) noexcept
{
    std::swap(start, other.start);
    std::swap(length, other.length);
    std::swap(mapped, other.mapped);
}
