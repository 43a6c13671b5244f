// The short messages the browser's bar, zoom buttons and morph pad send to
// the browser, compared exactly (case matters: "FN" recalls snapshot N,
// "fn" stores into it). Each exists once, made at load.
// Threads: constant after load; read on the message thread.
#pragma once

#include <juce_core/juce_core.h>

namespace tarn {

struct BrowserAction
{
    static const juce::String back;        // "<"
    static const juce::String forward;     // ">"
    static const juce::String zoomIn;      // "ZI"
    static const juce::String zoomOut;     // "ZO"
    static const juce::String zoomActual;  // "ZA"
    static const juce::String zoomFit;     // "ZF"
    static const juce::String showMap;     // "SM"
    static const juce::String showList;    // "SL"
    static const juce::String showMorpher; // "SMo"
    static const juce::String recallN;     // "FN"
    static const juce::String recallE;     // "FE"
    static const juce::String recallS;     // "FS"
    static const juce::String recallW;     // "FW"
    static const juce::String storeN;      // "fn"
    static const juce::String storeE;      // "fe"
    static const juce::String storeS;      // "fs"
    static const juce::String storeW;      // "fw"
    static const juce::String tool;        // "T"

    // The recall ("F" + letter) and store tags of snapshot slot 0-3 (N, E,
    // S, W).
    static const juce::String& recall(int slot);
    static const juce::String& store(int slot);
};

} // namespace tarn
