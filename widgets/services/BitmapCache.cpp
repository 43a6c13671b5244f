/*
 * Keeps one process-wide, mutex-guarded map from resource id to bitmap. Lookups fill it lazily,
 * and it is emptied when the user count drops from 1 to 0 or on an explicit clear. A separate
 * open-window count lets the last window to close free every bitmap's pixels while the bitmaps
 * stay cached. Lookups hand out the map's pointer without adding a reference.
 */
#include "widgets/services/BitmapCache.h"

#include <map>
#include <mutex>

#include "platform/vstgui/bitmaps/CBitmap.h"

namespace {

// Neither counter goes below 0: release and close calls that find their count already at 0 are
// ignored.
struct CacheState
{
    std::mutex lock;
    std::map<int32_t, VSTGUI::CBitmap*> bitmaps;
    int32_t users = 0;
    int32_t openWindows = 0;
};

CacheState& cache()
{
    // A function-local static is built on first use, thread-safely, so it does not depend on the
    // order of static initialisation across files.
    static CacheState state;
    return state;
}

VSTGUI::CBitmap* lookup(int32_t id, bool transparent)
{
    CacheState& c = cache();
    std::lock_guard<std::mutex> guard(c.lock);
    auto it = c.bitmaps.find(id);
    if (it != c.bitmaps.end())
        return it->second;
    // Creation happens under the lock, so two threads asking for one new id get the same bitmap.
    // The transparent flag only counts in the call that creates the bitmap.
    auto* bitmap = new VSTGUI::CBitmap(id);
    if (transparent)
        bitmap->setTransparentColor(VSTGUI::kMagentaCColor);
    c.bitmaps.emplace(id, bitmap);
    return bitmap;
}

void clearLocked(CacheState& c)
{
    // Each bitmap loses the reference the map held; a bitmap a view remembered stays alive through
    // the view's own reference.
    for (auto& entry : c.bitmaps)
        entry.second->forget();
    c.bitmaps.clear();
}

} // namespace

VSTGUI::CBitmap* getCachedBitmap(int32_t id) { return lookup(id, false); }

VSTGUI::CBitmap* getCachedTransparentBitmap(int32_t id) { return lookup(id, true); }

void retainBitmapCache()
{
    CacheState& c = cache();
    std::lock_guard<std::mutex> guard(c.lock);
    ++c.users;
}

void releaseBitmapCache()
{
    CacheState& c = cache();
    std::lock_guard<std::mutex> guard(c.lock);
    // Unbalanced releases are ignored, so the count cannot go negative.
    if (c.users <= 0)
        return;
    if (--c.users == 0)
        clearLocked(c);
}

void clearBitmapCache()
{
    CacheState& c = cache();
    std::lock_guard<std::mutex> guard(c.lock);
    clearLocked(c);
}

void bitmapCacheWindowOpened()
{
    CacheState& c = cache();
    std::lock_guard<std::mutex> guard(c.lock);
    ++c.openWindows;
}

void bitmapCacheWindowClosed()
{
    CacheState& c = cache();
    std::lock_guard<std::mutex> guard(c.lock);
    if (c.openWindows <= 0)
        return;
    // Only pixels are released: the map keeps its entries, so a reopened window gets the same
    // bitmaps and cachedCount is unchanged.
    if (--c.openWindows == 0)
        for (auto& entry : c.bitmaps)
            entry.second->releasePixels();
}

size_t BitmapCache::cachedCount()
{
    CacheState& c = cache();
    std::lock_guard<std::mutex> guard(c.lock);
    return c.bitmaps.size();
}

int32_t BitmapCache::userCount()
{
    CacheState& c = cache();
    std::lock_guard<std::mutex> guard(c.lock);
    return c.users;
}

int32_t BitmapCache::openWindowCount()
{
    CacheState& c = cache();
    std::lock_guard<std::mutex> guard(c.lock);
    return c.openWindows;
}
