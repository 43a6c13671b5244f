/*
 * Turns each parameter change into engine operations. setParameter stores the value in the preset
 * record, tells the editor and feeds the motion recorders, then handle picks the engine commands
 * for that row. Most handlers rebuild a whole command from the record's current fields rather than
 * from the new value, so a change to any member of a group (chorus, delay, arpeggiator, voice
 * mode) resends the whole group. Mixer and matrix routing go through the routes member, and
 * per-voice commands are repeated for every voice. Stored floats may be NaN or out of range, so
 * every choice goes through thresholds, wholePart or explicit bounds.
 */
#include "plugin/road/ParameterRouter.h"

#include <cmath>

#include "engine/KeyboardMode.h"
#include "engine/ModDestination.h"
#include "engine/ModSource.h"
#include "plugin/params/MatrixRouteMap.h"
#include "plugin/params/ParamDescriptorTable.h"
#include "plugin/params/ParamId.h"
#include "plugin/params/ParamSelectors.h"
#include "plugin/params/ParamValueCurves.h"
#include "plugin/params/PresetRecord.h"
#include "plugin/params/WholeNumber.h"
#include "plugin/road/IEngineControl.h"

using tarn::MatrixRouteMap;
using tarn::ParamSelectors;
using tarn::ParamValueCurves;
namespace param = tarn::param;

namespace {

constexpr int32_t kCursorPoint = 5; // the formant pad's moving point

// Threshold tables for rangeIndex: a value maps to how many thresholds it reaches, so thirds give
// 0..2 and fifths give 0..4.
constexpr float kOneThird = 1.0f / 3.0f;
constexpr float kTwoThirds = 2.0f / 3.0f;
constexpr float kThirds[] = {kOneThird, kTwoThirds};
constexpr float kFifths[] = {0.2f, 0.4f, 0.6f, 0.8f};

// Tempo sent when a section's tempo sync is off; the period in milliseconds then stands alone with
// a ratio of 1.
constexpr float kUnsyncedTempo = 120.0f;
constexpr int32_t kWhiteNoise = 3;
constexpr int32_t kPinkNoise = 5;
// Channel order is OSC1, OSC2, OSC3, noise, external, matching the levels array in
// applyMixerLevels.
constexpr int32_t kMixerChannels = 5;
constexpr int32_t kSoftClipChannels = 5;
// Upper bound for voiceCountFor; the largest mapped count (NBR_VOIES 9) reaches it exactly.
constexpr int32_t kVoiceCountCap = 32;

// Three-way choices by thirds: legato mode and arpeggiator hold.
constexpr int32_t kLegatoModes[] = {0, 2, 1};
constexpr int32_t kArpHolds[] = {0, 2, 1};
// An identity mapping, so TYPE_CHORUS goes through the same thirds lookup as the other three-way
// choices.
constexpr int32_t kChorusTypes[] = {0, 1, 2};
// Five-way choices by fifths.
constexpr int32_t kArpModes[] = {4, 3, 2, 1, 0};
// Index 0..4 from the fifths becomes a count of 1..5: ARP_REPEAT 0.45 reaches 0.2 and 0.4, index
// 2, a count of 3.
constexpr int32_t kArpCounts[] = {1, 2, 3, 4, 5};
// Keyboard-follow amount by (follow 1, follow 2).
constexpr float kKeyboardFollow[2][2] = {{0.0f, 8.0f}, {4.0f, 12.0f}};
// Motion quantize steps for integer parts 1-7; anything else is 0.
constexpr float kQuantizeSteps[] = {0, 16, 12, 8, 6, 4, 3, 2};
// Monophonic keyboard modes for MODE_ZONE 0 and 1; anything else is last-note.
constexpr int32_t kZoneModes[] = {KBD_LOW, KBD_HIGH};

// Oscillator n's command codes, mixer routing and state index.
struct OscillatorRoute
{
    // The range and wave command codes, and the mixer source and destination pair that
    // switchMixerSource connects or cuts.
    int32_t rangeCommand;
    int32_t waveCommand;
    int32_t source;
    int32_t destination;
};
// Indexed by oscillator 0..2; index 2 is the one handled by the osc3 selectors.
constexpr OscillatorRoute kOscillators[3] = {
    {CMD_OSC1_RANGE, CMD_OSC1_WAVE, SRC_OSC1, DST_MIX_OSC1},
    {CMD_OSC2_RANGE, CMD_OSC2_WAVE, SRC_OSC2, DST_MIX_OSC2},
    {CMD_OSC3_RANGE, CMD_OSC3_WAVE, SRC_OSC3, DST_MIX_OSC3},
};
// Mixer-state index for the noise channel in routes, after the oscillators' 0..2.
constexpr int32_t kNoiseState = 3;
// ON_EXT by thirds -> what feeds the external channel.
constexpr int32_t kExternalStates[3] = {
    SignalRoutes::kExternalNone, SignalRoutes::kExternalFeedback, SignalRoutes::kExternalInput};

// Counts the thresholds `value` reaches, which for these ascending tables is its band: 0.5 against
// thirds gives 1. NaN reaches none and gives 0. Each table looked up with this index has one entry
// more than its thresholds, so the lookup stays in bounds for any float.
template <std::size_t N>
int32_t rangeIndex(const float (&thresholds)[N], float value)
{
    int32_t index = 0;
    for (float threshold : thresholds)
        if (value >= threshold)
            ++index;
    return index;
}

// Switch reading: 0.5 and above is on; NaN compares false and reads as off.
int32_t on(float value) { return value >= 0.5f ? 1 : 0; }

// NaN takes the given end (-1 for a start, 1 for a stop, the whole curve); anything else is held
// to -1..1.
float clampLoopPoint(float value, float ifNaN)
{
    if (std::isnan(value))
        return ifNaN;
    return value < -1.0f ? -1.0f : (value > 1.0f ? 1.0f : value);
}

} // namespace

