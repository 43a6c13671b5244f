// Told by the learn menu when the open MIDI-learn window should go (learn
// mode was switched off, or the configuration-name prompt opens).
// Threads: the UI thread.
#pragma once

class LearnMenuSupportListener
{
public:
    virtual ~LearnMenuSupportListener() = default;
    virtual void dismissLearnWindow() = 0;
};
