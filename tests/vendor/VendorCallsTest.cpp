// The vendor-specific call and the test interface behind it, with stand-ins
// for the plug-in: every code of the table, host pointers that are null, float
// codes that are not numbers, and the skin preference.
#include "plugin/library/mapsupport/ISoundMapSupport.h"
#include "plugin/vendor/IVendorCallTarget.h"
#include "plugin/vendor/TestAPIDispatcher.h"
#include "plugin/vendor/VendorSpecificCalls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>

using namespace tarn;

namespace vendor_calls_test {

// Drives VendorSpecificCalls::handle through FakeTarget, which records each call the handler makes
// to it and passes test commands on to a real TestAPIDispatcher over a FakeLibrary holding three
// presets. With the host-extension selector and the wheel value, the float argument goes to the
// editor as a wheel distance. With the maker selector, the float is truncated to a code that picks
// an identification answer, a parameter-name copy, a skin preference or a test command.
// Table-driven tests build a fresh library and target for each row. The dispatcher is also driven
// directly for name copies, trace output and float-to-code conversion.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Returns the IEEE-754 bit pattern of f as an intptr_t, the form in which the cases pass a float
// in the value argument; bitsOf(1.0f) is 0x3f800000 and bitsOf(0.0f) is 0. The bits go through
// uint32_t, so the result is never negative, even for negative floats.
intptr_t bitsOf(float f)
{
    uint32_t bits;
    // memcpy copies the bytes instead of reading through a cast pointer, which keeps the read
    // defined behaviour in C++.
    std::memcpy(&bits, &f, sizeof bits);
    return static_cast<intptr_t>(bits);
}

// The library side of the test interface: three presets, names by id.
class FakeLibrary : public ISoundMapSupport
{
public:
    int getNextParameter(int) override { return -1; }
    float getParameterWeight(int) override { return 0.0f; }
    bool isParameterMorphable(int) override { return false; }
    bool isParameterStepped(int) override { return false; }
    PresetRecord getDefaultPreset() override { return {}; }
    PresetRecord getCurrentPreset() override { return {}; }
    void setCurrentPreset(const PresetRecord&) override {}
    void normalizePreset(PresetRecord&) override {}
    void appendFeatureVector(std::vector<float>&, const PresetRecord&) override {}
    void noOpMapHook(std::vector<float>&, const PresetRecord&) override {}
    void requestPresetMenuRefresh() override {}
    void closeSoundMapWindow() override {}
    void markSoundModified() override {}
    float getParameterValue(int, const PresetRecord&) override { return 0.0f; }
    void setParameterValue(int, PresetRecord*, float) override {}
    // Walks the names map in ascending id order. A negative id starts at the first preset, any
    // other id gives the next larger id present, and stepping past the end gives kNoPresetId: -1
    // gives 1001001, 1001001 gives 1001002, and 2001001 gives kNoPresetId.
    PresetId getNextPresetId(PresetId id) override
    {
        auto it = id < 0 ? names.begin() : names.upper_bound(id);
        return it == names.end() ? kNoPresetId : it->first;
    }
    // Records every load, so the code table can check that only code 13 loads and with which id.
    void loadPresetById(PresetId id) override { loaded.push_back(id); }
    // Unknown ids get the text "Error", which the name checks expect to see copied through
    // unchanged.
    std::string getPresetNameById(PresetId id) override
    {
        auto it = names.find(id);
        return it == names.end() ? "Error" : it->second;
    }
    std::string getBankNameById(PresetId) override { return "Bank"; }
    int getCategoryById(PresetId) override { return 0; }
    std::string getPresetCachePath() override { return {}; }
    std::string getMapBackgroundPath(bool) override { return {}; }
    ProcessLockImpl* getProcessLock() override { return nullptr; }
    const StoragePaths* getStoragePaths() override { return nullptr; }
    PresetId getCurrentPresetId() override { return kNoPresetId; }

