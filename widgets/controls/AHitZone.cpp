/*
 * Forwards each press on the zone to its listener with the zone id, and draws nothing.
 */
#include "widgets/controls/AHitZone.h"

#include "widgets/controls/AHitZoneListener.h"

AHitZone::AHitZone(int zone, AHitZoneListener* clickListener) : zoneId(zone), listener(clickListener) {}

void AHitZone::draw(VSTGUI::CDrawContext*, int, int) {}

bool AHitZone::mouseDown(int, int, int)
{
    if (listener != nullptr)
        listener->hitZoneClicked(zoneId);
    // Returns true even without a listener, so the press never reaches components below.
    return true;
}
