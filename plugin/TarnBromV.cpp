/*
 * Implements the VST 2.4 plug-in object. The constructor sets up the engine through initEngine,
 * then the parameter table and the host declarations; dispatcher answers read or write the single
 * program record, fixed strings and the capability table. process (adding to the outputs) and
 * processReplacing (overwriting them) share processBlock, which plays queued notes by frame offset
 * between engine render steps, feeds host input ahead of rendering and writes silence when it
 * cannot render. setSampleRate and preset loading coordinate with processing through the process
 * lock and the sampleRateChanging and inProcess flags.
 */
#include "plugin/TarnBromV.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "editor/TarnBromVEdit.h"
#include "platform/vst/VstString.h"
#include "plugin/PluginIdentity.h"
#include "plugin/ProductNames.h"

namespace {

struct CanDoAnswer {
  const char* text;
  vst::VstIntPtr answer;
};

// Answers to the host's capability questions; anything else is -1.
constexpr CanDoAnswer kCanDoAnswers[] = {
    {"receiveVstEvents", 1},
    {"receiveVstMidiEvent", 1},
    {"midiProgramNames", 1},
    {"1in2out", 1},
    {"hasCockosViewAsConfig", static_cast<vst::VstIntPtr>(0xbeef0000u)},
};

constexpr float kDefaultSampleRate = 44100.0f;
constexpr double kDefaultTempo = 120.0;
constexpr double kSmallestTempo = 0.0001;
constexpr int32_t kStartChannelFilter = 15;

}  // namespace

TarnBromV::TarnBromV(vst::HostCallback host) : AudioEffectX(host, kNumPrograms, kNumParams) {
  buildInterfaceBases();

  engineReady = 0;
  sampleRateChanging = 0;
  curveLoopPoints = nullptr;
  viewX = viewY = 0;
  panelState = 0;

  // Registers itself as this object's editor; the base deletes it.
  new TarnBromVEdit(this);

  runBankAutoloader();

  programs.reset(new tarn::PresetRecord[kNumPrograms]());  // zeroed: channel and positions 0

  outputPinCount = 2;
  sampleRate = kDefaultSampleRate;
  samplePeriod = 1.0f / kDefaultSampleRate;

  // Without a host callback the pin and identity declarations are skipped; the engine, queue and
  // tables are still set up.
  if (host != nullptr) {
    setNumInputs(2);
    setNumOutputs(2);
    canProcessReplacing(true);
    hasVu(false);
    hasClip(false);
    canMono(true);
    programsAreChunks(true);
    isSynth(PluginIdentity::isSynth());
    setUniqueID(PluginIdentity::uniqueId());
  }

  initEngine();
  // Overrides initEngine's -1 (all channels): with 15 the queue accepts only midiChannel 14
  // (0-based), since 14 + 1 == 15.
  noteQueue.channelFilter = kStartChannelFilter;

  buildDescriptorTable();
  loadStartPresets();
  attachMotionCurves();
}

TarnBromV::~TarnBromV() {
  programs.reset();
  engine.releaseBuffers();
}

void TarnBromV::initEngine() {
  command.count = outputPinCount;
  command.sampleRate = kDefaultSampleRate;
  // A nonzero result from engine.init surfaces as std::bad_alloc, so a failed setup throws out of
  // the constructor.
  if (engine.init(command) != 0) throw std::bad_alloc();
  // Written again so the CMD_SAMPLE_RATE message carries the default rate whatever init left in
  // the record.
  command.sampleRate = kDefaultSampleRate;
  engine.handleEngineMessage(command, CMD_SAMPLE_RATE);

  engineReady = 1;
  noteQueue.clear();
  pendingProgramLoad = 0;
  tempo = kDefaultTempo;
  clockBlockCount = 0;
  for (int32_t& d : matrixDestinations) d = -1;
  for (int32_t& d : curveDestinations) d = -1;
  for (int32_t& s : matrixSources) s = -1;
  for (int32_t& s : sourceStates) s = 1;
  midiActivity = 0;
  noteQueue.channelFilter = -1;
  inProcess = 0;
  applyingProgram = 0;
  for (float& w : previousWave) w = 0.0f;
}

