#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "plugin/process/JuceEnvironment.h"
#include "plugin/process/PluginUi.h"
#include "presets/prefs/jucePreferencesManagerImplementation.h"
#include "tests/plugin_library/LibraryInstance.h"
#include "tests/support/library/TempDataFolder.h"

using tarn::jucePreferencesManagerImplementation;
using tarn::test::LibraryInstance;
using tarn::test::TempDataFolder;

namespace {

juce::File fileIn(const TempDataFolder& data, const std::string& relative)
{
    return juce::File(data.path(relative).string());
}

// Collects what is written to JUCE's logger while it lives.
class CapturedLog : public juce::Logger
{
public:
    CapturedLog() : previous(juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger(this); }
    ~CapturedLog() override { juce::Logger::setCurrentLogger(previous); }
    void logMessage(const juce::String& message) override { lines.add(message); }
    juce::StringArray lines;

private:
    juce::Logger* previous;
};

// JUCE's environment for a test that has no plug-in instance.
class RunningJuce
{
public:
    RunningJuce() { JuceEnvironment::start(PluginUi{}); }
    ~RunningJuce() { JuceEnvironment::stop(); }
    // Dispatches messages until `done` holds (bounded, so a broken timer fails
    // the test instead of hanging it).
    template <typename Condition>
    static bool pumpUntil(Condition done)
    {
        for (int i = 0; i < 500 && !done(); ++i)
        {
            JuceEnvironment::dispatchPendingMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }
};

struct ParseCase
{
    const char* text;
    const char* key;
    const char* value; // null: absent
};

} // namespace

TEST(Preferences, ReadsKeyValueLines)
{
    const ParseCase cases[] = {
        {"skin:2\n", "skin", "2"},
        {"skin:2\nSkin:3\n", "skin", "3"}, // keys ignore case; the later line wins
        {"a:b:c\n", "a", "b:c"},
        {"lonely\n", "lonely", ""},
        {"\n:empty\nx:1", "x", "1"},
        {"crlf:1\r\nnext:2\r\n", "next", "2"},
        {"cr:1\rnext:3", "next", "3"},
        {" spaced : value \n", " spaced ", " value "},
        {"\n:empty\n", "", nullptr},
    };
    TempDataFolder data;
    for (const ParseCase& c : cases)
    {
        data.writeFile("Tarn.prefs", c.text);
        jucePreferencesManagerImplementation store;
        store.load(fileIn(data, "Tarn.prefs"));
        if (c.value == nullptr)
        {
            EXPECT_EQ(store.getAllProperties().size(), 0) << c.text;
        }
        else
        {
            EXPECT_TRUE(store.containsKey(c.key)) << c.text;
            EXPECT_EQ(store.getValue(c.key).toStdString(), c.value) << c.text;
        }
        EXPECT_FALSE(store.isDirty()) << c.text;
    }
}

TEST(Preferences, ABurstOfChangesIsWrittenOnceByTheTimer)
{
    TempDataFolder data;
    RunningJuce juce;
    jucePreferencesManagerImplementation store;
    store.load(fileIn(data, "Tarn.prefs")); // creates it, empty
    store.setValue("skin", "1");
    store.setValue("skin", "2");
    store.setValue("Colour", "Deep Blue");
    EXPECT_TRUE(store.isSavePending());
    EXPECT_EQ(data.readFile("Tarn.prefs"), ""); // nothing before the message loop runs
    ASSERT_TRUE(RunningJuce::pumpUntil([&] { return store.getSaveCount() > 0; }));
    EXPECT_EQ(store.getSaveCount(), 1);
    EXPECT_FALSE(store.isDirty());
    EXPECT_EQ(data.readFile("Tarn.prefs"), "skin:2\nColour:Deep Blue\n");
    // An equal value is no change.
    store.setValue("skin", "2");
    EXPECT_FALSE(store.isSavePending());
    // A missing key read with a default is stored, and saved later.
    EXPECT_EQ(store.getValueWithDefault("tooltips", "on").toStdString(), "on");
    ASSERT_TRUE(RunningJuce::pumpUntil([&] { return store.getSaveCount() > 1; }));
    EXPECT_EQ(data.readFile("Tarn.prefs"), "skin:2\nColour:Deep Blue\ntooltips:on\n");
}

TEST(Preferences, AFailedSaveIsReportedAndTriedAgain)
{
    TempDataFolder data;
    data.writeFile("blocker", "a file where a folder should be");
    CapturedLog log;
    jucePreferencesManagerImplementation store;
    store.load(fileIn(data, "blocker/Tarn.prefs"));
    store.setValue("skin", "4");
    EXPECT_FALSE(store.save());
    EXPECT_TRUE(store.isDirty());
    // The next chance (here: a good file) writes the unsaved value.
    store.load(fileIn(data, "Tarn.prefs"));
    EXPECT_TRUE(store.save());
    EXPECT_EQ(data.readFile("Tarn.prefs"), "skin:4\n");
    EXPECT_FALSE(store.isDirty());
    EXPECT_EQ(data.readFile("blocker"), "a file where a folder should be");

    // The timer's and the destructor's failures go to JUCE's logger.
    auto failing = std::make_unique<jucePreferencesManagerImplementation>();
    failing->load(fileIn(data, "blocker/Tarn.prefs"));
    failing->setValue("skin", "5");
    failing.reset();
    EXPECT_TRUE(log.lines.contains("Cannot save preferences file"));
}

TEST(Preferences, PersistAcrossInstancesAndEveryInstanceReloadsTheFile)
{
    TempDataFolder data;
    {
        LibraryInstance first;
        jucePreferencesManagerImplementation::getInstance().setValue("skin", "3");
        jucePreferencesManagerImplementation::getInstance().setValue("Other Key", "kept: as is");
    } // the last instance writes unsaved changes
    EXPECT_EQ(data.readFile("Tarn.prefs"), "skin:3\nOther Key:kept: as is\n");
    {
        LibraryInstance second;
        EXPECT_EQ(jucePreferencesManagerImplementation::getInstance().getValue("SKIN").toStdString(), "3");
        // A value changed but not yet written is replaced by the file's when
        // another instance is constructed.
        jucePreferencesManagerImplementation::getInstance().setValue("skin", "9");
        LibraryInstance third;
        EXPECT_EQ(jucePreferencesManagerImplementation::getInstance().getValue("skin").toStdString(), "3");
        EXPECT_EQ(second.getPreferencesFile(), fileIn(data, "Tarn.prefs").getFullPathName().toStdString());
        EXPECT_EQ(second.getDataFolder(), data.root().string());
    }
}
