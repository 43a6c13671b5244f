// Told when the user clicks an AHitZone.
// Threads: the UI thread.
#pragma once

class AHitZoneListener
{
public:
    virtual ~AHitZoneListener() = default;
    virtual void hitZoneClicked(int zoneId) = 0;
};