// ---- plain answers -------------------------------------------------------

void TarnBromV::resume() { wantEvents(1); }

void TarnBromV::suspend() {}

void TarnBromV::setBlockSize(vst::VstInt32 size) { AudioEffectX::setBlockSize(size); }

float TarnBromV::getParameter(vst::VstInt32 index) {
  if (!isParameterIndex(index)) return 0.0f;
  return readParameterValue(index);
}

void TarnBromV::getParameterName(vst::VstInt32 index, char* text) {
  if (text == nullptr) return;
  if (!isParameterIndex(index)) {
    text[0] = '\0';
    return;
  }
  writeParameterHostName(index, text);
}

void TarnBromV::writeParameterHostName(int32_t index, char* text) {
  descriptors.getHostName(index, text, tarn::ParamDescriptorTable::kHostNameCapacity);
}

// programs[0] is the only record (kNumPrograms is 1); out-of-range indices are ignored.
void TarnBromV::setParameter(vst::VstInt32 index, float value) {
  if (!isParameterIndex(index)) return;
  descriptors.setValue(index, value, programs[0]);
}

void TarnBromV::getParameterLabel(vst::VstInt32, char* label) {
  vst::copyVstString(label, " ", vst::kVstMaxParamStrLen);
}

void TarnBromV::getParameterDisplay(vst::VstInt32, char* text) {
  vst::copyVstString(text, "", vst::kVstMaxParamStrLen);
}

float TarnBromV::getVu() { return 0.5f; }

// Index 0 gets the label "tarnbrom v 1" and index 1 "tarnbrom v 2"; indices at or past
// outputPinCount (2) return false, and only indices below 2 get the active and stereo flags.
bool TarnBromV::getOutputProperties(vst::VstInt32 index, vst::VstPinProperties* properties) {
  if (properties == nullptr || index < 0 || index >= outputPinCount) return false;
  std::snprintf(properties->label, sizeof(properties->label), "tarnbrom v %1ld",
                static_cast<long>(index) + 1);
  if (index < 2) properties->flags = vst::kVstPinIsActive | vst::kVstPinIsStereo;
  return true;
}

bool TarnBromV::getEffectName(char* name) {
  vst::copyVstString(name, PluginIdentity::effectName(), vst::kVstMaxEffectNameLen);
  return true;
}

bool TarnBromV::getProductString(char* text) {
  vst::copyVstString(text, PluginIdentity::productString(), vst::kVstMaxProductStrLen);
  return true;
}

bool TarnBromV::getVendorString(char* text) {
  vst::copyVstString(text, ProductNames::kVendor, vst::kVstMaxVendorStrLen);
  return true;
}

vst::VstInt32 TarnBromV::getVendorVersion() { return ProductNames::kVendorVersion; }

// Linear, exact, case-sensitive search of kCanDoAnswers; a null or unknown question answers -1.
vst::VstIntPtr TarnBromV::canDo(char* text) {
  if (text == nullptr) return -1;
  for (const CanDoAnswer& entry : kCanDoAnswers) {
    if (std::strcmp(text, entry.text) == 0) return entry.answer;
  }
  return -1;
}

vst::VstInt32 TarnBromV::getMidiProgramName(vst::VstInt32, vst::MidiProgramName*) { return -1; }

vst::VstInt32 TarnBromV::getCurrentMidiProgram(vst::VstInt32, vst::MidiProgramName*) { return -1; }

vst::VstInt32 TarnBromV::getMidiProgramCategory(vst::VstInt32, vst::MidiProgramCategory*) {
  return 0;
}

bool TarnBromV::hasMidiProgramsChanged(vst::VstInt32) { return false; }

bool TarnBromV::getMidiKeyName(vst::VstInt32, vst::MidiKeyName*) { return false; }

