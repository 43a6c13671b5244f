// JUCE's tooltip window for the Sound MAP's components. It exists only while
// a Sound MAP window is shown: JUCE's tooltip window asks the X server where
// the pointer is several times a second (its own timer and the desktop's
// mouse watch), which an editor with no JUCE window open has no use for.
// Shown windows take a hold; the first makes the tooltip window, the last
// deletes it. Nothing is made without JUCE's windowing (headless).
// Threads: the UI thread only.
#pragma once

namespace tarn {

class BrowserTooltips
{
public:
    // Delay before a tooltip shows.
    static constexpr int kDelayMs = 300;

    static void hold();
    static void release();
    // Whether the tooltip window exists (for tests).
    static bool exists();
};

} // namespace tarn
