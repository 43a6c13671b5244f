// The locale is the host's: it is set for the whole process, and another
// thread of the host may read it at any moment (to write numbers into a
// session file, say). JUCE sets it from the environment for a moment at
// every key press in one of its windows, to read the key's text in UTF-8
// (the text comes in UTF-8 whatever the locale: VSTGUI::KeyText). The
// libraries link with -Wl,--wrap=setlocale, so that every call of theirs
// comes here: a question about the locale is answered, a change is not made.
#include <clocale>

extern "C" {

char* __real_setlocale(int category, const char* locale);

char* __wrap_setlocale(int category, const char* locale)
{
    // As though the change were made: what is in force now.
    static_cast<void>(locale);
    return __real_setlocale(category, nullptr);
}
}
