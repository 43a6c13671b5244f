// Whether the caller runs on the UI thread: JUCE's message thread, or any
// thread while no JUCE environment exists (headless tools and tests, where
// one thread drives the tree). For debug-build assertions.
#pragma once

bool isUiThread();
