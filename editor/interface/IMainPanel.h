// The main panel as the GUI interface switches it: the page it shows (0 the
// closed control panel, 1 the open one).
// Threads: the UI thread only.
#pragma once

class IMainPanel
{
public:
    virtual ~IMainPanel() = default;

    // Folds to page 0 (closed) or unfolds to any other page; nothing when the
    // plug-in holds that page already.
    virtual void setPage(int page) = 0;
    // The page the plug-in holds.
    virtual int getPage() = 0;
};
