/*
 * Tests the control map repository over its "lives": open() takes a reference to the
 * reference-counted singleton and loads the fixture's control folder. When the test drops every
 * reference, the instance ends and writes only what that life changed. Map files are built with
 * mapFile or written raw into the test folder. Results are checked through the repository's
 * queries and by parsing or listing the files left on disk. SetUp and TearDown require that no
 * instance outlives a test, and TearDown clears the static parameter filter so a test that
 * installs one cannot affect later tests.
 */
#include "presets/midilearn/ControlMapRepository.h"
#include "presets/midilearn/ControlMapAlreadyExists.h"
#include "presets/midilearn/ControlMapNotFound.h"
#include "tests/presets/ControlMapTestFolder.h"
#include "tests/support/library/ControlMapKinds.h"

#include <gtest/gtest.h>
#include <juce_data_structures/juce_data_structures.h>

#include <pthread.h>

#include <cmath>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>

namespace tarn {
namespace {

using test::kCC;
using test::kNRPN;

using Repository = RefCountedSingleton<ControlMapRepository>;

// Builds a map file's text: an outer map tag with the name and id attributes, and an inner tag
// named "map" holding the given control elements as raw text. For example, mapFile("A", 0, {})
// gives an outer map named A with id 0 and an empty inner map.
juce::String mapFile(const juce::String& name, int id, const juce::String& controls)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map name=\"" + name + "\" id=\"" + juce::String(id)
           + "\"><map name=\"map\">" + controls + "</map></map>\n";
}

class ControlMapRepositoryTest : public ::testing::Test
{
protected:
    // The repository is a shared singleton, so a reference kept past the end of a test would carry
    // its maps and unsaved changes into the next one; this check fails fast instead.
    void SetUp() override { ASSERT_FALSE(Repository::exists()) << "a repository outlived its test"; }
    void TearDown() override
    {
        // The parameter filter is set through a static call and would otherwise stay installed for
        // every later test.
        ControlMap::setParameterFilter(nullptr);
        EXPECT_FALSE(Repository::exists());
    }

    // A new life of the repository, with the test's control folder read.
    ControlMapRepositoryReference open() const
    {
        // The returned reference keeps this life going; releasing the last copy ends it and
        // triggers the end-of-life write the tests inspect.
        auto repository = Repository::getInstance();
        repository->loadFolder(folder.control());
        return repository;
    }

