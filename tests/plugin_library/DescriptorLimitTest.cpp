// A host at its descriptor limit (it opened too many files): the library's
// lock file and the control folder cannot be opened, so their locks cannot
// be taken. No edit goes on without its lock: each is refused with the true
// reason, and nothing is written; once descriptors are free again, what MIDI
// learn kept is written.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "plugin/params/ParamDescriptorTable.h"
#include "presets/files/CCPFileIO.h"
#include "presets/library/Bank.h"
#include "presets/library/LibraryFileLock.h"
#include "presets/library/PresetTree.h"
#include "presets/midilearn/ControlMap.h"
#include "presets/prompts/PromptScope.h"
#include "presets/prompts/RecordingPromptService.h"
#include "tests/plugin_library/LibraryInstance.h"
#include "tests/support/library/StoppedLockHolder.h"
#include "tests/support/library/TempDataFolder.h"
#include "tests/support/process/DescriptorLimit.h"

using tarn::test::DescriptorLimit;
using tarn::test::LibraryInstance;
using tarn::test::StoppedLockHolder;
using tarn::test::TempDataFolder;
using Problem = TextPresetStore::WriteProblem;

namespace {

// Opens a file of the data folder for the export or the import (before the
// limit: a host's chooser has it open already).
std::unique_ptr<tarn::CCPFileIO> openAt(LibraryInstance& instance, const TempDataFolder& data, const char* name,
                                        const char* mode)
{
    auto file = tarn::CCPFileIO::createFileIO(instance.getStoragePaths());
    EXPECT_EQ(file->openAbsolute(data.path(name).string(), mode), 0) << name;
    return file;
}

} // namespace

TEST(DescriptorLimit, NoLibraryEditGoesOnWithoutItsLockAndEachSaysWhy)
{
    struct Case
    {
        const char* what;
        // The edit, at the limit; answers its result. `files` holds the file
        // an export or import works on.
        std::function<int(LibraryInstance&, std::unique_ptr<tarn::CCPFileIO>& files)> edit;
        int refusal;     // what the edit answers
        Problem problem; // for a save or rename, what it notes (none: not one)
    };
    const Case cases[] = {
        {"a save of a new preset",
         [](LibraryInstance& i, auto&) {
             i.setCurrentNames("Keys", "Leads", "Fx");
             return i.writeTextPreset();
         },
         1,
         Problem::lockFailed},
        {"a rename",
         [](LibraryInstance& i, auto&) { return i.renameCurrent(TextPresetStore::Entry::preset, "Zed"); },
         1,
         Problem::lockFailed},
        {"a delete",
         [](LibraryInstance& i, auto&) { return i.deletePreset(0, 0, 1); },
         tarn::PresetTree::kLibraryLockFailed,
         Problem::none},
        {"an import",
         [](LibraryInstance& i, auto& file) { return i.importBankChecked(file.get()); },
         tarn::PresetTree::kLibraryLockFailed,
         Problem::none},
        {"an export",
         [](LibraryInstance& i, auto& file) { return i.exportChecked(file.get(), tarn::Bank::kExportPreset); },
         tarn::PresetTree::kLibraryLockFailed,
         Problem::none},
    };
    for (const Case& c : cases)
    {
        TempDataFolder data;
        data.writeBank(0, "Keys", {{"Leads", {"Bx", "Dx"}}});
        LibraryInstance instance;
        ASSERT_EQ(instance.selectPreset(0, 0, 0), 0) << c.what;
        // A bank file to import, and a file to export into.
        {
            auto out = openAt(instance, data, "Keys.tarnbank", "wb");
            ASSERT_EQ(instance.exportBank(out.get()), 0) << c.what;
            out->close();
        }
        std::unique_ptr<tarn::CCPFileIO> file = std::string(c.what) == "an export"
                                                    ? openAt(instance, data, "Bx.tarnbank", "wb")
                                                    : openAt(instance, data, "Keys.tarnbank", "rb");
        const std::string store = data.storeListing();
        int result = 0;
        Problem problem = Problem::none;
        int failure = 0;
        bool guardOwned = true;
        int guardFailure = 0;
        {
            const DescriptorLimit limit;
            {
                const tarn::LibraryFileLock::Guard files(*instance.getStoragePaths());
                guardOwned = files.owns();
                guardFailure = files.failure();
            }
            result = c.edit(instance, file);
            problem = instance.store.getLastWriteProblem();
            failure = tarn::LibraryFileLock::lastFailure();
        }
        file->close();
        EXPECT_FALSE(guardOwned) << c.what << ": a lock that could not be taken counts as taken";
        EXPECT_EQ(guardFailure, EMFILE) << c.what;
        EXPECT_EQ(result, c.refusal) << c.what;
        if (c.problem != Problem::none)
        {
            EXPECT_EQ(problem, c.problem) << c.what;
        }
        EXPECT_EQ(failure, EMFILE) << c.what << ": the reason the user is told";
        EXPECT_EQ(data.storeListing(), store) << c.what << ": the library changed";
        EXPECT_NE(tarn::LibraryFileLock::describeFailure(failure).find("Too many open files"), std::string::npos);
    }
}

