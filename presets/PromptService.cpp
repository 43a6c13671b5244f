/*
 * Holds the process-wide prompt service. get returns the installed one, or a built-in JUCE service
 * when none is installed; install swaps the slot under a mutex and hands back the previous one.
 */
#include "presets/PromptService.h"

#include "presets/JucePromptService.h"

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
} // namespace

PromptService& PromptService::get()
{
    std::lock_guard<std::mutex> lock(serviceMutex());
    if (auto& s = installedService())
        return *s;
    // Created on first use and kept until exit, so this fallback needs no install.
    static JucePromptService interactive;
    return interactive;
}

std::shared_ptr<PromptService> PromptService::install(std::shared_ptr<PromptService> service)
{
    std::lock_guard<std::mutex> lock(serviceMutex());
    auto previous = installedService();
    installedService() = std::move(service);
    return previous;
}

} // namespace tarn
