// Told by an AChoice of every pick the user makes in its menu.
// Threads: the UI thread.
#pragma once

class AChoice;

class AChoiceListener
{
public:
    virtual ~AChoiceListener() = default;
    // The user picked item `index` of the choice's list.
    virtual void choiceChanged(AChoice* choice, int index) = 0;
};
