// The indices that travel the parameter road without a descriptor, and the
// index spaces around the keys of ParamId.h. A pseudo-parameter stores
// nothing and reaches no engine or host: the plug-in only echoes it to the
// editor's receptors, which act on it. The descriptor table checks at compile
// time that none of them has a row; the checks below tie the spaces to each
// other and to the keys.
// Threads: constants; any thread.
#pragma once

#include <cstdint>

#include "plugin/params/ParamId.h"

namespace tarn::param {

enum PseudoId : int32_t
{
    // Nothing sets it: the vocal pad only listens to it (its background frame).
    FORMANT_PAD_BACKGROUND = 85,
    // Set at every idle of the open panel: the vocal pad redraws its moving cursor.
    FORMANT_PAD_REFRESH = 186,
    // Shows the motion-curve editor window on its current track; the next
    // kCurveTracks indices show it on track 0 to 3 (see showCurveEditorOn).
    SHOW_CURVE_EDITOR = 237,
    // The top bar's record button (1: arm, 0: cancel) and Sound Map toggle.
    START_MOTION_RECORD = 242,
    TOGGLE_SOUND_MAP = 243,
    // One-shot requests the top bar serves at its next idle: switch a section
    // on (see sectionRequest for their order).
    REQUEST_FORMANT_ON = 244,
    REQUEST_MOTION_RECORDER_ON = 245,
    REQUEST_MATRIX_ON = 246,
    REQUEST_CHORUS_ON = 247,
    REQUEST_DELAY_ON = 248,
    // The lower and upper limit of the learn range of the parameter selected
    // for MIDI learn.
    LEARN_MIN = 253,
    LEARN_MAX = 254,
};

// From here on every index is a pseudo-parameter: no change of one is an edit
// of the sound.
constexpr int32_t kFirstPseudo = kLastInternal + 1;

// The curve editor on motion track `track` (0 to kCurveTracks - 1).
constexpr int32_t showCurveEditorOn(int32_t track) { return SHOW_CURVE_EDITOR + 1 + track; }

// The switch-on requests, in the order the top bar serves them: vocal
// filter, motion recorder, matrix, chorus, delay.
constexpr int32_t kSectionRequests = 5;
constexpr int32_t sectionRequest(int32_t section) { return REQUEST_FORMANT_ON + section; }

// Every index the editor may hear a value for lies below kIndexCount (host,
// internal and pseudo): the editor's slot table has one slot each.
constexpr int32_t kIndexCount = 256;

// An index from kLearnStateBase on carries the MIDI-learn state of parameter
// index - kLearnStateBase, not a value.
constexpr int32_t kLearnStateBase = 100000;
constexpr int32_t learnStateIndex(int32_t key) { return kLearnStateBase + key; }

static_assert(FORMANT_PAD_BACKGROUND >= kHostCount && FORMANT_PAD_BACKGROUND < kFirstInternal,
              "the pad's background index lies between the host's and the internal keys");
static_assert(FORMANT_PAD_REFRESH > int32_t{matrixInput(kMatrixSlots - 1)} && FORMANT_PAD_REFRESH < kCurveBase,
              "the pad's refresh lies in the gap between the matrix keys and the motion tracks");
static_assert(kFirstPseudo == curve(kCurveTracks - 1, COURBE_AMOUNT) + 1, "the pseudo-parameters follow the keys");
static_assert(SHOW_CURVE_EDITOR >= kFirstPseudo && showCurveEditorOn(kCurveTracks - 1) < START_MOTION_RECORD,
              "the curve editor's indices: one for the current track, one per track");
static_assert(TOGGLE_SOUND_MAP == START_MOTION_RECORD + 1 && REQUEST_FORMANT_ON == TOGGLE_SOUND_MAP + 1,
              "the top bar's indices follow each other");
static_assert(sectionRequest(0) == REQUEST_FORMANT_ON && sectionRequest(1) == REQUEST_MOTION_RECORDER_ON
                  && sectionRequest(2) == REQUEST_MATRIX_ON && sectionRequest(3) == REQUEST_CHORUS_ON
                  && sectionRequest(kSectionRequests - 1) == REQUEST_DELAY_ON,
              "one request per section, in order");
static_assert(LEARN_MIN > REQUEST_DELAY_ON && LEARN_MAX == LEARN_MIN + 1 && LEARN_MAX < kIndexCount,
              "the learn range's indices are the last the slot table holds");
static_assert(kIndexCount > kLastInternal && kIndexCount < kLearnStateBase,
              "values and learn states never share an index");

} // namespace tarn::param
