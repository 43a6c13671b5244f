/*
 * Answers every registry query with an empty string, meaning absent.
 */
#include "platform/os/RegistryReader.h"

namespace os {

std::string RegistryReader::readMachineString(const std::string&, const std::string&) { return {}; }

} // namespace os
