// Told by a curve pane when the drawing tool changes and when undo and redo
// become available or not. Threads: the UI thread.
#pragma once

class ACurveToolListener
{
public:
    virtual ~ACurveToolListener() = default;
    // The tool's menu index (0 free drawing, 1 eraser, 2 line, 3 parable,
    // 4 noise, 5 sine, 6 square).
    virtual void toolSelected(int index) = 0;
    virtual void undoAvailable(bool available) = 0;
    virtual void redoAvailable(bool available) = 0;
};
