// Every picture of the editor, loaded once per process and shared: a map
// from the requested resource id (the full id: 99000 and 33464 are two
// entries of one resource) to a CBitmap holding the map's one reference.
// Users neither remember nor forget cached bitmaps. A missing resource gives
// a 0 x 0 bitmap, cached like any other, never null. The cache is emptied
// when its last user (an editor object) goes; a view that remembered a
// bitmap keeps it alive past that.
//
// Bitmaps decode what is drawn of them, when it is first drawn (see CBitmap).
// When the last open editor window closes, every cached bitmap gives its
// pixels back: nothing holds picture memory while no window shows it, and a
// window opened again finds its bitmaps cached and decodes what it draws.
//
// Threads: any. The map and the user count are locked, since editor objects
// are made and deleted with plug-in instances on the host's instance thread
// while another editor draws on the UI thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace VSTGUI {
class CBitmap;
}

// The cached bitmap of `id`, created on the first request.
VSTGUI::CBitmap* getCachedBitmap(int32_t id);
// As getCachedBitmap, but a bitmap created by this call gets the magenta
// transparent colour; a cached one is returned unchanged.
VSTGUI::CBitmap* getCachedTransparentBitmap(int32_t id);
// One user more (an editor object's constructor).
void retainBitmapCache();
// One user less; the last one empties the cache.
void releaseBitmapCache();
// Drops the cache's reference of every bitmap and empties the map.
void clearBitmapCache();
// An editor window opened; and closed: the last one to close releases the
// pixels of every cached bitmap.
void bitmapCacheWindowOpened();
void bitmapCacheWindowClosed();

class BitmapCache
{
public:
    static size_t cachedCount();
    static int32_t userCount();
    static int32_t openWindowCount();
};
