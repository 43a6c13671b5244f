/*
 * Drives an LED's frame from a state number and delays the dark state so short flashes stay
 * visible. Lamps with a source poll the instrument at each idle through setState; the others use
 * idle only to finish a pending switch-off.
 */
#include "widgets/controls/ALamp.h"

#include <algorithm>

#include "platform/vstgui/bitmaps/CBitmap.h"
#include "widgets/appearance/SwitchImage.h"
#include "widgets/binding/InstrumentInterface.h"
#include "widgets/services/MillisecondClock.h"

ALamp::ALamp(SwitchImage* picture) : image(picture)
{
    if (image != nullptr)
        setBounds(0, 0, image->width, image->frameHeight);
}

ALamp::ALamp(SwitchImage* picture, InstrumentInterface* stateSource, int index) : ALamp(picture)
{
    source = stateSource;
    sourceIndex = index;
}

void ALamp::setState(int newState)
{
    if (newState == 0 && state == 0)
        return; // dark and staying so: no clock to read at every idle
    const int64_t now = millisecondClock();
    if (newState != 0)
    {
        offPending = false;
        // Every lit call, even with an unchanged state, pushes the earliest dark time on: lit at
        // 1000 ms, the lamp may go dark only after 1100 ms.
        offTime = now + kMinimumLitMs;
    }
    if (newState == state)
        return;
    if (newState != 0)
    {
        state = newState;
        markDirty();
    }
    else if (now > offTime)
    {
        state = 0;
        markDirty();
    }
    else
    {
        // Asked to go dark at 1050 ms with offTime at 1100: the state stays lit until a later
        // check finds the time has passed.
        offPending = true;
    }
}

void ALamp::setImage(SwitchImage* picture)
{
    image = picture;
    markDirty();
}

void ALamp::idle()
{
    if (source != nullptr)
    {
        setState(source->getLampState(sourceIndex));
    }
    else if (offPending && millisecondClock() > offTime)
    {
        offPending = false;
        state = 0;
        markDirty();
    }
}

void ALamp::draw(VSTGUI::CDrawContext* context, int atX, int atY)
{
    if (!visible || image == nullptr || image->strip == nullptr)
        return;
    const int count = image->frameCount;
    // Reversed strips count from the end: with 3 frames, state 0 shows frame 2 and state 1 shows
    // frame 1; the clamp keeps out-of-range states on the strip.
    const int frame = std::clamp(image->reversed ? count - state - 1 : state, 0, count - 1);
    const VSTGUI::CRect rect(atX, atY, atX + width, atY + height);
    const VSTGUI::CPoint from(0, frame * image->frameHeight);
    if (image->transparent)
        image->strip->drawTransparent(context, rect, from);
    else
        image->strip->draw(context, rect, from);
}
