// Which service answers a prompt: the calling thread's innermost scope, else
// the environment's, else nobody; a scope never reaches another thread.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "presets/prompts/PromptScope.h"
#include "presets/prompts/PromptService.h"
#include "presets/prompts/RecordingPromptService.h"

namespace {

using tarn::PromptScope;
using tarn::PromptService;
using tarn::RecordingPromptService;

// Always goes through PromptService::get(), so the test sees which service that call resolves to
// on the calling thread.
void warn(const std::string& title) { PromptService::get().showWarning(title, "text"); }

// Joins the recorded titles with commas in call order: prompts "o1" then "o2" give "o1,o2", and no
// prompts give an empty string.
std::string titles(const RecordingPromptService& service)
{
    std::string all;
    for (const RecordingPromptService::Prompt& p : service.prompts())
        all += (all.empty() ? "" : ",") + p.title;
    return all;
}

// Restores the environment's service (none outside a plug-in) however the test ends.
struct EnvironmentService
{
    explicit EnvironmentService(PromptService* service) { PromptService::serveEnvironment(service); }
    // Clearing the environment's service on destruction keeps one test's recorder from answering
    // prompts in the next test.
    ~EnvironmentService() { PromptService::serveEnvironment(nullptr); }
};

TEST(PromptScope, TheInnermostScopeOfTheCallingThreadAnswersThenTheEnvironment)
{
    RecordingPromptService environment, outer, inner;
    const EnvironmentService served(&environment);
    warn("e1");
    {
        const PromptScope first(outer);
        warn("o1");
        {
            const PromptScope second(inner);
            warn("i1");
        }
        warn("o2");
    }
    warn("e2");
    // e1 and e2 fall outside both scopes, so the environment records them, and leaving the inner
    // scope hands prompts back to the outer one.
    EXPECT_EQ(titles(environment), "e1,e2");
    EXPECT_EQ(titles(outer), "o1,o2");
    EXPECT_EQ(titles(inner), "i1");
}

TEST(PromptScope, AScopeLeavesOtherThreadsPromptsToTheEnvironment)
{
    RecordingPromptService environment, held;
    const EnvironmentService served(&environment);
    const PromptScope scope(held);
    // The other thread has no scope of its own, so its prompt goes to the environment even while
    // this thread's scope is live.
    std::thread other([] { warn("other thread"); });
    other.join();
    warn("this thread");
    EXPECT_EQ(titles(environment), "other thread");
    EXPECT_EQ(titles(held), "this thread");
}

TEST(PromptScope, WithoutScopeOrEnvironmentNobodyAnswersAndTheAnswersComeAtOnce)
{
    std::vector<std::string> answers;
    PromptService::get().chooseFileToOpen("t", "/", "*", [&](bool chosen, const std::string& path) {
        answers.push_back("open " + std::to_string(chosen) + " " + path);
    });
    PromptService::get().chooseFileToSave("t", "/", "*", [&](bool chosen, const std::string& path) {
        answers.push_back("save " + std::to_string(chosen) + " " + path);
    });
    PromptService::get().askQuestion("t", "m", "OK", "Cancel", PromptService::Icon::question, [&](bool confirmed) {
        answers.push_back("question " + std::to_string(confirmed));
    });
    PromptService::TextPrompt prompt;
    prompt.initialText = "kept";
    PromptService::get().askText(prompt, [&](bool confirmed, const std::string& text) {
        answers.push_back("text " + std::to_string(confirmed) + " " + text);
    });
    // With no service, each callback runs before the call returns with a negative answer and an
    // empty path, and askText gives back the prompt's initialText unchanged.
    EXPECT_EQ(answers, (std::vector<std::string>{"open 0 ", "save 0 ", "question 0", "text 0 kept"}));
}

} // namespace