bool TarnBromV::setViewPosition(vst::VstInt32 x, vst::VstInt32 y) {
  viewX = x;
  viewY = y;
  return true;
}

// ---- MIDI learn forwarding (filled when MIDI learn exists) ---------------

void TarnBromV::assignController(int32_t, int32_t, int32_t) {}
void TarnBromV::clearController(int32_t) {}
void TarnBromV::setLearnMin(float) {}
float TarnBromV::getLearnMin(int32_t, int32_t, int32_t) { return 0.0f; }
void TarnBromV::setLearnMax(float) {}
float TarnBromV::getLearnMax(int32_t, int32_t, int32_t) { return 0.0f; }
bool TarnBromV::isMidiLearnActive() { return false; }

// ---- host checks ----------------------------------------------------------

bool TarnBromV::readHostVendorEquals(const char* expected) {
  // Zeroed, and the last byte forced to a terminator, so strcmp stays inside the 128 bytes even
  // when the host fills them all.
  char vendor[kHostStringCapacity] = {};
  getHostVendorString(vendor);
  vendor[kHostStringCapacity - 1] = '\0';
  return std::strcmp(vendor, expected) == 0;
}

bool TarnBromV::isHostFxpansion() { return readHostVendorEquals("FXpansion Audio"); }
bool TarnBromV::isHostProTools() { return readHostVendorEquals("ProTools"); }
bool TarnBromV::isHostDigitalPerformer() { return readHostVendorEquals("DigitalPerformer"); }
bool TarnBromV::isHostOwnAuWrapper() { return readHostVendorEquals("VeltrixAudioUnit"); }

bool TarnBromV::isHostLogic() {
  char product[kHostStringCapacity] = {};
  getHostProductString(product);
  product[kHostStringCapacity - 1] = '\0';
  // An empty product string counts as a match, as does one starting with the five-character
  // prefix.
  return product[0] == '\0' || std::strncmp(product, "Logic", 5) == 0;
}

// ---- block processing -----------------------------------------------------

void TarnBromV::writeSilence(float** outputs, int32_t channels, vst::VstInt32 frames) {
  // Null outputs or zero frames write nothing; each null channel pointer is skipped on its own.
  if (outputs == nullptr || frames <= 0) return;
  for (int32_t c = 0; c < channels; ++c) {
    if (outputs[c] != nullptr) std::memset(outputs[c], 0, sizeof(float) * static_cast<size_t>(frames));
  }
}

// Acts only on a valid, finite tempo that differs from the stored one; a reported 0 is stored as
// kSmallestTempo, so tempo never becomes zero.
void TarnBromV::followHostTempo() {
  const vst::VstTimeInfo* time = getTimeInfo(vst::kVstTempoValid);
  if (time == nullptr || (time->flags & vst::kVstTempoValid) == 0) return;
  if (!std::isfinite(time->tempo) || time->tempo == tempo) return;
  tempo = time->tempo == 0.0 ? kSmallestTempo : time->tempo;
  reapplyTempoSyncedParameters();
}

// Overwrites the outputs; process below adds to them instead.
void TarnBromV::processReplacing(float** inputs, float** outputs, vst::VstInt32 frames) {
  processBlock<false>(inputs, outputs, frames);
}

void TarnBromV::process(float** inputs, float** outputs, vst::VstInt32 frames) {
  processBlock<true>(inputs, outputs, frames);
}

