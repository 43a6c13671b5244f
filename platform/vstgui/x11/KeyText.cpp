// JUCE's X11 declarations are only visible with this switch, in this unit
// alone (they bring Xlib's macros along).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "platform/vstgui/x11/KeyText.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <langinfo.h>

#include <cstring>

#include "platform/vstgui/x11/X11Bridge.h"

namespace VSTGUI {

namespace {

// Unicode keysyms: 0x01000000 plus the character.
constexpr unsigned long kUnicodeKeysyms = 0x01000000;
constexpr unsigned long kLastCharacter = 0x10ffff;
constexpr unsigned long kFirstLatin1Keysym = 0xa0;
constexpr unsigned long kLastLatin1Keysym = 0xff;

// The character of a keysym beyond ASCII: Latin-1 keysyms are their code,
// Unicode keysyms carry it; 0 for any other.
juce::juce_wchar characterBeyondAscii(KeySym keysym)
{
    if (keysym >= kFirstLatin1Keysym && keysym <= kLastLatin1Keysym)
        return static_cast<juce::juce_wchar>(keysym);
    if (keysym >= kUnicodeKeysyms + kFirstLatin1Keysym && keysym - kUnicodeKeysyms <= kLastCharacter)
        return static_cast<juce::juce_wchar>(keysym - kUnicodeKeysyms);
    return 0;
}

// Xlib's own XLookupString, which JUCE's table held.
juce::X11Symbols::XLookupString& xlibLookup()
{
    static juce::X11Symbols::XLookupString lookup = nullptr;
    return lookup;
}

int lookUpInUtf8(XKeyEvent* event, const char* buffer, int size, KeySym* keysym, XComposeStatus* status)
{
    const int length = xlibLookup()(event, buffer, size, keysym, status);
    if (keysym == nullptr || std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0)
        return length;
    // JUCE's buffer is writable (its table's type says otherwise), and
    // zeroed: its text ends at the first zero.
    char* text = const_cast<char*>(buffer);
    if (const juce::juce_wchar character = characterBeyondAscii(*keysym); character != 0)
    {
        const juce::String utf8 = juce::String::charToString(character);
        const auto bytes = static_cast<int>(utf8.getNumBytesAsUTF8());
        if (bytes >= size)
            return 0;
        std::memcpy(text, utf8.toRawUTF8(), static_cast<size_t>(bytes) + 1);
        return bytes;
    }
    // ASCII and control characters read alike in every set; a character of
    // another key in the locale's set would read as something else.
    for (int i = 0; i < length; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0x80) != 0)
        {
            std::memset(text, 0, static_cast<size_t>(length));
            return 0;
        }
    return length;
}

} // namespace

void KeyText::install()
{
    if (X11Bridge::openJuceDisplay() == nullptr)
        return;
    juce::X11Symbols& x11 = *juce::X11Symbols::getInstance();
    if (x11.xLookupString == &lookUpInUtf8)
        return;
    xlibLookup() = x11.xLookupString;
    x11.xLookupString = &lookUpInUtf8;
}

} // namespace VSTGUI
