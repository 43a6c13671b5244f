// An LED: shows its state as a frame of a film strip. It lights at once and
// goes dark no earlier than 100 ms after it was last lit, so short pulses
// stay visible. Driven by setState, or polling the instrument's lamp state
// at every idle.
// Threads: the UI thread only.
#pragma once

#include <cstdint>

#include "widgets/components/AComponent.h"
#include "widgets/components/TickDemandFlag.h"

class InstrumentInterface;
struct SwitchImage;

class ALamp : public AComponent
{
public:
    // How long a lamp stays lit at least, in ms.
    static constexpr int64_t kMinimumLitMs = 100;

    // A lamp driven by setState.
    explicit ALamp(SwitchImage* image);
    // A lamp showing InstrumentInterface::getLampState(sourceIndex).
    ALamp(SwitchImage* image, InstrumentInterface* source, int sourceIndex);

    // Any state but 0 shows at once; 0 waits until the lamp has been lit long
    // enough.
    void setState(int state);
    void setImage(SwitchImage* image);
    int getState() const { return state; }
    bool isOffPending() const { return offPending; }

    void draw(VSTGUI::CDrawContext* context, int x, int y) override;
    void idle() override;
    // A source to follow, or a wait before going dark.
    bool wantsTicks() override { return source != nullptr || offPending; }

private:
    SwitchImage* image;
    InstrumentInterface* source = nullptr;
    int sourceIndex = 0;
    int state = 0;
    int64_t offTime = 0; // the lamp may go dark only after this time
    TickDemandFlag offPending;
};
