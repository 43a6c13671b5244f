#include "browser/window/BrowserTooltips.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "plugin/process/JuceEnvironment.h"

namespace tarn {

namespace {

int holds = 0;
// Not owned by a static destructor: the last hold goes before JUCE stops.
juce::TooltipWindow* window = nullptr;

} // namespace

void BrowserTooltips::hold()
{
    if (holds++ == 0 && JuceEnvironment::isWindowing())
        window = new juce::TooltipWindow(nullptr, kDelayMs);
}

void BrowserTooltips::release()
{
    if (holds == 0 || --holds > 0 || window == nullptr)
        return;
    window->removeFromDesktop();
    delete window;
    window = nullptr;
}

bool BrowserTooltips::exists() { return window != nullptr; }

} // namespace tarn