// loopPoints may be null; when given it holds kMotionTracks start points followed by kMotionTracks
// stop points.
ParameterRouter::ParameterRouter(IEngineControl& engine, const tarn::ParamDescriptorTable& table,
                                 tarn::PresetRecord& record, Host& host, float* loopPoints)
    : engine(engine), table(table), record(record), host(host), loopPoints(loopPoints), routes(engine)
{}

// Forgets the routes and the last waves, so the next applyOscillator sees 0 as each oscillator's
// previous wave.
void ParameterRouter::resetRouting()
{
    routes.reset();
    for (float& w : lastWave)
        w = 0.0f;
    applyingProgram = false;
}

float ParameterRouter::get(int32_t id) const { return table.getValue(id, record); }

// Runs a row's whole path again with its stored value, so the editor and the motion recorders hear
// it again as well as the engine.
void ParameterRouter::reapply(int32_t id) { setParameter(id, get(id)); }

// The record is written first because handle's cases read record fields, not `value`; in the other
// order they would send the previous setting. The formant pad's moving point and every row from
// kFirstInternal up are not fed to the motion recorders.
void ParameterRouter::setParameter(int32_t id, float value)
{
    table.setValue(id, value, record);
    host.notifyEditor(id, value);
    if (id < param::kFirstInternal && id != param::FORMANT_LISTENER_X && id != param::FORMANT_LISTENER_Y)
        engine.feedMotionRecorders(id, value);
    handle(id, value);
}

// Below 8 the count is the whole part plus one (3.0 gives 4, 7.5 gives 8), 8 gives 16 and 9 gives
// 32; any other value, NaN included, keeps 1. Negative inputs are raised to 1, and no result
// exceeds kVoiceCountCap.
int32_t ParameterRouter::voiceCountFor(float voices)
{
    int32_t count = 1;
    if (voices < 8.0f)
        count = tarn::wholePart(voices + 1.0f, 1);
    else if (voices == 8.0f)
        count = 16;
    else if (voices == 9.0f)
        count = 32;
    return count < 1 ? 1 : (count > kVoiceCountCap ? kVoiceCountCap : count);
}

// Whole part 1..7 picks the step count (3.7 gives 8); 0, NaN (read as -1) and anything past 7 give
// 0.
float ParameterRouter::quantizeStepsFor(float quantize)
{
    const int32_t whole = tarn::wholePart(quantize);
    if (whole < 1 || whole > 7)
        return 0.0f;
    return kQuantizeSteps[whole];
}

// Sends the same command once per voice, only its voice field changing; the last voice's index
// stays in `command` afterwards.
void ParameterRouter::sendEachVoice(EngineCommand& command, int32_t type)
{
    for (int32_t v = 0; v < kVoices; ++v)
    {
        command.voice = v;
        engine.send(command, type);
    }
}

