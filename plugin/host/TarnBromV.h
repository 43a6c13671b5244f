// The plug-in object a VST 2.4 host creates: owns the engine (by value), the
// command record that drives it, the program record, the note queue and the
// editor; answers the dispatcher and runs block processing.
// Threads: construction, destruction and dispatcher calls on the host's UI
// thread; processReplacing, process, processEvents and parameter automation on
// the host's audio thread; setSampleRate on either (guarded by
// sampleRateChanging); the host checks on the UI thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/CTarn.h"
#include "engine/EngineCommand.h"
#include "platform/vst/AudioEffectX.h"
#include "plugin/host/PresetNavigator.h"
#include "plugin/library/VstInstInterfaceWithSoundMap.h"
#include "plugin/library/position/IPresetLibraryView.h"
#include "plugin/library/watch/LibraryWatch.h"
#include "plugin/midi/MidiClock.h"
#include "plugin/midi/MidiIntake.h"
#include "plugin/midi/NoteQueue.h"
#include "plugin/params/ParamDescriptorTable.h"
#include "plugin/params/ParamId.h"
#include "plugin/params/ParamValueText.h"
#include "plugin/params/PresetRecord.h"
#include "plugin/process/EnginePages.h"
#include "plugin/process/ProcessLockImpl.h"
#include "plugin/road/ParameterRouter.h"
#include "plugin/road/TarnEngineControl.h"
#include "plugin/state/TextPresetStore.h"
#include "plugin/vendor/IVendorCallTarget.h"
#include "plugin/vendor/TestAPIDispatcher.h"
#include "presets/library/LibraryLock.h"
#include "presets/midilearn/ControlMapHandler.h"

class ITarnBromVEdit;
struct PluginUi;

