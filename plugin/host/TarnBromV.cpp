#include "plugin/host/TarnBromV.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

#include "engine/plumbing/EngineConstants.h"
#include "platform/vst/AEffEditor.h"
#include "plugin/host/ITarnBromVEdit.h"
#include "plugin/host/PluginIdentity.h"
#include "plugin/library/autoload/BankAutoLoader.h"
#include "plugin/library/position/IPresetLibraryView.h"
#include "plugin/params/CategoryPath.h"
#include "plugin/params/ParamId.h"
#include "plugin/params/SoundEditRule.h"
#include "plugin/process/PluginUi.h"
#include "plugin/state/StateChunk.h"
#include "presets/library/LibraryLock.h"
#include "presets/library/PresetTree.h"
#include "presets/midilearn/ControlMap.h"

using tarn::BankAutoLoader;
using tarn::CategoryPath;
using tarn::LibraryAllocationScope;

namespace {

namespace param = tarn::param;

constexpr float kDefaultSampleRate = 44100.0f;
constexpr double kDefaultTempo = 120.0;
constexpr double kSmallestTempo = 0.0001;
constexpr int32_t kStartChannelFilter = 15;
// Parameters that follow the tempo.
constexpr int32_t kTempoSyncedParams[] = {param::ARP_SYNC, param::SYNC_DELAI, param::LFO_SYNC};
constexpr float kArmRecord = 0.75f;
// PITCH_BEND_COARSE 1.0 is this many semitones.
constexpr int32_t kBendRangeSemitones = 12;
constexpr int32_t kSustainController = 64;
constexpr int32_t kSubBankController = 32;
constexpr int32_t kNrpnBase = 128;
constexpr int32_t kLastNrpn = 16383;
constexpr int32_t kGlideStepSamples = 44;
constexpr float kLoopStartDefault = -0.99f;
constexpr float kLoopEndDefault = 0.99f;
constexpr float kControllerRange = 127.0f;
// The start preset: entry 70 of the aggregate bank's second sub-bank.
constexpr int kStartSubBank = 1;
constexpr int kStartPreset = 69;

} // namespace

