#pragma once

#include "presets/midilearn/ControlGlideTable.h"
#include "presets/midilearn/ControlMap.h"
#include "presets/midilearn/ControlMapRepository.h"
#include "presets/nrpn/MidiNRPNHandler.h"
#include "presets/nrpn/PendingControllerValues.h"

#include <juce_core/juce_core.h>

#include <atomic>

namespace tarn {

class ControlMapHandler;
class MidiNRPNListener;

// One plug-in instance's MIDI-learn engine: its RPN/NRPN parser (the base),
// a reference on the process-wide control-map repository, the configuration
// this instance uses (its current map), the glides of the parameters that map
// drives, and the learn state.
//
// Threads:
// - audio thread: handleController (the parser), learnFromController,
//   dispatchController, glideParameters. They never wait or allocate: they
//   only try the process-wide control lock (and the map lock). When it is
//   busy a learn request or a glide step is skipped, and a controller's
//   value is kept (the latest per controller) for the next glide step.
// - UI thread: everything else; it waits for the control lock. Operations
//   that throw release every lock on the way out.
// Lock order: control lock, then the repository's lock, then the map lock.
//
// Every change of a configuration made here (a learn carried out, an assign
// or a clear, a range, a configuration made, copied or removed) is written to
// the control folder at once, after the control lock is released, so no
// audio thread waits for a file. A change to the repository's unnamed empty
// map first moves its assignments into a new configuration ("New Config",
// or the first free "New Config <n>"), which becomes current: a learnt
// assignment always lands in a configuration that is kept. What a write
// leaves unwritten (another process kept the control folder, a full disk)
// is kept and written by the next change, the next idle a moment later, or
// the end of the last instance, whichever finds the folder free first (what
// the end cannot write waits in a file of its own for the next start); no
// write keeps the UI thread for more than a moment. The user is told why,
// once for each configuration that waits, and again when a later write
// fails for another reason, and at once when something is lost.
class ControlManager : public MidiNRPNHandler
{
public:
    // The recursive lock, one for the whole process, that guards the learn
    // state, current map and glides of every ControlManager.
    static juce::CriticalSection& getControlLock() noexcept;

    // UI thread: moves every manager whose current map is `map` to the
    // repository's empty map. The repository calls it before it frees a map.
    static void forgetMap(const ControlMap* map);
    // UI thread: the assignments of `map` changed outside this class (merged
    // with its file): every manager using it follows them.
    static void mapChanged(const ControlMap* map);

    // `listener` receives the parser's NRPN and pitch-bend-range reports.
    explicit ControlManager(MidiNRPNListener* listener);
    virtual ~ControlManager();

    ControlManager(const ControlManager&) = delete;
    ControlManager& operator=(const ControlManager&) = delete;

    // --- audio thread --------------------------------------------------
    // While learn mode is on and a parameter is selected: queues a learn
    // request for a controller that is new to the parameter.
    void learnFromController(int type, int number, float value) noexcept;
    // Sets the glide targets of every parameter the controller drives (at
    // the next glide step when a lock is busy).
    void dispatchController(int type, int number, float value) noexcept;
    // Values kept from busy moments first, then one glide step, sent to the
    // handler. Call once per render step.
    void glideParameters(ControlMapHandler* handler);

    // --- learn mode (any thread; written by the UI) ------------------
    bool isLearning() const noexcept { return learning.load(std::memory_order_acquire); }
    void setLearning(bool on) noexcept { learning.store(on, std::memory_order_release); }

    // --- UI thread ------------------------------------------------------
    void selectLearnParameter(int parameter);
    int getLearnParameter() const;
    void assignController(int type, int number, int parameter);
    void unassignController(int parameter);
    int getControllerType(int parameter) const;
    int getControllerNumber(int parameter) const;
    float getLearnMin(int type, int number, int parameter) const;
    float getLearnMax(int type, int number, int parameter) const;
    void setLearnMin(float x);
    void setLearnMax(float x);
    // Carries out the learn requests queued by the audio thread, or, without
    // one, tries again to write what a write left unwritten (a few times a
    // second at most, never waiting); call at every editor idle.
    void processLearnQueue();

