// A widget's flag that decides whether its idle has work (a hover wait, a
// glide, a lamp's wait before going dark). Every change counts as a change of
// tick demand (AComponent::noteTickDemand), so that no write can leave the
// panels' lists of ticking children stale.
// Threads: the UI thread only, like its owner.
#pragma once

#include "widgets/components/AComponent.h"

class TickDemandFlag
{
public:
    operator bool() const { return value; }
    TickDemandFlag& operator=(bool state)
    {
        if (state != value)
        {
            value = state;
            AComponent::noteTickDemand();
        }
        return *this;
    }

private:
    bool value = false;
};
