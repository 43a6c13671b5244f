#include "widgets/services/UiThread.h"

#include "plugin/host/JuceEnvironment.h"

bool isUiThread() { return JuceEnvironment::isUiThread(); }
