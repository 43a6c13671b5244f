// Fills in what the lower layers leave to the UI: the plug-in's editor maker,
// JUCE's tooltips, look-and-feel and windows, and the interactive prompt
// service. The plug-in libraries call install at their entry points, and so
// does every test process; a process that never calls it runs without an
// editor and without interactive prompts.
// Threads: any; the first call installs, later ones do nothing.
#pragma once

class UiServices
{
public:
    static void install();
};
