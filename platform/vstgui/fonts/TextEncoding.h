// Texts reach the layer as bytes: UTF-8 when they are valid UTF-8, else
// Latin-1 (older preset names). Pure.
#pragma once

#include <juce_core/juce_core.h>

namespace VSTGUI {

class TextEncoding
{
public:
    static juce::String decode(const char* text);
    static juce::String decode(const std::string& text) { return decode(text.c_str()); }
};

} // namespace VSTGUI
