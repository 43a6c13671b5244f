/*
 * Answers whether the caller is on the UI thread, as the host environment reports.
 */
#include "widgets/components/UiThread.h"

#include "plugin/host/JuceEnvironment.h"

bool isUiThread() { return JuceEnvironment::isUiThread(); }