// MIDI learn at the limit: the assignment is kept, nothing is written, the
// user is told that the control folder could not be locked and why, and the
// next idle once descriptors are free writes it.
TEST(DescriptorLimit, ALearnedAssignmentWaitsForTheControlFolderItCouldNotLock)
{
    TempDataFolder data;
    data.writeBank(0, "Keys", {{"Leads", {"Bx"}}});
    data.makeFolder("control");
    int parameter = 0;
    while (!tarn::ParamDescriptorTable::isLearnableKey(parameter))
        ++parameter;
    tarn::RecordingPromptService prompts;
    const tarn::PromptScope scope(prompts);
    LibraryInstance instance;
    tarn::ControlManager& learn = instance.getControlManager();
    {
        const DescriptorLimit limit;
        learn.assignController(tarn::ControlMap::kTypeCC, 20, parameter);
    }
    EXPECT_FALSE(data.exists("control/New Config.xml"));
    std::vector<std::string> messages;
    for (const auto& prompt : prompts.prompts())
        messages.push_back(prompt.message);
    EXPECT_EQ(messages,
              std::vector<std::string>{"The MIDI configuration \"New Config\" was not saved yet: the control folder "
                                       "could not be locked (Too many open files); it will be saved when it can be."});
    // The next idle after a moment tries again.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    learn.processLearnQueue();
    EXPECT_TRUE(data.exists("control/New Config.xml"));
}

// Another process keeps the control folder, so what the host learns waits;
// the host then ends at its descriptor limit, where neither the folder nor a
// file beside it can be written: the user is told at once that the
// assignment is lost, not left believing it will be saved.
TEST(DescriptorLimit, WhatTheEndCanNeitherWriteNorKeepIsSaidToBeLost)
{
    TempDataFolder data;
    data.writeBank(0, "Keys", {{"Leads", {"Bx"}}});
    data.makeFolder("control");
    StoppedLockHolder holder({false, false, true});
    int parameter = 0;
    while (!tarn::ParamDescriptorTable::isLearnableKey(parameter))
        ++parameter;
    tarn::RecordingPromptService prompts;
    const tarn::PromptScope scope(prompts);
    auto instance = std::make_unique<LibraryInstance>();
    instance->getControlManager().assignController(tarn::ControlMap::kTypeCC, 20, parameter);
    {
        const DescriptorLimit limit;
        instance.reset();
    }
    const std::vector<tarn::RecordingPromptService::Prompt> shown = prompts.prompts();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().message,
              "The MIDI configuration \"New Config\" was not saved and is lost: the control folder could not be "
              "locked (Too many open files), and nothing could be kept beside it (the folder may be read-only or the "
              "disk full).");
}
