#pragma once

#include <string>

// Reads text values from the machine-wide system registry. Linux has no
// registry: every question is answered with an empty text, which callers
// treat as "value absent".
//
// Threads: any thread (nothing is read).
namespace os {

class RegistryReader
{
public:
    // Value `valueName` under HKEY_LOCAL_MACHINE\`key`; empty when absent.
    // Any thread.
    static std::string readMachineString(const std::string& key, const std::string& valueName);
};

} // namespace os
