// Call sequences that real hosts were seen to make, replayed through a
// LoadedPlugin so tests can check they do no harm.
#pragma once

#include "tools/testhost/LoadedPlugin.h"

namespace testhost {

// A headless Ardour start: effMainsChanged(0) before any resume, effSetProgram(0)
// and effSetChunk before resuming, effMainsChanged(1) twice in a row (once
// from another thread, as Ardour does from its audio thread), effSetBypass,
// processReplacing with fewer frames than the block size, and never
// effStartProcess/effStopProcess. Returns the frames processed in the short
// block and leaves the plug-in resumed.
int32_t replayArdourStartup(LoadedPlugin& plugin, int32_t blockSize = 1024);

} // namespace testhost
