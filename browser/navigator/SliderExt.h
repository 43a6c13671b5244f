// A slider whose value reads with two decimals ("%1.2f"), as the browser's
// zoom slider shows it.
// Threads: the message thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarn {

class SliderExt : public juce::Slider
{
public:
    explicit SliderExt(const juce::String& name);

    juce::String getTextFromValue(double value) override;
};

} // namespace tarn
