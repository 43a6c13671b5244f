/*
 * Tests the map that ties a controller (type and number) to parameters, each with a min/max range.
 * They also cover the learn request ring, the document reader, and the glide table that smooths
 * parameter changes. applyControllerValue scales an incoming value into every range the controller
 * drives and sets those parameters' targets in a ControlGlideTable. stepAll then moves each
 * gliding entry toward its target and hands every new value to a ControlMapHandler. Learn requests
 * wait in a fixed ring until processAssignmentRequests drains them, and parseDocument must refuse
 * malformed or too deeply nested input while readXml and createXml round trip.
 */
#include "presets/midilearn/ControlMap.h"
#include "presets/midilearn/CircularFifo.h"
#include "presets/midilearn/ControlGlideTable.h"
#include "presets/midilearn/ControlMapHandler.h"
#include "tests/support/library/ControlMapKinds.h"
#include "tests/support/process/LockHolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tarn {
namespace {

using test::kCC;
using test::kNRPN;

// Records each (parameter, value) pair the glide table sends, in call order, so a test can check a
// whole glide step by step.
struct RecordingHandler : ControlMapHandler
{
    void applyControlValue(int parameter, float value) override { sent.emplace_back(parameter, value); }
    std::vector<std::pair<int, float>> sent;
};

// A glide table holding every parameter of the map, so controller values can
// be read back as glide targets.
ControlGlideTable glidesFor(const ControlMap& map)
{
    ControlGlideTable glides;
    // resetToMap replaces the table's entries with one per assigned parameter, as the test with
    // parameters 7 and 9 below shows.
    glides.resetToMap(&map);
    return glides;
}

float targetOf(const ControlGlideTable& glides, int parameter)
{
    const auto* entry = glides.find(parameter);
    // NaN for an absent entry makes any EXPECT_FLOAT_EQ against it fail, because NaN compares
    // unequal to every value.
    return entry != nullptr ? entry->target : std::numeric_limits<float>::quiet_NaN();
}

TEST(ControlMap, OneControllerScalesIntoEveryRangeItDrives)
{
    ControlMap map(0, "Test");
    map.assign(kCC, 74, 20);
    map.assign(kCC, 74, 21);
    map.setLearnMin(kCC, 74, 21, 1.0f);
    // Parameter 21 gets an inverted range, min 1 and max 0, so the same controller moves it the
    // opposite way.
    map.setLearnMax(kCC, 74, 21, 0.0f);

    struct Case
    {
        float value;
        float target20;
        float target21;
    };
    // Each target is min + value * (max - min): for 0.25, parameter 20 gives 0 + 0.25 * 1 = 0.25
    // and parameter 21 gives 1 + 0.25 * (0 - 1) = 0.75.
    const Case cases[] = {{0.25f, 0.25f, 0.75f}, {0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 0.0f}};

    for (const auto& c : cases)
    {
        // A fresh table per case, so a target set by an earlier case cannot pass for this one.
        auto glides = glidesFor(map);
        map.applyControllerValue(&glides, kCC, 74, c.value);
        EXPECT_FLOAT_EQ(targetOf(glides, 20), c.target20) << c.value;
        EXPECT_FLOAT_EQ(targetOf(glides, 21), c.target21) << c.value;
    }
}

TEST(ControlMap, RangesAreNeitherClampedNorOrdered)
{
    ControlMap map(0, "Test");
    map.assign(kCC, 10, 5);
    map.setLearnMin(kCC, 10, 5, 3.0f);
    // Max below min is kept as given: the getters read back 3 and -2 unchanged.
    map.setLearnMax(kCC, 10, 5, -2.0f);
    EXPECT_EQ(map.getLearnMin(kCC, 10, 5), 3.0f);
    EXPECT_EQ(map.getLearnMax(kCC, 10, 5), -2.0f);

    auto glides = glidesFor(map);
    map.applyControllerValue(&glides, kCC, 10, 0.5f);
    // 3 + 0.5 * (-2 - 3) = 0.5, so the range is used as stored, without clamping or swapping its
    // ends.
    EXPECT_FLOAT_EQ(targetOf(glides, 5), 0.5f);
}

TEST(ControlMap, AParameterHasOneController)
{
    ControlMap map(0, "Test");
    map.assign(kCC, 74, 20);
    map.setLearnMin(kCC, 74, 20, 0.4f);
    // Assigning parameter 20 to a second controller drops its first assignment together with its
    // learned range, so the new one starts at the defaults 0 and 1.
    map.assign(kNRPN, 394, 20);

    EXPECT_TRUE(map.isAssignedTo(kNRPN, 394, 20));
    EXPECT_FALSE(map.isAssignedTo(kCC, 74, 20));
    EXPECT_EQ(map.getControllerType(20), kNRPN);
    EXPECT_EQ(map.getControllerNumber(20), 394);
    EXPECT_EQ(map.getLearnMin(kNRPN, 394, 20), 0.0f);
    EXPECT_EQ(map.getLearnMax(kNRPN, 394, 20), 1.0f);

    auto glides = glidesFor(map);
    map.applyControllerValue(&glides, kCC, 74, 0.9f);
    // The entry for 20 still exists, since the map still assigns it, but the old controller's
    // value no longer sets a target on it.
    EXPECT_FALSE(glides.find(20)->gliding) << "cc74 no longer drives parameter 20";
}

TEST(ControlMap, ReassigningTheSameControllerKeepsTheRange)
{
    ControlMap map(0, "Test");
    map.assign(kCC, 74, 20);
    map.setLearnMin(kCC, 74, 20, 0.3f);
    map.setLearnMax(kCC, 74, 20, 0.6f);
    // The same controller again is not a new assignment, so the 0.3 to 0.6 range survives.
    map.assign(kCC, 74, 20);
    EXPECT_EQ(map.getLearnMin(kCC, 74, 20), 0.3f);
    EXPECT_EQ(map.getLearnMax(kCC, 74, 20), 0.6f);
}

TEST(ControlMap, AbsentAssignmentsAnswerDefaultsAndIgnoreChanges)
{
    ControlMap map(0, "Test");
    EXPECT_EQ(map.getLearnMin(kCC, 74, 20), 0.0f);
    EXPECT_EQ(map.getLearnMax(kCC, 74, 20), 1.0f);
    EXPECT_EQ(map.getControllerType(20), ControlMap::kTypeNone);
    EXPECT_EQ(map.getControllerNumber(20), -1);
    EXPECT_FALSE(map.isAssignedTo(kCC, 74, 20));

    // Changing the range of an absent assignment creates nothing, and unassigning or erasing an
    // absent one is not an error.
    map.setLearnMin(kCC, 74, 20, 0.5f);
    map.unassign(20);
    map.eraseAssignment(kCC, 74, 20);
    EXPECT_EQ(map.getAssignmentCount(), 0);
}

TEST(ControlMap, EraseAssignmentOfOneOrAllParameters)
{
    ControlMap map(0, "Test");
    for (const int parameter : {1, 2, 3})
        map.assign(kCC, 7, parameter);
    map.assign(kCC, 8, 4);

    map.eraseAssignment(kCC, 7, 2);
    EXPECT_EQ(map.getAssignedParameters(), (std::vector<int>{1, 3, 4}));

    // A parameter of -1 erases every parameter the controller drives, here 1 and 3, leaving only
    // cc 8's parameter 4.
    map.eraseAssignment(kCC, 7, -1);
    EXPECT_EQ(map.getAssignedParameters(), (std::vector<int>{4}));
    EXPECT_EQ(map.getControllerNumber(1), -1);

    map.clearAssignments();
    EXPECT_EQ(map.getAssignmentCount(), 0);
}

TEST(ControlMap, TypeNoneIsNeverMatched)
{
    ControlMap map(0, "Test");
    // The assignment is stored, since the glide table gets an entry for 20, but a kTypeNone value
    // never matches it.
    map.assign(ControlMap::kTypeNone, 74, 20);
    auto glides = glidesFor(map);
    map.applyControllerValue(&glides, ControlMap::kTypeNone, 74, 1.0f);
    EXPECT_FALSE(glides.find(20)->gliding);
}

TEST(ControlMap, NonFiniteValuesNeverReachTheGlides)
{
    ControlMap map(0, "Test");
    map.assign(kCC, 74, 20);
    // A NaN min and an infinite max are refused, so the getters still answer the defaults 0 and 1.
    map.setLearnMin(kCC, 74, 20, std::numeric_limits<float>::quiet_NaN());
    map.setLearnMax(kCC, 74, 20, std::numeric_limits<float>::infinity());
    EXPECT_EQ(map.getLearnMin(kCC, 74, 20), 0.0f);
    EXPECT_EQ(map.getLearnMax(kCC, 74, 20), 1.0f);

    auto glides = glidesFor(map);
    // A NaN controller value sets no target, so the entry stays idle.
    map.applyControllerValue(&glides, kCC, 74, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE(glides.find(20)->gliding);
}

class ControlMapFilter : public ::testing::Test
{
protected:
    // The filter is static and shared by every map; clearing it here keeps one test's filter from
    // refusing parameters in later tests.
    void TearDown() override { ControlMap::setParameterFilter(nullptr); }
};

TEST_F(ControlMapFilter, OnlyLearnableParametersAreAssigned)
{
    ControlMap map(0, "Test");
    // A negative parameter is refused even before any filter is set.
    EXPECT_FALSE(map.assign(kCC, 74, -3)) << "no descriptor has a negative index";

    ControlMap::setParameterFilter([](int parameter) { return parameter == 20; });
    EXPECT_TRUE(map.assign(kCC, 74, 20));
    EXPECT_FALSE(map.assign(kCC, 74, 253));
    EXPECT_EQ(map.getAssignedParameters(), (std::vector<int>{20}));
}

TEST(ControlMap, LearnRingHoldsSixteenInOrder)
{
    ControlMap map(0, "Test");
    // 17 pushes into a ring that holds 16, so the push of request 16 fails and that request is
    // lost.
    for (int i = 0; i < 17; ++i)
        map.pushAssignmentRequest(kCC, 10 + i, i, 0.0f);

    // Drained requests assign parameter i to cc 10 + i; the 17th was dropped.
    map.processAssignmentRequests(nullptr);
    // 16 assignments, one per request, in the order they were pushed.
    EXPECT_EQ(map.getAssignmentCount(), 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(map.isAssignedTo(kCC, 10 + i, i)) << i;
    EXPECT_EQ(map.getControllerNumber(16), -1);
}

TEST(ControlMap, RingTakesOneMoreAfterOneIsTakenOut)
{
    // The ring used by ControlMap, driven directly to check its capacity and order.
    CircularFifo<ControlMap::AssignmentRequest, ControlMap::kRequestCapacity> ring;
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(ring.push({kCC, i, i, 0.0f}));
    // Full after 16 pushes: the 17th is refused rather than overwriting the oldest.
    EXPECT_FALSE(ring.push({kCC, 99, 99, 0.0f}));

    ControlMap::AssignmentRequest request;
    ASSERT_TRUE(ring.pop(request));
    EXPECT_EQ(request.number, 0);
    // Popping one request frees exactly one slot, so the next push succeeds and the one after it
    // fails.
    EXPECT_TRUE(ring.push({kCC, 16, 16, 0.0f}));
    EXPECT_FALSE(ring.push({kCC, 17, 17, 0.0f}));

    for (int expected = 1; expected <= 16; ++expected)
    {
        ASSERT_TRUE(ring.pop(request));
        EXPECT_EQ(request.number, expected);
    }
    EXPECT_FALSE(ring.pop(request));
}

TEST(ControlMap, LearnRequestMovesExistingParametersButNotTheNewOne)
{
    ControlMap map(0, "Test");
    map.assign(kCC, 74, 20);
    auto glides = glidesFor(map);

    // cc 74 already drives 20, so this request adds 21 to it, and the two requests for 22 are
    // applied in turn.
    map.pushAssignmentRequest(kCC, 74, 21, 0.5f);
    map.pushAssignmentRequest(kCC, 75, 22, 0.5f);
    map.pushAssignmentRequest(kCC, 76, 22, 0.5f);
    // With a glide table, draining also sends the request value 0.5 to the parameters the
    // controller already drove, while the newly learned 21 only gets an entry at rest.
    map.processAssignmentRequests(&glides);

    EXPECT_TRUE(map.isAssignedTo(kCC, 74, 21));
    EXPECT_TRUE(map.isAssignedTo(kCC, 76, 22)) << "the last request wins";
    EXPECT_TRUE(glides.find(20)->gliding);
    EXPECT_FLOAT_EQ(glides.find(20)->target, 0.5f);
    ASSERT_NE(glides.find(21), nullptr);
    EXPECT_FALSE(glides.find(21)->gliding);
    EXPECT_EQ(glides.find(21)->current, 0.0f);
}

TEST(ControlMap, CopyCarriesIndexesIdNameAndQueue)
{
    ControlMap map(4, "Keys");
    map.assign(kCC, 74, 20);
    map.setLearnMax(kCC, 74, 20, 0.5f);
    map.pushAssignmentRequest(kCC, 75, 21, 0.0f);

    // The copy keeps the original's pending request, and clearing the original afterwards leaves
    // the copy's assignments alone.
    ControlMap copy(map);
    map.clearAssignments();
    EXPECT_EQ(copy.id, 4);
    EXPECT_EQ(copy.getName(), "Keys");
    EXPECT_EQ(copy.getLearnMax(kCC, 74, 20), 0.5f);
    copy.processAssignmentRequests(nullptr);
    EXPECT_TRUE(copy.isAssignedTo(kCC, 75, 21));
}

TEST(ControlMap, BusyMapLockSetsNothingAndSaysSo)
{
    ControlMap map(0, "Test");
    map.assign(kCC, 74, 20);
    auto glides = glidesFor(map);

    // While another holder has the shared map lock, applyControllerValue returns false at once and
    // changes nothing.
    test::LockHolder holder(ControlMap::getMapLock());
    EXPECT_FALSE(map.applyControllerValue(&glides, kCC, 74, 1.0f));
    holder.unlock();

    EXPECT_FALSE(glides.find(20)->gliding);
    // Once the lock is free, the same call succeeds and starts the glide.
    EXPECT_TRUE(map.applyControllerValue(&glides, kCC, 74, 1.0f));
    EXPECT_TRUE(glides.find(20)->gliding);
}

// One producer and one consumer thread on the learn ring: every request
// arrives once, whole and in order (run under ThreadSanitizer too).
TEST(ControlMap, LearnRingIsSafeBetweenTwoThreads)
{
    // Far more requests than the ring holds, so the producer keeps finding it full and must yield
    // and retry.
    constexpr int kCount = 20000;
    CircularFifo<ControlMap::AssignmentRequest, ControlMap::kRequestCapacity> ring;

    std::thread producer([&] {
        for (int i = 0; i < kCount;)
        {
            if (ring.push({kCC, i, i * 2, static_cast<float>(i)}))
                ++i;
            else
                std::this_thread::yield();
        }
    });

    int received = 0;
    bool intact = true;
    while (received < kCount)
    {
        ControlMap::AssignmentRequest request;
        if (!ring.pop(request))
        {
            std::this_thread::yield();
            continue;
        }
        // Each field is checked against the expected index, so a request read torn, twice or out
        // of order spoils intact.
        intact = intact && request.number == received && request.parameter == received * 2
                 && request.value == static_cast<float>(received);
        ++received;
    }
    producer.join();

    EXPECT_TRUE(intact);
    // An empty ring after exactly kCount pops means no request arrived more than once.
    EXPECT_TRUE(ring.isEmpty());
}

// The reader's promises for any document: only finite ranges are read, and
// what is written reads back to the same assignments. Empty when kept.
std::string brokenPromise(const juce::XmlElement& root)
{
    // Reads the document, writes it, parses that text with JUCE and reads it again, then compares
    // the two maps; it returns the first broken rule, or an empty string.
    ControlMap map(-1, {});
    map.readXml(root);

    ControlMap again(-1, {});
    // Going through text, rather than the element tree, also catches output that does not parse
    // again.
    const auto written = juce::parseXML(map.createXml()->toString());
    if (written == nullptr)
        return "the written document does not parse";
    again.readXml(*written);

    if (again.id != map.id || again.getName() != map.getName())
        return "id or name changed";
    if (again.getAssignedParameters() != map.getAssignedParameters())
        return "assigned parameters changed";

    for (const int parameter : map.getAssignedParameters())
    {
        const int type = map.getControllerType(parameter);
        const int number = map.getControllerNumber(parameter);
        const float low = map.getLearnMin(type, number, parameter);
        const float high = map.getLearnMax(type, number, parameter);
        // Whatever the document held, the ranges the reader kept must be finite.
        if (!std::isfinite(low) || !std::isfinite(high))
            return "a range is not finite";
        if (!again.isAssignedTo(type, number, parameter) || again.getLearnMin(type, number, parameter) != low
            || again.getLearnMax(type, number, parameter) != high)
            return "an assignment changed";
    }
    return {};
}

// A plain map; odd type names, an id too large for int, NaN and overflowing floats; an id beyond
// int range, extreme and denormal floats; character references and parameter 5 on two controllers;
// a root other than map. Each must parse and keep the promises.
const char* const kHostileDocuments[] = {
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map name=\"Keys\" id=\"0\"><map name=\"map\"><control type=\"cc\" "
    "id=\"74\">"
    "<entry param=\"20\" min=\"0.0\" max=\"1.0\"/><entry param=\"21\" min=\"1.0\" max=\"0.0\"/></control>"
    "<control type=\"nrpn\" id=\"394\"><entry param=\"30\" min=\"0.25\" max=\"0.75\"/></control></map></map>",
    "<map name=\"Odd\" id=\"-3\"><map name=\"map\"><control type=\"CC\" id=\"1\"><entry param=\"2\"/></control>"
    "<control type=\"none\" id=\"99999999999\"><entry param=\"-1\" min=\"nan\" max=\"1e999\"/></control></map><map "
    "name=\"x\"/></map>",
    "<map id=\"2147483648\"><map name=\"map\"><control type=\"nrpn\" id=\"-5\"><entry param=\"2147483647\" "
    "min=\"-inf\" max=\"0\"/>"
    "<entry param=\"3\" min=\"-3.4e38\" max=\"3.4e39\"/><entry param=\"4\" min=\"1e-45\" "
    "max=\"0.1\"/></control></map></map>",
    "<map name=\"&#233;&amp;\" id=\"2\"><map name=\"map\"><control type=\"cc\" id=\"7\"><entry param=\"5\" "
    "min=\"-2.5e-3\" max=\"3.4e38\"/>"
    "<entry param=\"5\" min=\"0\" max=\"1\"/></control><control type=\"nrpn\" id=\"128\"><entry param=\"5\" "
    "min=\"0.5\" max=\"0.5\"/></control></map></map>",
    "<config id=\"7\"><map name=\"map\"><control type=\"cc\" id=\"1\"><entry param=\"2\" min=\"0\" "
    "max=\"1\"/></control></map></config>",
};

TEST(ControlMap, HostileDocumentsReadSafelyAndRoundTrip)
{
    for (const char* document : kHostileDocuments)
    {
        const auto root = ControlMap::parseDocument(document, std::strlen(document));
        ASSERT_NE(root, nullptr) << document;
        EXPECT_EQ(brokenPromise(*root), "") << document;
    }
}

// A short, deterministic mutation pass over the same documents (the libFuzzer
// target in tools/controlmapfuzz goes further): truncations, byte changes and
// insertions of XML's special characters. No crash, no hang, promises kept.
TEST(ControlMap, MutatedDocumentsReadSafely)
{
    const char* const fragments[] = {
        "<", ">", "<?", "?>", "&#", ";", "\"", "/>", "<!--", "<?p?>x", "\xff", "\xc3", "-1", "e99"};
    // A fixed seed, so every run makes the same mutations and a failure can be repeated.
    std::mt19937 random(74);

    for (const char* seed : kHostileDocuments)
    {
        for (int run = 0; run < 400; ++run)
        {
            std::string input(seed);
            // One to four edits per run, stopping early if truncation empties the input.
            const int edits = 1 + static_cast<int>(random() % 4);
            for (int e = 0; e < edits && !input.empty(); ++e)
            {
                const std::size_t at = random() % input.size();
                switch (random() % 4)
                {
                // The four edits: cut the text at a position, overwrite a byte with a random one,
                // insert a special fragment, or flip one bit of a byte.
                case 0: input.resize(at); break;
                case 1: input[at] = static_cast<char>(random()); break;
                case 2: input.insert(at, fragments[random() % std::size(fragments)]); break;
                default: input[at] = static_cast<char>(input[at] ^ (1 << (random() % 8))); break;
                }
            }

            // Inputs the parser refuses are skipped; only accepted ones must keep the reader's
            // promises.
            if (const auto root = ControlMap::parseDocument(input.data(), input.size()))
            {
                EXPECT_EQ(brokenPromise(*root), "") << input;
            }
        }
    }
}

TEST(ControlMap, DocumentsTheXmlParserCannotTakeAreRefused)
{
    struct Case
    {
        std::string bytes;
        bool parses;
    };
    // The cases cover a byte order mark, bytes after an embedded NUL, numeric and predefined
    // character references, unknown entities, a bare ampersand, unfinished or oversized
    // references, and invalid UTF-8 (overlong forms, a surrogate, a code point above the Unicode
    // range).
    const Case cases[] = {
        {"<map/>", true},
        {"\xef\xbb\xbf<map/>", true},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map name=\"\xc3\xa9\"/>", true},
        {"", false},
        {"<map><control", false},
        {"<m><?"
         "?>\xff",
         false},
        {"<map name=\"\xff\"/>", false},
        {"<p><?"
         "?>8",
         false},
        {"<?xml version=\"1.0\"?><map><?pi?>text</map>", false},
        {"<?xml version=\"1.0\"", false},
        {std::string("<map/>\0\xff", 8), true},
        {"<map name=\"&#x41;&#X7a;&#65;\"/>", true},
        {"<map>&#x", false},
        {"<map name=\"&#x41", false},
        {std::string("<map name=\"&#x\0\0#x", 19), false},
        {"<map name=\"&#x;\"/>", false},
        {"<map name=\"&#xev\"/>", false},
        {"<map name=\"&#x123456789;\"/>", false},
        {"<map name=\"&amp;&lt;&gt;&quot;&apos;&#233;\"/>", true},
        {"<map name=\"&nbsp;\"/>", false},
        {"<config><m>&<m#23-ap1&#233;</m></config>", false},
        {"<map name=\"a & b\"/>", false},
        {"<map name=\"&#12\"/>", false},
        {"<m>\xc0\xa6#X", false},                    // an overlong '&'
        {"<p>\xc0\xbc?\xc0\xbf>8", false},           // an overlong "<?"
        {"<map name=\"\xed\xa0\x80\"/>", false},     // a surrogate
        {"<map name=\"\xf4\x90\x80\x80\"/>", false}, // beyond U+10FFFF
        {"<map name=\"\xe2\x82\xac\xf0\x9f\x8e\xb9\"/>", true},
    };
    // The length is passed explicitly, so bytes after an embedded NUL are part of the input.
    for (const auto& c : cases)
        EXPECT_EQ(ControlMap::parseDocument(c.bytes.data(), c.bytes.size()) != nullptr, c.parses) << c.bytes;
}

TEST(ControlGlideTable, CoefficientsAreOneAndEightMillisecondsAt44100)
{
    // Each equals 1 - exp(-1 / (t * 44100)): t = 1 ms gives 1 - exp(-1/44.1) ≈ 0.0224206, and t =
    // 8 ms gives 1 - exp(-1/352.8) ≈ 0.0028305.
    EXPECT_NEAR(ControlGlideTable::fastCoefficient, 0.0224206, 1e-7);
    EXPECT_NEAR(ControlGlideTable::slowCoefficient, 0.0028305, 1e-7);
}

TEST(ControlGlideTable, StepSwitchesToSlowAtAndBelowFiveHundredths)
{
    struct Case
    {
        float target;
        float current;
        float k;
    };
    // A distance of 0.05 or less in either direction picks the slow coefficient, 0.0501 picks the
    // fast one, and a zero distance is slow.
    const Case cases[] = {
        {0.05f, 0.0f, ControlGlideTable::slowCoefficient},
        {0.0f, 0.05f, ControlGlideTable::slowCoefficient},
        {0.0501f, 0.0f, ControlGlideTable::fastCoefficient},
        {0.0f, 1.0f, ControlGlideTable::fastCoefficient},
        {0.5f, 0.5f, ControlGlideTable::slowCoefficient},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(ControlGlideTable::controlGlideStep(c.target, c.current),
                        c.current + c.k * (c.target - c.current))
            << c.target << " from " << c.current;
}

TEST(ControlGlideTable, GlideFromZeroToOneEndsExactlyOnTarget)
{
    ControlGlideTable glides;
    glides.addParameter(20);
    glides.setTarget(20, 1.0f);

    RecordingHandler handler;
    // The 5000-step bound keeps a glide that never ends from hanging the test.
    for (int step = 0; step < 5000 && glides.find(20)->gliding; ++step)
        glides.stepAll(&handler);

    ASSERT_FALSE(handler.sent.empty());
    // The first step from 0 toward 1 is the fast one: 0 + 0.0224206 * (1 - 0).
    EXPECT_NEAR(handler.sent.front().second, 0.0224206f, 1e-6f);
    // The last value is exactly the target, so the glide snaps rather than approaching it forever.
    EXPECT_EQ(handler.sent.back().second, 1.0f);
    EXPECT_FALSE(glides.find(20)->gliding);

    // Fast steps close the distance down to 0.05: ln(0.05)/ln(1 - fast) ~ 133
    // of them; slow ones then bring it under 0.005: about 808 more.
    int fastSteps = 0;
    float previous = 0.0f;
    for (const auto& [parameter, value] : handler.sent)
    {
        EXPECT_EQ(parameter, 20);
        EXPECT_GT(value, previous);
        // Counts the steps that started from farther than kFastDistance from the target, that is,
        // the fast ones.
        if (1.0f - previous > ControlGlideTable::kFastDistance)
            ++fastSteps;
        previous = value;
    }
    // The fast phase lasts while (1 - fast)^n > 0.05: ln 0.05 / ln(1 - 0.0224206) ≈ 132.1, so 133
    // steps.
    const double fastExpected = std::ceil(std::log(0.05) / std::log(1.0 - ControlGlideTable::fastCoefficient));
    EXPECT_NEAR(fastSteps, fastExpected, 1.0);
    EXPECT_NEAR(static_cast<double>(handler.sent.size()), fastExpected + 808.0, 3.0);

    const float beforeLast = handler.sent[handler.sent.size() - 2].second;
    // The value before the last was still at least kSnapDistance away, so only the final step
    // snapped.
    EXPECT_GE(1.0f - beforeLast, ControlGlideTable::kSnapDistance);

    handler.sent.clear();
    glides.stepAll(&handler);
    EXPECT_TRUE(handler.sent.empty()) << "a finished glide sends nothing";
}

TEST(ControlGlideTable, GlideStartsFromTheLastValueSent)
{
    ControlGlideTable glides;
    glides.addParameter(3);
    glides.setTarget(3, 0.5f);
    RecordingHandler handler;
    glides.stepAll(&handler);
    const float first = handler.sent.back().second;

    glides.setTarget(3, 0.0f);
    glides.stepAll(&handler);
    // The second glide starts from first ≈ 0.0112, not from 0.5, and that distance is under 0.05,
    // so the step uses the slow coefficient.
    EXPECT_FLOAT_EQ(handler.sent.back().second, first - ControlGlideTable::slowCoefficient * first);
}

TEST(ControlGlideTable, AbsentEntriesAndNullMapsChangeNothing)
{
    ControlGlideTable glides;
    glides.addParameter(1);
    // A target for a parameter the table has no entry for is ignored, so nothing is sent.
    glides.setTarget(2, 1.0f);
    RecordingHandler handler;
    glides.stepAll(&handler);
    EXPECT_TRUE(handler.sent.empty());

    // A null map leaves the entries as they are.
    glides.resetToMap(nullptr);
    EXPECT_EQ(glides.size(), 1);

    glides.setTarget(1, 0.5f);
    glides.addParameter(1);
    EXPECT_TRUE(glides.find(1)->gliding) << "adding an existing entry keeps its state";

    ControlMap map(0, "Test");
    map.assign(kCC, 1, 7);
    map.assign(kCC, 2, 9);
    // With a map, the table holds exactly its assigned parameters, so entry 1 is dropped.
    glides.resetToMap(&map);
    EXPECT_EQ(glides.size(), 2);
    EXPECT_TRUE(glides.contains(7));
    EXPECT_TRUE(glides.contains(9));
    EXPECT_FALSE(glides.contains(1));

    glides.removeParameter(7);
    EXPECT_FALSE(glides.contains(7));
}

// Levels of the tree JUCE's parser builds, walked without recursion.
int treeLevels(const juce::XmlElement& root)
{
    // The root counts as level 1, and only element children add a level; text children do not.
    int deepest = 0;
    std::vector<std::pair<const juce::XmlElement*, int>> pending{{&root, 1}};
    while (!pending.empty())
    {
        const auto [element, level] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, level);
        for (const auto* child : element->getChildIterator())
            if (!child->isTextElement())
                pending.emplace_back(child, level + 1);
    }
    return deepest;
}

// Builds levels opening tags, then leaf, then levels closing tags; an empty close leaves the
// elements unclosed.
std::string nested(int levels, const std::string& open, const std::string& close, const std::string& leaf = {})
{
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += open;
    text += leaf;
    for (int i = 0; i < levels; ++i)
        text += close;
    return text;
}

TEST(ControlMap, DocumentsNestedDeeperThanAMapCanBeAreRefused)
{
    constexpr int kMax = ControlMap::kMaxDocumentLevels;
    struct Case
    {
        std::string bytes;
        bool parses;
    };
    // kMax levels parse and kMax + 1 do not, a leaf counts as one more level, and markup that
    // hides a closing tag (comment, CDATA, attribute, escaped text) or a DOCTYPE does not lower
    // the count.
    const Case cases[] = {
        {nested(kMax, "<m>", "</m>"), true},
        {nested(kMax + 1, "<m>", "</m>"), false},
        {nested(kMax - 1, "<m>", "</m>", "<leaf/>"), true},
        {nested(kMax, "<m>", "</m>", "<leaf/>"), false},
        {nested(kMax, "<m a=\"1\" b='2'>", "</m >", "text"), true},
        {"<?xml version=\"1.0\"?><!-- " + nested(20, "<m>", "") + " -->" + nested(kMax, "<m>", "</m>"), true},
        // Closing tags hidden where the parser does not look for them.
        {nested(kMax, "<m><!-- </m> -->", "</m>"), true},
        {nested(kMax + 1, "<m><!-- </m> -->", "</m>"), false},
        {nested(kMax + 1, "<m><![CDATA[</m>]]>", "</m>"), false},
        {nested(kMax + 1, "<m a=\"</m>\" b='/>'>", "</m>"), false},
        {nested(kMax + 1, "<m>text &lt;/m&gt; /&gt;", "</m>"), false},
        {nested(kMax + 1, "<m\n\t>", "</m>"), false},
        {nested(kMax + 1, "<m <!-- c --> a=\"1\">", "</m>"), false},
        {"<!DOCTYPE m [<!ELEMENT m ANY>]>" + nested(kMax + 1, "<m>", "</m>"), false},
        {"<!DOCTYPE m [<!ELEMENT m ANY>]>" + nested(kMax, "<m>", "</m>"), true},
        // A value without quotes ends its element: nothing nests.
        {"<r>" + nested(100, "<m a=1>", "") + "</r>", true},
        // A closing tag without ">" closes everything.
        {nested(kMax, "<m>", "") + "</m", true},
        // Where the locale decides what is white space or a letter, nothing is guessed.
        {"<m a=\xc2\xa0\"1\"></m>", false},
        {"<m\xe2\x80\x83"
         "a=\"1\"/>",
         false},
        {"\xe3\x80\x80<m/>", false},
        {"<m name=\"\xc3\xa9\">\xe3\x80\x80<n/></m>", true},
    };
    for (const auto& c : cases)
    {
        const auto root = ControlMap::parseDocument(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(root != nullptr, c.parses) << c.bytes;
        if (root != nullptr)
        {
            // Whatever is accepted must really be no deeper than the limit.
            EXPECT_LE(treeLevels(*root), kMax) << c.bytes;
        }
    }
}

// Random texts of markup pieces against JUCE's parser: whatever the reader
// takes is no deeper than the limit, and what JUCE reads within the limit
// (ASCII, as the check needs no locale there) the reader takes too.
TEST(ControlMap, TheNestingCheckAgreesWithJucesParser)
{
    const char* const pieces[] = {"<m>", "</m>",      "<m/>", "<m a=\"x\">", "<m a='/>'>",  "<m a=1>", "<!--",
                                  "-->", "<![CDATA[", "]]>",  "\"",          "'",           " ",       "text",
                                  ">",   "<",         "/",    "</",          "&amp;",       "=",       "<!DOCTYPE m [",
                                  "]>",  "<m\n>",     "< m>", "<m><m><m>",   "<m><m><m><m>"};
    // A fixed seed, so the same 100000 texts are tried every run.
    std::mt19937 random(54);
    int accepted = 0;
    int deep = 0;
    for (int run = 0; run < 100000; ++run)
    {
        std::string text;
        const int count = 1 + static_cast<int>(random() % 60);
        for (int i = 0; i < count; ++i)
            text += pieces[random() % std::size(pieces)];

        const auto ours = ControlMap::parseDocument(text.data(), text.size());
        // JUCE's own parser is the reference for what nests how deep.
        const auto juces = juce::parseXML(juce::String::fromUTF8(text.data(), static_cast<int>(text.size())));
        if (ours != nullptr)
        {
            ++accepted;
            ASSERT_LE(treeLevels(*ours), ControlMap::kMaxDocumentLevels) << text;
        }
        // A text JUCE reads within the limit must be accepted by the reader as well.
        if (juces != nullptr && treeLevels(*juces) <= ControlMap::kMaxDocumentLevels)
        {
            EXPECT_NE(ours, nullptr) << text;
        }
        if (juces != nullptr && treeLevels(*juces) > ControlMap::kMaxDocumentLevels)
            ++deep;
    }
    // The thresholds make sure the random texts reach both outcomes, so neither check passes
    // because it was never tried.
    EXPECT_GT(accepted, 5000);
    EXPECT_GT(deep, 20) << "few texts JUCE reads nest past the limit";
}

} // namespace
} // namespace tarn