// Dispatches one row. `display` receives the curves' display value and is discarded. Rows named by
// no case fall to default, which recognises the matrix and curve ranges; any other row does
// nothing.
void ParameterRouter::handle(int32_t id, float value)
{
    EngineCommand command;
    float display = 0.0f;
    switch (id)
    {
    case param::VOLUME:
        command.value = ParamValueCurves::levelGainCurve(record.VOLUME, 0.0f);
        sendEachVoice(command, CMD_VOLUME);
        break;
    case param::PORTAMENTO:
        // Glide time goes with the glide switch; enable is sent as 0 here, while ON_GLIDE and
        // PEDAL_GLIDE send their own command.
        command.glideMs = ParamValueCurves::glideTimeCurve(record.PORTAMENTO, display);
        command.enable = 0;
        command.flag = on(record.ON_GLIDE);
        engine.send(command, CMD_GLIDE);
        break;
    case param::TUNE:
        command.tune = ParamValueCurves::masterTuneRatio(record.TUNE);
        engine.send(command, CMD_MASTER_TUNE);
        break;
    case param::DETUNE_VOIES: applyVoiceDetune(); break;
    case param::SPEED_CHORUS:
    case param::DEPTH_CHORUS:
    case param::DRY_WET_CHORUS:
    case param::ON_CHORUS:
    case param::TYPE_CHORUS: applyChorus(); break;
    case param::SPEED_DELAI_LEFT:
    case param::DEPTH_DELAI_LEFT: applyDelayLeft(command); break;
    case param::SPEED_DELAI_RIGHT:
    case param::DEPTH_DELAI_RIGHT: applyDelayRight(command); break;
    case param::DRY_WET_DELAI:
        command.enable = on(record.ON_DELAI);
        command.amount = record.DRY_WET_DELAI;
        engine.send(command, CMD_DELAY_MIX);
        break;
    case param::PITCH_WHEEL_CONTROL:
        // Maps the stored 0..1 wheel to -1..1: 0.5 is the centre, 0.75 gives 0.5.
        command.bend = 2.0f * record.PITCH_WHEEL_CONTROL - 1.0f;
        engine.send(command, CMD_PITCH_BEND);
        break;
    case param::MODULATION_WHEEL_CONTROL:
        command.wheel = record.MODULATION_WHEEL_CONTROL;
        engine.send(command, CMD_MOD_WHEEL);
        break;
    case param::FOOT_WHEEL_CONTROL:
        command.wheel = record.FOOT_WHEEL_CONTROL;
        engine.send(command, CMD_EXPRESSION);
        break;
    case param::MIXE_MODULATION:
    case param::KEYB_OSC3:
    case param::MODUL_OSC:
    case param::MODUL_FILTRE:
    case param::KEYB_OSC2: applySwitches(); break;
    case param::FINE_OSC2:
        command.tune = ParamValueCurves::fineTuneRatio(record.FINE_OSC2);
        sendEachVoice(command, CMD_OSC2_FINE);
        break;
    case param::FINE_OSC3:
        command.tune = ParamValueCurves::fineTuneRatio(record.FINE_OSC3);
        sendEachVoice(command, CMD_OSC3_FINE);
        break;
    case param::LEVEL_OSC1:
    case param::LEVEL_OSC2:
    case param::LEVEL_OSC3:
    case param::LEVEL_NOISE:
    case param::LEVEL_EXT: applyMixerLevels(); break;
    case param::WIDTH_OSC1:
    case param::WIDTH_OSC2:
    case param::WIDTH_OSC3: applyOscillatorWidth(id - param::WIDTH_OSC1); break;
    case param::CUT_OFF:
    case param::EMPHASIS:
    case param::AMOUNT: applyFilter(); break;
    case param::TEMPS_ATTAQUE_VCF:
    case param::TEMPS_DECAY_VCF:
    case param::LEVEL_SUSTAIN_VCF: applyEnvelope(0); break;
    case param::TEMPS_ATTAQUE_VCA:
    case param::TEMPS_DECAY_VCA:
    case param::LEVEL_SUSTAIN_VCA: applyEnvelope(1); break;
    case param::LFO_RATE:
    case param::LFO_WAVE:
    case param::LFO_SYNC:
    case param::LFO_WAVE_EXT: applyLfo(); break;
    case param::matrixAmount(0):
    case param::matrixAmount(1):
    case param::matrixAmount(2):
    case param::matrixAmount(3):
    case param::matrixAmount(4):
    case param::matrixAmount(5):
    case param::matrixAmount(6):
    // The slot is the row's offset from slot 0's amount row.
    case param::matrixAmount(7): applyMatrixAmount(id - param::matrixAmount(0)); break;
    case param::FORMANT_LISTENER_X: engine.setFormantPointX(kCursorPoint, value); break;
    case param::FORMANT_LISTENER_Y: engine.setFormantPointY(kCursorPoint, value); break;
    case param::FORMANT_DRY_WET: engine.setFormantMix(value); break;
    case param::FORMANT_Q: engine.setFormantResonance(value); break;
    case param::ON_GLIDE:
    case param::PEDAL_GLIDE:
        command.flag = on(record.ON_GLIDE);
        command.enable = on(record.PEDAL_GLIDE);
        engine.send(command, CMD_GLIDE_ENABLE);
        break;
    case param::ON_RELEASE:
    case param::PEDAL_RELEASE:
        command.flag = on(record.ON_RELEASE);
        command.enable = on(record.PEDAL_RELEASE);
        engine.send(command, CMD_RELEASE_ENABLE);
        break;
    case param::ON_A440:
        command.flag = on(record.ON_A440);
        engine.send(command, CMD_A440);
        break;
    case param::ARP_MODE:
    case param::ARP_SPEED:
    case param::ARP_SYNC:
    case param::ARP_HOLD:
    case param::ARP_OCTAVE:
    case param::ARP_PLAY:
    case param::ARP_REPEAT: applyArpeggiator(); break;
    case param::ON_DELAI:
    case param::SYNC_DELAI:
        // One command carries the switch through the left side, the right side and the mix, each
        // send adding its own fields.
        command.enable = on(record.ON_DELAI);
        applyDelayLeft(command);
        applyDelayRight(command);
        command.amount = record.DRY_WET_DELAI;
        engine.send(command, CMD_DELAY_MIX);
        break;
    case param::PITCH_BEND_COARSE:
    case param::PITCH_BEND_ACTIF:
        command.flag = on(record.PITCH_BEND_ACTIF);
        command.bend = record.PITCH_BEND_COARSE;
        engine.send(command, CMD_BEND_RANGE);
        break;
    case param::TRAPPE_MODUL: applyMatrixGate(); break;
    case param::BANK_SELECT:
    case param::SUB_BANK_SELECT:
    // Position rows go to the host only; no engine command is sent.
    case param::PRESET_SELECT: host.applyPosition(id); break;
    case param::RANGE_OSC1:
    case param::WAVE_OSC1:
    case param::ON_OSC1: applyOscillator(0); break;
    case param::RANGE_OSC2:
    case param::WAVE_OSC2:
    case param::ACCORD_OSC2:
    case param::ON_OSC2: applyOscillator(1); break;
    case param::RANGE_OSC3:
    case param::WAVE_OSC3:
    case param::ACCORD_OSC3:
    case param::ON_OSC3: applyOscillator(2); break;
    case param::SYNCHRO_OSC1:
        command.sync = on(record.SYNCHRO_OSC1);
        sendEachVoice(command, CMD_OSC_SYNC);
        break;
    case param::ON_NOISE:
    case param::ON_ROSE: applyNoise(); break;
    case param::ON_EXT: applyExternalInput(); break;
    case param::KEYB_FOLLOW1_ON:
    case param::KEYB_FOLLOW2_ON: applyKeyboardFollow(); break;
    case param::MODE_ZONE:
    case param::MODE_LEGATO:
    case param::POLY_ON:
    case param::UNISSON_ON:
    case param::NBR_VOIES:
    case param::CANAL_MIDI: applyVoiceMode(); break;
    case param::SOFT_DIST: applySoftClip(); break;
    case param::FORMANT_A_X:
    case param::FORMANT_E_X:
    case param::FORMANT_I_X:
    case param::FORMANT_O_X:
    // The point is the row's offset from the first X row halved: offset 4 gives point 2.
    case param::FORMANT_U_X: engine.setFormantPointX((id - param::formantX(0)) / 2, value); break;
    case param::FORMANT_A_Y:
    case param::FORMANT_E_Y:
    case param::FORMANT_I_Y:
    case param::FORMANT_O_Y:
    case param::FORMANT_U_Y: engine.setFormantPointY((id - param::formantY(0)) / 2, value); break;
    case param::FORMANT_LFO_RATE: engine.setFormantLfoRate(value); break;
    case param::FORMANT_LFO_ON: engine.setFormantLfoOn(value); break;
    // The switch's whole part, with NaN reading as 0.
    case param::ON_FORMANT_FILTER: engine.setFormantOn(tarn::wholePart(value, 0)); break;
    case param::ON_MOTION_RECORDER: engine.setMotionRecorderOn(value); break;
    default:
        // Checked only in default, so rows named by a case above never reach it. The slot is the
        // offset halved; a row equal to that slot's output row routes the output, and any other
        // row in range routes the input.
        if (id >= param::matrixOutput(0) && id <= param::matrixInput(param::kMatrixSlots - 1))
        {
            const int32_t slot = (id - param::matrixOutput(0)) / 2;
            if (id == param::matrixOutput(slot))
                applyMatrixOutput(slot);
            else
                applyMatrixInput(slot);
        }
        else if (id >= param::kCurveBase && id <= param::kLastInternal)
        {
            handleCurveParameter(id, value);
        }
        break;
    }
}

