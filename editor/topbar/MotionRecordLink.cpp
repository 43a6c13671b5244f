/*
 * Turns record-button clicks and engine motion-record messages into a four-state lamp and into
 * parameter writes through the Host. recordClicked and blink move the lamp through idle, armed
 * (lit and dark in turn) and recording, and handleMessage reacts to the engine's started and
 * stopped messages. setLampState is the one place that stores the state, schedules the next blink
 * switch and paints the button. When a track stops, destinationCode looks up its destination in a
 * fixed table.
 */
#include "editor/topbar/MotionRecordLink.h"

#include "platform/vstgui/views/CControl.h"
#include "plugin/params/ParamId.h"
#include "plugin/params/PseudoParamId.h"

using namespace tarn::param;

namespace {

struct Destination
{
    int32_t parameter;
    int32_t code;
};

// The parameters a motion track can drive, with their destination codes
// (no parameter has code 24).
// clang-format off
constexpr Destination kDestinations[] = {
    {WIDTH_OSC1, 1},        {LEVEL_OSC1, 2},         {FINE_OSC2, 3},          {WIDTH_OSC2, 4},
    {LEVEL_OSC2, 5},        {FINE_OSC3, 6},          {WIDTH_OSC3, 7},         {LEVEL_OSC3, 8},
    {LEVEL_NOISE, 9},       {LEVEL_EXT, 10},         {CUT_OFF, 11},           {EMPHASIS, 12},
    {TEMPS_ATTAQUE_VCF, 13},{TEMPS_DECAY_VCF, 14},   {LEVEL_SUSTAIN_VCF, 15}, {AMOUNT, 16},
    {TEMPS_ATTAQUE_VCA, 17},{TEMPS_DECAY_VCA, 18},   {LEVEL_SUSTAIN_VCA, 19}, {VOLUME, 20},
    {ON_GLIDE, 21},         {MIXE_MODULATION, 22},   {MODULATION_WHEEL_CONTROL, 23}, {LFO_RATE, 25},
};
// clang-format on

constexpr int kLoopEndsAt = 4; // loop points: the four starts, then the four ends

} // namespace

MotionRecordLink::MotionRecordLink(Host& owner) : host(owner) {}

// Linear search of the table, first match wins: LFO_RATE gives 25, any parameter not listed gives
// -1.
int32_t MotionRecordLink::destinationCode(int32_t parameter)
{
    for (const Destination& d : kDestinations)
        if (d.parameter == parameter)
            return d.code;
    return -1;
}

void MotionRecordLink::setLampState(int32_t newState, int64_t now)
{
    // nextSwitch changes only for the two armed states; kIdle and kRecording leave the old
    // deadline, which blink ignores outside the armed states.
    state = newState;
    if (state == kArmedLit)
        nextSwitch = now + kLitMs;
    else if (state == kArmedDark)
        nextSwitch = now + kDarkMs;
    showLamp(state == kArmedLit || state == kRecording);
}

void MotionRecordLink::recordClicked(int64_t now)
{
    switch (state)
    {
    case kIdle:
        host.setParameter(tarn::param::START_MOTION_RECORD, 1.0f);
        // Arming may have found no empty track and put the lamp out already.
        if (state == kIdle && lamp != nullptr && lamp->getValue() > 0.5f)
            setLampState(kArmedLit, now);
        break;
    case kArmedLit:
    case kArmedDark:
        host.setParameter(tarn::param::START_MOTION_RECORD, 0.0f);
        setLampState(kIdle, now);
        break;
    // kRecording lands here: only the lamp goes off, and no parameter is written.
    default: setLampState(kIdle, now); break;
    }
}

void MotionRecordLink::blink(int64_t now)
{
    // The test is strict, so a lamp lit at 1000 (deadline 1300) goes dark at the first idle whose
    // time is 1301 or later.
    if ((state == kArmedLit || state == kArmedDark) && now > nextSwitch)
        setLampState(state == kArmedLit ? kArmedDark : kArmedLit, now);
}

void MotionRecordLink::handleMessage(const int32_t message[4], int64_t now)
{
    if (message[0] == kMessageStarted)
    {
        setLampState(kRecording, now);
        return;
    }
    if (message[0] != kMessageStopped)
        return;
    setLampState(kIdle, now);
    // Masking keeps the track within 0-3, so loopPoints[4 + track] stays inside the eight loop
    // points; track 6 becomes 2.
    const int32_t track = message[1] & 3;
    host.setParameter(curve(track, COURBE_RECORD_STATE), 0.0f);
    host.setParameter(curve(track, COURBE_READ), 1.0f);
    if (const float* loopPoints = host.getCurveLoopPoints())
        host.setParameter(curve(track, COURBE_STOP), loopPoints[kLoopEndsAt + track]);
    const int32_t code = destinationCode(message[2]);
    // A parameter outside the table leaves the track's destination as it was.
    if (code >= 0)
        host.setParameter(curve(track, COURBE_DEST), static_cast<float>(code));
}

void MotionRecordLink::showLamp(bool on)
{
    if (lamp == nullptr)
        return;
    lamp->setValue(on ? 1.0f : 0.0f);
    lamp->invalid();
}
