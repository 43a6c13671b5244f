/*
 * Routes MIDI controller values to the selected control map and its glide table, and turns edits
 * of assignments, ranges and maps into repository writes. The controller and glide entry points
 * only tryEnter the process-wide recursive control lock and skip or defer their work when it is
 * busy; the other methods take it fully. Edits change the map under the lock and release it before
 * writeChanges marks the map changed and saves, telling the user once per cause when something
 * stays unwritten. A static list of live managers lets forgetMap and mapChanged redirect or reset
 * every manager showing a given map.
 */
#include "presets/midilearn/ControlManager.h"

#include "presets/midilearn/ControlFolderLock.h"
#include "presets/midilearn/ControlMap.h"
#include "presets/midilearn/ControlMapAlreadyExists.h"
#include "presets/midilearn/ControlMapHandler.h"
#include "presets/prompts/PromptService.h"

#include <cmath>
#include <cstring>
#include <string>

namespace tarn {

namespace {

// The process-wide control lock (recursive), created when the library loads.
juce::CriticalSection controlLock;

// Every live manager, so none keeps a map that the repository frees.
// Guarded by the control lock.
juce::Array<ControlManager*> liveManagers;

// Releases a lock taken with tryEnter.
struct TryLock
{
    // tryEnter never blocks: a lock held by another thread leaves held false and the caller skips
    // its work.
    explicit TryLock(juce::CriticalSection& l) noexcept : lock(l), held(l.tryEnter()) {}
    ~TryLock()
    {
        if (held)
            lock.exit();
    }
    TryLock(const TryLock&) = delete;
    TryLock& operator=(const TryLock&) = delete;

