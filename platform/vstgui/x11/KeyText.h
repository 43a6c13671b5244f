// The text of a key JUCE reads for one of its windows, in UTF-8 whatever the
// host's locale. JUCE reads it with XLookupString, whose text comes in the
// locale's character set, after setting the process's locale from the
// environment for the call; the plug-in libraries refuse that change (the
// locale is the host's), so a stand-in in JUCE's table of X calls gives
// the character of a Latin-1 or Unicode key in UTF-8 where the locale's set
// is another.
// Threads: JUCE's message thread.
#pragma once

namespace VSTGUI {

class KeyText
{
public:
    // Puts the stand-in into JUCE's table. Call before JUCE makes a window
    // of ours: JUCE makes a new table when it starts anew, which gets it
    // again.
    static void install();
};

} // namespace VSTGUI
