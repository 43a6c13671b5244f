#include "editor/UiServices.h"

#include <mutex>

#include "editor/JuceGuiSetup.h"
#include "editor/JucePromptService.h"
#include "editor/TarnBromVEdit.h"
#include "plugin/host/EditorFactory.h"
#include "plugin/host/JuceEnvironment.h"
#include "presets/prompts/PromptService.h"

namespace {

ITarnBromVEdit* makeEditor(TarnBromV& plugin) { return new TarnBromVEdit(&plugin); }

} // namespace

void UiServices::install()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Both live until the process ends: JUCE's environment and the library
        // may reach them up to the last instance's shut-down.
        static JuceGuiSetup juceGui;
        static tarn::JucePromptService prompts;
        EditorFactory::install(&makeEditor);
        JuceEnvironment::installGui(&juceGui);
        tarn::PromptService::setInteractive(&prompts);
    });
}