template <bool accumulate>
void TarnBromV::processBlock(float** inputs, float** outputs, vst::VstInt32 frames) {
  const int32_t channels = outputPinCount;
  // Entering before any early return lets setSampleRate and raise wait for this call; the
  // LeaveOnReturn guard leaves on every path.
  processLock.enterProcessing();
  struct LeaveOnReturn {
    ProcessLockImpl& lock;
    ~LeaveOnReturn() { lock.leaveProcessing(); }
  } leave{processLock};

  // inProcess still 1 means the previous call returned during a rate change without clearing it,
  // so the engine restarts from a reset state.
  if (inProcess.load() != 0) engine.reset();
  inProcess = 1;

  // Silence (or, accumulating, nothing added) while the rate changes; the
  // still-set inProcess makes the next call reset the engine.
  if (sampleRateChanging.load() != 0) {
    if (!accumulate) writeSilence(outputs, channels, frames);
    return;
  }

  const bool canRender = outputs != nullptr && outputs[0] != nullptr && outputs[1] != nullptr;
  if (engineReady.load() != 0) {
    if (processLock.isRaised()) {
      if (!accumulate) writeSilence(outputs, channels, frames);
      inProcess = 0;
      return;  // the queued notes wait for the next call
    }

    followHostTempo();

    // Playback starts from the queue's head; a call that returned early for a raised lock kept
    // count, so its notes are still there.
    noteQueue.readIndex = 0;
    if (frames > 0 && canRender) {
      const bool hasInput = inputs != nullptr && inputs[0] != nullptr;
      int32_t pushed = 0;
      int32_t delivered = 0;
      for (;;) {
        // Plays every note whose frame offset has been reached before rendering from delivered;
        // with steps of 44 frames, a note at offset 50 plays before the step that starts at 88.
        while (noteQueue.readIndex < noteQueue.count &&
               noteQueue.delta[noteQueue.readIndex] <= delivered) {
          const int32_t i = noteQueue.readIndex;
          playQueuedNote(noteQueue.note[i], noteQueue.velocity[i], noteQueue.channel[i]);
          ++noteQueue.readIndex;
        }
        stepControllerGlides();

        // Feed the input one block ahead of what is rendered, so the
        // engine's input FIFO never holds more than a few blocks whatever
        // the host's block size.
        if (hasInput) {
          // With frames 100 and steps of 44, input is pushed up to 44 before the first step, 88
          // before the second, then 100.
          const int32_t target = std::min(frames, delivered + kInputPiece);
          if (target > pushed) {
            engine.pushAudioInput(inputs[0] + pushed, inputs[1] != nullptr ? inputs[1] + pushed : nullptr,
                                  target - pushed);
            pushed = target;
          }
        }

        // count starts as the frames still owed; after the step the loop advances delivered by
        // count as it then stands and stops once it is 0 or less, with clockBlockCount counting
        // that last call too.
        int32_t count = frames - delivered;
        int32_t more = 0;
        if (accumulate)
          engine.renderAccumulating(outputs[0] + delivered, outputs[1] + delivered, count, more);
        else
          engine.renderReplacing(outputs[0] + delivered, outputs[1] + delivered, count, more);
        ++clockBlockCount;
        if (count <= 0) break;
        delivered += count;
      }
    } else if (!accumulate) {
      writeSilence(outputs, channels, frames);
    }
  } else if (!accumulate) {
    writeSilence(outputs, channels, frames);
  }

  // Every call that reaches here empties the queue, played or not.
  noteQueue.count = 0;
  inProcess = 0;
}

template void TarnBromV::processBlock<false>(float**, float**, vst::VstInt32);
template void TarnBromV::processBlock<true>(float**, float**, vst::VstInt32);

void TarnBromV::setSampleRate(float rate) {
  AudioEffectX::setSampleRate(rate);
  // Set before waiting, so calls that start meanwhile return at once with silence and never touch
  // the engine during the change.
  sampleRateChanging = 1;
  processLock.waitForProcessingToEnd();
  sampleRate = rate;
  if (!(rate >= 1.0f)) sampleRate = 1.0f;  // also catches NaN
  command.sampleRate = sampleRate;
  // A rate of 0 ends up as 1 here, so samplePeriod is 1 rather than a division by zero.
  samplePeriod = 1.0f / sampleRate;
  engine.handleEngineMessage(command, CMD_SAMPLE_RATE);
  // Cleared only after the engine has the new rate; the next call then resets the engine if one
  // returned during the change.
  sampleRateChanging = 0;
}
