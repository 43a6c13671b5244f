// The top bar's side of motion recording: the Start/Stop Motion record
// button as a lamp (off, blinking while a track is armed, steady while the
// engine records) and the engine's motion-record messages, of which the
// bar's idle hands over at most one per call. When a recording stops, the
// recorded track is disarmed, switched to reading, given the loop end the
// engine wrote and, for a parameter the motion recorder can drive, that
// parameter as its destination.
//
// Everything goes through the Host: the bar gives the plug-in's parameter
// road and its loop points (the curve editors read the same array).
// Threads: the UI thread only.
#pragma once

#include <cstdint>

namespace VSTGUI {
class CControl;
}

class MotionRecordLink
{
public:
    enum LampState : int32_t
    {
        kIdle = 0,      // off
        kArmedLit = 1,  // on for kLitMs
        kArmedDark = 2, // off for kDarkMs
        kRecording = 3, // on
    };
    static constexpr int64_t kLitMs = 300;
    static constexpr int64_t kDarkMs = 200;

    // Engine message kinds: {0, track, 0, 0} and {1, track, parameter, 0}.
    static constexpr int32_t kMessageStarted = 0;
    static constexpr int32_t kMessageStopped = 1;

    class Host
    {
    public:
        virtual ~Host() = default;
        virtual void setParameter(int index, float value) = 0;
        // Loop starts of tracks 0-3, then their loop ends; null when none.
        virtual const float* getCurveLoopPoints() = 0;
    };

    explicit MotionRecordLink(Host& host);

    // The record button; null while the bar has none.
    void setButton(VSTGUI::CControl* button) { lamp = button; }
    VSTGUI::CControl* getButton() const { return lamp; }

    // Stores the state (the next switch kLitMs or kDarkMs from `now` while
    // armed) and shows it on the button.
    void setLampState(int32_t state, int64_t now);
    int32_t getLampState() const { return state; }
    // A click on the record button: from idle it asks for a recording
    // (START_MOTION_RECORD = 1.0) and blinks; while armed it cancels
    // (START_MOTION_RECORD = 0.0); while
    // recording it only turns the lamp off, the engine's stop still follows.
    void recordClicked(int64_t now);
    // The blinking while armed; call at every idle.
    void blink(int64_t now);
    // One engine message; other kinds are ignored.
    void handleMessage(const int32_t message[4], int64_t now);

    // The motion-curve destination code of a parameter, -1 for one the
    // motion recorder cannot drive.
    static int32_t destinationCode(int32_t parameter);

private:
    void showLamp(bool on);

    Host& host;
    VSTGUI::CControl* lamp = nullptr;
    int32_t state = kIdle;
    int64_t nextSwitch = 0;
};
