#include "presets/prompts/PromptService.h"

#include <mutex>

namespace tarn {

namespace {
std::mutex& serviceMutex()
{
    static std::mutex m;
    return m;
}
std::shared_ptr<PromptService>& installedService()
{
    static std::shared_ptr<PromptService> s;
    return s;
}
PromptService*& interactiveService()
{
    static PromptService* s = nullptr;
    return s;
}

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
    std::lock_guard<std::mutex> lock(serviceMutex());
    if (auto& s = installedService())
        return *s;
    if (PromptService* s = interactiveService())
        return *s;
    static NoUserPrompts nobody;
    return nobody;
}

void PromptService::setInteractive(PromptService* service)
{
    std::lock_guard<std::mutex> lock(serviceMutex());
    interactiveService() = service;
}

std::shared_ptr<PromptService> PromptService::install(std::shared_ptr<PromptService> service)
{
    std::lock_guard<std::mutex> lock(serviceMutex());
    auto previous = installedService();
    installedService() = std::move(service);
    return previous;
}

} // namespace tarn