class TarnBromV : public vst::AudioEffectX,
                  public tarn::VstInstInterfaceWithSoundMap,
                  public tarn::TestAPIDispatcher,
                  public tarn::ControlMapHandler,
                  private ParameterRouter::Host,
                  private MidiIntake::Host,
                  private TextPresetStore::Owner
{
public:
    static constexpr int32_t kNumPrograms = 1;
    static constexpr int32_t kNumParams = tarn::param::kHostCount;
    static constexpr int32_t kHostStringCapacity = 128;
    // The engine renders in blocks of this many samples; host input is handed
    // over one such piece ahead of rendering.
    static constexpr int32_t kInputPiece = 44;

    // `ui` makes its editor (none without a maker) and, for the first live
    // instance, gives JUCE's environment the UI layer's part.
    TarnBromV(vst::HostCallback host, const PluginUi& ui);
    ~TarnBromV() override;

    // Besides the base's answer, the host's idles (the editor's and the
    // plug-in's) commit the engine pages the audio threads of this and every
    // other live instance asked for (see EnginePages), and an editor's idle
    // leaves the library's lists to its own poll.
    vst::VstIntPtr dispatcher(vst::VstInt32 opcode, vst::VstInt32 index, vst::VstIntPtr value, void* ptr,
                              float opt) override;

    // VST answers. Switched on (resumed), the instance has the library's
    // lists kept current for its MIDI program changes (LibraryWatch).
    void resume() override;
    void suspend() override;
    void setBlockSize(vst::VstInt32 size) override;
    // The instrument is a synthesizer, the effect edition an effect.
    vst::VstPlugCategory getPlugCategory() override;
    // Any id: host parameters 0-47, internal ones 100-234; others read 0.
    float getParameter(vst::VstInt32 index) override;
    // The parameter road (ParameterRouter): any id, from any thread that
    // changes a parameter.
    void setParameter(vst::VstInt32 index, float value) override;
    // setParameter, then the host's automation notice for ids 0-47 only.
    void setParameterAutomated(vst::VstInt32 index, float value) override;
    // How a re-application of the record reaches the host: a load the user
    // makes reports every host parameter as automation, so that the host's
    // controls follow the new sound; a state the host restores itself reports
    // nothing, or the host would take its own load for an edit.
    enum class HostNotice
    {
        automation,
        none
    };
    // Re-applies the whole record: host parameters first, then 100-234
    // ascending. Holds the process lock unless this thread renders or holds
    // it already.
    void applyRecord(HostNotice notice);
    // The host's own program change: makes program n current and re-applies
    // the record without a word back to the host; the editor then marks the
    // sound modified exactly when it differs from the stored preset that its
    // category path names.
    void setProgram(vst::VstInt32 program) override;
    // MIDI intake (audio thread, inside the process lock's bracket); always 1.
    vst::VstInt32 processEvents(vst::VstEvents* events) override;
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
    vst::VstInt32 getMidiProgramCategory(vst::VstInt32 channel, vst::MidiProgramCategory* category) override;
    bool hasMidiProgramsChanged(vst::VstInt32 channel) override;
    bool getMidiKeyName(vst::VstInt32 channel, vst::MidiKeyName* name) override;
    bool setViewPosition(vst::VstInt32 x, vst::VstInt32 y) override;

    // Block processing (audio thread).
    void processReplacing(float** inputs, float** outputs, vst::VstInt32 frames) override;
    void process(float** inputs, float** outputs, vst::VstInt32 frames) override;
    // Takes rates from kLowestSampleRate to kHighestSampleRate; any other is
    // refused and the rate before stays.
    void setSampleRate(float rate) override;

    // State chunk and programs (host's UI thread). The chunk is a copy of the
    // record taken under the process lock, valid until the next getChunk.
    // Every call here that writes the record holds the process lock, so a MIDI
    // program change on the audio thread waits for the next processing call.
    // A restored chunk, like the host's setProgram, tells the host nothing
    // back and leaves the editor's modified mark to the comparison with the
    // stored preset.
    vst::VstInt32 getChunk(void** data, bool isPreset = false) override;
    vst::VstInt32 setChunk(void* data, vst::VstInt32 byteSize, bool isPreset = false) override;
    void getProgramName(char* name) override;
    void setProgramName(char* name) override;
    bool getProgramNameIndexed(vst::VstInt32 category, vst::VstInt32 index, char* text) override;
    bool copyProgram(vst::VstInt32 destination) override;

    // ---- Preset library (UI thread) ----
    // Select, wrap each index into its list and load; 0, or 1 when the preset
    // file cannot be read (the sound then stays as it was).
    int selectPreset(int bank, int subBank, int preset) override
    {
        return navigator.selectPreset(bank, subBank, preset);
    }
    int selectPresetIndex(int preset) override { return navigator.selectPresetIndex(preset); }
    int selectSubBank(int subBank) override { return navigator.selectSubBank(subBank); }
    int selectBank(int bank) { return navigator.selectBank(bank); }
    // Loads the preset at the current position; writes the record there.
    // A successful save tells the editor that the preset changed.
    int readTextPreset() { return navigator.load(); }
    int writeTextPreset() override { return navigator.writeTextPreset(); }
    int saveAsNewBank() { return navigator.saveAsNewBank(); }
    int saveAsNewSubBank(int bank) { return navigator.saveAsNewSubBank(bank); }
    int saveAsNewPreset(int bank, int subBank) { return navigator.saveAsNewPreset(bank, subBank); }
    // Moves the position (wrapped into the lists) without loading: the next
    // write stores the sound being edited there. 0, or 1 without a library.
    int movePositionWithoutLoad(int bank, int subBank, int preset) { return navigator.moveTo(bank, subBank, preset); }
    // Renames the current bank, sub-bank or preset in place (`withSound`:
    // storing the sound being edited in the same change); 0, or 1 with the
    // library as it was.
    int renameCurrentEntry(TextPresetStore::Entry entry, const std::string& name, bool withSound = false)
    {
        return navigator.renameCurrent(entry, name, withSound);
    }
    // Why the last failed save or rename failed.
    TextPresetStore::WriteProblem getLastWriteProblem() const { return navigator.getStore().getLastWriteProblem(); }
    // What the last successful save has to tell the user.
    TextPresetStore::SaveNotice getLastSaveNotice() const { return navigator.getStore().getLastSaveNotice(); }

    // ---- Editor bridge (VstInstInterface slots) ----
    bool beginEdit(int32_t index) override { return AudioEffectX::beginEdit(index); }
    bool endEdit(int32_t index) override { return AudioEffectX::endEdit(index); }
    bool sizeWindow(int32_t width, int32_t height) override { return AudioEffectX::sizeWindow(width, height); }
    bool getHostVendorString(char* text) override { return AudioEffectX::getHostVendorString(text); }
    // Display text of a parameter's value (editor thread: shared buffer).
    const char* getParameterValueText(int32_t index) override;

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

    // ---- Notes and MIDI (audio thread; playNote also from the UI keyboard) ----
    // A note-on (velocity > 0) or note-off to the engine; the channel is unused.
    void playNote(int32_t note, int32_t velocity, int32_t channel) override;
    // Bank (0) and sub-bank (32) select, sustain (64); every other number
    // (NRPNs as 128 + number) to MIDI learn and the control maps.
    void handleMidiController(int32_t number, int32_t value);
    // What the RPN/NRPN parser reports: an NRPN data entry, and the pitch-bend
    // range in semitones (up to the 12 that PITCH_BEND_COARSE expresses).
    void nrpnReceived(int32_t number, int32_t value) override;
    void pitchBendRangeReceived(int32_t semitones) override;
    // Where the control maps' values and glides end.
    void applyControlValue(int32_t parameter, float value) override;

    // ---- Parameters and curves (UI thread unless said) ----
    // Arms the first motion track whose stored curve is empty; false when
    // every track holds a curve (nothing is armed).
    bool startMotionRecord();
    // Voice spread and detune for the record's DETUNE_VOIES and voice mode.
    void applyVoiceDetune() { router.applyVoiceDetune(); }
    // The record's category path from, and into, the current names.
    void buildCategoryPath();
    void splitCategoryPath();
    // Track 0-3's 384 points in the record (any other number means track 3).
    float* getStoredCurve(int32_t track);
    // Copies 384 points into a track's curve; tracks 0 and 1 tell the editor,
    // 2 and 3 hand the curve to the engine again. A null curve does nothing.
    void setStoredCurve(int32_t track, const float* points);
    int32_t getCurveLength() const { return tarn::PresetRecord::kMotionCurvePoints; }
    // Display name of a parameter (editor thread: shared text buffer).
    const char* getParameterId(int32_t key) override { return descriptors.getDisplayName(key); }
    bool isParameterLearnable(int32_t key) override { return descriptors.isLearnable(key); }
    void selectLearnParameter(int32_t key) override;
    // Key 100 or more: (key - 100, 3, 100); otherwise (key, 2, 0).
    static void splitParameterIndex(int32_t key, int32_t& number, int32_t& kind, int32_t& base);

    // ---- Engine and state accessors (editor thread, no lock) ----
    float getMotionQuantize(int32_t track) const { return engine.getMotionQuantize(track); }
    const float* getMotionPlayheads(int32_t track) const { return engine.getMotionPlayheads(track); }
    int32_t getMotionRecordState(int32_t track) const { return engine.getMotionRecordState(track); }
    int32_t getVoiceGate(int32_t voice) const { return engine.getVoiceGate(voice); }
    int32_t takeOverload() { return engine.takeOverload(); }
    // 1 when a motion track has new playback positions to show.
    int32_t motionDisplayChanged() const { return engine.motionDisplayChanged(); }
    // The engine's motion-recording messages; the top bar empties it.
    AKMessageQueue& getMessageQueue() { return engine.messageQueue(); }
    // Point 0-4 a vowel, above 4 the moving point; false for a negative point.
    bool getFormantPoint(int32_t point, float& x, float& y);
    bool getFormantRadius(float& radius) const;
    // A read first: the editor asks at every idle, and a write would take the
    // audio thread's cache line each time.
    int32_t takeMidiActivity()
    {
        return midiActivity.load(std::memory_order_relaxed) != 0 ? midiActivity.exchange(0) : 0;
    }
    // The motion loop points (starts of tracks 0-3, then ends), owned here so
    // they outlive any editor window; never null.
    float* getCurveLoopPoints() { return curveLoopPoints; }
    bool querySpareFlag() const { return false; }
    float querySpareLevel() const { return 0.0f; }

    // ---- Preset positions ----
    // The library behind the position parameters (null: an empty library).
    void setPresetLibrary(tarn::IPresetLibraryView* library) { positionLists = library; }
    const tarn::PresetPosition& getPresetPosition() const { return getPosition(); }
    tarn::PresetRecord& getRecord() { return programs[0]; }
    const SignalRoutes::State& getRouting() const { return router.routing(); }
    bool isApplyingProgram() const { return router.isApplyingProgram(); }

    // The editor as the plug-in's own interface on it, and as the host's
    // editor (the VST base's); null when there is none.
    ITarnBromVEdit* getEditorInterface() const { return editorObject; }
    vst::AEffEditor* getGuiEditor() { return getEditor(); }

    // For the editor: the window position last given by the host.
    void getViewPosition(int32_t& x, int32_t& y) const
    {
        x = viewX;
        y = viewY;
    }
    int32_t getPanelState() const { return panelState; }
    void setPanelState(int32_t state) { panelState = state; }

    // ---- Sound map (UI thread, or the sound-map builder's worker thread) ----
    // Parameter keys in ascending order; -1 starts and ends the walk.
    int getNextParameter(int index) override;
    float getParameterWeight(int index) override;
    // The host parameters are morphable; stepped parameters are not blended.
    bool isParameterMorphable(int index) override;
    bool isParameterStepped(int index) override;
    tarn::PresetRecord getDefaultPreset() override;
    tarn::PresetRecord getCurrentPreset() override;
    // Copies the record over the current one and re-applies every parameter.
    void setCurrentPreset(const tarn::PresetRecord& record) override;
    void normalizePreset(tarn::PresetRecord& record) override;
    void noOpMapHook(std::vector<float>&, const tarn::PresetRecord&) override {}
    void requestPresetMenuRefresh() override;
    void closeSoundMapWindow() override;
    void markSoundModified() override;
    float getParameterValue(int index, const tarn::PresetRecord& record) override;
    // With a record only that record changes; without one the parameter road
    // changes the live parameter.
    void setParameterValue(int index, tarn::PresetRecord* record, float value) override;
    // Every preset of the real banks (empty sub-banks and banks yield none).
    tarn::PresetId getNextPresetId(tarn::PresetId id) override;
    // selectPreset at the id's position (nothing for a malformed id).
    void loadPresetById(tarn::PresetId id) override;
    std::string getPresetNameById(tarn::PresetId id) override;
    std::string getBankNameById(tarn::PresetId id) override;
    int getCategoryById(tarn::PresetId id) override;
    // The id of the library position (kNoPresetId when it holds no preset).
    tarn::PresetId getCurrentPresetId() override;
    // The id the sound map knows the current preset by: where it lies, an
    // entry of the aggregate bank "All" by the place it stands for
    // (kNoPresetId when the position holds no preset).
    tarn::PresetId getCurrentMapPresetId();
    // While the map builder's walk runs, getChunk gives the host `kept`; a
    // state the host restores meanwhile (setChunk) and parameters it sets
    // from other threads than the walk's (automation, MIDI controllers) are
    // kept aside and applied once the walk has given the sound back, so the
    // walk never undoes them.
    void walkBegins(const tarn::PresetRecord& kept) override;
    void walkEnds() override;

    // The mouse wheel and the maker's test interface (host's UI thread).
    vst::VstIntPtr vendorSpecific(vst::VstInt32 selector, vst::VstIntPtr value, void* ptr, float opt) override;

    // Read-only views for tests and the editor.
    float getEngineSampleRate() const { return sampleRate; }
    float getSamplePeriod() const { return samplePeriod; }
    int32_t getClockBlockCount() const { return clockBlockCount; }
    double getTempo() const { return tempo; }
    bool isEngineReady() const { return engineReady.load() != 0; }
    const CTarn& getEngine() const { return engine; }
    NoteQueue& getNoteQueue() { return noteQueue; }
    // Whether a MIDI program change, bank or sub-bank select waits for the
    // library (busy, or its lists out of date); on the audio thread.
    bool midiWaitsForLibrary() const
    {
        return deferredProgram >= 0 || deferredListSelect[0] >= 0 || deferredListSelect[1] >= 0;
    }

    void initEngine();

private:
    // Makes a state the host restored the plug-in's: sound, position names,
    // control map, editor notice (no automation sent back).
    void restoreState(const tarn::PresetRecord& restored);
    template <bool accumulate>
    void processBlock(float** inputs, float** outputs, vst::VstInt32 frames);
    // The queued notes, glides, input and engine blocks of one call that renders.
    template <bool accumulate>
    void renderCall(float** inputs, float** outputs, vst::VstInt32 frames);
    static void writeSilence(float** outputs, int32_t channels, vst::VstInt32 frames);
    void followHostTempo();
    // The engine held across a run of commands, with the library read first
    // where a writer holds it; empty where each command goes by itself.
    struct EngineHold
    {
        std::optional<tarn::LibraryLock::ReadGuard> library;
        std::optional<CTarn::CommandBatch> batch;
    };
    // Fills `hold` when no render of this instance can be kept waiting: this
    // thread runs its processing call, or holds its process lock.
    void holdEngineIfNoRenderWaits(EngineHold& hold);
    // Raises the process lock into `writer` for a write of the record, unless
    // this thread renders (a MIDI program change loading) or already holds it.
    void holdRecordIfNotHeld(std::optional<ProcessLockImpl::Hold>& writer);
    // What MIDI intake held while the process lock was raised, and a tempo
    // change of the clock met then (audio thread, lock lowered).
    void takeHeldMidi();
    bool readHostVendorEquals(const char* expected);

    // The bank and sub-bank of the edition's own start sub-bank, when the
    // library holds it with a sound in it (PluginIdentity::startSubBank).
    bool findEditionStartSubBank(int& bank, int& subBank) const;

    void runBankAutoloader(); // synchronous import of the autoload folder
    void buildDescriptorTable() { descriptors.build(); }
    void loadStartPresets();   // first preset, then the start preset
    void attachMotionCurves(); // the record's four curves to the engine
    float readParameterValue(int32_t index) { return descriptors.getValue(index, programs[0]); }
    void writeParameterHostName(int32_t /*index*/, char* text);
    void reapplyTempoSyncedParameters(); // ARP_SYNC, SYNC_DELAI and LFO_SYNC after a tempo change
    void notifyPresetChanged();
    // After a state the host restored: tells the editor whether `sound`
    // differs from the stored preset its category path names (a sound whose
    // preset is not in the library differs).
    void notifyStateRestored(const tarn::PresetRecord& sound);
    bool matchesStoredPreset(const tarn::PresetRecord& sound);

    // Seams that MIDI learn fills: the RPN/NRPN parser (true when it consumed
    // the controller), learning from and dispatching to the control maps
    // (type 1 controller, 2 NRPN; value 0..1), the learn selection and the
    // glides, stepped once per 44 rendered samples.
    bool offerToNrpnParser(int32_t number, int32_t value);
    void learnFromController(int32_t type, int32_t number, float value);
    void dispatchToControlMaps(int32_t type, int32_t number, float value);
    void selectLearnTarget(int32_t key);
    void stepControllerGlides();
    // MIDI program and bank requests that met a busy library wait here for the
    // next processing call, and those that met lists older than the library
    // on disk for the first processing call after the lists were read again
    // (audio thread).
    void retryDeferredMidi();
    // Whether the library's lists are current (the audio thread holds its
    // TryReadGuard); no library counts as current.
    bool listsAreCurrent() const;
    // The deferred MIDI requests wait for the lists to be read again, which
    // is asked for at once.
    void waitForLists();
    // The library as the position parameters see it: counts, and the load of
    // a MIDI program change.
    class PositionLibrary : public tarn::IPresetLibraryView
    {
    public:
        explicit PositionLibrary(TarnBromV& o) : owner(o) {}
        int32_t bankCount() override;
        int32_t subBankCount(int32_t bank) override;
        int32_t presetCount(int32_t bank, int32_t subBank) override;
        bool loadPreset(int32_t bank, int32_t subBank, int32_t preset) override;

    private:
        TarnBromV& owner;
    };

    // TextPresetStore::Owner
    void resetEngine() override { engine.reset(); }
    void applyLoadedRecord() override;
    // After each whole sound applied, not on the audio thread: commits the
    // engine pages the sound runs, so its first blocks take no page fault.
    // Not for the start sound: an instance that never plays stays small.
    void commitLoadedSoundPages();
    void raiseProcessLock() override { processLock.raise(); }
    void lowerProcessLock() override { processLock.lower(); }

    // ParameterRouter::Host
    void notifyEditor(int32_t id, float value) override;
    double currentTempo() const override { return tempo; }
    void setChannelFilter(int32_t filter) override { noteQueue.channelFilter = filter; }
    void applyPosition(int32_t id) override;

    // MidiIntake::Host
    void changeParameter(int32_t id, float value) override { setParameter(id, value); }
    void sendPressure(int32_t note, float pressure) override;
    bool parseController(int32_t number, int32_t value) override { return offerToNrpnParser(number, value); }
    void handleController(int32_t number, int32_t value) override { handleMidiController(number, value); }
    void programChange(int32_t program) override;
    void clockTick(int32_t deltaFrames) override;
    void markMidiActivity() override { midiActivity = 1; }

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
    bool constructed = false; // loads from here on commit the sound's engine pages
    std::atomic<double> tempo{120.0};
    std::atomic<int32_t> midiActivity{0};
    EngineCommand command;
    CTarn engine;
    // The engine among the process's, whose pages any host idle commits.
    EnginePages enginePages{engine};
    tarn::ParamDescriptorTable descriptors;
    NoteQueue noteQueue;
    std::atomic<int32_t> sampleRateChanging{0};
    int32_t clockBlockCount = 0;
    int32_t viewX = 0;
    int32_t viewY = 0;
    std::atomic<int32_t> inProcess{0};
    int32_t panelState = 0;
    float curveLoopPoints[ParameterRouter::kLoopPointCount] = {};

private:
    // The editor's curve views refresh on a change of these.
    static constexpr int32_t kCurveNotifyParams[] = {tarn::param::curve(0, tarn::param::COURBE_RECORDER),
                                                     tarn::param::curve(1, tarn::param::COURBE_RECORDER),
                                                     tarn::param::curve(2, tarn::param::COURBE_RECORDER),
                                                     tarn::param::curve(3, tarn::param::COURBE_RECORDER)};

    // What the vendor-specific call needs of this object.
    class VendorTarget : public tarn::IVendorCallTarget
    {
    public:
        explicit VendorTarget(TarnBromV& o) : owner(o) {}
        bool hasEditorObject() override;
        bool forwardWheel(float distance) override;
        bool storeSkinPreference(const std::string& text) override;
        void notifySkinChanged() override;
        std::string parameterDisplayName(int key) override;
        intptr_t dispatchTestCommand(intptr_t value, void* ptr, float code) override;

    private:
        TarnBromV& owner;
    };

    // The process lock is the sound-map base's counter.
    ProcessLockImpl& processLock{*this};
    TarnEngineControl engineControl{engine};
    ParameterRouter router;
    MidiIntake midiIntake{noteQueue, *this};
    MidiClock midiClock;
    ITarnBromVEdit* editorObject = nullptr; // owned by the VST base
    PresetNavigator navigator{
        *this, descriptors, TextPresetStore::Sound{programs[0], freqEcoutValue}, *this, processLock, [this] {
            notifyPresetChanged();
        }};
    PositionLibrary positionLibrary{*this};
    tarn::IPresetLibraryView* positionLists = &positionLibrary;
    // While switched on, the library's lists are kept current for MIDI
    // program changes also without an editor.
    tarn::LibraryWatch::Member libraryWatch;
    tarn::ParamValueText valueText{descriptors};
    tarn::PresetRecord chunkCopy{};
    // The sound the map builder's walk keeps for the host, and whether a walk
    // runs (under walkLock: the walk's thread and the host's state calls);
    // whether the host restored a state meanwhile (walkKept is then that).
    std::mutex walkLock;
    bool walking = false;
    bool restoredDuringWalk = false;
    tarn::PresetRecord walkKept{};
    // The same for the audio thread, with the walk's own thread, and the host
    // parameters set by other threads meanwhile (value, then its flag).
    std::atomic<bool> walkRunning{false};
    std::atomic<std::thread::id> walkThread{};
    std::array<std::atomic<float>, tarn::param::kHostCount> walkValues{};
    std::array<std::atomic<bool>, tarn::param::kHostCount> walkValueSet{};
    int32_t deferredProgram = -1;
    int32_t deferredListSelect[2] = {-1, -1}; // bank select, sub-bank select values
    // The deferred requests wait for the library's lists to be read again:
    // until its telling count moves from this.
    bool midiWaitsForLists = false;
    unsigned tellingsWhenDeferred = 0;
    // A program change's load found the lists older than the folders.
    bool programRefused = false;
    // A MIDI bank or sub-bank select moved the position and nothing was
    // loaded since: the next program change loads whatever it names (the
    // audio thread sets and takes it; any load clears it).
    std::atomic<bool> listsMovedWithoutLoad{false};
    int32_t glideCredit = 0; // samples rendered ahead of the last glide step
    bool tempoReapplyDue = false;
};
