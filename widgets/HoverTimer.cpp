/*
 * Repeated starts keep the first start time, and AComponent::noteTickDemand is called only when
 * the running state really changes.
 */
#include "widgets/HoverTimer.h"

#include "widgets/AComponent.h"

void HoverTimer::start(int64_t now)
{
    if (running)
        return;
    running = true;
    startedAt = now;
    AComponent::noteTickDemand();
}

void HoverTimer::stop()
{
    if (!running)
        return;
    running = false;
    AComponent::noteTickDemand();
}