    // Provides the data directory and its control subfolder, plus listing and writing helpers
    // whose paths read like "data/control/Bass.xml".
    ControlMapTestFolder folder;
};

TEST_F(ControlMapRepositoryTest, ConfigurationsSurviveANewLife)
{
    {
        // The control folder does not exist yet, so open() is expected to create it.
        auto repository = open();
        EXPECT_TRUE(folder.control().isDirectory()) << "a missing control folder is created";

        // The first id allocated in an empty repository is 0, and Pads gets 1, as the second life
        // checks.
        ControlMap bass(repository->allocateId(), "Bass");
        bass.assign(kCC, 74, 20);
        bass.assign(kCC, 74, 21);
        // Min 1.0 above max 0.0 is an inverted range; it is kept as is, and the reload reads back
        // the same values.
        bass.setLearnMin(kCC, 74, 21, 1.0f);
        bass.setLearnMax(kCC, 74, 21, 0.0f);
        bass.assign(kNRPN, 394, 30);
        bass.setLearnMin(kNRPN, 394, 30, 0.1f);
        bass.setLearnMax(kNRPN, 394, 30, 0.7f);
        repository->addMap("Bass", bass);
        repository->addMap("Pads", ControlMap(repository->allocateId(), "Pads"));
        EXPECT_EQ(repository->getCurrentMap(), nullptr) << "adding does not make a map current";
        // Changes stay in memory until the life ends; the files only appear once the block closes.
        EXPECT_FALSE(folder.control().getChildFile("Bass.xml").exists()) << "nothing is written while alive";
    }

    // The properties file is written at the end of this life even though no configuration is
    // current.
    EXPECT_EQ(folder.listAll(),
              ControlMapTestFolder::sorted({"data",
                                            "data/control",
                                            "data/control/Bass.xml",
                                            "data/control/configurations.props",
                                            "data/control/Pads.xml"}));

    const auto text = folder.control().getChildFile("Bass.xml").loadFileAsString();
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << text;
    const auto xml = juce::parseXML(text);
    ASSERT_NE(xml, nullptr);
    EXPECT_TRUE(xml->hasTagName("map"));
    // Attribute order is part of the expected format: name first, then id.
    EXPECT_EQ(xml->getAttributeName(0), "name");
    EXPECT_EQ(xml->getAttributeName(1), "id");
    EXPECT_EQ(xml->getStringAttribute("name"), "Bass");
    const auto* inner = xml->getChildByName("map");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->getStringAttribute("name"), "map");
    ASSERT_EQ(inner->getNumChildElements(), 2);
    const auto* cc = inner->getChildElement(0);
    EXPECT_EQ(cc->getStringAttribute("type"), "cc");
    EXPECT_EQ(cc->getIntAttribute("id"), 74);
    ASSERT_EQ(cc->getNumChildElements(), 2);
    EXPECT_EQ(cc->getChildElement(0)->getIntAttribute("param"), 20);
    EXPECT_EQ(cc->getChildElement(1)->getIntAttribute("param"), 21);
    // In each entry element, attribute 0 is param and attribute 1 is min.
    EXPECT_EQ(cc->getChildElement(1)->getAttributeName(1), "min");
    EXPECT_EQ(inner->getChildElement(1)->getStringAttribute("type"), "nrpn");
    EXPECT_EQ(inner->getChildElement(1)->getIntAttribute("id"), 394);

    {
        auto repository = open();
        EXPECT_EQ(repository->getMapNames(), (juce::StringArray{"Bass", "Pads"}));
        auto* bass = repository->findMap("Bass");
        // Ids read back from the files match the allocation order of the first life.
        EXPECT_EQ(bass->id, 0);
        EXPECT_EQ(repository->findMap("Pads")->id, 1);
        EXPECT_EQ(repository->getCurrentMap(), bass) << "no default key: the first name";
        EXPECT_TRUE(bass->isAssignedTo(kCC, 74, 20));
        EXPECT_EQ(bass->getLearnMin(kCC, 74, 21), 1.0f);
        EXPECT_EQ(bass->getLearnMax(kCC, 74, 21), 0.0f);
        EXPECT_EQ(bass->getLearnMin(kNRPN, 394, 30), 0.1f);
        EXPECT_EQ(bass->getLearnMax(kNRPN, 394, 30), 0.7f);
        EXPECT_EQ(repository->getNameOfId(1), "Pads");
        // An id that no loaded map uses gives an empty name rather than an error.
        EXPECT_EQ(repository->getNameOfId(9), "");
    }

    // The second life changed nothing: the default key stays as the first
    // life's list left it (no current configuration, no key).
    juce::PropertiesFile props(folder.control().getChildFile("configurations.props"), {});
    // With no current map, the default key is left out instead of being written with an empty
    // value.
    EXPECT_FALSE(props.containsKey("default"));
}

