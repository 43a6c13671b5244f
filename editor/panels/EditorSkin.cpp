/*
 * Turns the skin preference into a resource offset. parse reads the stored text as an integer, and
 * hasPictures checks that every picture the skin shifts is loaded in the bitmap cache. read chains
 * the two and falls back to skin 0 whenever the check fails.
 */
#include "editor/panels/EditorSkin.h"

#include <cctype>
#include <climits>

#include "platform/vstgui/bitmaps/CBitmap.h"
#include "presets/prefs/jucePreferencesManagerImplementation.h"
#include "uidata/pictures/SkinPictures.h"
#include "widgets/services/BitmapCache.h"

using tarn::jucePreferencesManagerImplementation;
using tarn::kClosedBackground;
using tarn::kFirstTransitionFrame;
using tarn::kOpenBackground;
using tarn::kTransitionFrameCount;

namespace {
constexpr const char* kDefaultSkin = "0";
} // namespace

// Stops at the first non-digit, so "  -12px" gives -12, while "abc" or "" gives 0.
int EditorSkin::parse(const std::string& text)
{
    size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])) != 0)
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    long long value = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) != 0; ++at)
    {
        value = value * 10 + (text[at] - '0');
        // Checked after each digit, so a run such as eleven nines gives 0 before the long long can
        // overflow.
        if (value > INT_MAX)
            return 0; // no skin is that far out
    }
    return static_cast<int>(negative ? -value : value);
}

bool EditorSkin::hasPictures(int skin)
{
    auto loaded = [skin](int picture) {
        // Summed in long long so a large skin offset cannot overflow int; an id outside 0..INT_MAX
        // counts as missing rather than reaching the cache.
        const long long id = static_cast<long long>(picture) + skin;
        return id >= 0 && id <= INT_MAX && getCachedBitmap(static_cast<int32_t>(id))->isLoaded();
    };
    if (!loaded(kClosedBackground) || !loaded(kOpenBackground))
        return false;
    for (int frame = 0; frame < kTransitionFrameCount; ++frame)
        if (!loaded(kFirstTransitionFrame + frame))
            return false;
    return true;
}

int EditorSkin::read()
{
    const juce::String text = jucePreferencesManagerImplementation::getInstance().getValueWithDefault(
        jucePreferencesManagerImplementation::kSkinKey, kDefaultSkin);
    const int skin = parse(text.toStdString());
    // A skin that parses but lacks any background or transition frame is replaced by 0, not partly
    // shown.
    return hasPictures(skin) ? skin : 0;
}
