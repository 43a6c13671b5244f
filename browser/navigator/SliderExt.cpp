/*
 * Only the text changes: values show with two decimals, so 0.5 reads "0.50".
 */
#include "browser/navigator/SliderExt.h"

namespace tarn {

SliderExt::SliderExt(const juce::String& name) : juce::Slider(name) {}

juce::String SliderExt::getTextFromValue(double value) { return juce::String::formatted("%1.2f", value); }

} // namespace tarn