// Splits a curve row into its track (the offset divided by the stride) and its field (the
// remainder): with stride S, offset S + 2 is field 2 of track 1.
void ParameterRouter::handleCurveParameter(int32_t id, float value)
{
    const int32_t track = (id - param::kCurveBase) / param::kCurveStride;
    switch ((id - param::kCurveBase) % param::kCurveStride)
    {
    // A NaN destination reads as -1.
    case param::COURBE_DEST: routes.routeCurve(track, tarn::wholePart(value)); break;
    case param::COURBE_START:
    {
        // The track reads its curve at the loop points, so they stay on it.
        const float point = clampLoopPoint(value, -1.0f);
        engine.setMotionLoopPoint(track, 0, point);
        if (loopPoints != nullptr)
            loopPoints[track] = point;
        break;
    }
    case param::COURBE_STOP:
    {
        const float point = clampLoopPoint(value, 1.0f);
        engine.setMotionLoopPoint(track, 1, point);
        // Stops follow the kMotionTracks starts in loopPoints.
        if (loopPoints != nullptr)
            loopPoints[kMotionTracks + track] = point;
        break;
    }
    case param::COURBE_LOOP: engine.setMotionLoop(track, value); break;
    case param::COURBE_QUANT: engine.setMotionQuantize(track, quantizeStepsFor(value)); break;
    case param::COURBE_SPEED: engine.setMotionSpeed(track, value); break;
    case param::COURBE_READ: engine.setMotionRead(track, value); break;
    case param::COURBE_RECORD_STATE: engine.setMotionRecord(track, value); break;
    case param::COURBE_AMOUNT: engine.setMotionAmount(track, value); break;
    default: break; // the editor's curve notification and the spare rows
    }
}

