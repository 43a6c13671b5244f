// Creation under allocation failure: every allocation made while the plug-in
// object is built is made to fail in turn; creation must then give null and
// leave nothing allocated. The stretches that run the shared library services
// (LibraryAllocationScope) are left out: the third-party code there cannot
// survive a failing allocation.
#include <gtest/gtest.h>

#include <memory>

#include "editor/services/UiServices.h"
#include "plugin/host/EffectFactory.h"
#include "plugin/host/TarnBromV.h"
#include "plugin/library/LibraryAllocationScope.h"
#include "tests/support/hosts/DirectHost.h"
#include "tests/support/process/AllocationCounter.h"

using tarn::LibraryAllocationScope;

namespace {

using tarn::test::AllocationCounter;

TEST(AllocationFailure, EveryFailingAllocationGivesNullAndLeaksNothing)
{
    tarn::test::DirectHost host;
    // A first instance keeps the process-wide services up, so each attempt
    // builds only what an instance of its own needs.
    std::unique_ptr<TarnBromV> first = host.create(UiServices::forPlugin());
    long failAt = 0;
    for (;; ++failAt)
    {
        ASSERT_LT(failAt, 10000) << "creation never succeeded";
        host.calls.clear();
        host.calls.reserve(4096); // the host's own records are not the plug-in's allocations
        AllocationCounter counter;
        counter.exemptWhile(&LibraryAllocationScope::active);
        counter.failAfter(failAt);
        TarnBromV* plugin = createEffectInstance(host.callback(), UiServices::forPlugin());
        counter.stop();
        const long liveAfterCreation = counter.live();
        if (plugin != nullptr)
            delete plugin;
        const long liveAfterAll = counter.live();
        EXPECT_EQ(liveAfterAll, 0) << "failing allocation " << failAt;
        if (plugin != nullptr)
        {
            EXPECT_GT(liveAfterCreation, 0);
            break;
        }
    }
    EXPECT_GT(failAt, 1); // construction allocates editor, record and engine buffers
}

TEST(AllocationFailure, EntryRecordIsNullWhenCreationFails)
{
    tarn::test::DirectHost host;
    host.calls.reserve(4096);
    AllocationCounter counter;
    counter.exemptWhile(&LibraryAllocationScope::active);
    counter.failAfter(0);
    vst::AEffect* effect = createEffectRecord(host.callback(), UiServices::forPlugin());
    counter.stop();
    EXPECT_EQ(effect, nullptr);
    EXPECT_EQ(counter.live(), 0);
}

} // namespace
