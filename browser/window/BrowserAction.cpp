/*
 * Defines each action tag once as a constant string, and maps a slot number to its recall or store
 * tag through a fixed four-entry table.
 */
#include "browser/window/BrowserAction.h"

#include <array>

namespace tarn {

const juce::String BrowserAction::back("<");
const juce::String BrowserAction::forward(">");
const juce::String BrowserAction::zoomIn("ZI");
const juce::String BrowserAction::zoomOut("ZO");
const juce::String BrowserAction::zoomActual("ZA");
const juce::String BrowserAction::zoomFit("ZF");
const juce::String BrowserAction::showMap("SM");
const juce::String BrowserAction::showList("SL");
const juce::String BrowserAction::showMorpher("SMo");
const juce::String BrowserAction::recallN("FN");
const juce::String BrowserAction::recallE("FE");
const juce::String BrowserAction::recallS("FS");
const juce::String BrowserAction::recallW("FW");
const juce::String BrowserAction::storeN("fn");
const juce::String BrowserAction::storeE("fe");
const juce::String BrowserAction::storeS("fs");
const juce::String BrowserAction::storeW("fw");
const juce::String BrowserAction::tool("T");

const juce::String& BrowserAction::recall(int slot)
{
    // slot & 3 keeps any int in 0-3, so slot 5 gives recallE and -1 gives recallW; an out-of-range
    // slot wraps rather than failing.
    static const std::array<const juce::String*, 4> tags = {&recallN, &recallE, &recallS, &recallW};
    return *tags[static_cast<std::size_t>(slot & 3)];
}

const juce::String& BrowserAction::store(int slot)
{
    // The order matches recall's (0 N, 1 E, 2 S, 3 W), so recall(k) and store(k) always name the
    // same slot.
    static const std::array<const juce::String*, 4> tags = {&storeN, &storeE, &storeS, &storeW};
    return *tags[static_cast<std::size_t>(slot & 3)];
}

} // namespace tarn