TEST_F(ControlMapRepositoryTest, DefaultKeyChoosesTheCurrentConfiguration)
{
    struct Case
    {
        const char* defaultName;
        const char* current;
    };
    // Each case pairs the stored default with the expected current map. "Keys" names a file and is
    // used. "Gone" names no file, and the empty value is not a usable name either, so both fall
    // back to the first name in order, Bass.
    const Case cases[] = {{"Keys", "Keys"}, {"Gone", "Bass"}, {"", "Bass"}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.defaultName);
        for (const char* name : {"Bass", "Keys"})
            folder.write(juce::String(name) + ".xml", mapFile(name, name[0] == 'B' ? 0 : 1, {}));
        folder.write("configurations.props",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>"
                     "<VALUE name=\"default\" val=\""
                         + juce::String(c.defaultName) + "\"/></PROPERTIES>\n");
        // Each loop pass opens and ends its own life, so the default written just above is read
        // fresh each time.
        auto repository = open();
        ASSERT_NE(repository->getCurrentMap(), nullptr);
        EXPECT_EQ(repository->getCurrentMap()->getName(), c.current);
    }
}

// Nothing changed, nothing written: the end of a life writes only what this
// process changed (another process may have changed the files meanwhile).
TEST_F(ControlMapRepositoryTest, AnUnchangedFolderIsNotWrittenAtTheEnd)
{
    {
        auto repository = open();
        EXPECT_EQ(repository->getMapCount(), 0);
        EXPECT_EQ(repository->getCurrentMap(), nullptr);
        // An unknown name gives the shared empty map, whose id is -1, rather than a null pointer.
        EXPECT_EQ(repository->findMap("Any"), repository->getEmptyMap());
        EXPECT_EQ(repository->getEmptyMap()->id, -1);
    }
    // A life with no changes creates only the folder, not even the properties file.
    EXPECT_EQ(folder.listAll(), ControlMapTestFolder::sorted({"data", "data/control"}));

    folder.write(
        "Pads.xml",
        mapFile("Pads", 3, "<control type=\"cc\" id=\"7\"><entry param=\"1\" min=\"0\" max=\"1\"/></control>"));
    juce::String changed;
    {
        auto repository = open();
        ASSERT_EQ(repository->getMapCount(), 1);
        // Another process changes the file while this one runs.
        changed = folder.write("Pads.xml", mapFile("Pads", 3, "")).loadFileAsString();
    }
    // The end of this life must not overwrite the outside change, because this process never
    // marked Pads as changed.
    EXPECT_EQ(folder.control().getChildFile("Pads.xml").loadFileAsString(), changed);
    EXPECT_FALSE(folder.control().getChildFile("configurations.props").exists());
}

TEST_F(ControlMapRepositoryTest, IdsThatCollideOrAreMissingGetFreshOnes)
{
    folder.write("A.xml", mapFile("A", 0, {}));
    folder.write("B.xml", mapFile("B", 0, {}));
    folder.write("C.xml", mapFile("C", -1, {}));
    folder.write("D.xml", mapFile("D", -7, {}));
    folder.write("E.xml", "<map name=\"E\"/>");
    folder.write("F.xml", mapFile("F", 9, {}));

    auto repository = open();
    std::set<int> ids;
    for (const auto& name : repository->getMapNames())
        ids.insert(repository->findMap(name)->id);
    // A and B share 0, C and D are negative, E has no id, and F has 9. Six distinct ids result: F
    // keeps 9 and the others end on the lowest free values, 0 through 4.
    EXPECT_EQ(ids, (std::set<int>{0, 1, 2, 3, 4, 9}));
    EXPECT_EQ(repository->findMap("F")->id, 9);
}

TEST_F(ControlMapRepositoryTest, FileNameNamesTheConfiguration)
{
    folder.write(
        "Pads.xml",
        mapFile("Leads", 3, "<control type=\"cc\" id=\"1\"><entry param=\"5\" min=\"0\" max=\"1\"/></control>"));
    {
        auto repository = open();
        // The map takes its name from the file name "Pads", not from the name attribute "Leads"
        // inside the file.
        EXPECT_EQ(repository->getMapNames(), juce::StringArray{"Pads"});
        EXPECT_EQ(repository->findMap("Pads")->getName(), "Pads");
    }
    // Unchanged, the file stays as it was; written (after a change), it
    // carries the configuration's name.
    EXPECT_EQ(juce::parseXML(folder.control().getChildFile("Pads.xml"))->getStringAttribute("name"), "Leads");
    {
        auto repository = open();
        repository->markChanged("Pads");
        // Marking the map changed makes the explicit save write it; the all result reports that
        // every pending change was written.
        EXPECT_EQ(repository->saveChanges(0).written, ControlMapRepository::Written::all);
    }
    EXPECT_EQ(juce::parseXML(folder.control().getChildFile("Pads.xml"))->getStringAttribute("name"), "Pads");
}

