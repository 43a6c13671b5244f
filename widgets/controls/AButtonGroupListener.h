// Told when the selection of an AButtonGroup changes through a click.
// Threads: the UI thread.
#pragma once

class AButton;
class AButtonGroup;

class AButtonGroupListener
{
public:
    virtual ~AButtonGroupListener() = default;
    // `button` became the only selected button.
    virtual void buttonSelected(AButtonGroup* group, AButton* button) = 0;
    // A shift-click added `button` to the selection or took it out.
    virtual void selectionToggled(AButtonGroup* group, AButton* button) = 0;
};
