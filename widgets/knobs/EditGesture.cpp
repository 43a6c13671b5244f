/*
 * Sends the host's begin-edit and end-edit for one open press edit, remembering which parameter it
 * began, and relays bracket calls for changes made outside a press.
 */
#include "widgets/knobs/EditGesture.h"

#include <cassert>

#include "widgets/binding/InstrumentInterface.h"

void EditGesture::begin(int parameter)
{
    // A second begin before end would tell the host two begins for a single release.
    assert(!open);
    instrument->beginEdit(parameter);
    editing = parameter;
    open = true;
}

bool EditGesture::end()
{
    if (!open)
        return false;
    instrument->endEdit(editing);
    open = false;
    editing = -1;
    return true;
}

void EditGesture::tellBegin(std::initializer_list<int> parameters)
{
    for (int parameter : parameters)
        instrument->beginEdit(parameter);
}

void EditGesture::tellEnd(std::initializer_list<int> parameters)
{
    for (int parameter : parameters)
        instrument->endEdit(parameter);
}
