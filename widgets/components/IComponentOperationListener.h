// Told by a widget when the user finished an operation on it (a switch on
// its press, a knob or slider on release, a choice after a pick): the
// widget's component id as `operation` and its parameter.
// Threads: the UI thread.
#pragma once

class IComponentOperationListener
{
public:
    virtual ~IComponentOperationListener() = default;
    virtual void componentOperation(int operation, int parameter) = 0;
};
