#include "engine/modules/dsp/ZeroedPages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <utility>

ZeroedPages::~ZeroedPages() { release(); }

bool ZeroedPages::allocate(size_t bytes)
{
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    if (bytes == 0 || bytes > static_cast<size_t>(-1) - page)
        return false;
    const size_t pages = (bytes + page - 1) / page * page;
    // Anonymous private pages read as zero and are committed on first write.
    void* fresh = mmap(nullptr, pages, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (fresh == MAP_FAILED)
        return false;
    release();
    start = fresh;
    length = bytes;
    mapped = pages;
    isSettled.store(false, std::memory_order_release);
    return true;
}

bool ZeroedPages::commit()
{
    if (start != nullptr && !isCommitted)
    {
#ifdef MADV_POPULATE_WRITE
        // Prefaults each page as a write would, but writes nothing. It fails
        // (EINVAL) before Linux 5.14 or without memory: then each page is
        // committed by its first write.
        isCommitted = madvise(start, mapped, MADV_POPULATE_WRITE) == 0;
#endif
    }
    isSettled.store(true, std::memory_order_release);
    return isCommitted;
}

void ZeroedPages::release()
{
    if (start != nullptr)
        munmap(start, mapped);
    start = nullptr;
    length = mapped = 0;
    isCommitted = false;
    isSettled.store(true, std::memory_order_release);
}

void ZeroedPages::swap(ZeroedPages& other) noexcept
{
    std::swap(start, other.start);
    std::swap(length, other.length);
    std::swap(mapped, other.mapped);
    std::swap(isCommitted, other.isCommitted);
    const bool mine = settled();
    isSettled.store(other.settled(), std::memory_order_release);
    other.isSettled.store(mine, std::memory_order_release);
}