    // The second name is 39 bytes, longer than the 32-byte name buffers, so a copy of it shows
    // truncation to 31 characters plus a terminator.
    std::map<PresetId, std::string> names{
        {1001001, "First"}, {1001002, "A name far longer than thirty-two bytes"}, {2001001, "Last"}};
    std::vector<PresetId> loaded;
};

// The plug-in side of the vendor call.
class FakeTarget : public IVendorCallTarget
{
public:
    // The dispatcher is a real TestAPIDispatcher over the given library, so test commands routed
    // through this target get the library's answers.
    explicit FakeTarget(ISoundMapSupport* library) : dispatcher(library) {}

    bool hasEditorObject() override { return hasEditor; }
    bool forwardWheel(float distance) override
    {
        wheel.push_back(distance);
        return wheelUsed;
    }
    // Always accepts; the skin cases expect one notifySkinChanged after each accepted store.
    bool storeSkinPreference(const std::string& text) override
    {
        skin.push_back(text);
        return true;
    }
    void notifySkinChanged() override { ++skinReloads; }
    // Key 0 gives a short name, key 1 gives 40 characters that must be cut to fit a 32-byte
    // buffer, and every other key gives an empty name.
    std::string parameterDisplayName(int key) override
    {
        if (key == 0)
            return "General Level";
        if (key == 1)
            return std::string(40, 'x');
        return "";
    }
    // Counts the call before forwarding it, so a case can see the route even when the dispatcher
    // answers 0.
    intptr_t dispatchTestCommand(intptr_t value, void* ptr, float code) override
    {
        ++testCommands;
        return dispatcher.dispatchTestCommand(value, ptr, code);
    }

