// The pixels of one picture, filled in parts: pages the operating system
// hands out zeroed, which take memory only once written and go back to it at
// once when released (rather than staying with the allocator). Pictures
// smaller than a page come from the allocator instead.
// Threads: one owner at a time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace VSTGUI {

class PictureMemory
{
public:
    PictureMemory() = default;
    ~PictureMemory() { release(); }
    PictureMemory(const PictureMemory&) = delete;
    PictureMemory& operator=(const PictureMemory&) = delete;

    // Room for `count` pixels, all 0 (what was held is released first).
    // False, holding nothing, when the system has no room.
    bool allocate(size_t count);
    void release();
    // Makes the pages of `count` pixels from `first` on resident at once (one
    // call to the system instead of a fault per page), before they are
    // written. Harmless where the system cannot.
    void prepare(size_t first, size_t count) const;

    // Makes the pages of [begin, begin + bytes) of any memory of the process
    // resident at once, as prepare does.
    static void populate(void* begin, size_t bytes);

    uint32_t* data() const { return pixels; }
    bool isAllocated() const { return pixels != nullptr; }

private:
    uint32_t* pixels = nullptr;
    size_t bytes = 0;
    bool mapped = false;
};

} // namespace VSTGUI
