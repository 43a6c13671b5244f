/*
 * Answers whether the caller is the UI thread; every thread counts as one while no message manager
 * exists.
 */
#include "widgets/UiThread.h"

#include <juce_events/juce_events.h>

bool isUiThread()
{
    const auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    return messages == nullptr || messages->isThisTheMessageThread();
}
