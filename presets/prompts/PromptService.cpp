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
    bool chooseFileToOpen(const std::string&, const std::string&, const std::string&, std::string&) override
    {
        return false;
    }
    bool chooseFileToSave(const std::string&, const std::string&, const std::string&, std::string&) override
    {
        return false;
    }
    bool askQuestion(const std::string&, const std::string&, const std::string&, const std::string&, Icon) override
    {
        return false;
    }
    void showWarning(const std::string&, const std::string&) override {}
    void showMessage(const std::string&, const std::string&, const std::string&, Icon) override {}
    bool askText(const TextPrompt& prompt, std::string& text) override
    {
        text = prompt.initialText;
        return false;
    }
};
} // namespace

PromptService& PromptService::get()
{
    if (PromptService* scoped = PromptScope::current())
        return *scoped;
    if (PromptService* environment = environmentService.load())
        return *environment;
    static NoUserPrompts nobody;
    return nobody;
}

void PromptService::serveEnvironment(PromptService* service) { environmentService.store(service); }

} // namespace tarn