TarnBromV::TarnBromV(vst::HostCallback host, const PluginUi& ui)
    : AudioEffectX(host, kNumPrograms, kNumParams),
      VstInstInterfaceWithSoundMap(ui),
      TestAPIDispatcher(this),
      programs(new tarn::PresetRecord[kNumPrograms]()), // zeroed: channel and positions 0
      router(engineControl, descriptors, programs[0], *this, curveLoopPoints)
{

    engineReady = 0;
    sampleRateChanging = 0;
    for (int32_t k = 0; k < ParameterRouter::kMotionTracks; ++k)
    {
        curveLoopPoints[k] = kLoopStartDefault;
        curveLoopPoints[ParameterRouter::kMotionTracks + k] = kLoopEndDefault;
    }
    viewX = viewY = 0;
    panelState = 0;

    // Registers itself as this object's editor; the base deletes it.
    editorObject = ui.makeEditor != nullptr ? ui.makeEditor(*this) : nullptr;

    runBankAutoloader();

    outputPinCount = 2;
    sampleRate = kDefaultSampleRate;
    samplePeriod = 1.0f / kDefaultSampleRate;

    if (host != nullptr)
    {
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
    engine.setCurveLoopPoints(curveLoopPoints);
    noteQueue.channelFilter = kStartChannelFilter;

    buildDescriptorTable();
    loadStartPresets();
    attachMotionCurves();
    constructed = true;
    // Whole now: the library's changes may reach it.
    followLibrary();
}

TarnBromV::~TarnBromV()
{
    // Before anything goes: no telling of a library change reaches a part
    // already torn down.
    stopFollowingLibrary();
    // The editor (and its window) goes first, closed, while everything its
    // teardown may call is whole and JUCE still runs: the bases below stop JUCE
    // with the last instance, and the VST base would delete the editor only
    // after this object's parts.
    if (vst::AEffEditor* editor = getEditor())
    {
        if (editor->isOpen())
            editor->close();
        setEditor(nullptr);
        editorObject = nullptr;
        delete editor;
    }
    programs.reset();
    engine.releaseBuffers();
}

void TarnBromV::initEngine()
{
    command.count = outputPinCount;
    command.sampleRate = kDefaultSampleRate;
    if (engine.init(command) != 0)
        throw std::bad_alloc();
    command.sampleRate = kDefaultSampleRate;
    engine.handleEngineMessage(command, CMD_SAMPLE_RATE);

    engineReady = 1;
    noteQueue.clear();
    pendingProgramLoad = 0;
    tempo = kDefaultTempo;
    clockBlockCount = 0;
    midiClock.reset();
    glideCredit = 0;
    router.resetRouting(); // also clears applyingProgram and the previous waves
    midiActivity = 0;
    noteQueue.channelFilter = -1;
    inProcess = 0;
}

// ---- plain answers -------------------------------------------------------

void TarnBromV::resume()
{
    wantEvents(1);
    libraryWatch.setActive(true);
    // Only what already ran: committing the start sound's rings here would
    // give every instance that is resumed but never plays their memory.
    if (engine.pagesWanted())
        engine.commitPagesInUse(false);
}

vst::VstIntPtr TarnBromV::dispatcher(vst::VstInt32 opcode, vst::VstInt32 index, vst::VstIntPtr value, void* ptr,
                                     float opt)
{
    const vst::VstIntPtr answer = AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
    if (opcode == vst::effEditIdle && editorObject != nullptr)
        tarn::LibraryWatch::editorIdled();
    if (opcode == vst::effEditIdle || opcode == vst::effIdle)
        EnginePages::commitWanted();
    return answer;
}

void TarnBromV::commitLoadedSoundPages()
{
    if (constructed && !processLock.isProcessingHere())
        engine.commitPagesInUse(true);
}

vst::VstPlugCategory TarnBromV::getPlugCategory()
{
    return PluginIdentity::isSynth() ? vst::kPlugCategSynth : vst::kPlugCategEffect;
}

void TarnBromV::suspend() { libraryWatch.setActive(false); }

void TarnBromV::setBlockSize(vst::VstInt32 size) { AudioEffectX::setBlockSize(size); }

float TarnBromV::getParameter(vst::VstInt32 index) { return readParameterValue(index); }

void TarnBromV::getParameterName(vst::VstInt32 index, char* text)
{
    if (text == nullptr)
        return;
    if (!isParameterIndex(index))
    {
        text[0] = '\0';
        return;
    }
    writeParameterHostName(index, text);
}

void TarnBromV::writeParameterHostName(int32_t index, char* text)
{
    descriptors.getHostName(index, text, tarn::ParamDescriptorTable::kHostNameCapacity);
}

void TarnBromV::holdEngineIfNoRenderWaits(EngineHold& hold)
{
    if (processLock.isProcessingHere())
    {
        hold.batch.emplace(engine);
    }
    else if (processLock.isHeldHere())
    {
        // The library first, as the audio thread's program change takes them.
        hold.library.emplace(tarn::PresetTree::libraryLock());
        hold.batch.emplace(engine);
    }
}

void TarnBromV::holdRecordIfNotHeld(std::optional<ProcessLockImpl::Hold>& writer)
{
    if (!processLock.isProcessingHere() && !processLock.isHeldHere())
        writer.emplace(processLock);
}

void TarnBromV::setParameter(vst::VstInt32 index, float value)
{
    // During the map builder's walk, what another thread sets (the host's
    // automation, a MIDI controller) is set again after it.
    if (walkRunning.load(std::memory_order_acquire) && index >= 0 && index < param::kHostCount
        && std::this_thread::get_id() != walkThread.load(std::memory_order_relaxed))
    {
        walkValues[static_cast<std::size_t>(index)].store(value, std::memory_order_relaxed);
        walkValueSet[static_cast<std::size_t>(index)].store(true, std::memory_order_release);
    }
    // A parameter can mean dozens of engine commands (one per voice and
    // source); where no render can be kept waiting they share one hold.
    EngineHold hold;
    holdEngineIfNoRenderWaits(hold);
    router.setParameter(index, value);
}

void TarnBromV::setParameterAutomated(vst::VstInt32 index, float value)
{
    setParameter(index, value);
    if (index >= 0 && index < param::kHostCount)
        callHost(vst::audioMasterAutomate, index, 0, nullptr, value);
}

void TarnBromV::setProgram(vst::VstInt32 program)
{
    if (program < 0 || program >= programCount)
        return;
    tarn::PresetRecord applied;
    {
        // The host's own call rewrites the record while a MIDI program change
        // may load into it on the audio thread: one writer at a time.
        std::optional<ProcessLockImpl::Hold> writer;
        holdRecordIfNotHeld(writer);
        curProgram = program;
        applyRecord(HostNotice::none);
        applied = programs[curProgram];
    }
    notifyStateRestored(applied);
}

void TarnBromV::applyRecord(HostNotice notice)
{
    std::optional<ProcessLockImpl::Hold> writer;
    holdRecordIfNotHeld(writer);
    // Thousands of engine commands: one hold for all of them where no render
    // can be kept waiting, else each takes the engine by itself.
    EngineHold hold;
    holdEngineIfNoRenderWaits(hold);
    engineControl.clearMotionPlayheads();
    for (int32_t id = 0; id < param::kHostCount; ++id)
    {
        if (notice == HostNotice::automation)
            setParameterAutomated(id, getParameter(id));
        else
            setParameter(id, getParameter(id));
    }
    router.setApplyingProgram(true);
    for (int32_t id = param::kFirstInternal; id <= param::kLastInternal; ++id)
        setParameter(id, getParameter(id));
    router.setApplyingProgram(false);
    commitLoadedSoundPages(); // under the same hold of the engine
}

void TarnBromV::notifyEditor(int32_t id, float value)
{
    if (editorObject != nullptr)
        editorObject->setParameter(id, value);
}

void TarnBromV::notifyPresetChanged()
{
    if (editorObject != nullptr)
        editorObject->presetChanged();
}

void TarnBromV::notifyStateRestored(const tarn::PresetRecord& sound)
{
    if (editorObject != nullptr)
        editorObject->presetRestored(!matchesStoredPreset(sound));
}

bool TarnBromV::matchesStoredPreset(const tarn::PresetRecord& sound)
{
    const LibraryAllocationScope scope;
    char bank[kKeySize];
    char subBank[kKeySize];
    char preset[kKeySize];
    CategoryPath::split(sound, bank, subBank, preset, kKeySize);
    // Read over a copy, as a load starts from what the record holds.
    auto stored = std::make_unique<tarn::PresetRecord>(sound);
    return navigator.getStore().readStoredPreset(bank, subBank, preset, *stored)
           && tarn::SoundEditRule::sameSound(descriptors, sound, *stored);
}

// ---- state chunk and programs ----------------------------------------------

vst::VstInt32 TarnBromV::getChunk(void** data, bool)
{
    if (data == nullptr)
        return 0;
    const int32_t mapId = getControlManager().getCurrentMapId();
    {
        // A walk of the map builder may be loading its presets into the
        // record: the host is given the sound the walk keeps.
        const std::lock_guard<std::mutex> walk(walkLock);
        ProcessLockImpl::Hold hold(processLock);
        tarn::PresetRecord& sound = walking ? walkKept : programs[0];
        if (mapId >= 0)
            sound.controlMapId = mapId;
        StateChunk::capture(sound, chunkCopy, mapId);
    }
    *data = &chunkCopy;
    return StateChunk::kChunkSize;
}

vst::VstInt32 TarnBromV::setChunk(void* data, vst::VstInt32 byteSize, bool)
{
    tarn::PresetRecord restored;
    tarn::initDefaultPreset(restored);
    if (tarn::ControlMap* map = getControlManager().getDefaultMap())
        restored.controlMapId = map->id;
    StateChunk::restore(restored, data, byteSize);
    {
        // The map builder's walk owns the record until it gives the sound
        // back: the host's state is applied then (and given back meanwhile),
        // and replaces what the host set before it.
        const std::lock_guard<std::mutex> walk(walkLock);
        if (walking)
        {
            walkKept = restored;
            restoredDuringWalk = true;
            for (auto& set : walkValueSet)
                set.store(false, std::memory_order_relaxed);
            return 0;
        }
    }
    restoreState(restored);
    return 0;
}

void TarnBromV::restoreState(const tarn::PresetRecord& restored)
{
    tarn::ControlManager& learn = getControlManager();
    {
        // The names and the position also under the library's exclusive
        // lock, under which the instance's listener moves them.
        const tarn::LibraryLock::WriteGuard names(tarn::PresetTree::libraryLock());
        ProcessLockImpl::Hold hold(processLock);
        engine.reset();
        tarn::PresetRecord& record = programs[0];
        freqEcoutValue = 0;
        record = restored;
        CategoryPath::split(record, loadedBankName, loadedSubBankName, loadedPresetName, kKeySize);
        copyNamesToKeys();
        curProgram = 0;
        applyRecord(HostNotice::none);
        learn.selectMapById(record.controlMapId);
    }
    notifyStateRestored(restored);
}

void TarnBromV::getProgramName(char* name)
{
    if (name != nullptr)
        tarn::copyProgramNameToHost(programs[0], name);
}

void TarnBromV::setProgramName(char* name)
{
    std::optional<ProcessLockImpl::Hold> writer;
    holdRecordIfNotHeld(writer);
    tarn::storeProgramNameFromHost(programs[0], name);
}

bool TarnBromV::getProgramNameIndexed(vst::VstInt32, vst::VstInt32 index, char* text)
{
    if (index < 0 || index >= programCount || text == nullptr)
        return false;
    tarn::copyProgramNameToHost(programs[index], text);
    return true;
}

bool TarnBromV::copyProgram(vst::VstInt32 destination)
{
    if (destination < 0 || destination >= programCount)
        return false;
    if (destination != curProgram)
    {
        std::optional<ProcessLockImpl::Hold> writer;
        holdRecordIfNotHeld(writer);
        std::memcpy(&programs[destination], &programs[curProgram], sizeof(tarn::PresetRecord));
    }
    return true;
}

// ---- preset library ------------------------------------------------------------

void TarnBromV::runBankAutoloader()
{
    const LibraryAllocationScope scope;
    std::lock_guard<std::mutex> guard(BankAutoLoader::processLock());
    runAutoload(getStoragePaths());
}

void TarnBromV::loadStartPresets()
{
    const LibraryAllocationScope scope;
    curProgram = 0;
    pendingProgramLoad = 0;
    // Another host may be changing the library meanwhile: each start load
    // follows its preset by name.
    constexpr auto follow = TextPresetStore::Stale::follow;
    const int first = navigator.loadAt(0, 0, 0, follow);
    freqEcoutValue += 1;

    // The start preset: the first sound of the edition's own sub-bank where
    // the library holds it, else entry 70 of the aggregate bank's second
    // sub-bank.
    int bank = countBanks() - 1;
    int subBank = kStartSubBank;
    int preset = kStartPreset;
    if (findEditionStartSubBank(bank, subBank))
        preset = 0;
    const int start = navigator.loadAt(bank, subBank, preset, follow);

    // Nothing to load (a fresh install): the default sound, on every channel.
    if (first != 0 && start != 0)
    {
        tarn::initDefaultPreset(programs[0]);
        programs[0].CANAL_MIDI = 0.0f;
        tarn::fixLegacyLfoWave(programs[0]);
        applyRecord(HostNotice::automation);
    }
}

bool TarnBromV::findEditionStartSubBank(int& bank, int& subBank) const
{
    const PluginIdentity::SubBankName start = PluginIdentity::startSubBank();
    if (start.bank == nullptr || start.subBank == nullptr)
        return false;
    // The aggregate bank, last in the list, is not searched.
    for (int b = 0; b + 1 < countBanks(); ++b)
    {
        if (std::strcmp(bankNameOf(b), start.bank) != 0)
            continue;
        for (int sub = 0; sub < countSubBanks(b); ++sub)
        {
            if (std::strcmp(subBankNameOf(b, sub), start.subBank) == 0 && countPresets(b, sub) > 0)
            {
                bank = b;
                subBank = sub;
                return true;
            }
        }
    }
    return false;
}

void TarnBromV::applyLoadedRecord()
{
    listsMovedWithoutLoad = false;
    applyRecord(HostNotice::automation);
    updateDisplay();
}

int32_t TarnBromV::PositionLibrary::bankCount() { return std::max(0, owner.countBanks()); }
int32_t TarnBromV::PositionLibrary::subBankCount(int32_t bank) { return std::max(0, owner.countSubBanks(bank)); }
int32_t TarnBromV::PositionLibrary::presetCount(int32_t bank, int32_t subBank)
{
    return std::max(0, owner.countPresets(bank, subBank));
}

bool TarnBromV::PositionLibrary::loadPreset(int32_t bank, int32_t subBank, int32_t preset)
{
    return owner.navigator.loadAt(bank, subBank, preset) != TextPresetStore::kLibraryChanged;
}

const char* TarnBromV::getParameterValueText(int32_t index)
{
    return valueText.getParameterValueText(index, programs[0]);
}

void TarnBromV::reapplyTempoSyncedParameters()
{
    for (int32_t id : kTempoSyncedParams)
        router.reapply(id);
}

bool TarnBromV::startMotionRecord()
{
    for (int32_t track = 0; track < tarn::PresetRecord::kMotionCurveCount; ++track)
    {
        if (!tarn::curveHasPoints(programs[0], track))
        {
            setParameter(param::curve(track, param::COURBE_RECORD_STATE), kArmRecord);
            return true;
        }
    }
    return false;
}

// ---- preset positions -------------------------------------------------------

void TarnBromV::applyPosition(int32_t id)
{
    const tarn::PresetPosition before = getPosition();
    tarn::PresetPosition moved = before;
    moved.apply(id, programs[0], positionLists);
    setPosition(moved);
    if (pendingProgramLoad == 0)
        return;
    pendingProgramLoad = 0;
    if (positionLists == nullptr || positionLists->loadPreset(moved.bank, moved.subBank, moved.preset))
        return;
    // The list is older than the library on disk (another process changed
    // it): the sound and the position stay, and the program change waits
    // for the lists to be read again.
    programRefused = true;
    setPosition(before);
    for (int32_t position : {param::BANK_SELECT, param::SUB_BANK_SELECT, param::PRESET_SELECT})
        descriptors.setValue(position, before.fraction(position), programs[0]);
}

bool TarnBromV::listsAreCurrent() const
{
    const tarn::PresetTree* tree = getTree();
    return tree == nullptr || tree->listsCurrent();
}

void TarnBromV::waitForLists()
{
    // Counted before the request: a reading that begins after it moves the count.
    const tarn::PresetTree* tree = getTree();
    tellingsWhenDeferred = tree != nullptr ? tree->tellings() : 0;
    midiWaitsForLists = true;
    tarn::LibraryWatch::requestRead();
}

void TarnBromV::programChange(int32_t program)
{
    // The audio thread never waits for the library: a busy library defers the
    // change to the next processing call.
    tarn::LibraryLock::TryReadGuard library(tarn::PresetTree::libraryLock());
    deferredProgram = program;
    if (!library.owns())
        return;
    // Lists older than the library on disk may name another preset at this
    // number, or end before it (the library's last preset is not the one
    // asked for): the change waits until they were read again.
    if (!listsAreCurrent())
    {
        waitForLists();
        return;
    }
    // Taken only by a change that goes through: one kept for later keeps it.
    const bool listsMoved = listsMovedWithoutLoad.load();
    float target = 0.0f;
    if (!getPosition().programTarget(program, positionLists, target))
    {
        // The position already names that preset, but a bank or sub-bank
        // select put it there without loading: the sound is still the one
        // of the list before, so the change loads it (a host's patch change
        // sends the selects and the program together).
        const tarn::PresetPosition& at = getPosition();
        if (!listsMoved || program < 0 || positionLists == nullptr
            || positionLists->presetCount(at.bank, at.subBank) <= 0)
        {
            deferredProgram = -1;
            return;
        }
        target = at.fraction(param::PRESET_SELECT);
    }
    programRefused = false;
    pendingProgramLoad = 1;
    setParameter(param::PRESET_SELECT, target);
    pendingProgramLoad = 0; // consumed by the position change, also when it loaded nothing
    if (programRefused)
    {
        waitForLists();
        return;
    }
    listsMovedWithoutLoad = false;
    deferredProgram = -1;
    notifyPresetChanged();
}

void TarnBromV::buildCategoryPath()
{
    CategoryPath::build(programs[0], loadedBankName, loadedSubBankName, loadedPresetName);
}

void TarnBromV::splitCategoryPath()
{
    CategoryPath::split(programs[0], loadedBankName, loadedSubBankName, loadedPresetName, kKeySize);
}

void TarnBromV::retryDeferredMidi()
{
    if (midiWaitsForLists)
    {
        // Not before the lists were read again (no look at the files at
        // every call meanwhile).
        const tarn::PresetTree* tree = getTree();
        if (tree != nullptr && tree->tellings() == tellingsWhenDeferred)
            return;
        midiWaitsForLists = false;
    }
    for (int32_t k = 0; k < 2; ++k)
    {
        const int32_t value = deferredListSelect[k];
        if (value < 0)
            continue;
        deferredListSelect[k] = -1;
        handleMidiController(k == 0 ? MidiIntake::kBankSelect : kSubBankController, value);
    }
    if (deferredProgram >= 0)
        programChange(deferredProgram);
}

// ---- notes and MIDI ---------------------------------------------------------

vst::VstInt32 TarnBromV::processEvents(vst::VstEvents* events)
{
    // Inside the processing bracket, so a writer that raises the process lock
    // also waits for the event intake; while it is raised, only notes and the
    // clock are taken and everything else waits for the lock to come down.
    const ProcessLockImpl::Call call(processLock);
    const bool holdControls = processLock.isRaised();
    if (!holdControls)
        takeHeldMidi();
    return midiIntake.processEvents(events, holdControls);
}

void TarnBromV::takeHeldMidi()
{
    midiIntake.takeHeldEvents();
    if (tempoReapplyDue)
    {
        tempoReapplyDue = false;
        reapplyTempoSyncedParameters();
    }
}

void TarnBromV::playNote(int32_t note, int32_t velocity, int32_t)
{
    EngineCommand noteCommand;
    noteCommand.note = note;
    noteCommand.velocity = velocity;
    if (velocity != 0)
    {
        noteCommand.flag = NOTE_EVENT_ON;
        engineControl.send(noteCommand, CMD_NOTE);
        if (editorObject != nullptr)
            editorObject->keyPressed(note);
        return;
    }
    noteCommand.flag = NOTE_EVENT_OFF;
    engineControl.send(noteCommand, CMD_NOTE);
    for (int32_t id : kCurveNotifyParams)
        setParameter(id, 1.0f);
    if (editorObject != nullptr)
        editorObject->keyReleased(note);
}

void TarnBromV::sendPressure(int32_t note, float pressure)
{
    EngineCommand pressureCommand;
    pressureCommand.note = note;
    pressureCommand.pressure = pressure;
    engineControl.send(pressureCommand, CMD_AFTERTOUCH);
}

void TarnBromV::handleMidiController(int32_t number, int32_t value)
{
    if (number == MidiIntake::kBankSelect || number == kSubBankController)
    {
        const int32_t id = number == MidiIntake::kBankSelect ? param::BANK_SELECT : param::SUB_BANK_SELECT;
        tarn::LibraryLock::TryReadGuard library(tarn::PresetTree::libraryLock());
        // A select that waited for a busy library, or for its lists to be
        // read again, is older than this one.
        deferredListSelect[id - param::BANK_SELECT] = value;
        if (!library.owns())
            return;
        if (!listsAreCurrent())
        {
            waitForLists();
            return;
        }
        deferredListSelect[id - param::BANK_SELECT] = -1;
        float target = 0.0f;
        if (!getPosition().listTarget(id, value, positionLists, target))
            return;
        setParameter(id, target);
        listsMovedWithoutLoad = true;
        notifyPresetChanged();
        return;
    }
    if (number == kSustainController)
    {
        EngineCommand sustain;
        sustain.flag = value >= 64 ? 1 : 0;
        engineControl.send(sustain, CMD_SUSTAIN);
        return;
    }
    const float x = static_cast<float>(value) / kControllerRange;
    const int32_t type = number < kNrpnBase ? 1 : 2;
    try
    {
        if (isMidiLearnActive())
            learnFromController(type, number, x);
        dispatchToControlMaps(type, number, x);
    }
    catch (...)
    {
        // A failing learned assignment drops this controller only.
    }
}

void TarnBromV::nrpnReceived(int32_t number, int32_t value)
{
    if (number < 0 || number > kLastNrpn)
        return;
    handleMidiController(number + kNrpnBase, value);
}

void TarnBromV::pitchBendRangeReceived(int32_t semitones)
{
    const int32_t range = std::max(0, std::min(semitones, kBendRangeSemitones));
    setParameter(param::PITCH_BEND_COARSE, static_cast<float>(range) / static_cast<float>(kBendRangeSemitones));
    setParameter(param::PITCH_BEND_ACTIF, range > 0 ? 1.0f : 0.0f);
}

void TarnBromV::applyControlValue(int32_t parameter, float value) { setParameter(parameter, value); }

void TarnBromV::clockTick(int32_t deltaFrames)
{
    const double bpm = midiClock.tick(deltaFrames, static_cast<double>(samplePeriod));
    clockBlockCount = 0;
    if (bpm == tempo)
        return;
    tempo = bpm;
    if (processLock.isRaised())
        tempoReapplyDue = true;
    else
        reapplyTempoSyncedParameters();
}

// ---- block processing -----------------------------------------------------

void TarnBromV::writeSilence(float** outputs, int32_t channels, vst::VstInt32 frames)
{
    if (outputs == nullptr || frames <= 0)
        return;
    for (int32_t c = 0; c < channels; ++c)
    {
        if (outputs[c] != nullptr)
            std::memset(outputs[c], 0, sizeof(float) * static_cast<size_t>(frames));
    }
}

void TarnBromV::followHostTempo()
{
    const vst::VstTimeInfo* time = getTimeInfo(vst::kVstTempoValid);
    if (time == nullptr || (time->flags & vst::kVstTempoValid) == 0)
        return;
    if (!std::isfinite(time->tempo) || time->tempo == tempo)
        return;
    tempo = time->tempo == 0.0 ? kSmallestTempo : time->tempo;
    reapplyTempoSyncedParameters();
}

void TarnBromV::processReplacing(float** inputs, float** outputs, vst::VstInt32 frames)
{
    processBlock<false>(inputs, outputs, frames);
}

void TarnBromV::process(float** inputs, float** outputs, vst::VstInt32 frames)
{
    processBlock<true>(inputs, outputs, frames);
}

template <bool accumulate>
void TarnBromV::processBlock(float** inputs, float** outputs, vst::VstInt32 frames)
{
    const int32_t channels = outputPinCount;
    const ProcessLockImpl::Call call(processLock);
    // A call cut short by a rate change leaves inProcess set; the next call
    // that renders resets the engine.
    const bool resetDue = inProcess.exchange(1) != 0;

    // Silence (or, accumulating, nothing added) while the rate changes.
    if (sampleRateChanging.load() != 0)
    {
        if (!accumulate)
            writeSilence(outputs, channels, frames);
        return;
    }

    const bool canRender = outputs != nullptr && outputs[0] != nullptr && outputs[1] != nullptr;
    bool rendered = false;
    if (engineReady.load() != 0)
    {
        // The record is being replaced: nothing here touches the engine or the
        // record (the writer may hold the engine for a whole program), and the
        // queued notes wait for the next call.
        if (processLock.isRaised())
        {
            if (!accumulate)
                writeSilence(outputs, channels, frames);
            midiClock.advance(frames);
            noteQueue.carryOver();
            inProcess = resetDue ? 1 : 0;
            return;
        }
        if (resetDue)
            engine.reset();

        takeHeldMidi();
        followHostTempo();
        retryDeferredMidi();

        if (frames > 0 && canRender)
        {
            renderCall<accumulate>(inputs, outputs, frames);
            rendered = true;
        }
        else if (!accumulate)
        {
            writeSilence(outputs, channels, frames);
        }
    }
    else if (!accumulate)
    {
        writeSilence(outputs, channels, frames);
    }

    midiClock.advance(frames);
    if (rendered)
        noteQueue.count = 0;
    else
        noteQueue.carryOver();
    inProcess = 0;
}

template <bool accumulate>
void TarnBromV::renderCall(float** inputs, float** outputs, vst::VstInt32 frames)
{
    noteQueue.readIndex = 0;
    noteQueue.clampOffsets(frames);
    const bool hasInput = inputs != nullptr && inputs[0] != nullptr;
    int32_t pushed = 0;
    int32_t delivered = 0;
    for (;;)
    {
        // A note takes effect with the first engine block that starts at or
        // after its sample, so every note up to the start of the next block to
        // be rendered goes to the engine now: the output is then the same
        // however the host cuts its timeline into calls.
        const int32_t nextBlockStart = delivered + engine.getPendingOutput();
        while (noteQueue.readIndex < noteQueue.count && noteQueue.delta[noteQueue.readIndex] <= nextBlockStart)
        {
            const int32_t i = noteQueue.readIndex;
            playNote(noteQueue.note[i], noteQueue.velocity[i], noteQueue.channel[i]);
            ++noteQueue.readIndex;
        }
        // Glides move once per 44 rendered samples, whatever the host's block
        // size; a step due at the block's end waits for the next call's MIDI.
        if (glideCredit <= 0 && delivered < frames)
        {
            stepControllerGlides();
            glideCredit += kGlideStepSamples;
        }

        // Feed the input one block ahead of what is rendered, so the
        // engine's input FIFO never holds more than a few blocks whatever
        // the host's block size.
        if (hasInput)
        {
            const int32_t target = std::min(frames, delivered + kInputPiece);
            if (target > pushed)
            {
                engine.pushAudioInput(
                    inputs[0] + pushed, inputs[1] != nullptr ? inputs[1] + pushed : nullptr, target - pushed);
                pushed = target;
            }
        }

        int32_t count = frames - delivered;
        int32_t more = 0;
        if (accumulate)
            engine.renderAccumulating(outputs[0] + delivered, outputs[1] + delivered, count, more);
        else
            engine.renderReplacing(outputs[0] + delivered, outputs[1] + delivered, count, more);
        ++clockBlockCount;
        if (count <= 0)
            break;
        glideCredit -= count;
        delivered += count;
    }
}

template void TarnBromV::processBlock<false>(float**, float**, vst::VstInt32);
template void TarnBromV::processBlock<true>(float**, float**, vst::VstInt32);

void TarnBromV::setSampleRate(float rate)
{
    // A rate the engine is not made for (or not a number) is refused; the
    // engine plays on at the rate it has.
    if (!(rate >= kLowestSampleRate && rate <= kHighestSampleRate))
        return;
    AudioEffectX::setSampleRate(rate);
    sampleRateChanging = 1;
    processLock.waitForProcessingToEnd();
    sampleRate = rate;
    command.sampleRate = sampleRate;
    samplePeriod = 1.0f / sampleRate;
    engine.handleEngineMessage(command, CMD_SAMPLE_RATE);
    sampleRateChanging = 0;
}