TEST_F(ControlMapRepositoryTest, FileContentsFollowTheirDefaults)
{
    // Another root tag keeps only its id; missing min/max read 0; an unknown
    // type is "none"; a parameter listed twice ends on its second controller.
    folder.write("Other.xml",
                 "<config id=\"7\"><map name=\"map\"><control type=\"cc\" id=\"1\">"
                 "<entry param=\"2\" min=\"0\" max=\"1\"/></control></map></config>");
    folder.write(
        "Odd.xml",
        mapFile(
            "Odd",
            8,
            "<control type=\"cc\" id=\"10\"><entry param=\"1\"/><entry param=\"2\" min=\"0.5\" max=\"0.25\"/></control>"
            "<control type=\"CC\" id=\"11\"><entry param=\"3\" min=\"0\" max=\"1\"/></control>"
            "<control type=\"nrpn\" id=\"200\"><entry param=\"2\" min=\"0\" max=\"1\"/></control>"
            "<other/><map name=\"x\"><control type=\"cc\" id=\"12\"><entry param=\"4\"/></control></map>"));
    {
        auto repository = open();
        auto* other = repository->findMap("Other");
        EXPECT_EQ(other->id, 7);
        EXPECT_EQ(other->getAssignmentCount(), 0);

        auto* odd = repository->findMap("Odd");
        // Parameter 4 sits inside a nested map named "x", and the <other/> element is ignored, so
        // only 1, 2 and 3 are read. Parameter 2 appears under CC 10 and under NRPN 200 and ends on
        // the NRPN.
        EXPECT_EQ(odd->getAssignedParameters(), (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(odd->getLearnMin(kCC, 10, 1), 0.0f);
        EXPECT_EQ(odd->getLearnMax(kCC, 10, 1), 0.0f);
        EXPECT_TRUE(odd->isAssignedTo(kNRPN, 200, 2));
        // Type "CC" in upper case is not recognized, so parameter 3 gets no controller type.
        EXPECT_EQ(odd->getControllerType(3), ControlMap::kTypeNone);
        // Written as a change writes them: in the standard form.
        repository->markChanged("Other");
        repository->markChanged("Odd");
        EXPECT_EQ(repository->saveChanges(0).written, ControlMapRepository::Written::all);
    }

    const auto other = juce::parseXML(folder.control().getChildFile("Other.xml"));
    // Rewriting replaces the unknown root tag "config" with the standard map tag and keeps id 7;
    // its controls were not read, so the inner map is empty.
    EXPECT_TRUE(other->hasTagName("map"));
    EXPECT_EQ(other->getIntAttribute("id"), 7);
    EXPECT_EQ(other->getChildByName("map")->getNumChildElements(), 0);
    const auto odd = folder.control().getChildFile("Odd.xml").loadFileAsString();
    EXPECT_TRUE(odd.contains("type=\"none\" id=\"11\"")) << odd;
}

TEST_F(ControlMapRepositoryTest, IdsAreAllocatedFromZeroAndFailedAddsGiveThemBack)
{
    auto repository = open();
    // Allocation starts at 0 and hands out the lowest id not in use or already reserved.
    EXPECT_EQ(repository->allocateId(), 0);
    EXPECT_EQ(repository->allocateId(), 1);
    repository->addMap("A", ControlMap(1, "A"));
    // The duplicate add fails and returns its id 0 to the pool, so the next allocation gives 0
    // again. After that comes 2, because map A holds 1.
    EXPECT_THROW(repository->addMap("A", ControlMap(0, "A")), ControlMapAlreadyExists);
    EXPECT_EQ(repository->allocateId(), 0);
    EXPECT_EQ(repository->allocateId(), 2);
}

TEST_F(ControlMapRepositoryTest, FailuresAreTheTwoExceptionsWithTheirTexts)
{
    auto repository = open();
    repository->addMap("Keys", ControlMap(0, "Keys"));
    repository->findMap("Keys")->assign(kCC, 1, 1);

    try
    {
        repository->addMap("Keys", ControlMap(1, "Keys"));
        FAIL() << "no exception";
    }
    catch (const std::runtime_error& e)
    {
        // Both failure types are caught through std::runtime_error, so they must derive from it;
        // the dynamic_cast checks the concrete type.
        EXPECT_NE(dynamic_cast<const ControlMapAlreadyExists*>(&e), nullptr);
        EXPECT_STREQ(e.what(), "could not add configuration, already exists");
    }
    // The failed add must leave the existing Keys map, with its one assignment, in place.
    EXPECT_EQ(repository->findMap("Keys")->getAssignmentCount(), 1) << "the repository is unchanged";

    try
    {
        repository->removeMap("Pads");
        FAIL() << "no exception";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_NE(dynamic_cast<const ControlMapNotFound*>(&e), nullptr);
        // The message text is compared exactly, so any wording change breaks this check.
        EXPECT_STREQ(e.what(), "could not remove configuration, does not exists");
    }
    EXPECT_EQ(repository->getMapCount(), 1);
}

TEST_F(ControlMapRepositoryTest, RemovingTheCurrentMovesToTheNextOrTheFirst)
{
    for (const char* name : {"Bass", "Keys", "Pads"})
        folder.write(juce::String(name) + ".xml", mapFile(name, name[0], {}));
    folder.write("configurations.props", "<PROPERTIES><VALUE name=\"default\" val=\"Keys\"/></PROPERTIES>");
    {
        auto repository = open();
        // Removing the current map makes the next name in order current. Removing Pads, which is
        // last, wraps to the first name, Bass. Removing the only one left leaves no current map.
        repository->removeMap("Keys");
        EXPECT_EQ(repository->getCurrentMap()->getName(), "Pads");
        repository->removeMap("Pads");
        EXPECT_EQ(repository->getCurrentMap()->getName(), "Bass");
        repository->removeMap("Bass");
        EXPECT_EQ(repository->getCurrentMap(), nullptr);

        // Removed and created again in one run: written anew.
        repository->addMap("Keys", ControlMap(4, "Keys"));
    }
    // The files of the removed maps are deleted at the end of the life, and Keys is written again
    // with its new id 4.
    EXPECT_EQ(folder.listAll(),
              ControlMapTestFolder::sorted(
                  {"data", "data/control", "data/control/configurations.props", "data/control/Keys.xml"}));
    EXPECT_EQ(juce::parseXML(folder.control().getChildFile("Keys.xml"))->getIntAttribute("id"), 4);
}

TEST_F(ControlMapRepositoryTest, NamesAreCaseSensitive)
{
    {
        auto repository = open();
        repository->addMap("pads", ControlMap(0, "pads"));
        repository->addMap("Pads", ControlMap(1, "Pads"));
        // Names that differ only in case are separate maps, ordered with upper case first.
        EXPECT_EQ(repository->getMapNames(), (juce::StringArray{"Pads", "pads"}));
    }
    auto repository = open();
    EXPECT_EQ(repository->getMapCount(), 2);
}

TEST_F(ControlMapRepositoryTest, TheFolderIsReadOncePerLife)
{
    auto repository = open();
    folder.write("Late.xml", mapFile("Late", 0, {}));
    // Later loads in the same life are ignored, even for a different folder; the file added after
    // open() is not read, and the first folder stays.
    repository->loadFolder(folder.control());
    repository->loadFolder(folder.data);
    EXPECT_EQ(repository->getMapCount(), 0);
    EXPECT_EQ(repository->getFolder(), folder.control());
    // Releasing the only reference ends this life, so the next open() starts a new instance.
    repository.reset();

    EXPECT_EQ(open()->getMapCount(), 1) << "a new life reads the folder again";
}

TEST_F(ControlMapRepositoryTest, MalformedFilesAreSkippedAndKept)
{
    const juce::String broken = "<map name=\"Broken\" id=\"1\"><map name=\"map\"><control";
    const juce::String badProps = "<PROPERTIES><VALUE name=\"default\" val=";
    folder.write("Broken.xml", broken);
    folder.write("Empty.xml", "");
    // Not UTF-8: JUCE's parser would run past the end of this text.
    const char bytes[] = {'<', 'm', '>', '<', '?', '?', '>', '\xff'};
    folder.control().getChildFile("Bytes.xml").replaceWithData(bytes, sizeof(bytes));
    // A processing instruction before text in an element: JUCE's parser loops on it.
    folder.write("Loop.xml", "<?xml version=\"1.0\"?><map name=\"Loop\"><?pi?>8</map>");
    folder.write("configurations.props", badProps);
    folder.write(
        "Good.xml",
        mapFile("Good", 1, "<control type=\"cc\" id=\"5\"><entry param=\"6\" min=\"0\" max=\"1\"/></control>"));
    folder.write("Zed.xml", mapFile("Zed", 2, {}));

    {
        auto repository = open();
        // Only the two well-formed files load, and Good is current because the broken properties
        // file gives no default.
        EXPECT_EQ(repository->getMapNames(), (juce::StringArray{"Good", "Zed"}));
        EXPECT_EQ(repository->getCurrentMap()->getName(), "Good");
        // Seven files were written and two loaded, so all five others count as unreadable: four
        // map files and the properties file.
        EXPECT_EQ(repository->getUnreadableFiles().size(), 5);
        // The name of an unreadable file stays taken, so an add cannot replace the file on disk.
        EXPECT_THROW(repository->addMap("Broken", ControlMap(3, "Broken")), ControlMapAlreadyExists)
            << "an unreadable file keeps its name";
        repository->removeMap("Zed");
    }

    // Although this life removed Zed, the unreadable files and the broken properties file stay
    // byte for byte as they were.
    EXPECT_EQ(folder.control().getChildFile("Broken.xml").loadFileAsString(), broken);
    EXPECT_TRUE(folder.control().getChildFile("Empty.xml").existsAsFile());
    EXPECT_EQ(folder.control().getChildFile("Bytes.xml").getSize(), 8);
    EXPECT_EQ(folder.control().getChildFile("configurations.props").loadFileAsString(), badProps);
    EXPECT_TRUE(folder.control().getChildFile("Good.xml").existsAsFile());
    EXPECT_FALSE(folder.control().getChildFile("Zed.xml").exists());
}

// Runs `work` on a thread whose stack holds `bytes`, as some hosts give the
// threads they create plug-ins on.
void runOnStackOf(std::size_t bytes, const std::function<void()>& work)
{
    pthread_attr_t attributes;
    // ASSERT_ in a void function returns early on failure, so the thread is never created with bad
    // attributes.
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, bytes), 0);
    pthread_t thread;
    // A lambda without captures converts to the plain function pointer pthread_create needs. It
    // calls the std::function passed through the void* argument.
    auto run = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    // The const_cast only fits pthread's void* parameter; the lambda reads the function through a
    // const pointer.
    ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work)), 0);
    // Joining before returning keeps work, and every reference it captured, alive for the whole
    // thread run.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

