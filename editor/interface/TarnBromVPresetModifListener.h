// Told when the current preset starts to differ from the stored one, and
// when a library action makes the two the same again (the top bar, which
// marks its title). Deleted only through its implementer.
// Threads: the UI thread.
#pragma once

class TarnBromVPresetModifListener
{
public:
    virtual void presetModified() = 0;
    virtual void presetUnmodified() = 0;

protected:
    ~TarnBromVPresetModifListener() = default;
};
