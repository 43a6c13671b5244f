#include "platform/os/RegistryReader.h"

namespace tarn::os {

std::string RegistryReader::readMachineString(const std::string&, const std::string&) { return {}; }

} // namespace tarn::os