// Sends spread and detune according to the voice mode. Worked for DETUNE_VOIES 0.5: polyphonic
// gives spread 0.6 and detune 0.51; mono without unison gives spread 0.1 and detune 1.01; unison
// sends detune 1.1, then spread 0.51. applyVoiceMode calls this too, because the branch depends on
// POLY_ON and UNISSON_ON.
void ParameterRouter::applyVoiceDetune()
{
    EngineCommand command;
    const float d = record.DETUNE_VOIES;
    if (record.POLY_ON >= 0.5f)
    {
        command.tune = d + 0.1f;
        engine.send(command, CMD_VOICE_SPREAD);
        command.tune = d + 0.01f;
        engine.send(command, CMD_VOICE_DETUNE);
    }
    else if (record.UNISSON_ON < 0.5f)
    {
        command.tune = 0.1f;
        engine.send(command, CMD_VOICE_SPREAD);
        command.tune = 2.0f * d + 0.01f;
        engine.send(command, CMD_VOICE_DETUNE);
    }
    else
    {
        command.tune = 2.0f * d + 0.1f;
        engine.send(command, CMD_VOICE_DETUNE);
        command.tune = d + 0.01f;
        engine.send(command, CMD_VOICE_SPREAD);
    }
}

// Every chorus row lands here, and the command is built from all five, so the engine always gets a
// complete chorus state. TYPE_CHORUS goes by thirds: 0.5 gives type 1.
void ParameterRouter::applyChorus()
{
    EngineCommand command;
    command.enable = on(record.ON_CHORUS);
    command.type = kChorusTypes[rangeIndex(kThirds, record.TYPE_CHORUS)];
    command.rate = ParamValueCurves::chorusRateCurve(record.SPEED_CHORUS);
    command.amount = record.DEPTH_CHORUS;
    command.chorusMix = record.DRY_WET_CHORUS;
    engine.send(command, CMD_CHORUS);
}

// Fills the tempo fields shared by delay, LFO and arpeggiator. Off: the fixed tempo, ratio 1 and
// sync 0. On: the ratio from `ratioCurve(speed)` and the host's tempo at the time of this call.
void ParameterRouter::fillTempoSync(EngineCommand& command, float syncSwitch, float (*ratioCurve)(float), float speed)
{
    if (syncSwitch < 0.5f)
    {
        command.tempoSync = 0;
        command.hostTempo = kUnsyncedTempo;
        command.syncRatio = 1.0f;
    }
    else
    {
        command.syncRatio = ratioCurve(speed);
        command.hostTempo = static_cast<float>(host.currentTempo());
        command.tempoSync = 1;
    }
}

