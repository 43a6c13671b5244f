// The built instrument library loaded through the test host, for tests that
// drive it the way a host does.
#pragma once

#include <memory>

#include "tools/testhost/LoadedPlugin.h"

namespace tarntest {

// Loaded and instantiated, not started. A failure to load fails the calling
// test with the loader's error and answers null.
std::unique_ptr<testhost::LoadedPlugin> loadInstrument();
// The same, then started at 44.1 kHz with blocks of 256 samples.
std::unique_ptr<testhost::LoadedPlugin> loadStartedInstrument();

}  // namespace tarntest
