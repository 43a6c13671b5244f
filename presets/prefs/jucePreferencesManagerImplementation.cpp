/*
 * Implements the process-wide preferences store: one instance created on demand under a mutex, a
 * load that reads "key:value" lines into the property set, and a change path in which setValue
 * reaches propertyChanged. propertyChanged notifies change listeners, marks the store dirty and
 * restarts the save timer. save, run by the timer or the destructor, writes every property as a
 * line and replaces the file, and leaves the store dirty when that fails. The loading flag keeps
 * values read by load from counting as changes.
 */
#include "presets/prefs/jucePreferencesManagerImplementation.h"

#include "presets/files/WriteAside.h"

#include <memory>
#include <mutex>

namespace tarn {

namespace {

std::mutex& instanceMutex()
{
    static std::mutex m;
    return m;
}

std::unique_ptr<jucePreferencesManagerImplementation>& instance()
{
    static std::unique_ptr<jucePreferencesManagerImplementation> store;
    return store;
}

} // namespace

jucePreferencesManagerImplementation& jucePreferencesManagerImplementation::getInstance()
{
    std::lock_guard<std::mutex> guard(instanceMutex());
    if (instance() == nullptr)
        instance() = std::make_unique<jucePreferencesManagerImplementation>();
    return *instance();
}

jucePreferencesManagerImplementation* jucePreferencesManagerImplementation::getInstanceWithoutCreating()
{
    std::lock_guard<std::mutex> guard(instanceMutex());
    return instance().get();
}

void jucePreferencesManagerImplementation::destroyInstance()
{
    // The store leaves the static under the lock but is destroyed after the lock is released, so
    // the destructor's final save does its file work without holding the mutex. A getInstance call
    // in the meantime makes a new, empty store.
    std::unique_ptr<jucePreferencesManagerImplementation> store;
    {
        std::lock_guard<std::mutex> guard(instanceMutex());
        store = std::move(instance());
    }
    store.reset();
}

jucePreferencesManagerImplementation::jucePreferencesManagerImplementation() : juce::PropertySet(true) {}

jucePreferencesManagerImplementation::~jucePreferencesManagerImplementation()
{
    // No timer may fire into a store being destroyed.
    stopTimer();
    // A failed final save is only logged, and the unsaved values are lost with the store.
    if (!save())
        reportSaveFailure();
}

void jucePreferencesManagerImplementation::reportSaveFailure()
{
    juce::Logger::writeToLog("Cannot save preferences file");
}

juce::File jucePreferencesManagerImplementation::getFile() const
{
    const juce::ScopedLock sl(getLock());
    return file;
}

bool jucePreferencesManagerImplementation::isDirty() const
{
    const juce::ScopedLock sl(getLock());
    return dirty;
}

int jucePreferencesManagerImplementation::getSaveCount() const
{
    const juce::ScopedLock sl(getLock());
    return saveCount;
}

void jucePreferencesManagerImplementation::load(const juce::File& preferencesFile)
{
    const juce::ScopedLock sl(getLock());
    file = preferencesFile;
    // With an empty file nothing is read, and a later save of changes returns false.
    if (file == juce::File())
        return;
    if (!file.existsAsFile())
        file.create();

    juce::FileInputStream stream(file);
    if (!stream.openedOk())
        return;
    juce::BufferedInputStream in(stream, kReadBufferSize);

    // Lines end at LF, CR or both; read byte-wise so that a lone CR ends a line too.
    juce::MemoryBlock bytes;
    in.readIntoMemoryBlock(bytes);
    const juce::String text =
        juce::String::fromUTF8(static_cast<const char*>(bytes.getData()), static_cast<int>(bytes.getSize()));
    juce::StringArray lines;
    lines.addTokens(text, "\r\n", "");

    loading = true;
    for (const juce::String& line : lines)
    {
        // Splits at the first colon, so "a:b:c" gives key "a" and value "b:c". A line without a
        // colon becomes a key with an empty value.
        const int colon = line.indexOfChar(':');
        const juce::String key = colon < 0 ? line : line.substring(0, colon);
        const juce::String value = colon < 0 ? juce::String() : line.substring(colon + 1);
        if (key.isEmpty())
            continue;
        // The base setValue skips this class's empty-key and equal-value checks. The
        // propertyChanged call it triggers returns at once while loading is set.
        juce::PropertySet::setValue(key, value);
    }
    loading = false;
}

juce::String jucePreferencesManagerImplementation::getValueWithDefault(const juce::String& key,
                                                                       const juce::String& defaultValue)
{
    const juce::ScopedLock sl(getLock());
    // The default goes through setValue, so storing it marks the store dirty and schedules a save.
    if (!containsKey(key))
        setValue(key, defaultValue);
    return getValue(key);
}

void jucePreferencesManagerImplementation::setValue(const juce::String& key, const juce::String& value)
{
    const juce::ScopedLock sl(getLock());
    if (key.isEmpty())
        return;
    if (containsKey(key) && getValue(key) == value)
        return;
    juce::PropertySet::setValue(key, value); // calls propertyChanged
}

void jucePreferencesManagerImplementation::propertyChanged()
{
    if (loading)
        return;
    sendChangeMessage();
    dirty = true;
    startTimer(saveDelay);
}

void jucePreferencesManagerImplementation::timerCallback()
{
    if (!save())
        reportSaveFailure();
}

bool jucePreferencesManagerImplementation::save()
{
    const juce::ScopedLock sl(getLock());
    if (!dirty)
        return true;
    // The timer stops before the write, so after a failure the next try comes only from a later
    // change or from the destructor.
    stopTimer();
    if (file == juce::File())
        return false;

    const juce::StringPairArray& values = getAllProperties();
    juce::String text;
    // A key holding a colon, or a value holding a line break, would read back differently in load.
    for (int i = 0; i < values.size(); ++i)
        text << values.getAllKeys()[i] << ":" << values.getAllValues()[i] << "\n";
    const std::string bytes = text.toStdString();
    if (!WriteAside::replace(file.getFullPathName().toStdString(), bytes.data(), bytes.size()))
        return false; // still dirty: the next save tries again
    dirty = false;
    ++saveCount;
    return true;
}

} // namespace tarn
