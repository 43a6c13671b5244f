// The vendor-specific call of the built plug-ins, driven through the test
// host as a VST host drives it: the wheel, the maker's sub-operations, the
// test codes, null pointers and the skin preference.
#include "platform/vst/VstApi.h"
#include "plugin/params/ParamId.h"
#include "plugin/vendor/VendorSpecificCalls.h"
#include "tests/support/hosts/PluginPaths.h"
#include "tests/support/library/TempDataFolder.h"
#include "tools/testhost/LoadedPlugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace param = tarn::param;

using tarn::VendorSpecificCalls;
using tarn::test::TempDataFolder;

namespace {

constexpr int32_t kCA = VendorSpecificCalls::kHostExtensionSelector;
constexpr int32_t kVqzX = VendorSpecificCalls::kMakerSelector;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

void writeLibrary(const TempDataFolder& data)
{
    // The second Leads name is longer than the 31 characters the name call copies, for the
    // truncation check below.
    data.writeBank(0, "Keys", {{"Leads", {"Solo", "Zz_preset_name_that_is_longer_than_the_buffer"}}});
    data.writeBank(1, "Synths", {{"Bass", {"Sub"}}});
    // Its VOLUME 0.625 is what the load-by-id check below reads back.
    data.writeFile("save/P1/B0/I0/Parametres", "Nom du fichier      : x\nVOLUME 0.625\n");
}

std::unique_ptr<testhost::LoadedPlugin> load(const tarn::test::PluginBuild& build)
{
    std::string error;
    // Each test loads its own instance with a default host configuration; start runs only after a
    // successful load.
    auto plugin = testhost::LoadedPlugin::load(build.path, testhost::HostConfig(), &error);
    EXPECT_NE(plugin, nullptr) << error;
    if (plugin)
        plugin->start();
    return plugin;
}

// The selector travels as the index, so each call differs only in selector, value, pointer and the
// float option.
intptr_t vendor(testhost::LoadedPlugin& plugin, int32_t selector, intptr_t value, void* ptr, float opt)
{
    return plugin.dispatch(vst::effVendorSpecific, selector, value, ptr, opt);
}

class PluginVendor : public ::testing::TestWithParam<tarn::test::PluginBuild>
{};

} // namespace

TEST_P(PluginVendor, AnswersTheTable)
{
    TempDataFolder data;
    writeLibrary(data);
    auto plugin = load(GetParam());
    ASSERT_NE(plugin, nullptr);

    struct Case
    {
        const char* what;
        int32_t selector;
        intptr_t value;
        float opt;
        intptr_t result;
    };
    // Every case passes a null pointer, so codes that need a buffer must answer 0 without writing.
    const Case cases[] = {
        {"wheel: the editor does not use it", kCA, VendorSpecificCalls::kWheelValue, 1.0f, 0},
        {"host extension, other value", kCA, 1, 1.0f, 0},
        {"identification", kVqzX, 0, -1.0f, VendorSpecificCalls::kIdentification},
        {"version", kVqzX, 0, 0.9f, 14},
        {"first preset", kVqzX, -1, 12.0f, 1001001},
        {"next preset", kVqzX, 1001002, 12.0f, 2001001},
        {"after the last", kVqzX, 2001001, 12.0f, -1},
        {"test value", kVqzX, 0, 10.0f, 0},
        {"unknown code", kVqzX, 0, 99.0f, 0},
        {"NaN code", kVqzX, 0, kNaN, 0},
        {"huge code", kVqzX, 0, 3e9f, 0},
        {"unknown selector", 0x41424344, 0, 0.0f, 0},
        {"parameter name without buffer", kVqzX, 0, 25.0f, 0},
        {"preset name without buffer", kVqzX, 1001001, 14.0f, 0},
        {"trace without text", kVqzX, 0, 15.0f, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vendor(*plugin, c.selector, c.value, nullptr, c.opt), c.result) << c.what;

    char text[40];
    std::memset(text, '#', sizeof text);
    // Parameter 0 writes its name and returns 1; parameter 112 returns 1 with an empty name.
    EXPECT_EQ(vendor(*plugin, kVqzX, 0, text, 25.0f), 1);
    EXPECT_STREQ(text, "General Level");
    EXPECT_EQ(vendor(*plugin, kVqzX, 112, text, 25.0f), 1);
    EXPECT_STREQ(text, "");
    std::memset(text, '#', sizeof text);
    EXPECT_EQ(vendor(*plugin, kVqzX, 1001002, text, 14.0f), 0);
    EXPECT_EQ(std::string(text), std::string("Zz_preset_name_that_is_longer_than_the_buffer").substr(0, 31));
    // The name is cut to 31 characters with its terminator at text[31]; text[32] still holding '#'
    // shows nothing was written past it.
    EXPECT_EQ(text[32], '#');

    // Loading by id switches the sound.
    EXPECT_EQ(vendor(*plugin, kVqzX, 2001001, nullptr, 13.0f), 0);
    EXPECT_FLOAT_EQ(plugin->getParameter(param::VOLUME), 0.625f);
}

TEST_P(PluginVendor, TraceLineOnStandardOutput)
{
    TempDataFolder data;
    auto plugin = load(GetParam());
    ASSERT_NE(plugin, nullptr);
    float on = 1.0f;
    // The value carries the bit pattern of the float 1.0, not the integer 1; 0 in the next call
    // has the bits of 0.0.
    intptr_t bits = 0;
    std::memcpy(&bits, &on, sizeof on);
    char text[] = "probe";
    testing::internal::CaptureStdout();
    EXPECT_EQ(vendor(*plugin, kVqzX, bits, text, 15.0f), 0);
    EXPECT_EQ(vendor(*plugin, kVqzX, 0, text, 15.0f), 0); // 0.0: nothing written
    // One line, from the first call only, with no trailing newline.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\n Fonction Vendor Specific, invoke Function :fVal= 1 PtrArg = probe");
}

TEST_P(PluginVendor, SkinPreferenceTakesOnlyExistingSkins)
{
    struct Case
    {
        intptr_t value;
        const char* prefs;
    };
    // Only 100 and 200 are stored; the other values leave the preferences file empty.
    const Case cases[] = {{100, "skin:100\n"}, {200, "skin:200\n"}, {2, ""}, {-100, ""}, {101, ""}};
    for (const Case& c : cases)
    {
        TempDataFolder data;
        {
            auto plugin = load(GetParam());
            ASSERT_NE(plugin, nullptr);
            EXPECT_EQ(vendor(*plugin, kVqzX, c.value, nullptr, 5.0f), 0) << c.value;
        }
        // The last instance's teardown writes unsaved preferences.
        EXPECT_EQ(data.readFile("Tarn.prefs"), c.prefs) << c.value;
    }
}

// Runs each test once per build from pluginBuilds, named after the build.
INSTANTIATE_TEST_SUITE_P(Builds, PluginVendor, ::testing::ValuesIn(tarn::test::pluginBuilds()),
                         [](const testing::TestParamInfo<tarn::test::PluginBuild>& info) { return info.param.name; });
