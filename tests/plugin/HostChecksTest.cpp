// Host detection from the host's vendor and product strings: exact,
// case-sensitive comparisons; an empty product counts as Logic.
#include <gtest/gtest.h>

#include "plugin/params/ParamId.h"
#include "tests/support/hosts/DirectHost.h"

namespace param = tarn::param;

namespace {

// Selects which of the five host predicates a table row exercises.
enum class Check
{
    Fxpansion,
    ProTools,
    DigitalPerformer,
    Logic,
    OwnAuWrapper
};

// One row: the vendor and product strings the host reports, the predicate to call and its expected
// answer.
struct HostCase
{
    const char* vendor;
    const char* product;
    Check check;
    bool expected;
};

// Calls the chosen predicate; the final return is reached only for a value outside the enum.
bool run(TarnBromV& plugin, Check check)
{
    switch (check)
    {
    case Check::Fxpansion: return plugin.isHostFxpansion();
    case Check::ProTools: return plugin.isHostProTools();
    case Check::DigitalPerformer: return plugin.isHostDigitalPerformer();
    case Check::Logic: return plugin.isHostLogic();
    case Check::OwnAuWrapper: return plugin.isHostOwnAuWrapper();
    }
    return false;
}

// Each predicate's exact string is paired with near misses that differ in case, a space or a
// dropped word. For Logic the vendor is always "Apple" and only the product varies.
const HostCase kCases[] = {
    {"FXpansion Audio", "x", Check::Fxpansion, true},
    {"FXpansion audio", "x", Check::Fxpansion, false},
    {"ProTools", "x", Check::ProTools, true},
    {"ProTools ", "x", Check::ProTools, false},
    {"protools", "x", Check::ProTools, false},
    {"DigitalPerformer", "x", Check::DigitalPerformer, true},
    {"Digital Performer", "x", Check::DigitalPerformer, false},
    {"VeltrixAudioUnit", "x", Check::OwnAuWrapper, true},
    {"Veltrix", "x", Check::OwnAuWrapper, false},
    {"Apple", "Logic Pro", Check::Logic, true},
    {"Apple", "Logic", Check::Logic, true},
    {"Apple", "", Check::Logic, true},
    {"Apple", "logic", Check::Logic, false},
    {"Apple", " Logic", Check::Logic, false},
    {"", "Ardour", Check::ProTools, false},
    // A host string of the full 63 characters is still compared safely.
    {"ProToolsProToolsProToolsProToolsProToolsProToolsProToolsProTool", "x", Check::ProTools, false},
};

} // namespace

// A new host and instance are built per row, so no row's strings can affect another row's answer.
TEST(HostChecks, ExactCaseSensitiveComparisons)
{
    for (const HostCase& c : kCases)
    {
        testhost::HostConfig config;
        config.vendor = c.vendor;
        config.product = c.product;
        tarn::test::DirectHost host(config);
        auto plugin = host.create();
        EXPECT_EQ(run(*plugin, c.check), c.expected) << "'" << c.vendor << "' / '" << c.product << "'";
    }
}

// Fixed answers from slots that do nothing else, plus a view position that must read back exactly
// as it was set.
TEST(HostChecks, OwnSlotsGiveTheirFixedAnswers)
{
    tarn::test::DirectHost host;
    auto plugin = host.create();
    EXPECT_EQ(plugin->reservedIntHook(), -1);
    EXPECT_FALSE(plugin->reservedBoolHook());
    EXPECT_FALSE(plugin->wantsEditorOffset());
    EXPECT_FALSE(plugin->isMidiLearnActive());
    EXPECT_EQ(plugin->getLearnMin(0, 1, 2), 0.0f);
    // No controller is learned: the range pending for the next learn, 0..1.
    EXPECT_EQ(plugin->getLearnMax(0, 1, 2), 1.0f);
    plugin->setViewPosition(12, 34);
    int32_t x = 0, y = 0;
    plugin->getViewPosition(x, y);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 34);
}

// Calls made while the instance is created are cleared first, so exactly three must follow, in
// order. The automate call must carry index 5 and the value 0.25.
TEST(HostChecks, AutomationAndEditNotificationsReachTheHost)
{
    tarn::test::DirectHost host;
    auto plugin = host.create();
    host.calls.clear();
    plugin->beginEdit(5);
    plugin->setParameterAutomated(param::DEPTH_CHORUS, 0.25f);
    plugin->endEdit(5);
    ASSERT_EQ(host.calls.size(), 3u);
    EXPECT_EQ(host.calls[0].opcode, vst::audioMasterBeginEdit);
    EXPECT_EQ(host.calls[0].index, 5);
    EXPECT_EQ(host.calls[1].opcode, vst::audioMasterAutomate);
    EXPECT_EQ(host.calls[1].index, 5);
    EXPECT_EQ(host.calls[1].opt, 0.25f);
    EXPECT_EQ(host.calls[2].opcode, vst::audioMasterEndEdit);
}
