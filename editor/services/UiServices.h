// What the UI layer gives the plug-in: its editor, JUCE's tooltips,
// look-and-feel and windows, and the interactive prompt service, as one
// PluginUi. The plug-in libraries' entry points hand it to every plug-in
// object they make, and so do the tests whose plug-ins need an editor.
// Threads: any.
#pragma once

#include "plugin/process/PluginUi.h"

class UiServices
{
public:
    // The same value on every call; what it points to lives until the
    // process ends.
    static PluginUi forPlugin();
};
