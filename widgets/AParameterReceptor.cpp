/*
 * Removes a receptor from the GUI interface still holding it, if any.
 */
#include "widgets/AParameterReceptor.h"

#include "widgets/GuiInterface.h"

AParameterReceptor::~AParameterReceptor()
{
    if (registry != nullptr)
        registry->unregisterAll(this);
}