// The period and tempo sync of one delay side; both sides follow SYNC_DELAI.
void ParameterRouter::fillDelayTime(EngineCommand& command, float speed)
{
    command.periodMs = ParamValueCurves::delayTimeCurve(speed);
    fillTempoSync(command, record.SYNC_DELAI, ParamValueCurves::tempoSyncRatio, speed);
}

// Overwrites the period, tempo and depth fields but keeps whatever else the caller put in
// `command`, which is how ON_DELAI's enable reaches both sides.
void ParameterRouter::applyDelayLeft(EngineCommand& command)
{
    fillDelayTime(command, record.SPEED_DELAI_LEFT);
    command.value = record.DEPTH_DELAI_LEFT;
    engine.send(command, CMD_DELAY_LEFT);
}

void ParameterRouter::applyDelayRight(EngineCommand& command)
{
    fillDelayTime(command, record.SPEED_DELAI_RIGHT);
    command.value = record.DEPTH_DELAI_RIGHT;
    engine.send(command, CMD_DELAY_RIGHT);
}

// LFO_WAVE_EXT picks the wave fields, and LFO_RATE gives both the free rate and, when synced, the
// ratio.
void ParameterRouter::applyLfo()
{
    EngineCommand command;
    ParamSelectors::lfoWaveSelect(record.LFO_WAVE_EXT, command);
    command.rate = ParamValueCurves::lfoRateCurve(record.LFO_RATE);
    fillTempoSync(command, record.LFO_SYNC, ParamValueCurves::tempoSyncRatio, record.LFO_RATE);
    engine.send(command, CMD_LFO);
}

// ARP_MODE 0.9 reaches all four fifths, giving index 4 and mode 0, so the mode order runs opposite
// to the knob. The speed is inverted once, and that one value feeds both the period and the
// reversed sync ratio.
void ParameterRouter::applyArpeggiator()
{
    EngineCommand command;
    command.arpOn = on(record.ARP_PLAY);
    command.arpHold = kArpHolds[rangeIndex(kThirds, record.ARP_HOLD)];
    command.arpMode = kArpModes[rangeIndex(kFifths, record.ARP_MODE)];
    command.arpRepeats = kArpCounts[rangeIndex(kFifths, record.ARP_REPEAT)];
    command.arpOctaves = kArpCounts[rangeIndex(kFifths, record.ARP_OCTAVE)];
    const float speed = 1.0f - record.ARP_SPEED;
    command.periodMs = ParamValueCurves::delayTimeCurve(speed);
    fillTempoSync(command, record.ARP_SYNC, ParamValueCurves::tempoSyncRatioReversed, speed);
    engine.send(command, CMD_ARPEGGIATOR);
}

// All four switches and the mix go in one command, whichever of them changed.
void ParameterRouter::applySwitches()
{
    EngineCommand command;
    command.oscModulation = on(record.MODUL_OSC);
    command.flag = on(record.MODUL_FILTRE);
    command.osc3Keyboard = on(record.KEYB_OSC3);
    command.osc2Keyboard = on(record.KEYB_OSC2);
    command.mix = record.MIXE_MODULATION;
    engine.send(command, CMD_MOD_SWITCHES);
}

// Five channels for each voice; each gain depends on SOFT_DIST as well as the level, which is why
// applySoftClip ends by calling this.
void ParameterRouter::applyMixerLevels()
{
    const float levels[kMixerChannels] = {
        record.LEVEL_OSC1, record.LEVEL_OSC2, record.LEVEL_OSC3, record.LEVEL_NOISE, record.LEVEL_EXT};
    EngineCommand command;
    for (int32_t v = 0; v < kVoices; ++v)
    {
        command.voice = v;
        for (int32_t c = 0; c < kMixerChannels; ++c)
        {
            command.slot = c;
            command.value = ParamValueCurves::levelGainCurve(levels[c], record.SOFT_DIST);
            engine.send(command, CMD_MIXER_LEVEL);
        }
    }
}

// Resends the wave with the new width, with no reset and the current wave as the previous one, so
// only the width changes; the third oscillator goes through the osc3 selector.
void ParameterRouter::applyOscillatorWidth(int32_t oscillator)
{
    const float waves[3] = {record.WAVE_OSC1, record.WAVE_OSC2, record.WAVE_OSC3};
    const float widths[3] = {record.WIDTH_OSC1, record.WIDTH_OSC2, record.WIDTH_OSC3};
    const float wave = waves[oscillator];
    EngineCommand command;
    for (int32_t v = 0; v < kVoices; ++v)
    {
        float width = widths[oscillator]; // a copy: the stored width stays as set
        if (oscillator == 2)
            ParamSelectors::osc3WaveSelect(wave, width, false, wave, command, nullptr, 0);
        else
            ParamSelectors::oscWaveSelect(wave, width, false, wave, command, nullptr, 0);
        command.voice = v;
        engine.send(command, kOscillators[oscillator].waveCommand);
    }
}

