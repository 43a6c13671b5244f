/*
 * Picks the service a prompt goes to, with a fallback that answers "no" at once. get() looks first
 * at the thread's PromptScope, then at the environment's service held in an atomic pointer, and
 * last at a function-local NoUserPrompts. closeAllOf asks both the environment's service and the
 * scoped one to forget an owner's prompts.
 */
#include "presets/prompts/PromptService.h"

#include <atomic>

#include "presets/prompts/PromptScope.h"

namespace tarn {

namespace {
// Written by the environment's start and stop only; read from any thread.
std::atomic<PromptService*> environmentService{nullptr};

// Stands in for the interactive service where there is no UI layer: nobody
// can answer, so nothing is chosen or confirmed.
class NoUserPrompts : public PromptService
{
public:
    void chooseFileToOpen(const std::string&, const std::string&, const std::string&, FileAnswer answer) override
    {
        if (answer)
            answer(false, {});
    }
    void chooseFileToSave(const std::string&, const std::string&, const std::string&, FileAnswer answer) override
    {
        if (answer)
            answer(false, {});
    }
    void askQuestion(const std::string&, const std::string&, const std::string&, const std::string&, Icon,
                     QuestionAnswer answer) override
    {
        if (answer)
            answer(false);
    }
    void showWarning(const std::string&, const std::string&) override {}
    void showMessage(const std::string&, const std::string&, const std::string&, Icon) override {}
    void askText(const TextPrompt& prompt, TextAnswer answer) override
    {
        // The text prompt is not confirmed, but the initial text is handed back, as TextAnswer
        // promises the field's text whatever the answer.
        if (answer)
            answer(false, prompt.initialText);
    }
};
} // namespace

PromptService& PromptService::get()
{
    if (PromptService* scoped = PromptScope::current())
        return *scoped;
    if (PromptService* environment = environmentService.load())
        return *environment;
    // This function-local static is built on first use, so a process that always has a scope or
    // environment service never makes it.
    static NoUserPrompts nobody;
    return nobody;
}

void PromptService::closePromptsOf(const PromptOwner&) {}

void PromptService::closeAllOf(const PromptOwner& owner)
{
    if (PromptService* environment = environmentService.load())
        environment->closePromptsOf(owner);
    // The scoped service is asked as well, since prompts raised under a PromptScope went to it and
    // not to the environment's; if both are one object, it is asked twice.
    if (PromptService* scoped = PromptScope::current())
        scoped->closePromptsOf(owner);
}

void PromptService::serveEnvironment(PromptService* service) { environmentService.store(service); }

} // namespace tarn
