// Told of the presses and releases of an AButton.
// Threads: the UI thread.
#pragma once

class AButton;

class AButtonListener
{
public:
    virtual ~AButtonListener() = default;
    // `buttons` are VSTGUI's mouse and modifier bits of the press.
    virtual void buttonPressed(AButton* button, int buttons) = 0;
    virtual void buttonReleased(AButton* button) = 0;
};