// Cutoff and emphasis pass through their curves; the same per-voice command is sent as both filter
// and contour.
void ParameterRouter::applyFilter()
{
    EngineCommand command;
    float display = 0.0f;
    command.cutoff = ParamValueCurves::cutoffCurve(record.CUT_OFF, display);
    command.emphasis = ParamValueCurves::emphasisCurve(record.EMPHASIS, display);
    command.amount = record.AMOUNT;
    for (int32_t v = 0; v < kVoices; ++v)
    {
        command.voice = v;
        engine.send(command, CMD_FILTER);
        engine.send(command, CMD_FILTER_CONTOUR);
    }
}

// Slot 0 is the filter envelope and slot 1 the amplifier's. Decay fills stages 1 and 2, and stages
// 3 and 4 are fixed at 0 and 1.
void ParameterRouter::applyEnvelope(int32_t slot)
{
    EngineCommand command;
    float display = 0.0f;
    command.slot = slot;
    if (slot == 0)
    {
        const float decay = ParamValueCurves::vcfDecayCurve(record.TEMPS_DECAY_VCF, display);
        command.stage[0] = ParamValueCurves::vcfAttackCurve(record.TEMPS_ATTAQUE_VCF, display);
        command.stage[1] = decay;
        command.stage[2] = decay;
        command.stage[5] = ParamValueCurves::sustainCurve(record.LEVEL_SUSTAIN_VCF, display);
    }
    else
    {
        const float decay = ParamValueCurves::vcaDecayCurve(record.TEMPS_DECAY_VCA, display);
        command.stage[0] = ParamValueCurves::vcaAttackCurve(record.TEMPS_ATTAQUE_VCA, display);
        command.stage[1] = decay;
        // A decay knob fully open makes the release as long but marks it held.
        command.stage[2] = record.TEMPS_DECAY_VCA == 1.0f ? -decay : decay;
        command.stage[5] = ParamValueCurves::sustainCurve(record.LEVEL_SUSTAIN_VCA, display);
    }
    command.stage[3] = 0.0f;
    command.stage[4] = 1.0f;
    sendEachVoice(command, CMD_ENVELOPE);
}

void ParameterRouter::applyMatrixAmount(int32_t slot)
{
    EngineCommand command;
    command.slot = slot;
    // Reads the slot's stored amount, not the value handle was given, and passes it through the
    // amount curve.
    command.value = ParamValueCurves::matrixAmountCurve(record.matrix[slot].amount);
    sendEachVoice(command, CMD_MATRIX_AMOUNT);
}

// Switches the mixer route by the oscillator's on switch, then sends range and wave for each
// voice. Outside program loading the wave selector is told to reset, with lastWave as the previous
// wave; while applyingProgram it gets the current wave as previous and no reset. lastWave is
// updated after the loop. The first oscillator has no coarse row and passes 0.5.
void ParameterRouter::applyOscillator(int32_t oscillator)
{
    const OscillatorRoute& route = kOscillators[oscillator];
    const float onSwitches[3] = {record.ON_OSC1, record.ON_OSC2, record.ON_OSC3};
    const float ranges[3] = {record.RANGE_OSC1, record.RANGE_OSC2, record.RANGE_OSC3};
    const float coarse[3] = {0.5f, record.ACCORD_OSC2, record.ACCORD_OSC3};
    // The record's own widths are passed to the wave selector here, unlike the copy in
    // applyOscillatorWidth.
    float* const widths[3] = {&record.WIDTH_OSC1, &record.WIDTH_OSC2, &record.WIDTH_OSC3};
    const float wave = oscillator == 0 ? record.WAVE_OSC1 : (oscillator == 1 ? record.WAVE_OSC2 : record.WAVE_OSC3);

    routes.switchMixerSource(oscillator, route.source, route.destination, onSwitches[oscillator] >= 0.5f);

    const bool reset = !applyingProgram;
    const float previous = applyingProgram ? wave : lastWave[oscillator];
    EngineCommand command;
    for (int32_t v = 0; v < kVoices; ++v)
    {
        command.voice = v;
        if (oscillator == 2)
            ParamSelectors::osc3RangeSelect(ranges[oscillator], coarse[oscillator], command);
        else
            ParamSelectors::oscRangeSelect(ranges[oscillator], coarse[oscillator], command);
        engine.send(command, route.rangeCommand);
        if (oscillator == 2)
            ParamSelectors::osc3WaveSelect(wave, *widths[oscillator], reset, previous, command, nullptr, 0);
        else
            ParamSelectors::oscWaveSelect(wave, *widths[oscillator], reset, previous, command, nullptr, 0);
        engine.send(command, route.waveCommand);
    }
    lastWave[oscillator] = wave;
}