    TestAPIDispatcher dispatcher;
    // Answers given back to the handler; the wheel cases set them per row.
    bool hasEditor = true;
    bool wheelUsed = true;
    // Records of what the handler passed on. testCommands shows whether a call was routed to the
    // test dispatcher at all.
    std::vector<float> wheel;
    std::vector<std::string> skin;
    int skinReloads = 0;
    int testCommands = 0;
};

// Short aliases for the handler's two selectors and the wheel value used in every case below.
constexpr int32_t kCA = VendorSpecificCalls::kHostExtensionSelector;
constexpr int32_t kVqzX = VendorSpecificCalls::kMakerSelector;
constexpr intptr_t kWhee = VendorSpecificCalls::kWheelValue;

// Pins each selector to its exact 32-bit value, so a different constant fails here rather than
// somewhere in the cases below.
TEST(VendorCalls, SelectorsAreFourCharacters)
{
    EXPECT_EQ(kCA, 0x73744341);
    EXPECT_EQ(kWhee, 0x57686565);
    EXPECT_EQ(kVqzX, 0x56717a58);
}

TEST(VendorCalls, WheelGoesToTheEditorOnlyWhenThereIsOne)
{
    // One row: the target's state, the call's selector and value, the expected answer, and whether
    // a wheel distance must reach the target.
    struct Case
    {
        bool hasEditor;
        bool wheelUsed;
        int32_t selector;
        intptr_t value;
        intptr_t result;
        bool forwarded;
    };
    // Only the first row reaches an editor that uses the wheel, so only it answers 1. The second
    // row is forwarded but answers the editor's 0. Without an editor nothing is forwarded. A value
    // or selector one off from the expected pair is ignored.
    const Case cases[] = {
        {true, true, kCA, kWhee, 1, true},
        {true, false, kCA, kWhee, 0, true},
        {false, true, kCA, kWhee, 0, false},
        {true, true, kCA, kWhee + 1, 0, false},
        {true, true, kCA + 1, kWhee, 0, false},
    };
    for (const Case& c : cases)
    {
        FakeLibrary library;
        FakeTarget target(&library);
        target.hasEditor = c.hasEditor;
        target.wheelUsed = c.wheelUsed;
        // 2.5f travels in the float argument and must arrive unchanged as the wheel distance.
        EXPECT_EQ(VendorSpecificCalls::handle(target, c.selector, c.value, nullptr, 2.5f), c.result);
        EXPECT_EQ(target.wheel.size(), c.forwarded ? 1u : 0u);
        if (c.forwarded)
        {
            EXPECT_EQ(target.wheel[0], 2.5f);
        }
        // The host-extension selector never reaches the test dispatcher, in any row.
        EXPECT_EQ(target.testCommands, 0);
    }
}

TEST(VendorCalls, MakerSubOperations)
{
    FakeLibrary library;
    FakeTarget target(&library);
    // With the maker selector the float picks the operation; -1 answers the identification
    // constant.
    EXPECT_EQ(VendorSpecificCalls::handle(target, kVqzX, 0, nullptr, -1.0f), VendorSpecificCalls::kIdentification);
    // Codes are truncated toward zero, so 0.0, 0.9 and -0.5 all become code 0, which answers 14.
    EXPECT_EQ(VendorSpecificCalls::handle(target, kVqzX, 0, nullptr, 0.0f), 14);
    EXPECT_EQ(VendorSpecificCalls::handle(target, kVqzX, 0, nullptr, 0.9f), 14);
    EXPECT_EQ(VendorSpecificCalls::handle(target, kVqzX, 0, nullptr, -0.5f), 14);

    // Code 25 copies the display name for the key in value into the buffer and answers 1. The
    // buffer is pre-filled with '#', so a missing terminator would show.
    char name[32];
    std::memset(name, '#', sizeof name);
    EXPECT_EQ(VendorSpecificCalls::handle(target, kVqzX, 0, name, 25.0f), 1);
    EXPECT_STREQ(name, "General Level");
    // A name that fills the buffer is cut and terminated inside 32 bytes.
    char guarded[40];
    std::memset(guarded, '#', sizeof guarded);
    // Key 1's 40 characters end up as 31 plus a terminator at byte 31, and guarded[32] keeps its
    // '#', so nothing is written past 32 bytes.
    EXPECT_EQ(VendorSpecificCalls::handle(target, kVqzX, 1, guarded, 25.0f), 1);
    EXPECT_EQ(std::strlen(guarded), 31u);
    EXPECT_EQ(guarded[32], '#');
    // Key 999 has no name, so the copy is an empty string.
    EXPECT_EQ(VendorSpecificCalls::handle(target, kVqzX, 999, name, 25.0f), 1);
    EXPECT_STREQ(name, "");
    // A key of 2^40 is not cut to its low 32 bits; those bits are 0 and would give "General
    // Level". The copy is an empty name instead.
    EXPECT_EQ(VendorSpecificCalls::handle(target, kVqzX, intptr_t(1) << 40, name, 25.0f), 1);
    EXPECT_STREQ(name, "");
    // A null pointer gets the failure answer and nothing is written.
    EXPECT_EQ(VendorSpecificCalls::handle(target, kVqzX, 0, nullptr, 25.0f), 0);
    // None of these codes goes through the test dispatcher.
    EXPECT_EQ(target.testCommands, 0);

    // Other selectors answer 0.
    EXPECT_EQ(VendorSpecificCalls::handle(target, 0, 0, nullptr, 0.0f), 0);
    // Selector 0 and the selector one above kVqzX answer 0, even with the identification float -1.
    EXPECT_EQ(VendorSpecificCalls::handle(target, kVqzX + 1, 0, nullptr, -1.0f), 0);
}

TEST(VendorCalls, SkinPreferenceTakesOnlyExistingSkins)
{
    struct Case
    {
        intptr_t value;
        bool stored;
    };
    // Only 0, 100 and 200 are accepted, while 2, -1, 150 and 300 are refused. 100 + 2^40 is
    // refused although its low 32 bits are 100, so the whole value is checked.
    const Case cases[] = {{0, true},
                          {100, true},
                          {200, true},
                          {2, false},
                          {-1, false},
                          {150, false},
                          {300, false},
                          {intptr_t(100) + (intptr_t(1) << 40), false}};
    for (const Case& c : cases)
    {
        FakeLibrary library;
        FakeTarget target(&library);
        // Code 5 answers 0 whether or not the skin was stored; the streamed value names the
        // failing row.
        EXPECT_EQ(VendorSpecificCalls::handle(target, kVqzX, c.value, nullptr, 5.0f), 0) << c.value;
        // An accepted value is stored as its decimal text, 100 as "100", and is followed by
        // exactly one skin reload.
        const std::vector<std::string> stored{std::to_string(c.value)};
        EXPECT_EQ(target.skin, c.stored ? stored : std::vector<std::string>{}) << c.value;
        EXPECT_EQ(target.skinReloads, c.stored ? 1 : 0) << c.value;
    }
}

TEST(VendorCalls, TestCodesThroughTheDispatcher)
{
    struct Case
    {
        const char* what;
        float code;
        intptr_t value;
        intptr_t result;
    };
    // Code 10 answers the bits of 0.0f here, and 10.7 truncates to 10. Code 11 reads a float from
    // value's bits and answers it truncated toward zero (7.75 to 7, -3.5 to -3), or 0 when it is
    // NaN or outside int32. Code 12 steps ids as FakeLibrary does; an id above 32 bits is not cut
    // to 1001001, which would give 1001002. Code 13 loads and answers 0. Unknown, infinite and
    // out-of-range codes answer 0.
    const Case cases[] = {
        {"get test value", 10.0f, 0, bitsOf(0.0f)},
        {"get test value, fraction", 10.7f, 0, bitsOf(0.0f)},
        {"set test value", 11.0f, bitsOf(7.75f), 7},
        {"set test value, negative", 11.0f, bitsOf(-3.5f), -3},
        {"set test value, NaN", 11.0f, bitsOf(kNaN), 0},
        {"set test value, huge", 11.0f, bitsOf(1e30f), 0},
        {"first preset", 12.0f, -1, 1001001},
        {"next preset", 12.0f, 1001001, 1001002},
        {"after the last", 12.0f, 2001001, kNoPresetId},
        {"id beyond 32 bits", 12.0f, (intptr_t(1) << 40) + 1001001, kNoPresetId},
        {"load", 13.0f, 1001002, 0},
        {"trace off", 15.0f, bitsOf(0.0f), bitsOf(0.0f)},
        {"unknown 9", 9.0f, 0, 0},
        {"unknown 16", 16.0f, 0, 0},
        {"unknown 1", 1.0f, 0, 0},
        {"NaN code", kNaN, 0, 0},
        {"infinite code", kInf, 0, 0},
        {"huge code", 1e20f, 0, 0},
        {"huge negative code", -1e20f, 0, 0},
    };
    for (const Case& c : cases)
    {
        FakeLibrary library;
        FakeTarget target(&library);
        EXPECT_EQ(VendorSpecificCalls::handle(target, kVqzX, c.value, nullptr, c.code), c.result) << c.what;
        // Every row, whether its code is known, finite or neither, passes through
        // dispatchTestCommand exactly once.
        EXPECT_EQ(target.testCommands, 1) << c.what;
        // Only the load row changes the library, and it loads id 1001002.
        EXPECT_EQ(library.loaded, c.code == 13.0f ? std::vector<PresetId>{1001002} : std::vector<PresetId>{}) << c.what;
    }
}

TEST(VendorCalls, PresetNamesAreCopiedBoundedAndOnlyIntoRealBuffers)
{
    FakeLibrary library;
    TestAPIDispatcher dispatcher(&library);
    char name[48];
    std::memset(name, '#', sizeof name);
    // Code 14 copies the preset name for the id in value into ptr and answers 0. The buffer is
    // reset to '#' before each copy, so text left over from the last copy cannot pass.
    EXPECT_EQ(dispatcher.dispatchTestCommand(1001001, name, 14.0f), 0);
    EXPECT_STREQ(name, "First");
    std::memset(name, '#', sizeof name);
    // The 39-byte name is cut to its first 31 characters with a terminator at byte 31, and byte 32
    // stays '#'.
    EXPECT_EQ(dispatcher.dispatchTestCommand(1001002, name, 14.0f), 0);
    EXPECT_EQ(std::string(name), std::string("A name far longer than thirty-two bytes").substr(0, 31));
    EXPECT_EQ(name[32], '#');
    // Unknown ids, including 2^40, copy the library's "Error" answer.
    EXPECT_EQ(dispatcher.dispatchTestCommand(42, name, 14.0f), 0);
    EXPECT_STREQ(name, "Error");
    EXPECT_EQ(dispatcher.dispatchTestCommand(intptr_t(1) << 40, name, 14.0f), 0);
    EXPECT_STREQ(name, "Error");
    // With a null buffer, code 14 still answers 0 and writes nothing.
    EXPECT_EQ(dispatcher.dispatchTestCommand(1001001, nullptr, 14.0f), 0);
    // Called directly, code 10 gives the bits of 0.0f and code 11 turns the bits of 1.0f into 1.
    EXPECT_EQ(dispatcher.dispatchTestCommand(0, nullptr, 10.0f), bitsOf(0.0f));
    EXPECT_EQ(dispatcher.dispatchTestCommand(bitsOf(1.0f), nullptr, 11.0f), 1);

    EXPECT_TRUE(dispatcher.isAvailable());
    // Without a library the dispatcher still answers: there is no next preset, the load has no
    // effect the code can see, and the name is "Error".
    TestAPIDispatcher alone(nullptr);
    EXPECT_EQ(alone.nextPresetId(-1), kNoPresetId);
    alone.loadPresetId(1001001);
    alone.presetNameForId(1001001, name);
    EXPECT_STREQ(name, "Error");
}

TEST(VendorCalls, TraceLineGoesToStandardOutput)
{
    FakeLibrary library;
    TestAPIDispatcher dispatcher(&library);
    // selector is the float passed in value's bits, text is the ptr argument, and printed is the
    // exact expected standard output.
    struct Case
    {
        float selector;
        const char* text;
        std::string printed;
    };
    // 2000 bytes with no terminator; the trace prints at most 1024 of them.
    char unterminated[2000];
    std::memset(unterminated, 'u', sizeof unterminated);
    // Of the selectors tried, those that truncate to 1 print one line. The line starts with a
    // newline and shows the float as given (1.5 stays 1.5), then the text. A null text prints
    // nothing after the label. Selectors 0, 2 and NaN print nothing.
    const Case cases[] = {
        {1.0f, "hello", "\n Fonction Vendor Specific, invoke Function :fVal= 1 PtrArg = hello"},
        {1.5f, "x", "\n Fonction Vendor Specific, invoke Function :fVal= 1.5 PtrArg = x"},
        {1.0f, nullptr, "\n Fonction Vendor Specific, invoke Function :fVal= 1 PtrArg = "},
        {1.0f,
         unterminated,
         "\n Fonction Vendor Specific, invoke Function :fVal= 1 PtrArg = " + std::string(1024, 'u')},
        {0.0f, "quiet", ""},
        {2.0f, "quiet", ""},
        {kNaN, "quiet", ""},
    };
    for (const Case& c : cases)
    {
        // gtest's CaptureStdout collects everything the dispatcher prints during this one call.
        testing::internal::CaptureStdout();
        const intptr_t r = dispatcher.dispatchTestCommand(bitsOf(c.selector), const_cast<char*>(c.text), 15.0f);
        const std::string out = testing::internal::GetCapturedStdout();
        // Code 15 answers the bits of 0.0f whether or not it printed.
        EXPECT_EQ(r, bitsOf(0.0f));
        EXPECT_EQ(out, c.printed);
    }
}

TEST(VendorCalls, CodesOfFloats)
{
    // codeOf truncates toward zero (0.9 to 0, -1.9 to -1, 25.99 to 25). It accepts both int32 ends
    // that a float can hold: -2^31 exactly, and 2147483520, the largest float below 2^31, since
    // floats between 2^30 and 2^31 are 128 apart.
    const std::pair<float, int32_t> whole[] = {{0.9f, 0},
                                               {-1.0f, -1},
                                               {-1.9f, -1},
                                               {25.99f, 25},
                                               {-2147483648.0f, std::numeric_limits<int32_t>::min()},
                                               {2147483520.0f, 2147483520}};
    for (const auto& [f, code] : whole)
    {
        // Pre-filled with 12345, so a success must actually write the code.
        int32_t c = 12345;
        EXPECT_TRUE(TestAPIDispatcher::codeOf(f, c)) << f;
        EXPECT_EQ(c, code) << f;
    }
    // Refused: NaN, both infinities, 2^31, 1e30, and -2147483904, the next float below -2^31,
    // since floats there are 256 apart.
    for (float f : {kNaN, kInf, -kInf, 2147483648.0f, -2147483904.0f, 1e30f})
    {
        int32_t c = 0;
        EXPECT_FALSE(TestAPIDispatcher::codeOf(f, c)) << f;
    }
}

} // namespace vendor_calls_test
