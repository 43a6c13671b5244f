// Whether the caller runs on the UI thread: the thread that drives the
// editors, which is JUCE's message thread (see JuceEnvironment), or any
// thread while JUCE has no message manager (headless tools and tests, where
// one thread drives the tree). Lock-free: the audio thread asks too.
#pragma once

bool isUiThread();
