// The process-wide bitmap cache: one bitmap per requested id, shared, kept
// while editor objects live, its pixels while editor windows are open, safe
// to use from two threads.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/vstgui/bitmaps/CBitmap.h"
#include "platform/vstgui/drawing/CDrawContext.h"
#include "tests/support/soundmap/ImageProbe.h"
#include "tests/support/ui/vstgui/StripPicture.h"
#include "widgets/services/BitmapCache.h"

using namespace VSTGUI;

namespace {

// SetUp empties the cache and registers the two pictures the tests load; TearDown undoes every
// retain and window open a test left, even a failed one, so the process-wide counts start at zero
// in the next test.
class Cache : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clearBitmapCache();
        tarn::test::registerStrip(33464, 4, 4, {0x445566});
        tarn::test::registerStrip(301, 6, 2, {0xff00ff, 0x00ff00});
    }
    void TearDown() override
    {
        // Releases repeat until the user count reaches zero, however many retains the test made.
        while (BitmapCache::userCount() > 0)
            releaseBitmapCache();
        while (BitmapCache::openWindowCount() > 0)
            bitmapCacheWindowClosed();
        clearBitmapCache();
    }
    tarn::test::ScopedResources resources;
};

TEST_F(Cache, OneBitmapPerIdWhicheverGetterMadeIt)
{
    // The transparent getter runs first for 301; the plain getter afterwards must return that same
    // object, magenta transparency included.
    CBitmap* transparent = getCachedTransparentBitmap(301);
    EXPECT_EQ(getCachedBitmap(301), transparent);
    EXPECT_TRUE(transparent->hasTransparentColor());
    EXPECT_EQ(transparent->getTransparentColor(), kMagentaCColor);

    // The order is reversed for 33464: the plain bitmap comes first, and the transparent getter
    // then returns it without adding transparency.
    CBitmap* plain = getCachedBitmap(33464);
    EXPECT_EQ(getCachedTransparentBitmap(33464), plain);
    EXPECT_FALSE(plain->hasTransparentColor()) << "a cached bitmap is returned unchanged";
    EXPECT_EQ(BitmapCache::cachedCount(), 2u);
}

TEST_F(Cache, TheFullIdIsTheKeyAndMissingIdsAreEmptyBitmaps)
{
    // 99000 is 33464 plus 65536. The test expects the same loaded width but a separate cache
    // entry, so the cache keys on the full id.
    CBitmap* big = getCachedBitmap(99000);
    CBitmap* small = getCachedBitmap(33464);
    EXPECT_NE(big, small);
    EXPECT_EQ(big->getWidth(), small->getWidth());
    // 99006 is not registered; it still yields a non-null, zero-width bitmap, which is cached like
    // any other and counted as the third entry.
    CBitmap* missing = getCachedBitmap(99006);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->getWidth(), 0);
    EXPECT_EQ(getCachedBitmap(99006), missing);
    EXPECT_EQ(BitmapCache::cachedCount(), 3u);
}

TEST_F(Cache, TheLastUserEmptiesIt)
{
    // Two retains stand for two editors; the cache empties only at the second release.
    retainBitmapCache();
    retainBitmapCache();
    getCachedBitmap(301);
    releaseBitmapCache();
    EXPECT_EQ(BitmapCache::cachedCount(), 1u) << "another editor still uses it";
    releaseBitmapCache();
    EXPECT_EQ(BitmapCache::cachedCount(), 0u);
    // The extra release leaves the user count at 0, not negative.
    releaseBitmapCache(); // one release too many changes nothing
    EXPECT_EQ(BitmapCache::userCount(), 0);

    // A bitmap a view still remembers outlives the cache; the next request loads again.
    CBitmap* kept = getCachedBitmap(301);
    // The extra reference keeps this bitmap alive through the clear; the next request loads a new
    // entry, and forget balances the remember.
    kept->remember();
    clearBitmapCache();
    EXPECT_EQ(kept->getWidth(), 6);
    EXPECT_NE(getCachedBitmap(301), nullptr);
    EXPECT_EQ(BitmapCache::cachedCount(), 1u);
    kept->forget();
}

TEST_F(Cache, TheLastWindowToCloseReleasesThePixelsButKeepsTheBitmaps)
{
    CDrawContext context(tarn::test::ImageProbe::filled(8, 8, 0));
    CBitmap* bitmap = getCachedBitmap(301);
    // Two windows are open; pixels are decoded on draw, so drawing the 6 by 4 area decodes 4 rows.
    bitmapCacheWindowOpened();
    bitmapCacheWindowOpened();
    bitmap->draw(&context, CRect(0, 0, 6, 4));
    EXPECT_EQ(bitmap->getDecodedRows(), 4);
    bitmapCacheWindowClosed();
    EXPECT_EQ(bitmap->getDecodedRows(), 4) << "another window still shows it";
    bitmapCacheWindowClosed();
    // Closing the last window drops the decoded rows but keeps the bitmap object in the cache.
    EXPECT_EQ(bitmap->getDecodedRows(), 0);
    EXPECT_EQ(getCachedBitmap(301), bitmap) << "still cached";
    bitmapCacheWindowClosed(); // one close too many changes nothing
    EXPECT_EQ(BitmapCache::openWindowCount(), 0);

    bitmapCacheWindowOpened();
    // After a window reopens, a draw from source offset (0, 2) must decode again; pixel (0, 0)
    // then shows the colour found at source row 2.
    bitmap->draw(&context, CRect(0, 0, 6, 4), CPoint(0, 2));
    EXPECT_EQ(tarn::test::ImageProbe::rgbAt(context.getImage(), 0, 0), 0x00ff00u) << "decoded again";
}

TEST_F(Cache, TwoThreadsMakeAndDrawBitmapsWhileEditorsComeAndGo)
{
    // Atomic because both threads count wrong draws into it.
    std::atomic<int> drawnWrong{0};
    auto editorThread = [&](int seed) {
        CDrawContext context(tarn::test::ImageProbe::filled(8, 8, 0));
        for (int round = 0; round < 200; ++round)
        {
            retainBitmapCache();
            // Seeds 0 and 1 make the two threads ask for different ids in the same round.
            const int id = (round + seed) % 2 == 0 ? 301 : 33464;
            // Every third round uses the transparent getter, so both getters hit shared ids
            // concurrently.
            CBitmap* bitmap = (round % 3 == 0) ? getCachedTransparentBitmap(id) : getCachedBitmap(id);
            bitmap->draw(&context, CRect(0, 0, 4, 2));
            const uint32_t rgb = tarn::test::ImageProbe::rgbAt(context.getImage(), 0, 0);
            if (rgb != (id == 301 ? 0xff00ffu : 0x445566u))
                ++drawnWrong;
            // Ids 99000 to 99003 add entries while the other thread may be releasing; since each
            // round retains and releases once, the cache must end empty with no users.
            getCachedBitmap(99000 + round % 4);
            releaseBitmapCache();
        }
    };
    std::thread first(editorThread, 0);
    std::thread second(editorThread, 1);
    first.join();
    second.join();
    EXPECT_EQ(drawnWrong.load(), 0);
    EXPECT_EQ(BitmapCache::userCount(), 0);
    EXPECT_EQ(BitmapCache::cachedCount(), 0u);
}

} // namespace
