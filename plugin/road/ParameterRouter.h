// The parameter road: every parameter change (host automation, widgets, MIDI,
// control maps, program and chunk loading, the sound map) is stored in the
// preset record, told to the editor, offered to the motion recorder and then
// turned into engine commands, direct engine setters or routing changes.
//
// Threads: setParameter runs on the thread that changes the parameter (the
// host's audio thread for automation, MIDI and program changes; the UI thread
// for widgets and loading). Each call fills its own command record, so changes
// from two threads never mix inside one engine command; the routing states
// (SignalRoutes) are plain fields changed by whichever thread routes.
#pragma once

#include <cstdint>

#include "engine/EngineCommand.h"
#include "plugin/road/SignalRoutes.h"

class IEngineControl;

namespace tarn {
class ParamDescriptorTable;
struct PresetRecord;
} // namespace tarn

class ParameterRouter
{
public:
    static constexpr int32_t kVoices = SignalRoutes::kVoices;
    static constexpr int32_t kMotionTracks = SignalRoutes::kMotionTracks;
    static constexpr int32_t kLoopPointCount = 8;

    // What the road needs from the plug-in object around it.
    class Host
    {
    public:
        virtual ~Host() = default;
        // The editor's copy of a parameter (widgets follow); any index.
        virtual void notifyEditor(int32_t id, float value) = 0;
        // Beats per minute for tempo-synchronised parameters.
        virtual double currentTempo() const = 0;
        // The note queue's MIDI channel filter (0 or less: every channel).
        virtual void setChannelFilter(int32_t filter) = 0;
        // One of the position parameters 120-122 changed in the record.
        virtual void applyPosition(int32_t id) = 0;
    };

    // `loopPoints`: the 8 motion loop points (starts, then ends) the editor shows.
    ParameterRouter(IEngineControl& engine, const tarn::ParamDescriptorTable& table, tarn::PresetRecord& record,
                    Host& host, float* loopPoints);

    // The routing the engine makes at its initialisation (nothing in the
    // matrix or on the motion tracks, every mixer source connected); also
    // forgets the previous waves.
    void resetRouting();

    // Stores, tells the editor, offers to the motion recorder, then sends what
    // the id means to the engine. Any id; ids without a row only reach the editor.
    void setParameter(int32_t id, float value);
    // setParameter with the record's own value.
    void reapply(int32_t id);

    // Voice spread and detune for the record's DETUNE_VOIES, POLY_ON, UNISSON_ON.
    void applyVoiceDetune();

    // While set, wave changes neither compare with the previous wave nor
    // rewrite the stored width (a whole record is being re-applied).
    void setApplyingProgram(bool applying) { applyingProgram = applying; }
    bool isApplyingProgram() const { return applyingProgram; }

    const SignalRoutes::State& routing() const { return routes.state(); }
    // The wave last sent for oscillator 0-2.
    float previousWave(int32_t oscillator) const { return lastWave[oscillator]; }

    // Voice count for a stored NBR_VOIES: 1-8, 16 or 32 (1 for anything else).
    static int32_t voiceCountFor(float voices);
    // Motion steps for a stored COURBEk_QUANT.
    static float quantizeStepsFor(float quantize);

private:
    float get(int32_t id) const;
    void handle(int32_t id, float value);
    void handleCurveParameter(int32_t id, float value);

    void sendEachVoice(EngineCommand& command, int32_t type);
    void applyChorus();
    // The tempo-sync fields: free running at a fixed tempo while the switch is
    // off, else following the host tempo at ratioCurve(speed).
    void fillTempoSync(EngineCommand& command, float syncSwitch, float (*ratioCurve)(float), float speed);
    void fillDelayTime(EngineCommand& command, float speed);
    void applyDelayLeft(EngineCommand& command);
    void applyDelayRight(EngineCommand& command);
    void applyLfo();
    void applyArpeggiator();
    void applySwitches();
    void applyMixerLevels();
    void applyOscillatorWidth(int32_t oscillator);
    void applyFilter();
    void applyEnvelope(int32_t slot);
    void applyMatrixAmount(int32_t slot);
    void applyOscillator(int32_t oscillator);
    void applyNoise();
    void applyExternalInput();
    void applyKeyboardFollow();
    void applyVoiceMode();
    void applySoftClip();
    void applyMatrixGate();
    void applyMatrixOutput(int32_t slot);
    void applyMatrixInput(int32_t slot);

    IEngineControl& engine;
    const tarn::ParamDescriptorTable& table;
    tarn::PresetRecord& record;
    Host& host;
    float* loopPoints;
    SignalRoutes routes;
    float lastWave[3] = {};
    bool applyingProgram = false;
};