void ParameterRouter::applyNoise()
{
    // Noise on/off goes through routes as mixer state 3; ON_ROSE picks white below 0.5 and pink
    // from 0.5.
    routes.switchMixerSource(kNoiseState, SRC_NOISE, DST_MIX_NOISE, record.ON_NOISE >= 0.5f);
    EngineCommand command;
    command.flag = record.ON_ROSE < 0.5f ? kWhiteNoise : kPinkNoise;
    engine.send(command, CMD_NOISE);
}

void ParameterRouter::applyExternalInput()
{
    // ON_EXT by thirds: 0.7 reaches both thresholds and selects the external input.
    routes.selectExternalSource(kExternalStates[rangeIndex(kThirds, record.ON_EXT)]);
}

// Follow 1 alone gives 4, follow 2 alone 8 and both 12; the flag is set when either is on.
void ParameterRouter::applyKeyboardFollow()
{
    const int32_t first = on(record.KEYB_FOLLOW1_ON);
    const int32_t second = on(record.KEYB_FOLLOW2_ON);
    EngineCommand command;
    command.amount = kKeyboardFollow[first][second];
    command.flag = first != 0 || second != 0 ? 1 : 0;
    engine.send(command, CMD_KBD_FOLLOW);
}

// Polyphonic mode uses the voice count from NBR_VOIES. Mono picks low for zone 0, high for zone 1
// and last-note otherwise (NaN reads -1), with the voice count used only in unison. MODE_LEGATO
// 0.5 gives mode 2. One command is sent as both count and mode.
void ParameterRouter::applyVoiceMode()
{
    EngineCommand command;
    command.legatoMode = kLegatoModes[rangeIndex(kThirds, record.MODE_LEGATO)];
    int32_t count = 1;
    if (record.POLY_ON >= 0.5f)
    {
        command.keyboardMode = KBD_POLY;
        count = voiceCountFor(record.NBR_VOIES);
    }
    else
    {
        const int32_t zone = tarn::wholePart(record.MODE_ZONE);
        command.keyboardMode = zone == 0 || zone == 1 ? kZoneModes[zone] : KBD_LAST;
        count = record.UNISSON_ON >= 0.5f ? voiceCountFor(record.NBR_VOIES) : 1;
    }
    applyVoiceDetune();
    command.count = count;
    engine.send(command, CMD_VOICE_COUNT);
    engine.send(command, CMD_VOICE_MODE);
    // CANAL_MIDI's whole part goes to the host; NaN reads -1.
    host.setChannelFilter(tarn::wholePart(record.CANAL_MIDI));
}

// The same switch goes to all five clip channels, then the mixer gains are recomputed, since they
// take SOFT_DIST.
void ParameterRouter::applySoftClip()
{
    EngineCommand command;
    command.enable = on(record.SOFT_DIST);
    for (int32_t channel = 0; channel < kSoftClipChannels; ++channel)
    {
        command.slot = channel;
        engine.send(command, CMD_SOFT_CLIP);
    }
    applyMixerLevels();
}

// A closed gate releases the matrix routes; opening it reapplies each row, so the routes skipped
// while it was closed are made.
void ParameterRouter::applyMatrixGate()
{
    if (record.TRAPPE_MODUL < 0.5f)
    {
        routes.releaseMatrix();
        return;
    }
    // Every matrix route, and on up to the first curve's row, which the editor hears of.
    for (int32_t id = param::matrixOutput(0); id <= param::curve(0, param::COURBE_RECORDER); ++id)
        reapply(id);
}

// Skipped while the gate is closed; applyMatrixGate's reapply makes the route once the gate opens.
void ParameterRouter::applyMatrixOutput(int32_t slot)
{
    if (record.TRAPPE_MODUL < 0.5f)
        return;
    routes.routeMatrixOutput(slot, tarn::wholePart(record.matrix[slot].destination));
}

void ParameterRouter::applyMatrixInput(int32_t slot)
{
    if (record.TRAPPE_MODUL < 0.5f)
        return;
    // When routeMatrixInput returns false, the stored source is set back to Off, so the record
    // names no source that was not routed.
    if (!routes.routeMatrixInput(slot, tarn::wholePart(record.matrix[slot].source)))
        record.matrix[slot].source = static_cast<float>(MatrixRouteMap::kSourceOff);
}
