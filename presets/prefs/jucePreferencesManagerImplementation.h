// The process-wide preferences store: small user settings kept in the text
// file "Tarn.prefs" (one "key:value" line each, keys compared ignoring case).
// A change is written 300 ms after the last change of a burst (through a
// JUCE timer, so on JUCE's message thread), and unsaved changes are written
// when the store is destroyed. The file is written aside (WriteAside) and
// then replaces the preferences file, so a failed write never damages it; a failed
// save is reported as "Cannot save preferences file" through JUCE's logger
// and retried at the next timer or destruction.
//
// Threads: getValueWithDefault/setValue/load/save on the UI thread, the
// constructing thread or the message thread, all under the property lock;
// timerCallback on JUCE's message thread. getInstance/destroyInstance are
// thread-safe.
#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

namespace tarn {

class jucePreferencesManagerImplementation : public juce::PropertySet,
                                             public juce::ChangeBroadcaster,
                                             private juce::Timer
{
public:
    static constexpr int kSaveDelayMs = 300;
    static constexpr int kReadBufferSize = 2048;
    static constexpr const char* kSkinKey = "skin";

    // The store of the process, created on first use.
    static jucePreferencesManagerImplementation& getInstance();
    // The store, or null when none exists.
    static jucePreferencesManagerImplementation* getInstanceWithoutCreating();
    // Destroys the store (writing unsaved changes); a later getInstance makes a new one.
    static void destroyInstance();

    jucePreferencesManagerImplementation();
    ~jucePreferencesManagerImplementation() override;

    // Remembers the file and reads it into the store (creating it empty when
    // missing); values read mark nothing dirty.
    void load(const juce::File& file);
    // The key's value; a missing key is stored with the default first.
    juce::String getValueWithDefault(const juce::String& key, const juce::String& defaultValue);
    // Stores the value; an empty key is ignored, an equal value changes nothing.
    void setValue(const juce::String& key, const juce::String& value);
    // Writes the file when something is unsaved; true when nothing was due or
    // the write succeeded. The change stays unsaved after a failure.
    bool save();

    juce::File getFile() const;
    bool isDirty() const;
    bool isSavePending() const { return isTimerRunning(); }
    // Successful writes so far (for inspection).
    int getSaveCount() const;

protected:
    void propertyChanged() override;

private:
    void timerCallback() override;
    static void reportSaveFailure();

    juce::File file;
    int saveDelay = kSaveDelayMs;
    bool dirty = false;
    int saveCount = 0;
    bool loading = false;

    JUCE_DECLARE_NON_COPYABLE(jucePreferencesManagerImplementation)
};

} // namespace tarn
