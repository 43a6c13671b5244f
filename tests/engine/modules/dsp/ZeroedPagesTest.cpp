/*
 * Checks a page-backed buffer that reads as zero. It holds no resident pages until written, keeps
 * its old buffer when an allocation of zero or SIZE_MAX fails, and hands its memory over on swap.
 * commit makes every page resident without changing any values. settled is true when there is
 * nothing left to commit. Both swap and a fresh allocation affect that state: swap hands it over,
 * while a new allocation is unsettled until committed again.
 */
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "engine/modules/dsp/ZeroedPages.h"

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
    // Both floats share one page with 4 KiB pages, so exactly one page becomes resident.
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

TEST(ZeroedPages, CommitTakesEveryPageWithoutChangingWhatItHolds)
{
    ZeroedPages pages;
    constexpr size_t kCount = 256 * 1024;
    EXPECT_TRUE(pages.settled()) << "nothing allocated: nothing to commit";
    ASSERT_TRUE(pages.allocate(kCount * sizeof(float)));
    EXPECT_FALSE(pages.settled());
    float* values = static_cast<float*>(pages.data());
    values[7] = 0.25f;
    // Writes at both ends before commit must survive it unchanged.
    values[kCount - 1] = -4.0f;
    if (!pages.commit())
        GTEST_SKIP() << "this kernel cannot prefault pages (before Linux 5.14)";
    EXPECT_TRUE(pages.settled());
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    // Every page of the buffer must now be resident: 256 with 4 KiB pages.
    EXPECT_EQ(residentPages(pages), (kCount * sizeof(float) + page - 1) / page);
    EXPECT_EQ(values[7], 0.25f);
    EXPECT_EQ(values[kCount - 1], -4.0f);
    for (size_t i = 8; i + 1 < kCount; i += 997)
        EXPECT_EQ(values[i], 0.0f) << i;

    // A swap hands over the state; a new allocation needs a commit again.
    ZeroedPages other;
    other.swap(pages);
    EXPECT_TRUE(other.settled());
    EXPECT_TRUE(pages.settled());
    // A fresh four-page allocation on a settled buffer is unsettled again and starts with no
    // resident pages.
    ASSERT_TRUE(other.allocate(page * 4));
    EXPECT_FALSE(other.settled());
    EXPECT_EQ(residentPages(other), 0u);
}