// JUCE's XML reader recurses once per element level: a file nested 30,000
// deep would overflow even an 8 MB stack. Read on a 256 kB thread, it is
// refused and kept as it is, and the other configurations load.
TEST_F(ControlMapRepositoryTest, DeeplyNestedFilesAreRefusedOnASmallStack)
{
    constexpr int kLevels = 30000;
    // 30,000 opening and 30,000 closing map tags inside the outer map give a file nested 30,001
    // levels deep.
    std::string deep = "<map name=\"Deep\" id=\"1\">";
    for (int i = 0; i < kLevels; ++i)
        deep += "<map>";
    for (int i = 0; i < kLevels; ++i)
        deep += "</map>";
    deep += "</map>";
    folder.write("Deep.xml", juce::String(deep));
    folder.write(
        "Good.xml",
        mapFile("Good", 2, "<control type=\"cc\" id=\"5\"><entry param=\"6\" min=\"0\" max=\"1\"/></control>"));

    juce::StringArray names;
    int unreadable = -1;
    bool assigned = false;
    // 256 * 1024 is 262,144 bytes of stack. The repository is opened and released inside the
    // lambda, so the whole life, including its end, runs on the small stack.
    runOnStackOf(256 * 1024, [&] {
        auto repository = open();
        names = repository->getMapNames();
        unreadable = repository->getUnreadableFiles().size();
        assigned = repository->findMap("Good")->isAssignedTo(kCC, 5, 6);
    });

    EXPECT_EQ(names, juce::StringArray{"Good"});
    EXPECT_EQ(unreadable, 1);
    EXPECT_TRUE(assigned);
    // The refused file must stay exactly as written, compared as a std::string over all its text.
    EXPECT_EQ(folder.control().getChildFile("Deep.xml").loadFileAsString().toStdString(), deep);
}

