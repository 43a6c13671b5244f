// Told which control panel the editor shows: page 0 the closed panel, 1 the
// open one (the top bar, which switches its Open/Close Panel button).
// Deleted only through its implementer.
// Threads: the UI thread.
#pragma once

class PageChangedListener
{
public:
    virtual void pageChanged(int page) = 0;

protected:
    ~PageChangedListener() = default;
};
