/*
 * Checks a page-backed buffer that reads as zero. A 1 MB allocation has no resident pages until it
 * is written, and one write makes exactly one page resident. Allocating zero or SIZE_MAX fails and
 * leaves the current buffer and its contents in place. swap moves ownership and leaves the source
 * empty, and release empties the buffer. residentPages asks mincore which pages are in memory.
 */
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "engine/modules/ZeroedPages.h"

namespace {

// How many of the buffer's pages hold memory.
size_t residentPages(const ZeroedPages& pages)
{
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    // The size is rounded up to whole pages: 1 MB with 4 KiB pages gives 256.
    const size_t count = (pages.size() + page - 1) / page;
    std::vector<unsigned char> in(count);
    if (mincore(pages.data(), count * page, in.data()) != 0)
        return static_cast<size_t>(-1);
    size_t resident = 0;
    for (unsigned char c : in)
        resident += c & 1u;
    return resident;
}

} // namespace

TEST(ZeroedPages, PagesTakeMemoryOnlyOnceWrittenAndReadZero)
{
    ZeroedPages pages;
    constexpr size_t kCount = 256 * 1024; // 1 MB of floats
    ASSERT_TRUE(pages.allocate(kCount * sizeof(float)));
    ASSERT_NE(pages.data(), nullptr);
    EXPECT_EQ(pages.size(), kCount * sizeof(float));
    EXPECT_EQ(residentPages(pages), 0u);
    float* values = static_cast<float*>(pages.data());
    // Bytes 20000 to 20007 both fall in one page with 4 KiB pages, so exactly one page becomes
    // resident.
    values[5000] = 1.5f;
    values[5001] = -2.0f;
    EXPECT_EQ(residentPages(pages), 1u);
    for (size_t i = 0; i < kCount; i += 997)
        EXPECT_EQ(values[i], i == 5000 ? 1.5f : 0.0f) << i;
    EXPECT_EQ(values[kCount - 1], 0.0f);
}

TEST(ZeroedPages, AFailedAllocationKeepsTheBufferAndSwapAndReleaseHandOver)
{
    ZeroedPages pages;
    EXPECT_FALSE(pages.allocate(0));
    EXPECT_EQ(pages.data(), nullptr);
    ASSERT_TRUE(pages.allocate(100));
    static_cast<char*>(pages.data())[99] = 3;
    EXPECT_FALSE(pages.allocate(0));
    EXPECT_FALSE(pages.allocate(SIZE_MAX));
    ASSERT_NE(pages.data(), nullptr);
    EXPECT_EQ(pages.size(), 100u);
    EXPECT_EQ(static_cast<char*>(pages.data())[99], 3);

    ZeroedPages other;
    other.swap(pages);
    EXPECT_EQ(pages.data(), nullptr);
    EXPECT_EQ(pages.size(), 0u);
    EXPECT_EQ(static_cast<char*>(other.data())[99], 3);
    ASSERT_TRUE(other.allocate(50));
    EXPECT_EQ(static_cast<char*>(other.data())[49], 0) << "a new allocation is zeroed";
    other.release();
    EXPECT_EQ(other.data(), nullptr);
    EXPECT_EQ(other.size(), 0u);
}
