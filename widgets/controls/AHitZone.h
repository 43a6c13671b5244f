// An invisible rectangle that reports clicks to a listener (the keyboard
// panel opens its about text through one). It takes every press, also while
// disabled, so nothing below it gets it. The owner sets its bounds.
// Threads: the UI thread only.
#pragma once

#include "widgets/components/AComponent.h"

class AHitZoneListener;

class AHitZone : public AComponent
{
public:
    AHitZone(int zoneId, AHitZoneListener* listener);

    void draw(VSTGUI::CDrawContext* context, int x, int y) override;
    bool mouseDown(int x, int y, int buttons) override;

    int getZoneId() const { return zoneId; }

private:
    int zoneId;
    AHitZoneListener* listener;
};
