/*
 * Starting while running keeps the first start time, so repeated pointer moves don't extend the
 * wait.
 */
#include "widgets/knobs/HoverTimer.h"

void HoverTimer::start(int64_t now)
{
    if (running)
        return;
    running = true;
    startedAt = now;
}
