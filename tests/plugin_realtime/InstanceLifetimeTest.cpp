// Instances made, switched on and off and closed on several threads at once,
// as hosts that load plug-ins in parallel or tear down several bridged
// instances together do, while another process keeps changing the library
// and the plug-in's library watch tells every instance of each change: no
// instance is told of a change before it is whole or after its destruction
// began (this folder also runs under ThreadSanitizer, which must report
// nothing), and none loses its place in the library.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/vst/VstApi.h"
#include "plugin/host/TarnBromV.h"
#include "presets/library/LibraryFileLock.h"
#include "presets/library/LibraryLock.h"
#include "presets/library/PresetTree.h"
#include "presets/storage/FolderStore.h"
#include "tests/support/hosts/DirectHost.h"
#include "tests/support/hosts/TestLibrary.h"
#include "tests/support/library/TempDataFolder.h"
#include "tests/support/process/ChildProcess.h"

namespace instance_lifetime_test {

using tarn::test::ChildProcess;
using tarn::test::TempDataFolder;

constexpr int kThreads = 4;
constexpr int kInstancesPerThread = 4;
// How long each instance stays switched on: the watch looks four times a second.
constexpr int kOnMilliseconds = 250;
// The preset the other process renames back and forth; its new name sorts
// where the old one did, so every instance keeps its place.
constexpr const char* kRenamedNameFile = "save\\P0\\B0\\I4\\NomInstrument";
const char* const kNames[] = {"L4", "L4x"};

// Another host on the same data folder, as the library's file protocol sees
// it: under the library's lock it marks a change, renames a preset and ends
// the change, again and again until the test closes `quit`. It makes no
// thread (it is forked from a process that may run under the race detector).
void renameOverAndOver(int quit)
{
    const tarn::StoragePaths paths = TempDataFolder::libraryPaths();
    for (int n = 0;; ++n)
    {
        {
            const tarn::LibraryFileLock::Guard files(paths);
            if (files.owns())
            {
                tarn::LibraryFileLock::beginChange();
                tarn::FolderStore::writeNameFile(paths, kRenamedNameFile, kNames[n % 2], true);
                tarn::LibraryFileLock::endChange();
            }
        }
        char c;
        if (::read(quit, &c, 1) == 0)
            return;
    }
}

TEST(InstanceLifetime, InstancesMadeAndClosedOnSeveralThreadsWhileTheWatchTellsOfChanges)
{
    TempDataFolder data;
    tarn::test::writeTestLibrary(data);
    // The pace of the other host's changes: a byte per change, and closed at the end.
    int pace[2];
    ASSERT_EQ(::pipe(pace), 0);
    ChildProcess other([&](const std::function<void(const std::string&)>&) {
        ::close(pace[1]);
        renameOverAndOver(pace[0]);
    });
    ::close(pace[0]);
    std::atomic<bool> playing{true};
    std::thread changes([&] {
        while (playing.load())
        {
            if (::write(pace[1], "x", 1) != 1)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });

    testhost::HostConfig config;
    config.answerTimeInfo = false;
    tarn::test::DirectHost host(config);
    std::atomic<int> lost{0};
    std::vector<std::thread> hosts;
    for (int t = 0; t < kThreads; ++t)
        hosts.emplace_back([&] {
            for (int i = 0; i < kInstancesPerThread; ++i)
            {
                std::unique_ptr<TarnBromV> plugin = host.create();
                plugin->dispatcher(vst::effMainsChanged, 0, 1, nullptr, 0.0f);
                // A save tells this process's listeners from under the library's
                // lock (with the other host this busy it may find the library
                // busy, and say so).
                plugin->writeTextPreset();
                // A host restores a state and picks a preset on its own thread.
                void* chunk = nullptr;
                const vst::VstInt32 size = plugin->getChunk(&chunk);
                std::vector<char> state(static_cast<const char*>(chunk), static_cast<const char*>(chunk) + size);
                plugin->setChunk(state.data(), size);
                plugin->selectPreset(0, 0, i % 3);
                std::this_thread::sleep_for(std::chrono::milliseconds(kOnMilliseconds));
                plugin->dispatcher(vst::effMainsChanged, 0, 0, nullptr, 0.0f);
                {
                    // The watch may be moving it (under the library's lock).
                    const tarn::LibraryLock::ReadGuard reading(tarn::PresetTree::libraryLock());
                    const tarn::PresetPosition& at = plugin->getPresetPosition();
                    if (at.bank < 0 || at.subBank < 0 || at.preset < 0)
                        ++lost;
                }
                plugin.reset();
            }
        });
    for (std::thread& t : hosts)
        t.join();
    playing = false;
    changes.join();
    ::close(pace[1]);
    EXPECT_EQ(other.wait(), 0);
    EXPECT_EQ(lost.load(), 0) << "instances whose position names no preset";
}

} // namespace instance_lifetime_test
