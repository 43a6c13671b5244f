#include "editor/services/UiServices.h"

#include "editor/TarnBromVEdit.h"
#include "editor/services/JuceGuiSetup.h"
#include "editor/services/JucePromptService.h"

namespace {

ITarnBromVEdit* makeEditor(TarnBromV& plugin) { return new TarnBromVEdit(&plugin); }

} // namespace

PluginUi UiServices::forPlugin()
{
    // Both live until the process ends: JUCE's environment may reach them up
    // to the last instance's shut-down.
    static JuceGuiSetup juceGui;
    static JucePromptService prompts;
    PluginUi ui;
    ui.makeEditor = &makeEditor;
    ui.gui = &juceGui;
    ui.prompts = &prompts;
    return ui;
}
