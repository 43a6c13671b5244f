/*
 * Turns bytes into a juce::String, as UTF-8 when the whole text is valid UTF-8 and otherwise as
 * Latin-1, with each byte becoming the code point of its value.
 */
#include "platform/vstgui/fonts/TextEncoding.h"

#include <cstring>

namespace VSTGUI {

juce::String TextEncoding::decode(const char* text)
{
    if (text == nullptr)
        return {};
    const size_t length = std::strlen(text);
    // The whole text is checked first, so one invalid byte sends all of it to Latin-1.
    if (juce::CharPointer_UTF8::isValidString(text, static_cast<int>(length)))
        return juce::String(juce::CharPointer_UTF8(text));
    juce::String latin;
    // In JUCE's UTF-8 storage, each byte above 0x7F takes two bytes, hence twice the length.
    latin.preallocateBytes(length * 2);
    for (size_t i = 0; i < length; ++i)
        latin += static_cast<juce::juce_wchar>(static_cast<unsigned char>(text[i]));
    return latin;
}

} // namespace VSTGUI