TEST_F(ControlMapRepositoryTest, PropertiesThatAreNotUtf8AreKept)
{
    const char bytes[] = {'<', 'P', 'R', 'O', 'P', 'E', 'R', 'T', 'I', 'E', 'S', '>', '<', '?', '?', '>', '\xff'};
    folder.write("A.xml", mapFile("A", 0, {}));
    const auto props = folder.control().getChildFile("configurations.props");
    props.replaceWithData(bytes, sizeof(bytes));
    {
        auto repository = open();
        // With the properties file unreadable there is no default, so the first name, A, becomes
        // current.
        EXPECT_EQ(repository->getCurrentMap()->getName(), "A");
    }
    juce::MemoryBlock after;
    props.loadFileAsData(after);
    // The raw bytes are compared, since reading them as text could change what is compared.
    EXPECT_EQ(after, juce::MemoryBlock(bytes, sizeof(bytes)));
}

TEST_F(ControlMapRepositoryTest, UnsafeNamesAreRefusedAndNothingIsWrittenOutside)
{
    // The names cover empty and dot names, path separators of both kinds, an absolute path,
    // control characters and over-long names. 201 ASCII characters exceed the limit. So do 101
    // copies of a two-byte UTF-8 character, which are only 101 characters but 202 bytes, so the
    // limit counts encoded bytes.
    const juce::String unsafe[] = {
        "",
        ".",
        "..",
        "../evil",
        "a/b",
        "/tmp/evil",
        "a\\b",
        "tab\there",
        "line\nfeed",
        "bell\x07",
        juce::String::repeatedString("x", 201),
        juce::String::repeatedString(juce::CharPointer_UTF8("\xc3\xa9"), 101),
    };
    // 200 single-byte characters sit right at the limit. The non-ASCII name and the name with a
    // leading space and dot are accepted.
    const juce::String safe[] = {juce::String::repeatedString("y", 200),
                                 juce::CharPointer_UTF8("P\xc3\xa4"
                                                        "ds"),
                                 " .hidden"};

    {
        auto repository = open();
        int id = 0;
        for (const auto& name : unsafe)
        {
            EXPECT_FALSE(ControlMapRepository::isSafeName(name)) << name;
            // The unsafe names use ids 0 through 11. Each refusal is expected as
            // std::invalid_argument, checked with the static test as well.
            EXPECT_THROW(repository->addMap(name, ControlMap(id++, name)), std::invalid_argument) << name;
        }
        for (const auto& name : safe)
            EXPECT_NO_THROW(repository->addMap(name, ControlMap(id++, name))) << name;
        EXPECT_EQ(repository->getMapCount(), 3);
        // Ids 12 to 14 belong to the safe maps, and the refused adds gave 0 to 11 back, so 0 is
        // free again.
        EXPECT_EQ(repository->allocateId(), 0) << "refused adds give their ids back";
    }

    juce::StringArray expected{"data", "data/control", "data/control/configurations.props"};
    for (const auto& name : safe)
        expected.add("data/control/" + name + ".xml");
    // Sorting case-sensitively puts the expected list in the same order listAll uses.
    expected.sort(false);
    EXPECT_EQ(folder.listAll(), expected);
}