    // Reads the control folder into the repository (once per its life).
    void loadControlFolder(const juce::File& controlFolder);
    // The process's last instance ends (UI thread, while prompts can still
    // be shown): what is left unwritten is written, waiting up to a second
    // for another process that keeps the folder, or kept in a file of its
    // own for the next start; the user is told at once of what even that
    // could not keep.
    void writeAtTheEnd();
    void selectMapByName(const juce::String& name);
    // An id that no configuration has selects the empty map.
    void selectMapById(int id);
    ControlMap* getCurrentMap() const noexcept { return currentMap.load(std::memory_order_acquire); }
    // The repository's current configuration (null when it holds none).
    ControlMap* getDefaultMap();
    int getMapCount();
    juce::StringArray getMapNames();
    ControlMap* findMap(const juce::String& name);
    bool hasMap(const juce::String& name);
    bool isCurrentMap(const ControlMap* map) const;
    // The id to store in the state chunk: the current map's id, or -1.
    int getCurrentMapId() const;

    // The name a configuration made for assignments learnt without one gets.
    static constexpr const char* kFirstConfigurationName = "New Config";

    // Configuration management. createMap and saveCurrentMapAs throw
    // ControlMapAlreadyExists and std::invalid_argument (unsafe name);
    // deleteCurrentMap throws ControlMapNotFound. createMap with a name in
    // use selects that configuration and empties it: ask the user first.
    void createMap(const juce::String& name);
    void saveCurrentMapAs(const juce::String& name);
    void deleteCurrentMap();

    // For inspection by the owner (hold the control lock or be its thread).
    const ControlGlideTable& getGlides() const noexcept { return glides; }

private:
    void selectMap(ControlMap* map);
    // With the control lock held: when the current map is the repository's
    // unnamed empty map and holds assignments, they move into a new
    // configuration, which becomes current.
    void adoptUnnamedAssignments();
    // Without the control lock: notes the configuration `name` changed
    // (none when empty) and writes every change not written yet.
    void writeChanges(const juce::String& name);
    // At an idle: writes what is left unwritten when the last try was a
    // moment ago.
    void writeUnwrittenNowAndThen();
    // Writes every change not written yet, waiting up to `waitMilliseconds`
    // for the folder; tells the user what is left and why.
    void write(int waitMilliseconds);
    float getLearnEnd(ControlMap::RangeEnd end, int type, int number, int parameter) const;
    // With the control lock held: hands the kept values to the current map.
    void applyPendingValues() noexcept;
    void setLearnEnd(ControlMap::RangeEnd end, float x);

    int learnParameter = -1;
    int learnControllerNumber = -1;
    int learnControllerType = 0;
    // The range the next learnt assignment gets.
    ControlMapEntry pendingRange;
    std::atomic<ControlMap*> currentMap{nullptr};
    std::atomic<bool> learning{false};
    // Raised by the audio thread after it queues a learn request, so that
    // idles without one take no lock.
    std::atomic<bool> requestsQueued{false};
    ControlGlideTable glides;
    PendingControllerValues pendingValues; // audio thread only
    ControlMapRepositoryReference repository;
    // How often an idle tries again to write what is left unwritten.
    static constexpr juce::uint32 kRetryMilliseconds = 250;
    // When this manager last tried to write (UI thread).
    juce::uint32 lastWriteAttempt = 0;
    // Why the writes since the last complete one failed, and what the user
    // was told of for that reason (UI thread).
    ControlMapRepository::Written toldCause = ControlMapRepository::Written::all;
    juce::StringArray toldConfigurations;
    bool toldList = false;
};

} // namespace tarn
