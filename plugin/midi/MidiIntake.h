// Decodes the host's MIDI events: notes (and all-notes-off controllers) go
// into the note queue with their frame offsets; pressure, pitch bend,
// controllers, program changes and timing clock are handed to the plug-in at
// once. Every byte is masked to its MIDI range; null events are skipped.
// While the preset record is being replaced, only notes and the clock are
// taken; every other event is held and taken, in arrival order, later.
// Threads: audio thread (the host's processEvents).
#pragma once

#include <cstdint>

#include "platform/vst/VstApi.h"
#include "plugin/midi/HeldMidiEvents.h"

class NoteQueue;

class MidiIntake
{
public:
    // Controller numbers with a fixed meaning here.
    static constexpr int32_t kBankSelect = 0;
    static constexpr int32_t kModulationWheel = 1;
    static constexpr int32_t kFootController = 4;
    static constexpr int32_t kExpression = 11;
    static constexpr int32_t kFirstAllNotesOff = 123;

    class Host
    {
    public:
        virtual ~Host() = default;
        virtual void changeParameter(int32_t id, float value) = 0;
        // Polyphonic (note 0-127) or channel (note -1) pressure, 0..1.
        virtual void sendPressure(int32_t note, float pressure) = 0;
        // The RPN/NRPN parser; true when it consumed the controller.
        virtual bool parseController(int32_t number, int32_t value) = 0;
        // Bank and sub-bank select, sustain, and the control maps for the rest.
        virtual void handleController(int32_t number, int32_t value) = 0;
        virtual void programChange(int32_t program) = 0;
        // A timing clock message at `deltaFrames` into the coming processing call.
        virtual void clockTick(int32_t deltaFrames) = 0;
        virtual void markMidiActivity() = 0;
    };

    MidiIntake(NoteQueue& queue, Host& host) : queue(queue), host(host) {}

    // Handles the events in list order; always 1. With `holdControls` (the
    // record is being replaced) notes, all-notes-off and the clock are taken
    // as ever, and every other event is held for takeHeldEvents.
    int32_t processEvents(const vst::VstEvents* events, bool holdControls = false);
    // One MIDI event: status and two data bytes at `deltaFrames`.
    void handleMidi(uint8_t status, uint8_t data1, uint8_t data2, int32_t deltaFrames, bool holdControls = false);
    // Takes the held events, in arrival order, as they would have been taken
    // when they came.
    void takeHeldEvents();
    int32_t heldEventCount() const { return held.size(); }

private:
    // The event after the channel filter; `channel` 0-15.
    void dispatch(uint8_t status, uint8_t data1, uint8_t data2, int32_t channel, int32_t deltaFrames,
                  bool holdControls);
    void handleController(int32_t number, int32_t value, int32_t channel, int32_t deltaFrames);

    NoteQueue& queue;
    Host& host;
    HeldMidiEvents held;
};