TEST_F(ControlMapRepositoryTest, UnknownFolderReadsAndWritesNothing)
{
    {
        auto repository = Repository::getInstance();
        // A default-constructed juce::File has no path, so no folder is loaded and the later adds
        // and removes stay in memory only.
        repository->loadFolder(juce::File());
        EXPECT_FALSE(repository->isLoaded());
        repository->addMap("Keys", ControlMap(0, "Keys"));
        repository->removeMap("Keys");
        repository->addMap("Pads", ControlMap(1, "Pads"));
    }
    // Not even the control folder is created, so only the data directory exists.
    EXPECT_EQ(folder.listAll(), juce::StringArray{"data"});
}

TEST_F(ControlMapRepositoryTest, UnlearnableParametersAndBadRangesAreDroppedAtLoad)
{
    // Only parameters below 235 are learnable, so 253 must be dropped at load.
    ControlMap::setParameterFilter([](int parameter) { return parameter < 235; });
    folder.write(
        "Risky.xml",
        mapFile(
            "Risky",
            0,
            "<control type=\"cc\" id=\"74\">"
            "<entry param=\"253\" min=\"0\" max=\"1\"/>"
            "<entry param=\"-2\" min=\"0\" max=\"1\"/>"
            "<entry param=\"20\" min=\"nan\" max=\"1\"/>"
            "<entry param=\"21\" min=\"0\" max=\"1e999\"/>"
            "<entry param=\"22\" min=\"-1e40\" max=\"1\"/>"
            "<entry param=\"23\" min=\"0.2\" max=\"0.8\"/>"
            "</control>"
            "<control type=\"cc\" id=\"99999999999999\"><entry param=\"99999999999\" min=\"0\" max=\"1\"/></control>"));
    auto repository = open();
    auto* map = repository->findMap("Risky");
    for (const int parameter : map->getAssignedParameters())
    {
        EXPECT_LT(parameter, 235);
        EXPECT_GE(parameter, 0);
        // The controller is looked up per parameter because the surviving entries are not all
        // known to be on CC 74.
        const int number = map->getControllerNumber(parameter);
        EXPECT_TRUE(std::isfinite(map->getLearnMin(kCC, number, parameter))) << parameter;
        EXPECT_TRUE(std::isfinite(map->getLearnMax(kCC, number, parameter))) << parameter;
    }
    EXPECT_TRUE(map->isAssignedTo(kCC, 74, 23));
    EXPECT_EQ(map->getLearnMin(kCC, 74, 23), 0.2f);
    // An infinite max (1e999) and a min beyond float range (-1e40) make their entries unusable, so
    // they are not assigned.
    EXPECT_FALSE(map->isAssignedTo(kCC, 74, 21));
    EXPECT_FALSE(map->isAssignedTo(kCC, 74, 22));
}

} // namespace
} // namespace tarn
