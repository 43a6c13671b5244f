/*
 * On destruction, drops every registration so no value reaches it afterwards.
 */
#include "widgets/binding/AParameterReceptor.h"

#include "widgets/binding/GuiInterface.h"

AParameterReceptor::~AParameterReceptor()
{
    if (registry != nullptr)
        registry->unregisterAll(this);
}
