#pragma once

// A zeroed buffer mapped straight from the kernel. Its pages take no
// memory until something first writes them, so the rings and histories of an
// effect that never runs (a delay, a chorus, a soft clipper that is off) cost
// an instance nothing. Once one is to run, commit() has the kernel commit its
// pages from a thread that may wait, so the audio thread's writes never take
// a page fault (the kernel's allocation) there.

#include <atomic>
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

    // Any thread but the audio thread, serialised with allocate, release and
    // swap: commits every page, writable, without changing what it holds (so
    // the audio thread may read and write the buffer meanwhile). True once
    // committed; false where the kernel can't (before Linux 5.14, or without
    // memory): each page is then committed by its first write, as without.
    bool commit();
    // Any thread: nothing left for commit() to do (it ran on these pages,
    // whether the kernel could or not, or nothing is allocated).
    bool settled() const { return isSettled.load(std::memory_order_acquire); }

    void* data() const { return start; }
    // Bytes asked for.
    size_t size() const { return length; }

private:
    void* start = nullptr;
    size_t length = 0;
    size_t mapped = 0; // whole pages
    bool isCommitted = false;
    std::atomic<bool> isSettled{true};
};
