// Compiled into every test executable: the process runs with the UI layer's
// services installed, as a host's process does once it has called a plug-in
// library's entry point.
#include "editor/UiServices.h"

namespace {

const bool kUiInstalled = (UiServices::install(), true);

} // namespace
