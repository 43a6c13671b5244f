/*
 * Forwards to JuceEnvironment, which holds the actual thread check.
 */
#include "widgets/services/UiThread.h"

#include "plugin/process/JuceEnvironment.h"

bool isUiThread() { return JuceEnvironment::isUiThread(); }
