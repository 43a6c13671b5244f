// The wait between the pointer coming to rest over a control and its popup
// showing. Whether it runs is a flag of its own, not a start time of 0,
// which a clock may read. Starting and stopping count as a change of the
// owner's tick demand.
// Threads: the UI thread only.
#pragma once

#include <cstdint>

#include "widgets/components/TickDemandFlag.h"

class HoverTimer
{
public:
    // Hovering longer than this shows the popup.
    static constexpr int64_t kDelayMs = 1000;

    // Starts at `now` unless it already runs.
    void start(int64_t now);
    void stop() { running = false; }
    bool isRunning() const { return running; }
    // True once more than kDelayMs passed since the start.
    bool hasExpired(int64_t now) const { return running && now - startedAt > kDelayMs; }

private:
    int64_t startedAt = 0;
    TickDemandFlag running;
};
