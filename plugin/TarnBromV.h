// The plug-in object a VST 2.4 host creates: owns the engine (by value), the
// command record that drives it, the program record, the note queue and the
// editor; answers the dispatcher and runs block processing.
// Threads: construction, destruction and dispatcher calls on the host's UI
// thread; processReplacing, process, processEvents and parameter automation on
// the host's audio thread; setSampleRate on either (guarded by
// sampleRateChanging); the host checks on the UI thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/CTarn.h"
#include "engine/EngineCommand.h"
#include "platform/vst/AudioEffectX.h"
#include "plugin/NoteQueue.h"
#include "plugin/ParamDescriptorTable.h"
#include "plugin/PresetRecord.h"
#include "plugin/ProcessLockImpl.h"

class TarnBromV : public vst::AudioEffectX {
 public:
  static constexpr int32_t kNumPrograms = 1;
  static constexpr int32_t kNumParams = 48;
  static constexpr int32_t kHostStringCapacity = 128;
  // The engine renders in blocks of this many samples; host input is handed
  // over one such piece ahead of rendering.
  static constexpr int32_t kInputPiece = 44;

  explicit TarnBromV(vst::HostCallback host);
  ~TarnBromV() override;

  // VST answers.
  void resume() override;
  void suspend() override;
  void setBlockSize(vst::VstInt32 size) override;
  float getParameter(vst::VstInt32 index) override;
  // Stores the value in the record; the engine follows it once parameter
  // changes are routed to engine commands.
  void setParameter(vst::VstInt32 index, float value) override;
  void getParameterName(vst::VstInt32 index, char* text) override;
  void getParameterLabel(vst::VstInt32 index, char* label) override;
  void getParameterDisplay(vst::VstInt32 index, char* text) override;
  float getVu() override;
  bool getOutputProperties(vst::VstInt32 index, vst::VstPinProperties* properties) override;
  bool getEffectName(char* name) override;
  bool getProductString(char* text) override;
  bool getVendorString(char* text) override;
  vst::VstInt32 getVendorVersion() override;
  vst::VstIntPtr canDo(char* text) override;
  vst::VstInt32 getMidiProgramName(vst::VstInt32 channel, vst::MidiProgramName* name) override;
  vst::VstInt32 getCurrentMidiProgram(vst::VstInt32 channel, vst::MidiProgramName* name) override;
  vst::VstInt32 getMidiProgramCategory(vst::VstInt32 channel,
                                       vst::MidiProgramCategory* category) override;
  bool hasMidiProgramsChanged(vst::VstInt32 channel) override;
  bool getMidiKeyName(vst::VstInt32 channel, vst::MidiKeyName* name) override;
  bool setViewPosition(vst::VstInt32 x, vst::VstInt32 y) override;

  // Block processing (audio thread).
  void processReplacing(float** inputs, float** outputs, vst::VstInt32 frames) override;
  void process(float** inputs, float** outputs, vst::VstInt32 frames) override;
  void setSampleRate(float rate) override;

  // Own virtual operations, in slot order.
  virtual void reservedHook1() {}
  virtual int32_t reservedIntHook() { return -1; }
  virtual void reservedHook2() {}
  virtual void reservedHook3() {}
  virtual bool reservedBoolHook() { return false; }
  virtual void assignController(int32_t type, int32_t number, int32_t parameter);
  virtual void clearController(int32_t parameter);
  virtual void setLearnMin(float value);
  virtual float getLearnMin(int32_t type, int32_t number, int32_t parameter);
  virtual void setLearnMax(float value);
  virtual float getLearnMax(int32_t type, int32_t number, int32_t parameter);
  virtual bool isMidiLearnActive();
  virtual bool isHostFxpansion();
  virtual bool wantsEditorOffset() { return false; }
  virtual bool isHostProTools();
  virtual bool isHostDigitalPerformer();
  virtual bool isHostLogic();
  virtual bool isHostOwnAuWrapper();

  // For the editor: the window position last given by the host.
  void getViewPosition(int32_t& x, int32_t& y) const {
    x = viewX;
    y = viewY;
  }
  int32_t getPanelState() const { return panelState; }
  void setPanelState(int32_t state) { panelState = state; }

  // For the preset loading and the sound map (any non-audio thread).
  ProcessLockImpl& getProcessLock() { return processLock; }

  // Read-only views for tests and the editor.
  float getEngineSampleRate() const { return sampleRate; }
  float getSamplePeriod() const { return samplePeriod; }
  int32_t getClockBlockCount() const { return clockBlockCount; }
  double getTempo() const { return tempo; }
  bool isEngineReady() const { return engineReady.load() != 0; }
  const CTarn& getEngine() const { return engine; }
  NoteQueue& getNoteQueue() { return noteQueue; }

  void initEngine();

 private:
  template <bool accumulate>
  void processBlock(float** inputs, float** outputs, vst::VstInt32 frames);
  static void writeSilence(float** outputs, int32_t channels, vst::VstInt32 frames);
  void followHostTempo();
  bool readHostVendorEquals(const char* expected);

  // Seams that later parts of the plug-in fill.
  void buildInterfaceBases() {}      // storage paths, preset tree, MIDI learn, JUCE, preferences
  void runBankAutoloader() {}        // synchronous import of the autoload folder
  void buildDescriptorTable() { descriptors.build(); }
  void loadStartPresets() {}         // first preset, then the start preset
  void attachMotionCurves() {}       // the record's four curves to the engine
  float readParameterValue(int32_t index) { return descriptors.getValue(index, programs[0]); }
  void writeParameterHostName(int32_t /*index*/, char* text);
  void playQueuedNote(int32_t /*note*/, int32_t /*velocity*/, int32_t /*channel*/) {}
  void stepControllerGlides() {}     // MIDI-learn glides, once per render step
  void reapplyTempoSyncedParameters() {}  // parameters 107, 116, 151 after a tempo change

 public:
  // Own members, in declaration order.
  int32_t freqEcoutValue = 0;
  int32_t pendingProgramLoad = 0;
  int32_t outputPinCount = 2;
  std::unique_ptr<tarn::PresetRecord[]> programs;
  int32_t programCount = kNumPrograms;
  float sampleRate = 44100.0f;
  float samplePeriod = 1.0f / 44100.0f;
  std::atomic<int32_t> engineReady{0};
  double tempo = 120.0;
  int32_t midiActivity = 0;
  EngineCommand command;
  CTarn engine;
  tarn::ParamDescriptorTable descriptors;
  NoteQueue noteQueue;
  int32_t newPresetPending = 0;
  int32_t newSubBankPending = 0;
  int32_t newBankPending = 0;
  std::atomic<int32_t> sampleRateChanging{0};
  int32_t clockBlockCount = 0;
  int32_t matrixDestinations[8] = {};
  int32_t curveDestinations[4] = {};
  int32_t matrixSources[8] = {};
  int32_t sourceStates[5] = {};
  int32_t viewX = 0;
  int32_t viewY = 0;
  std::atomic<int32_t> inProcess{0};
  int32_t applyingProgram = 0;
  float previousWave[3] = {};
  int32_t panelState = 0;
  float* curveLoopPoints = nullptr;

 private:
  ProcessLockImpl processLock;
};
