// What the UI layer gives a plug-in object: the maker of its editor, its part
// of JUCE's environment and the prompts a user answers. The plug-in
// libraries' entry points take it from the UI layer (UiServices::forPlugin)
// and hand it to every plug-in object they make; tests and tools make their
// plug-ins with what they need. An empty one makes a plug-in without an
// editor whose environment runs JUCE's messages only and asks nobody.
// Threads: a plain value; what it points to lives until the process ends.
#pragma once

class IJuceGuiSetup;
class ITarnBromVEdit;
class TarnBromV;

namespace tarn {
class PromptService;
}

struct PluginUi
{
    // Makes the editor of `plugin`, which registers itself with the plug-in's
    // VST base; the base owns and deletes it. May throw std::bad_alloc.
    using EditorMaker = ITarnBromVEdit* (*)(TarnBromV& plugin);

    EditorMaker makeEditor = nullptr;
    // Tooltips, look-and-feel and windows of JUCE's environment (see
    // JuceEnvironment): the first live instance's part is the environment's.
    IJuceGuiSetup* gui = nullptr;
    // The interactive prompts the environment serves while it runs with a
    // display.
    tarn::PromptService* prompts = nullptr;
};