    juce::CriticalSection& lock;
    const bool held;
};

// Most candidates tried for the name of a configuration made for learnt
// assignments; past them the assignments stay unnamed.
constexpr int kMaxNameCandidates = 1000;

// Example: 1 gives the first configuration name itself, 3 gives that name followed by " 3".
juce::String candidateName(int n)
{
    const juce::String first(ControlManager::kFirstConfigurationName);
    return n == 1 ? first : first + " " + juce::String(n);
}

void tellNotSaved(const std::string& what)
{
    PromptService::get().showMessage("Error", what, "OK", PromptService::Icon::info);
}

// What the user is told about the configurations `names` (none: the list of
// configurations) that a write left unwritten, and why.
std::string unwrittenMessage(const ControlMapRepository::WriteOutcome& outcome, const juce::StringArray& names)
{
    // Whatever kept the folder from this write: what waits is written later.
    std::string waiting;
    // busy and lockFailed leave work a later write retries; any other outcome means the folder
    // could not be written, and the text says so instead.
    if (outcome.written == ControlMapRepository::Written::busy)
        waiting = "another program kept the control folder busy";
    else if (outcome.written == ControlMapRepository::Written::lockFailed)
        waiting = std::string("the control folder could not be locked (") + std::strerror(outcome.error) + ")";
    const bool willWait = !waiting.empty();
    const char* const later =
        outcome.written == ControlMapRepository::Written::busy ? "when it is free" : "when it can be";
    // write passes an empty array only when the list alone is newly untold, so this branch speaks
    // of the list.
    if (names.isEmpty())
        return willWait ? "The list of MIDI configurations was not saved yet: " + waiting + "; it will be saved "
                              + later + "."
                        : "The list of MIDI configurations was not saved: the control folder could not be written (it "
                          "may be read-only or the disk full).";
    const bool one = names.size() == 1;
    std::string what = one ? "The MIDI configuration " : "The MIDI configurations ";
    // Example: names a and b give The MIDI configurations "a", "b" were not saved.
    for (int i = 0; i < names.size(); ++i)
        what += (i > 0 ? ", \"" : "\"") + names[i].toStdString() + "\"";
    what += one ? " was not saved" : " were not saved";
    if (willWait)
        return what + " yet: " + waiting + "; " + (one ? "it" : "they") + " will be saved " + later + ".";
    return what + ": " + (one ? "its file" : "their files")
           + " could not be written (the control folder may be read-only or the disk full).";
}

// What the user is told at the end about what could be neither written nor
// kept for the next start.
std::string lostMessage(const ControlMapRepository::WriteOutcome& left)
{
    std::string why;
    if (left.written == ControlMapRepository::Written::busy)
        why = "another program kept the control folder busy";
    else if (left.written == ControlMapRepository::Written::lockFailed)
        why = std::string("the control folder could not be locked (") + std::strerror(left.error) + ")";
    else
        why = "the control folder could not be written";
    // Every cause ends with this clause, since at the end nothing was kept beside the folder
    // either.
    why += ", and nothing could be kept beside it (the folder may be read-only or the disk full).";
    if (left.configurations.isEmpty())
        return "The changes to the list of MIDI configurations are lost: " + why;
    const bool one = left.configurations.size() == 1;
    std::string what = one ? "The MIDI configuration " : "The MIDI configurations ";
    for (int i = 0; i < left.configurations.size(); ++i)
        what += (i > 0 ? ", \"" : "\"") + left.configurations[i].toStdString() + "\"";
    return what + (one ? " was not saved and is lost: " : " were not saved and are lost: ") + why;
}

} // namespace

juce::CriticalSection& ControlManager::getControlLock() noexcept { return controlLock; }

// Each manager showing map switches to the repository's empty map; selectMap takes the control
// lock again, which the recursive lock allows.
void ControlManager::forgetMap(const ControlMap* map)
{
    const juce::ScopedLock sl(controlLock);

    for (auto* manager : liveManagers)
        if (manager->currentMap.load(std::memory_order_relaxed) == map)
            manager->selectMap(manager->repository->getEmptyMap());
}

// Rebuilds the glide entries of each manager showing map so they match its new assignments;
// running glides restart idle.
void ControlManager::mapChanged(const ControlMap* map)
{
    const juce::ScopedLock sl(controlLock);

    for (auto* manager : liveManagers)
        if (manager->currentMap.load(std::memory_order_relaxed) == map)
            manager->glides.resetToMap(map);
}

ControlManager::ControlManager(MidiNRPNListener* listener)
    : MidiNRPNHandler(listener), repository(RefCountedSingleton<ControlMapRepository>::getInstance())
{
    const juce::ScopedLock sl(controlLock);
    // Registered under the lock so forgetMap and mapChanged can reach this manager.
    liveManagers.add(this);
}

ControlManager::~ControlManager()
{
    {
        // Unregistered and cleared under the lock before the repository reference is dropped, so
        // the static functions no longer reach this manager and the controller entry points see a
        // null map.
        const juce::ScopedLock sl(controlLock);
        liveManagers.removeFirstMatchingValue(this);
        currentMap.store(nullptr, std::memory_order_release);
    }

    // The last reference writes what was changed and is not written yet.
    repository.reset();
}

void ControlManager::learnFromController(int type, int number, float value) noexcept
{
    // The unlocked check is a cheap early exit; the map is loaded again under the lock because
    // selectMap may have replaced it meanwhile.
    if (currentMap.load(std::memory_order_acquire) == nullptr)
        return;

    const TryLock control(controlLock);
    if (!control.held)
        return;

    auto* map = currentMap.load(std::memory_order_acquire);
    // A number equal to learnControllerNumber means this controller was already taken for the
    // parameter being learnt, so a moving controller queues one request, not one per message.
    if (map == nullptr || !isLearning() || learnParameter < 0 || number == learnControllerNumber)
        return;

    bool alreadyAssigned = false;
    {
        // The map lock is also only tried: when busy this message is dropped and the controller's
        // next message tries again.
        const TryLock indexes(ControlMap::getMapLock());
        if (!indexes.held)
            return;
        alreadyAssigned = map->isAssignedTo(type, number, learnParameter);
    }

    if (alreadyAssigned)
        return;

    // Only queued here; processLearnQueue applies it under the full lock and writes the result,
    // and requestsQueued tells it there is work.
    map->pushAssignmentRequest(type, number, learnParameter, value);
    requestsQueued.store(true, std::memory_order_release);
    learnControllerNumber = number;
    learnControllerType = type;
}

void ControlManager::dispatchController(int type, int number, float value) noexcept
{
    if (currentMap.load(std::memory_order_acquire) == nullptr)
        return;

    // Kept first, so a busy lock delays the value instead of losing it.
    pendingValues.keep(type, number, value);

    // When the lock is busy the value stays kept and is applied later by glideParameters or the
    // next dispatch.
    const TryLock control(controlLock);
    if (control.held)
        applyPendingValues();
}

void ControlManager::applyPendingValues() noexcept
{
    auto* map = currentMap.load(std::memory_order_acquire);
    if (map == nullptr)
        return;

    pendingValues.drain([this, map](const PendingControllerValues::Value& v) {
        return map->applyControllerValue(&glides, v.type, v.number, v.value);
    });
}

void ControlManager::glideParameters(ControlMapHandler* handler)
{
    if (currentMap.load(std::memory_order_acquire) == nullptr)
        return;

    const TryLock control(controlLock);
    if (!control.held)
        return;

    // Values kept while the lock was busy are applied first, so their glides start in this same
    // step.
    if (!pendingValues.empty())
        applyPendingValues();
    if (currentMap.load(std::memory_order_acquire) != nullptr)
        glides.stepAll(handler);
}

void ControlManager::selectLearnParameter(int parameter)
{
    const juce::ScopedLock sl(controlLock);
    auto* map = getCurrentMap();
    if (map == nullptr)
        return;

    learnParameter = parameter;
    // Learning starts from the parameter's current controller, so learnFromController ignores the
    // controller it already has.
    learnControllerNumber = map->getControllerNumber(parameter);
    learnControllerType = map->getControllerType(parameter);
}

int ControlManager::getLearnParameter() const
{
    const juce::ScopedLock sl(controlLock);
    return learnParameter;
}

void ControlManager::assignController(int type, int number, int parameter)
{
    juce::String written;
    {
        const juce::ScopedLock sl(controlLock);
        auto* map = getCurrentMap();
        if (map == nullptr)
            return;

        const bool assigned = map->assign(type, number, parameter);
        learnControllerNumber = number;
        learnControllerType = type;

        // A parameter the map refused gets no glide of its own.
        if (!assigned || !map->isAssignedTo(type, number, parameter))
            return;
        glides.addParameter(parameter);
        // Assignments made on the repository's empty map move into a new named map that becomes
        // current, so the name is read from getCurrentMap again.
        adoptUnnamedAssignments();
        written = getCurrentMap()->getName();
    }
    // Written after the lock is released, so saving never holds the lock the controller and glide
    // entry points only try.
    writeChanges(written);
}

void ControlManager::unassignController(int parameter)
{
    juce::String written;
    {
        const juce::ScopedLock sl(controlLock);
        auto* map = getCurrentMap();
        if (map == nullptr)
            return;

        // Read before unassign, so unassigning a parameter without a controller writes nothing;
        // its glide and learn state are still cleared.
        const bool wasAssigned =
            map->getControllerType(parameter) != ControlMap::kTypeNone || map->getControllerNumber(parameter) >= 0;
        map->unassign(parameter);
        learnControllerNumber = -1;
        learnControllerType = 0;
        glides.removeParameter(parameter);
        if (!wasAssigned)
            return;
        written = map->getName();
    }
    writeChanges(written);
}

int ControlManager::getControllerType(int parameter) const
{
    const juce::ScopedLock sl(controlLock);
    const auto* map = getCurrentMap();
    return map != nullptr ? map->getControllerType(parameter) : ControlMap::kTypeNone;
}

int ControlManager::getControllerNumber(int parameter) const
{
    const juce::ScopedLock sl(controlLock);
    const auto* map = getCurrentMap();
    return map != nullptr ? map->getControllerNumber(parameter) : -1;
}

float ControlManager::getLearnMin(int type, int number, int parameter) const
{
    return getLearnEnd(&ControlMapEntry::rangeLow, type, number, parameter);
}

float ControlManager::getLearnMax(int type, int number, int parameter) const
{
    return getLearnEnd(&ControlMapEntry::rangeHigh, type, number, parameter);
}

void ControlManager::setLearnMin(float x) { setLearnEnd(&ControlMapEntry::rangeLow, x); }

void ControlManager::setLearnMax(float x) { setLearnEnd(&ControlMapEntry::rangeHigh, x); }

float ControlManager::getLearnEnd(ControlMap::RangeEnd end, int type, int number, int parameter) const
{
    const juce::ScopedLock sl(controlLock);
    const auto* map = getCurrentMap();
    // end selects rangeLow or rangeHigh; without a complete controller and parameter the value
    // kept in pendingRange is reported.
    if (map != nullptr && type != ControlMap::kTypeNone && number >= 0 && parameter >= 0)
        return map->getRangeEnd(end, type, number, parameter);
    return pendingRange.*end;
}

void ControlManager::setLearnEnd(ControlMap::RangeEnd end, float x)
{
    if (!std::isfinite(x))
        return;

    juce::String written;
    {
        const juce::ScopedLock sl(controlLock);
        auto* map = getCurrentMap();
        if (map == nullptr)
            return;

        if (learnControllerType == ControlMap::kTypeNone || learnControllerNumber < 0)
        {
            // Nothing being learnt yet: the end is only kept in pendingRange and nothing is
            // written.
            pendingRange.*end = x;
            return;
        }
        const float before = map->getRangeEnd(end, learnControllerType, learnControllerNumber, learnParameter);
        map->setRangeEnd(end, learnControllerType, learnControllerNumber, learnParameter, x);
        // Comparing after setRangeEnd catches values the map refused or left as they were, so a
        // slider resting on one value does not write each time.
        if (map->getRangeEnd(end, learnControllerType, learnControllerNumber, learnParameter) == before)
            return;
        written = map->getName();
    }
    writeChanges(written);
}

void ControlManager::processLearnQueue()
{
    // exchange reads and clears the flag in one step, so a request queued afterwards sets it again
    // for the next call; without requests this call only retries unwritten changes.
    if (!requestsQueued.exchange(false, std::memory_order_acq_rel))
    {
        writeUnwrittenNowAndThen();
        return;
    }

    juce::String written;
    {
        const juce::ScopedLock sl(controlLock);
        auto* map = getCurrentMap();
        // Zero requests applied means nothing changed, so nothing is written.
        if (map == nullptr || map->processAssignmentRequests(&glides) == 0)
            return;
        adoptUnnamedAssignments();
        written = getCurrentMap()->getName();
    }
    writeChanges(written);
}

void ControlManager::adoptUnnamedAssignments()
{
    ControlMap* unnamed = repository->getEmptyMap();
    // Acts only while the current map is the repository's empty map and holds assignments; the
    // first free candidate name receives a copy, the empty map is emptied and the copy becomes
    // current.
    if (getCurrentMap() != unnamed || unnamed->getAssignmentCount() == 0)
        return;

    for (int n = 1; n <= kMaxNameCandidates; ++n)
    {
        const juce::String name = candidateName(n);
        if (repository->contains(name))
            continue;

        // The copy takes the queued requests along too.
        ControlMap adopted(*unnamed);
        // A fresh id, so isCurrentMap, which compares ids, does not take the copy for the empty
        // map.
        adopted.id = repository->allocateId();
        adopted.setName(name);
        try
        {
            repository->addMap(name, adopted);
        }
        catch (const ControlMapAlreadyExists&)
        {
            continue; // a file of that name could not be read: it keeps the name
        }

        unnamed->clearAssignments();
        unnamed->discardAssignmentRequests();
        selectMap(repository->findMap(name));
        return;
    }
}

void ControlManager::writeChanges(const juce::String& name)
{
    if (name.isNotEmpty())
        repository->markChanged(name);
    // A folder that another process kept at the last write is not waited for
    // again: each change tries it once until what waits is written.
    write(repository->leftUnwritten() ? 0 : ControlFolderLock::kWaitMilliseconds);
}

void ControlManager::writeUnwrittenNowAndThen()
{
    if (!repository->leftUnwritten())
        return;
    const juce::uint32 now = juce::Time::getMillisecondCounter();
    // Unsigned subtraction keeps the interval right across the counter's wraparound:
    // lastWriteAttempt 0xFFFFFF00 and now 0x100 give 512 ms.
    if (now - lastWriteAttempt < kRetryMilliseconds)
        return;
    // Retries do not wait, so a folder another process keeps costs this thread nothing.
    write(0);
}

void ControlManager::write(int waitMilliseconds)
{
    // Stamped before saving, so writeUnwrittenNowAndThen counts its interval from this attempt,
    // successful or not.
    lastWriteAttempt = juce::Time::getMillisecondCounter();
    const ControlMapRepository::WriteOutcome outcome = repository->saveChanges(waitMilliseconds);
    if (outcome.written == ControlMapRepository::Written::all)
    {
        // A complete write forgets what was told, so a later failure is reported afresh.
        toldCause = ControlMapRepository::Written::all;
        toldConfigurations.clear();
        toldList = false;
        return;
    }
    // Said once for each configuration that waits, and again for each when a
    // write fails for another reason: a slider that writes at every move
    // shows one box.
    if (outcome.written != toldCause)
    {
        toldCause = outcome.written;
        toldConfigurations.clear();
        toldList = false;
    }
    // Example: one write leaves a and b busy, the next a, b and c: the first tells of a and b, the
    // second only of c.
    juce::StringArray untold;
    for (const auto& name : outcome.configurations)
        if (!toldConfigurations.contains(name))
            untold.add(name);
    // The list is told of only when no configuration is told now or was told for this cause, and
    // at most once per cause.
    const bool listUntold = outcome.list && !toldList && untold.isEmpty() && toldConfigurations.isEmpty();
    toldConfigurations.addArray(untold);
    toldList = toldList || outcome.list;
    if (untold.isEmpty() && !listUntold)
        return;
    tellNotSaved(unwrittenMessage(outcome, untold));
}

void ControlManager::loadControlFolder(const juce::File& controlFolder) { repository->loadFolder(controlFolder); }

void ControlManager::writeAtTheEnd()
{
    const ControlMapRepository::EndOutcome end = repository->saveAtEnd(ControlMapRepository::kEndWaitMilliseconds);
    // Kept changes are not told; only changes that could be neither written nor kept reach the
    // user.
    if (end.kept == ControlMapRepository::EndOutcome::Kept::lost)
        tellNotSaved(lostMessage(end.left));
}

void ControlManager::selectMap(ControlMap* map)
{
    const juce::ScopedLock sl(controlLock);
    // Map and glide table change together under the lock, so glideParameters never sees one
    // without the other; a null map keeps the old entries, which glideParameters then does not
    // step.
    currentMap.store(map, std::memory_order_release);
    glides.resetToMap(map);
}

void ControlManager::selectMapByName(const juce::String& name)
{
    const juce::ScopedLock sl(controlLock);
    selectMap(repository->findMap(name));
}

void ControlManager::selectMapById(int id)
{
    const juce::ScopedLock sl(controlLock);
    // The id is turned into a name and looked up by name; the recursive lock lets selectMapByName
    // and selectMap take it again.
    selectMapByName(repository->getNameOfId(id));
}

ControlMap* ControlManager::getDefaultMap() { return repository->getCurrentMap(); }

int ControlManager::getMapCount() { return repository->getMapCount(); }

juce::StringArray ControlManager::getMapNames() { return repository->getMapNames(); }

ControlMap* ControlManager::findMap(const juce::String& name) { return repository->findMap(name); }

bool ControlManager::hasMap(const juce::String& name) { return repository->contains(name); }

bool ControlManager::isCurrentMap(const ControlMap* map) const
{
    const juce::ScopedLock sl(controlLock);
    const auto* current = getCurrentMap();
    // Compares ids, not pointers, so a copy carrying the current map's id counts as current.
    return current != nullptr && map != nullptr && current->id == map->id;
}

int ControlManager::getCurrentMapId() const
{
    const juce::ScopedLock sl(controlLock);
    const auto* current = getCurrentMap();
    return current != nullptr ? current->id : -1;
}

void ControlManager::createMap(const juce::String& name)
{
    ControlMapRepository::checkName(name);

    {
        const juce::ScopedLock sl(controlLock);
        const int id = repository->allocateId();

        // When the name exists, the existing map is selected and its assignments cleared instead
        // of a new map being added.
        if (!repository->contains(name))
            repository->addMap(name, ControlMap(id, name));

        auto* map = repository->findMap(name);
        // Stored directly rather than through selectMap, so the glide table is rebuilt only after
        // the assignments are cleared.
        currentMap.store(map, std::memory_order_release);
        map->clearAssignments();
        glides.resetToMap(map);
    }
    writeChanges(name);
}

void ControlManager::saveCurrentMapAs(const juce::String& name)
{
    ControlMapRepository::checkName(name);

    {
        const juce::ScopedLock sl(controlLock);
        const int id = repository->allocateId();

        const auto* current = getCurrentMap();
        // With no current map the copy starts empty with id -1 and no name, both replaced next.
        ControlMap copy = current != nullptr ? *current : ControlMap(-1, {});
        copy.id = id;
        copy.setName(name);

        repository->addMap(name, copy);
        selectMap(repository->findMap(name));
    }
    writeChanges(name);
}

void ControlManager::deleteCurrentMap()
{
    {
        const juce::ScopedLock sl(controlLock);
        const auto* map = getCurrentMap();
        if (map == nullptr)
            return;

        repository->removeMap(map->getName());

        // The repository's current map, when there is one, is selected through findMap; otherwise
        // this manager holds no map and its controller entry points do nothing.
        if (const auto* next = repository->getCurrentMap())
            selectMap(repository->findMap(next->getName()));
        else
            currentMap.store(nullptr, std::memory_order_release);
    }
    // An empty name marks no map, but the repository is still asked to save.
    writeChanges({});
}

} // namespace tarn
