#pragma once

// A zeroed buffer mapped straight from the kernel. Its pages take no
// memory until something first writes them, so the rings and histories of an
// effect that never runs (a delay, a chorus, a soft clipper that is off) cost
// an instance nothing; once it runs, each page is committed by the first
// write to it (a minor page fault, once per page).

#include <cstddef>

class ZeroedPages
{
public:
    ZeroedPages() = default;
    ~ZeroedPages();
    ZeroedPages(const ZeroedPages&) = delete;
    ZeroedPages& operator=(const ZeroedPages&) = delete;

    // Setup thread: `bytes` zeroed bytes in place of what it held; false,
    // with nothing changed, for 0 or without memory.
    bool allocate(size_t bytes);
    // Setup thread: gives the pages back (data() is null after).
    void release();
    void swap(ZeroedPages& other) noexcept;

    void* data() const { return start; }
    // Bytes asked for.
    size_t size() const { return length; }

private:
    void* start = nullptr;
    size_t length = 0;
    size_t mapped = 0; // whole pages
};
